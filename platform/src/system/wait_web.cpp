// The page's side of the loop's wait, behind the same interface as the X11 one (x11_wait.h):
// the loop yields to the browser until the next timer, and the page's input, which SDL takes
// from the browser's events meanwhile, ends the sleep at the next look. The page is never
// blocked: with Asyncify the sleep returns to the browser and the loop resumes where it was.
#include <emscripten.h>

#include <cmath>

#include "system/x11_wait.h"

namespace plat {

bool XWait::Attach(SDL_Window* window) {
  display_ = window;  // the canvas stands for the connection: the loop always waits here
  fd_ = -1;
  return window != nullptr;
}

bool XWait::Sleep(double seconds) const {
  if (!display_ || seconds <= 0) return true;
  // The browser's timers are in milliseconds: the sleep ends on or after the deadline, never
  // before it, so the loop does not wake to a timer that is not due yet. A long sleep is taken
  // in steps of 50 ms, so input ends it within one; each step is a round through Asyncify, so
  // the loop's own waits (10 ms at the menu, 40 ms in a world) are taken whole.
  constexpr int kStepMs = 50;
  int left = int(std::ceil(seconds * 1000.0));
  while (left > 0) {
    const int step = left < kStepMs ? left : kStepMs;
    emscripten_sleep(unsigned(step));
    left -= step;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  }
  return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A page has no window manager and no frame round the canvas.
bool AskFrameSize(SDL_Window*, double, FrameSize& frame) {
  frame = {};
  return false;
}

}  // namespace plat

// The desktop's sleeps ask the kernel for a timer slack of a microsecond (prctl); the
// browser's timers have no such setting, and Emscripten's C library no prctl.
extern "C" int prctl(int, ...) { return 0; }
