// Costs of the platform's drawing: colour-key copies, cached text, wide lines and composing
// a whole 1024 x 768 screen, against the 0.04 s frame budget.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "display/scaler.h"

namespace {

using namespace plat;
constexpr Rgb kKey = RGB(255, 0, 128);

// The opaque part is a centred disc holding the pixels whose squared distance from the middle is
// below w*h/5; the rest keeps the key colour. At 45 x 45 the limit is 405, so the disc runs from x
// = 2 to 42 and about three fifths of the sprite is copied. Its blue of 90 differs from the key's
// 128, so no disc pixel there is mistaken for background.
Picture KeyedSprite(int w, int h) {
  Picture p(w, h, kKey);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * h / 5) p.SetPixel(x, y, RGB(x * 5, y * 3, 90));
  return p;
}

void BM_TransparentBlit(benchmark::State& state) {
  int size = int(state.range(0));
  Picture view(429, 429, RGB(64, 64, 64)), sprite = KeyedSprite(size, size);
  int i = 0;
  for (auto _ : state) {
    // Both coordinates run from -20 to 379, so some copies are cut at the view's edges: a
    // 100-pixel sprite at 379 would end at 479 in a view of 429. Clipping is therefore part of the
    // measured cost.
    view.TransparentBlit(sprite, (i * 37) % 400 - 20, (i * 53) % 400 - 20, 0, 0, size, size, kKey);
    ++i;
    benchmark::ClobberMemory();
  }
  // Counts the sprite's full area, keyed and clipped pixels included, as the two variants below
  // do, so the rates share one unit.
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_TransparentBlit)->Arg(45)->Arg(100);

// The same copy pixel by pixel through the public accessors, for comparison.
void BM_TransparentBlitNaive(benchmark::State& state) {
  int size = int(state.range(0));
  Picture view(429, 429, RGB(64, 64, 64)), sprite = KeyedSprite(size, size);
  for (auto _ : state) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        auto c = sprite.GetPixel(x, y);
        // The sprite stays at 100, 100, where even the 100-pixel one ends inside the view, so this
        // variant meets no clipping.
        if (c != int64_t(kKey)) view.SetPixel(100 + x, 100 + y, Rgb(c));
      }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_TransparentBlitNaive)->Arg(45)->Arg(100);

// The mask method: masks and work pictures made and released in every call.
void BM_TransparentBlitMaskMethod(benchmark::State& state) {
  int size = int(state.range(0));
  Picture view(429, 429, RGB(64, 64, 64)), sprite = KeyedSprite(size, size);
  int i = 0;
  for (auto _ : state) {
    // Positions run from 20 to 319, so the largest sprite ends at 419 and the whole work picture
    // goes back in every call.
    bench::MaskMethodBlit(view, sprite, 20 + (i * 37) % 300, 20 + (i * 53) % 300, kKey);
    ++i;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_TransparentBlitMaskMethod)->Arg(45)->Arg(100);

// One map view's worth: 11 x 11 tiles.
void BM_TilePass(benchmark::State& state) {
  Picture view(429, 429), tile = KeyedSprite(45, 45);
  for (auto _ : state) {
    for (int c = 0; c < 11; ++c)
      for (int r = 0; r < 11; ++r) view.TransparentBlit(tile, c * 45 - 30, r * 45 - 30, 0, 0, 45, 45, kKey);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TilePass);

// The instruments' three status lines, each printed outlined (three times), at 10 points.
const char* const kHudLines[3] = {"120 seconds left ", "12 points ", "2 keys "};

void BM_TextCached(benchmark::State& state) {
  const Font& f = Font::Get({"Arial Black", 10, false});
  Picture p(429, 429);
  for (auto _ : state) {
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 3; ++k)
        p.Text(f, 47 + k - 1, 20 + 30 * l + k - 1, kHudLines[l], k == 2 ? RGB(255, 255, 255) : 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextCached);

// The same nine prints with the text rendered anew by SDL_ttf each time and blended in.
void BM_TextCachedNaive(benchmark::State& state) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    state.SkipWithError("no SDL_ttf");
    return;
  }
  // 40 points at 24 dpi is 40 * 24 / 72 = 13.3 pixels, the same size as 10 points at the usual 96
  // dpi.
  TTF_Font* font = TTF_OpenFontDPI("/usr/share/fonts/truetype/lato/Lato-Black.ttf", 40, 24, 24);
  if (!font) {
    state.SkipWithError("no Lato Black");
    return;
  }
  Picture p(429, 429);
  for (auto _ : state) {
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 3; ++k) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, kHudLines[l], SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // Fixes the layout so that alpha is the top byte of each pixel, which the blend below
        // relies on.
        SDL_Surface* a = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        uint32_t* d = p.Pixels();
        const int pitch = p.PitchPixels(), x0 = 47 + k - 1, y0 = 20 + 30 * l + k - 1;
        const uint32_t c = k == 2 ? 0xFFFFFF : 0;
        // Right and bottom need a limit; left and top do not, as x0 is at least 46 and y0 at least
        // 19.
        for (int y = 0; y < a->h && y0 + y < 429; ++y) {
          // The surface's pitch is in bytes, so the row is found on a byte pointer; the picture's
          // pitch counts pixels.
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
          for (int x = 0; x < a->w && x0 + x < 429; ++x) {
            uint32_t al = row[x] >> 24, o = d[(y0 + y) * pitch + x0 + x];
            if (al == 0) continue;
            // Blends one channel in place at its own shift. White with alpha 128 over 64 gives
            // (255 * 128 + 64 * 127) / 255 = 159.
            auto mix = [&](int sh) { return ((((c >> sh) & 255) * al + ((o >> sh) & 255) * (255 - al)) / 255) << sh; };
            d[(y0 + y) * pitch + x0 + x] = mix(16) | mix(8) | mix(0);
          }
        }
        SDL_FreeSurface(a);
        SDL_FreeSurface(s);
      }
    benchmark::ClobberMemory();
  }
  TTF_CloseFont(font);
}
BENCHMARK(BM_TextCachedNaive);

void BM_WideLine(benchmark::State& state) {
  Picture p(429, 429);
  int i = 0;
  for (auto _ : state) {
    // The far end sweeps x from 180 to 220 and y from 170 to 182, so the line leans both ways and
    // its slope changes between passes.
    p.Line(200, 200, 200 + (i % 41) - 20, 170 + (i % 13), int(state.range(0)), RGB(200, 200, 0));
    ++i;
  }
}
BENCHMARK(BM_WideLine)->Arg(1)->Arg(5)->Arg(10);

// The front end as it is built: a canvas, eight panels with pictures and 21 bordered buttons.
struct Menu : Screen {
  // These vectors own the controls, while Add is given raw pointers. Moving a unique_ptr into a
  // vector leaves the control where it is, so those pointers stay valid.
  std::vector<std::unique_ptr<PictureBox>> panels;
  std::vector<std::unique_ptr<Label>> buttons;
  Menu() {
    for (int i = 0; i < 8; ++i) {
      auto p = std::make_unique<PictureBox>();
      p->left = 50 + i * 30;
      p->top = 40 + i * 20;
      p->SetSize(462, 557);
      p->pic.Clear(RGB(i * 20, 0, 40));
      // Panels 0 and 1 are the visible ones, and the buttons below are dealt to just these two.
      p->visible = i < 2;
      panels.push_back(std::move(p));
    }
    for (auto& p : panels) Add(p.get());
    for (int i = 0; i < 21; ++i) {
      auto b = std::make_unique<Label>();
      b->left = 152;
      // Tops repeat after eight buttons: 0, 8 and 16 all land on panel 0 at 296, one over another.
      b->top = 296 + (i % 8) * 32;
      b->width = 155;
      b->height = 25;
      b->font = {"Arial Black", 12, true};
      b->caption = "-BUTTON " + std::to_string(i) + "-";
      b->border = true;
      b->transparent = false;
      b->align = Align::Center;
      b->backColor = RGB(0, 0, 64);
      panels[size_t(i % 2)]->Add(b.get());
      buttons.push_back(std::move(b));
    }
  }
};

void BM_ComposeFrame(benchmark::State& state) {
  App app;
  if (!bench::OpenApp(state, app, false)) return;
  Menu menu;
  app.AddScreen(&menu);
  app.Show(&menu);
  int i = 0;
  for (auto _ : state) {
    // Because 21 is odd, a button gets the other text colour on its next turn: button 0 is white
    // at i = 0 and yellow at i = 21.
    menu.buttons[size_t(i % 21)]->SetColors((i & 1) ? RGB(255, 255, 0) : RGB(255, 255, 255), RGB(0, 0, 192));
    app.Present(true);
    ++i;
  }
}
BENCHMARK(BM_ComposeFrame);

// The sharp scaler on a world frame's changed part, the 433 x 433 map view, for the display
// of the given height: 1080 is 1280 x 720 at 1.5, 1024 is 853 x 682 on 1280 x 1024 (just over
// 1.5: uneven blends), 1440 is 1280 x 720 at 2 and 2160 is 1097 x 617 at 3.5. Naive: plain
// nearest-neighbour through a division per pixel, the look of SDL_BlitScaled.
struct MapViewScale {
  static constexpr int kSize = 433;
  int lw = 1280, lh = 720, vw = 1920, vh = 1080, x = 0, y = 0;
  std::vector<uint32_t> src, dst;
  explicit MapViewScale(int64_t displayHeight) {
    if (displayHeight == 1024) lw = 853, lh = 682, vw = 1280, vh = 1024;
    if (displayHeight == 1440) vw = 2560, vh = 1440;
    if (displayHeight == 2160) lw = 1097, lh = 617, vw = 3840, vh = 2160;
    // Centres the view on the logical screen: for 1280 x 720 it starts at 423, 143.
    x = (lw - kSize) / 2;
    y = (lh - kSize) / 2;
    src.resize(size_t(lw) * lh);
    dst.resize(size_t(vw) * vh);
    uint32_t v = 12345;
    // Repeatable noise from unsigned arithmetic that wraps. The shift drops the low bits, which
    // vary least in such a generator, and leaves the top byte zero.
    for (auto& p : src) p = (v = v * 1103515245u + 12345u) >> 8;
  }
};
void BM_SharpScaleMapView(benchmark::State& state) {
  MapViewScale m(state.range(0));
  SharpScaler scaler;
  // Preparing the scaler and finding the rectangle happen once, outside the timed loop.
  scaler.Prepare(m.lw, m.lh, m.vw, m.vh);
  const SharpScaler::Rect r = scaler.Covering(m.x, m.y, m.kSize, m.kSize);
  for (auto _ : state) {
    scaler.Draw(m.src.data(), m.lw, m.dst.data(), m.vw, r);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * r.w * r.h);
}
BENCHMARK(BM_SharpScaleMapView)->Arg(1080)->Arg(1024)->Arg(1440)->Arg(2160);

void BM_SharpScaleMapViewNaive(benchmark::State& state) {
  MapViewScale m(state.range(0));
  // Multiplying before dividing keeps the fraction of the scale: 423 * 1920 / 1280 is 634, whereas
  // 1920 / 1280 alone would truncate to 1.
  const int x0 = m.x * m.vw / m.lw, y0 = m.y * m.vh / m.lh;
  const int x1 = (m.x + m.kSize) * m.vw / m.lw, y1 = (m.y + m.kSize) * m.vh / m.lh;
  for (auto _ : state) {
    for (int y = y0; y < y1; ++y) {
      // At 1.5, display rows 215, 216 and 217 read logical rows 143, 144 and 144, so logical rows
      // are repeated unevenly.
      const uint32_t* in = m.src.data() + size_t(y * m.lh / m.vh) * m.lw;
      uint32_t* out = m.dst.data() + size_t(y) * m.vw;
      for (int x = x0; x < x1; ++x) out[x] = in[x * m.lw / m.vw];
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (x1 - x0) * (y1 - y0));
}
BENCHMARK(BM_SharpScaleMapViewNaive)->Arg(1080)->Arg(1024)->Arg(1440)->Arg(2160);

// Nothing changed: the presenter only compares fingerprints.
void BM_PresentUnchanged(benchmark::State& state) {
  App app;
  if (!bench::OpenApp(state, app, false)) return;
  Menu menu;
  app.AddScreen(&menu);
  app.Show(&menu);
  // Presents the screen once before timing, so the timed calls find nothing new to show.
  app.Present(true);
  for (auto _ : state) app.Present();
}
BENCHMARK(BM_PresentUnchanged);

}  // namespace

// Supplies main for the program. Benchmarks register themselves through static objects before main
// runs, so a file linked in with this one needs its BENCHMARK lines but must not define main
// again.
BENCHMARK_MAIN();
