// One story tick of chapter 11 (the princess's UFO before the drifting stars) on the made data,
// 64 ticks a second, against the 0.04 s budget. The naive variant decodes both pictures from
// their files in every tick; "+present" adds composing the screen.
#include "bench_support.h"
#include "platform/app.h"

namespace {


struct Story {
  bench::TempFolder writes;
  fake::Services fakes;
  bench::StillGame game;
  bench::StillMenu menu;
  Trans trans;
  std::unique_ptr<Intro> intro;

  explicit Story(plat::App* app = nullptr) {
    trans.appFolder = bench::GameDir();
    trans.dataFolder = writes.path;
    trans.sys = fakes.System();
    trans.sys.app = app;
    trans.form1 = &game;
    trans.menu = &menu;
    game.screen.visible = false;
    menu.screen.visible = false;
    intro = std::make_unique<Intro>(trans);
    trans.intro = intro.get();
    if (app) app->AddScreen(intro.get());
    intro->BeginBij(11);
  }
  // One tick 1/64 s later; the step's wait is held back so the chapter stays on step 11.
  void Tick() {
    fakes.clock.now += 1.0 / 64;
    intro->markTime = intro->Clock();
    intro->Tick();
  }
};

void BM_StoryTick(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  Story s;
  s.Tick();
  if (s.intro->storyStep != 11) { state.SkipWithError("chapter 11 did not start"); return; }
  for (auto _ : state) s.Tick();
}
BENCHMARK(BM_StoryTick);

// Chapter 11's drawing with both pictures read and decoded in every tick.
void BM_StoryTickNaive(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  Story s;
  Intro& in = *s.intro;
  const std::string dir = bench::GameDir();
  for (auto _ : state) {
    s.fakes.clock.now += 1.0 / 64;
    in.ClearScreen();
    if (!in.TMP.Load(dir + "space.gif")) { state.SkipWithError("space.gif"); return; }
    in.PaintScrolled();
    in.TMP.Load(dir + "UFO.gif");
    in.BlitKeyed((in.W() - in.tw()) / 2.0, (in.H() - in.th()) / 2.0, plat::RGB(255, 0, 128));
  }
}
BENCHMARK(BM_StoryTickNaive);

// Arg 0: composed off-screen; arg 1: presented to a window on $DISPLAY.
void BM_StoryTickAndPresent(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  plat::App app;
  if (!bench::OpenApp(state, app, state.range(0) == 1)) return;
  Story s(&app);
  s.Tick();
  app.Present(true);
  for (auto _ : state) {
    s.Tick();
    app.Present();
  }
}
BENCHMARK(BM_StoryTickAndPresent)->Arg(0)->Arg(1);

}  // namespace
