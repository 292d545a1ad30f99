// The front end's 10 ms tick: with a still pointer it must cost next to nothing, and a moving
// pointer redraws the logo once per change. The naive variant redraws every tick.
#include <benchmark/benchmark.h>

#include "frontend/menu_form.h"
#include "shell/trans.h"

namespace {

struct Menu {
  Trans trans;
  MenuForm form{trans};
  Menu() {
    trans.soundOn = 0;
    trans.ApplyMenuCaptions();
    form.logo = plat::Picture(462, 557, plat::RGB(20, 20, 60));
    form.width = 1024;
    form.height = 768;
    form.Activate();
    trans.ShowScreen(form);
  }
};

void BM_MenuTickStillPointer(benchmark::State& state) {
  Menu m;
  m.form.mouseX = 500;
  m.form.mouseY = 300;
  for (auto _ : state) m.form.Timer1Tick();
}
BENCHMARK(BM_MenuTickStillPointer);

void BM_MenuTickMovingPointer(benchmark::State& state) {
  Menu m;
  int i = 0;
  for (auto _ : state) {
    m.form.mouseX = 300 + (i % 400);
    m.form.mouseY = 100 + (i % 300);
    m.form.Timer1Tick();
    ++i;
  }
}
BENCHMARK(BM_MenuTickMovingPointer);

void BM_MenuTickNaiveRedraw(benchmark::State& state) {
  Menu m;
  m.form.mouseX = 500;
  m.form.mouseY = 300;
  for (auto _ : state) {
    m.form.pupilsDrawn = false;  // as if every tick started from the logo again
    m.form.Timer1Tick();
  }
}
BENCHMARK(BM_MenuTickNaiveRedraw);

}  // namespace
