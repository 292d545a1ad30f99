// Costs of the game screen's frame on world 1 of the made data, against the 0.04 s budget:
// the whole timer frame, the map pass, the vehicle's collision test and the instruments,
// each beside a naive way of doing the same work.
#include <time.h>

#include <cmath>

#include "bench_support.h"
#include "platform/app.h"

namespace {

using bench::HaveData;
using bench::SharedWorld;
using bench::Trajectory;

// The timer's frame routine: pacing on the fake clock, the second tick, the thirteen sections,
// drawn off-screen. Thrust held.
void BM_FrameTick(benchmark::State& state) {
  if (!HaveData(state)) return;
  bench::World1& w = SharedWorld();
  for (auto _ : state) {
    w.Frame();
    if (!w.InPlay()) {
      state.PauseTiming();
      w.Start();
      state.ResumeTiming();
    }
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameTick);

// The same frame followed by presenting the 1024 x 768 screen, as the window's loop does
// after every timer. Arg 0: composed off-screen; arg 1: sent to a window on $DISPLAY too.
void BM_FrameTickAndPresent(benchmark::State& state) {
  if (!HaveData(state)) return;
  plat::App app;
  if (!bench::OpenApp(state, app, state.range(0) == 1)) return;
  bench::World1 w(&app);
  w.playState = w.game->worldState;
  app.Present(true);
  for (auto _ : state) {
    w.Frame();
    app.Present();
    if (!w.InPlay()) {
      state.PauseTiming();
      w.Start();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_FrameTickAndPresent)->Arg(0)->Arg(1);

// Presenting a world frame full screen on $DISPLAY at the logical screen the display gets
// (run.sh runs it in Xvfb at 1024x768, 1920x1080 and 3840x2160): composing the changes, scaling
// them to the display and sending them to the window. Only the present is timed, in the CPU
// time of this thread (what the game spends, even on a busy machine; the X server's share is
// its own); the frame routine before it is not. Arg 0: fill (the default); arg 1: sharp.
void BM_WorldPresentOnDisplay(benchmark::State& state) {
  if (!HaveData(state)) return;
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY for a window");
    return;
  }
  plat::App app;
  plat::AppOptions o;
  o.scale.mode = state.range(0) == 1 ? plat::ScaleChoice::Mode::Sharp : plat::ScaleChoice::Mode::Fill;
  if (!app.Init(o)) {
    state.SkipWithError("no video");
    return;
  }
  bench::World1 w(&app);
  w.playState = w.game->worldState;
  // Until the window manager has made it full screen.
  for (int i = 0; i < 20; ++i) {
    app.PumpEvents();
    app.Present(true);
  }
  for (auto _ : state) {
    w.Frame();
    if (!w.InPlay()) w.Start();
    app.PumpEvents();
    timespec t0, t1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    app.Present();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    state.SetIterationTime(double(t1.tv_sec - t0.tv_sec) + 1e-9 * double(t1.tv_nsec - t0.tv_nsec));
  }
  state.counters["logical_w"] = app.Width();
  state.counters["logical_h"] = app.Height();
  state.counters["scale"] = app.Scale();
}
BENCHMARK(BM_WorldPresentOnDisplay)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The map pass over the places of a minute of play.
void BM_DrawMapPass(benchmark::State& state) {
  if (!HaveData(state)) return;
  bench::World1& w = SharedWorld();
  const auto& poses = Trajectory();
  size_t i = 0;
  for (auto _ : state) {
    const bench::Pose& p = poses[i++ % poses.size()];
    w.game->shipX = p.x;
    w.game->shipY = p.y;
    w.game->DrawMapPass();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawMapPass);

// The background and tiles of the map pass drawn the naive way: every keyed tile through
// the mask method with its work pictures (barrels and rules left out).
void BM_DrawMapPassNaive(benchmark::State& state) {
  if (!HaveData(state)) return;
  bench::World1& w = SharedWorld();
  Form1& g = *w.game;
  const auto& poses = Trajectory();
  size_t i = 0;
  for (auto _ : state) {
    const bench::Pose& p = poses[i++ % poses.size()];
    g.shipX = p.x;
    g.shipY = p.y;
    plat::Picture& pic = g.Picture1.pic;
    const int W = g.ViewW(), H = g.ViewH(), BW = g.BG.Width(), BH = g.BG.Height();
    const int ox = Nearest(g.shipX / 2.0) % BW, oy = Nearest(g.shipY / 2.0) % BH;
    for (int a = -1; a <= W / BW + 1; ++a)
      for (int b = -1; b <= H / BH + 1; ++b) pic.Blit(g.BG, a * BW - ox, b * BH - oy);
    const int c0 = Nearest(g.shipX - W / 2.0) / 45, c1 = Nearest(W / 2.0 + g.shipX) / 45;
    const int r0 = Nearest(g.shipY - H / 2.0) / 45, r1 = Nearest(H / 2.0 + g.shipY) / 45;
    for (int c = std::max(c0, 0); c <= std::min(c1, 39); ++c)
      for (int r = std::max(r0, 0); r <= std::min(r1, 39); ++r) {
        uint8_t k = g.tileMap[c][r];
        if (k == 0 || k >= tile::kCodes) continue;
        const plat::Picture& img = g.Temper[k - 1];
        if (img.Empty()) continue;
        int x = Nearest(45.0 * c - g.shipX + W / 2.0), y = Nearest(45.0 * r - g.shipY + H / 2.0);
        if (g.IsSolidTile(c, r)) pic.Blit(img, x, y);
        else bench::MaskMethodBlit(pic, img, x, y, keyColour);
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawMapPassNaive);

// Places next to walls where no pick-up, door or mine is near, so the test changes nothing.
std::vector<bench::Pose> WallPoses(const Form1& g) {
  std::vector<bench::Pose> out;
  for (const bench::Pose& p : Trajectory()) {
    int c0 = Nearest(p.x) / 45, r0 = Nearest(p.y) / 45;
    bool wall = false, quiet = true;
    for (int c = c0 - 1; c <= c0 + 1; ++c)
      for (int r = r0 - 1; r <= r0 + 1; ++r) {
        uint8_t k = g.getTile(c, r);
        wall |= k == tile::Wall;
        quiet &= k == tile::Empty || k == tile::Wall || k == tile::Start;
      }
    if (wall && quiet) out.push_back(p);
  }
  return out;
}

// The vehicle against the tiles, at the wall-side places of a minute of play.
void BM_CheckShipCollision(benchmark::State& state) {
  if (!HaveData(state)) return;
  Form1& g = *SharedWorld().game;
  auto poses = WallPoses(g);
  if (poses.empty()) { state.SkipWithError("no wall-side places"); return; }
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const bench::Pose& p = poses[i++ % poses.size()];
    g.shipX = p.x;
    g.shipY = p.y;
    g.shipAngle = p.angle;
    hits += g.CheckShipCollision();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["places"] = double(poses.size());
}
BENCHMARK(BM_CheckShipCollision);

// The naive test: every pixel of the 100 x 100 mask read, and each opaque one tried against
// the nine tiles around the vehicle, walls and all.
bool NaiveCollision(const Form1& g) {
  const int f = 36 * g.hero + Form1::FrameNumber(g.shipAngle);
  const int w = g.ViewW(), h = g.ViewH();
  const int c0 = Nearest(g.shipX) / 45, r0 = Nearest(g.shipY) / 45;
  const double baseX = (w - 100) / 2.0, baseY = (h - 100) / 2.0;
  for (int px = 0; px < 100; ++px)
    for (int py = 0; py < 100; ++py) {
      if (!g.Mask(f, px, py)) continue;
      const float vx = float(baseX + px), vy = float(baseY + py);
      for (int c = c0 - 1; c <= c0 + 1; ++c)
        for (int r = r0 - 1; r <= r0 + 1; ++r) {
          const float left = float(45.0 * c - g.shipX + w / 2.0), top = float(45.0 * r - g.shipY + h / 2.0);
          if (!(left < vx && vx < left + 45 && top < vy && vy < top + 45)) continue;
          if (g.IsSolidTile(c, r) || c < 0 || c > 39 || r < 0 || r > 39) {
            if (c >= 0 && c <= 39 && r >= 0 && r <= 39) return true;
          }
        }
    }
  return false;
}

void BM_CheckShipCollisionNaive(benchmark::State& state) {
  if (!HaveData(state)) return;
  Form1& g = *SharedWorld().game;
  auto poses = WallPoses(g);
  if (poses.empty()) { state.SkipWithError("no wall-side places"); return; }
  // Both tests must agree, or the comparison means nothing.
  for (const bench::Pose& p : poses) {
    g.shipX = p.x;
    g.shipY = p.y;
    g.shipAngle = p.angle;
    if (g.CheckShipCollision() != NaiveCollision(g)) { state.SkipWithError("naive test disagrees"); return; }
  }
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const bench::Pose& p = poses[i++ % poses.size()];
    g.shipX = p.x;
    g.shipY = p.y;
    g.shipAngle = p.angle;
    hits += NaiveCollision(g);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_CheckShipCollisionNaive);

// The instruments: status lines with their icons, the speed dial and both side panels.
void BM_DrawHud(benchmark::State& state) {
  if (!HaveData(state)) return;
  bench::World1& w = SharedWorld();
  const auto& poses = Trajectory();
  size_t i = 0;
  for (auto _ : state) {
    const bench::Pose& p = poses[i++ % poses.size()];
    w.game->shipVelX = p.vx;
    w.game->shipVelY = p.vy;
    w.fakes.clock.now += 0.04;  // the dial pulses with the clock
    w.game->health = 100;
    w.game->DrawHud();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawHud);

// The speed dial alone: one pass over a table against fifty circle calls.
plat::Rgb g_ring[51];

void BM_DialOnePass(benchmark::State& state) {
  plat::Picture view(429, 429, plat::RGB(64, 64, 64));
  for (int i = 1; i <= 50; ++i) g_ring[i] = plat::RGB(i * 5, i * 3, 200 - i);
  for (auto _ : state) {
    Form1::FillRings(view, 50, 378, g_ring);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DialOnePass);

void BM_DialOnePassNaive(benchmark::State& state) {
  plat::Picture view(429, 429, plat::RGB(64, 64, 64));
  for (auto _ : state) {
    for (int i = 1; i <= 50; ++i) view.Circle(50, 378, i, g_ring[i], Form1::kDialPen);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DialOnePassNaive);

}  // namespace
