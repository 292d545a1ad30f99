// The front end's 10 ms tick on the main menu of the made data: with a still pointer it must
// cost next to nothing, a moving pointer redraws the logo's pupils once per change. The naive
// variant starts every tick from the logo again. The "AndPresent" runs add
// presenting the screen, as the loop does after every timer: composed off-screen (arg 0) or
// sent to a window on $DISPLAY as well (arg 1).
#include "bench_support.h"
#include "platform/app.h"

namespace {


struct Menu {
  bench::TempFolder writes;
  fake::Services fakes;
  bench::StillGame game;
  bench::StillStory story;
  Trans trans;
  std::unique_ptr<MenuForm> form;
  plat::App* app;

  explicit Menu(plat::App* a = nullptr) : app(a) {
    trans.appFolder = bench::GameDir();
    trans.dataFolder = writes.path;
    trans.sys = fakes.System();
    trans.sys.app = app;
    trans.form1 = &game;
    trans.intro = &story;
    trans.soundOn = 0;
    game.screen.visible = false;
    story.screen.visible = false;
    form = std::make_unique<MenuForm>(trans);
    trans.menu = form.get();
    if (app) app->AddScreen(form.get());
    trans.ApplyMenuCaptions();  // loads the front end
    form->width = 1024;
    form->height = 768;
    form->Activate();
    trans.ShowScreen(*form);
  }
  // Over the logo, away from the buttons.
  void Point(int x, int y) {
    if (app) app->InjectMouseMove(x, y);
    form->mouseX = x;
    form->mouseY = y;
  }
};

void BM_MenuTickStill(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  Menu m;
  m.Point(500, 200);
  m.form->Timer1Tick();
  for (auto _ : state) m.form->Timer1Tick();
}
BENCHMARK(BM_MenuTickStill);

// Pupils redrawn from a clean logo every tick, whether the pointer moved or not.
void BM_MenuTickStillNaive(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  Menu m;
  m.Point(500, 200);
  for (auto _ : state) {
    m.form->pupilsDrawn = false;
    m.form->Timer1Tick();
  }
}
BENCHMARK(BM_MenuTickStillNaive);

// The pointer moves every tick, across the logo and over the buttons.
void BM_MenuTickMoving(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  Menu m;
  int i = 0;
  for (auto _ : state) {
    m.Point(300 + (i * 7) % 400, 120 + (i * 3) % 500);
    m.form->Timer1Tick();
    ++i;
  }
}
BENCHMARK(BM_MenuTickMoving);

void BM_MenuTickStillAndPresent(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  plat::App app;
  if (!bench::OpenApp(state, app, state.range(0) == 1)) return;
  Menu m(&app);
  m.Point(500, 200);
  m.form->Timer1Tick();
  app.Present(true);
  for (auto _ : state) {
    m.form->Timer1Tick();
    app.Present();
  }
}
BENCHMARK(BM_MenuTickStillAndPresent)->Arg(0)->Arg(1);

void BM_MenuTickMovingAndPresent(benchmark::State& state) {
  if (!bench::HaveData(state)) return;
  plat::App app;
  if (!bench::OpenApp(state, app, state.range(0) == 1)) return;
  Menu m(&app);
  app.Present(true);
  int i = 0;
  for (auto _ : state) {
    m.Point(300 + (i * 7) % 400, 120 + (i * 3) % 500);
    m.form->Timer1Tick();
    app.Present();
    ++i;
  }
}
BENCHMARK(BM_MenuTickMovingAndPresent)->Arg(0)->Arg(1);

}  // namespace
