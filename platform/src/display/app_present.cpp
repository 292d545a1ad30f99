// Presenting: composing the top screen into the frame and sending what changed to the window.
#include "platform/app.h"

#include <algorithm>
#include <cstring>

#include "display/app_impl.h"
#include "display/picture_impl.h"
#include "display/window_send.h"
#include "platform/system.h"

namespace plat {

namespace {

// The window surface takes the frame's pixels as they are (32-bit, the same layout).
bool SameLayout(const SDL_Surface* ws, const SDL_Surface* frame) {
  return ws->format->format == frame->format->format && ws->format->BytesPerPixel == 4;
}

}  // namespace

void App::Impl::ScaleToWindow(SDL_Surface* ws, SDL_Surface* fs, int x, int y, int w, int h,
                              std::vector<SDL_Rect>* out) {
  if (viewW == logicalW && viewH == logicalH) {
    SDL_Rect src{x, y, w, h}, dst{viewX + x, viewY + y, w, h};
    SDL_BlitSurface(fs, &src, ws, &dst);
    if (out) out->push_back(SDL_Rect{viewX + x, viewY + y, w, h});
    return;
  }
  if (!SameLayout(ws, fs)) {
    // Not met on X11; kept simple and correct: the whole picture through SDL.
    SDL_Rect dst{viewX, viewY, viewW, viewH};
    SDL_BlitScaled(fs, nullptr, ws, &dst);
    if (out) out->push_back(dst);
    return;
  }
  scaler.Prepare(logicalW, logicalH, viewW, viewH);
  SharpScaler::Rect r = scaler.Covering(x, y, w, h);
  if (r.w <= 0 || r.h <= 0) return;
  auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(ws->pixels) + size_t(viewY) * size_t(ws->pitch)) + viewX;
  scaler.Draw(static_cast<const uint32_t*>(fs->pixels), fs->pitch / 4, dst, ws->pitch / 4, r);
  if (out) out->push_back(SDL_Rect{viewX + r.x, viewY + r.y, r.w, r.h});
}

void App::Impl::ToWindow(const Picture& pic, bool full) {
  if (!window || pic.Empty()) return;
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  if (!ws) return;
  (void)full;
  ComputeView();
  SDL_FillRect(ws, nullptr, 0);
  // The picture given (a box drawn over a copy of the frame, say), not the frame itself.
  ScaleToWindow(ws, pic.impl()->surface, 0, 0, logicalW, logicalH, nullptr);
  SDL_UpdateWindowSurface(window);
  windowDirty = false;
}

bool App::Impl::WindowMirrorsFrame() const {
  if (!window || frame.Empty() || viewW != logicalW || viewH != logicalH) return false;
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  return ws && ws->format->format == frame.impl()->surface->format->format && viewX >= 0 && viewY >= 0 &&
         viewX + viewW <= ws->w && viewY + viewH <= ws->h;
}

namespace {

// A picture's rows addressed in the frame's coordinates.
struct Rows {
  const uint8_t* pixels;
  ptrdiff_t pitch;
  int dx, dy;  // the frame's (dx, dy) is the picture's (0, 0)
  const uint32_t* At(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(pixels + (y - dy) * pitch) + (x - dx);
  }
};

Rows RowsOf(const SDL_Surface* s, int dx, int dy) { return {static_cast<const uint8_t*>(s->pixels), s->pitch, dx, dy}; }

// The bands of rows of (rx, ry, rw, rh) where `now` differs from `was`, each cut to the columns
// of tiles that differ.
std::vector<SDL_Rect> ChangedBands(int rx, int ry, int rw, int rh, Rows now, Rows was) {
  constexpr int kBand = 16, kTile = 32;
  std::vector<SDL_Rect> rects;
  const int tiles = (rw + kTile - 1) / kTile;
  for (int y0 = 0; y0 < rh; y0 += kBand) {
    int y1 = std::min(rh, y0 + kBand), lo = tiles, hi = -1;
    for (int y = y0; y < y1; ++y) {
      const uint32_t* a = now.At(rx, ry + y);
      const uint32_t* b = was.At(rx, ry + y);
      if (std::memcmp(a, b, size_t(rw) * 4) == 0) continue;
      for (int t = 0; t < tiles; ++t) {
        if (t >= lo && t <= hi) continue;
        int x = t * kTile, n = std::min(kTile, rw - x);
        if (std::memcmp(a + x, b + x, size_t(n) * 4) != 0) {
          lo = std::min(lo, t);
          hi = std::max(hi, t);
        }
      }
    }
    if (hi < 0) continue;
    SDL_Rect r{rx + lo * kTile, ry + y0, std::min(rw, (hi + 1) * kTile) - lo * kTile, y1 - y0};
    if (!rects.empty() && rects.back().x == r.x && rects.back().w == r.w && rects.back().y + rects.back().h == r.y)
      rects.back().h += r.h;
    else
      rects.push_back(r);
  }
  return rects;
}

}  // namespace

void App::Impl::ChangesToWindow(int rx, int ry, int rw, int rh) {
  if (!window) return;
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  if (!ws) return;
  const bool mirror = viewW == logicalW && viewH == logicalH && WindowMirrorsFrame();
  const Rows was = mirror ? RowsOf(ws, -viewX, -viewY) : RowsOf(scratch.impl()->surface, rx, ry);
  SendBands(ws, ChangedBands(rx, ry, rw, rh, RowsOf(frame.impl()->surface, 0, 0), was));
}

void App::Impl::CanvasChangesToWindow(const Picture& canvas, int rx, int ry, int rw, int rh) {
  SDL_Surface* ws = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!ws) return;
  const Rows now = RowsOf(canvas.impl()->surface, 0, 0), shown = RowsOf(frame.impl()->surface, 0, 0);
  std::vector<SDL_Rect> bands = ChangedBands(rx, ry, rw, rh, now, shown);
  for (const SDL_Rect& r : bands)
    for (int y = r.y; y < r.y + r.h; ++y)
      std::memcpy(const_cast<uint32_t*>(shown.At(r.x, y)), now.At(r.x, y), size_t(r.w) * 4);
  SendBands(ws, std::move(bands));
}

void App::Impl::SendBands(SDL_Surface* ws, std::vector<SDL_Rect> rects) {
  if (rects.empty()) return;
  // Each changed band at the window's scale, with the blends at its edges.
  std::vector<SDL_Rect> shown;
  shown.reserve(rects.size());
  for (const SDL_Rect& r : rects) ScaleToWindow(ws, frame.impl()->surface, r.x, r.y, r.w, r.h, &shown);
  SendWindowRects(window, ws, shown.data(), int(shown.size()));
}

namespace {

uint64_t Fold(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}

// What of the screen itself shows: its own settings, its canvas's size and which children it
// has. What is drawn on the canvas comes from the canvas's own record of where it changed.
uint64_t OwnPrint(const Screen& s) {
  uint64_t h = Fold(s.version, uint64_t(s.backColor) << 1 | uint64_t(s.visible));
  h = Fold(h, uint64_t(uint32_t(s.canvas.Width())) << 32 | uint32_t(s.canvas.Height()));
  h = Fold(h, uint64_t(uint32_t(Round(s.left))) << 32 | uint32_t(Round(s.top)));
  h = Fold(h, uint64_t(uint32_t(s.width)) << 32 | uint32_t(s.height));
  for (const Element* c : s.children) h = Fold(h, reinterpret_cast<uintptr_t>(c));
  return h;
}

// The screen's canvas alone shows in [x0, x1) x [y0, y1) of the frame: it covers the frame
// from its corner and no shown child reaches into the rectangle.
bool CanvasAlone(const Screen& s, int fw, int fh, int x0, int y0, int x1, int y1) {
  if (Round(s.left) != 0 || Round(s.top) != 0 || s.width < fw || s.height < fh || s.canvas.Width() < fw ||
      s.canvas.Height() < fh)
    return false;
  for (const Element* c : s.children) {
    if (!c->visible) continue;
    const int cx = Round(c->left), cy = Round(c->top);
    if (cx < x1 && cy < y1 && cx + c->ShownWidth() > x0 && cy + c->ShownHeight() > y0) return false;
  }
  return true;
}

}  // namespace

void App::Present(bool force) {
  Impl& m = *impl_;
  if (m.frame.Empty()) return;
  if (m.window) {
    // A size change whose event has not come (or never comes, without a window manager).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m.window, &ww, &wh);
    if (ww != m.windowW || wh != m.windowH) {
      m.windowW = ww;
      m.windowH = wh;
      m.ComputeView();
      m.UpdateCursor();
      m.windowDirty = true;
    }
  }
  Screen* top = Top();
  const int fw = m.frame.Width(), fh = m.frame.Height();
  uint64_t own = top ? OwnPrint(*top) : 0;
  // Where the top screen drew on its canvas since the last present (taken even when the whole
  // frame is redrawn, so that it always means "since the last present").
  const Picture::Rect drawn = top ? top->canvas.TakeDamage() : Picture::Rect{};
  std::vector<Impl::ChildPrint> prints;
  if (top) {
    prints.reserve(top->children.size());
    int ox = Round(top->left), oy = Round(top->top);
    for (const Element* c : top->children)
      prints.push_back({c, c->visible ? c->DeepVersion() : 0x5EED, ox + Round(c->left), oy + Round(c->top),
                        c->ShownWidth(), c->ShownHeight()});
  }
  const bool newTop = top != m.lastTop;
  bool full = force || m.windowDirty || top != m.lastTop || own != m.lastOwn || prints.size() != m.prints.size();
  int x0 = fw, y0 = fh, x1 = 0, y1 = 0;  // the changed rectangle, [x0, x1) x [y0, y1)
  bool childChanged = false;
  auto grow = [&](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x + w);
    y1 = std::max(y1, y + h);
  };
  if (!full) {
    if (top) grow(Round(top->left) + drawn.x, Round(top->top) + drawn.y, drawn.w, drawn.h);
    for (size_t i = 0; i < prints.size(); ++i) {
      const auto &a = m.prints[i], &b = prints[i];
      if (a.element != b.element) {
        full = true;
        break;
      }
      if (a.print == b.print && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h) continue;
      childChanged = true;
      grow(a.x, a.y, a.w, a.h);
      grow(b.x, b.y, b.w, b.h);
    }
  }
  m.lastTop = top;
  m.lastOwn = own;
  m.prints = std::move(prints);
  if (full) {
    x0 = 0;
    y0 = 0;
    x1 = fw;
    y1 = fh;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, fw);
  y1 = std::min(y1, fh);
  if (x0 >= x1 || y0 >= y1) return;
  const int rw = x1 - x0, rh = y1 - y0;

  bool wholeWindow = m.windowDirty || force;
  if (m.window && !wholeWindow && !childChanged && top && CanvasAlone(*top, fw, fh, x0, y0, x1, y1)) {
    m.CanvasChangesToWindow(top->canvas, x0, y0, rw, rh);
    if (newTop) TimingMark("present " + top->name);
    return;
  }
  if (m.window && !wholeWindow && !m.WindowMirrorsFrame()) {
    if (m.scratch.Width() < rw || m.scratch.Height() < rh)
      m.scratch.Resize(std::max(rw, m.scratch.Width()), std::max(rh, m.scratch.Height()));
    m.scratch.Blit(m.frame, 0, 0, x0, y0, rw, rh);
  }
  m.frame.SetClip(x0, y0, rw, rh);
  if (!top || top->width < fw || top->height < fh || top->left != 0 || top->top != 0)
    m.frame.FillBox(x0, y0, x1 - 1, y1 - 1, 0);
  if (top) top->Draw(m.frame, Round(top->left), Round(top->top));
  m.frame.ResetClip();
  if (!m.window) {
    m.windowDirty = false;
    return;
  }
  if (wholeWindow)
    m.ToWindow(m.frame, true);
  else
    m.ChangesToWindow(x0, y0, rw, rh);
  if (newTop && top) TimingMark("present " + top->name);
}

const Picture& App::Frame() const { return impl_->frame; }

}  // namespace plat
