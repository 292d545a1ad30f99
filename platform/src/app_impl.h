#pragma once
// The inside of App, shared with the dialogs, which run their own modal loop on the window.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/app.h"

namespace plat {

// Windows virtual key code for an SDL scancode, 0 when the key has none.
int VirtualKeyFromScancode(int scancode);
// The Visual Basic shift mask (1 Shift, 2 Ctrl, 4 Alt) of SDL key modifiers.
int ShiftMask(int sdlMod);

struct App::Impl {
  struct Timer {
    int id = 0;
    double interval = 0.01;
    double next = 0;  // steady seconds
    bool enabled = true;
    std::function<void()> fn;
  };

  AppOptions options;
  bool videoUp = false;
  SDL_Window* window = nullptr;
  int logicalW = 1024, logicalH = 768, scale = 1;
  bool fullscreen = false;

  std::vector<Screen*> screens;  // back to front
  Screen* active = nullptr;      // the screen that last got Activate
  int activating = 0;

  std::vector<Timer> timers;
  int nextTimerId = 1;
  bool quit = false;

  Picture frame;  // what is on the window now
  Picture work;   // the next frame is composed here
  const Screen* lastTop = nullptr;
  uint64_t lastDeep = 0;
  bool windowDirty = true;  // the whole window must be refreshed on the next present
  // Where the logical frame sits in the window surface.
  int viewX = 0, viewY = 0, viewW = 1024, viewH = 768;

  int cursorCount = 0;
  SDL_Cursor* cursor = nullptr;
  SDL_Surface* cursorSurface = nullptr;
  int mouseX = 0, mouseY = 0;

  // While set, a modal dialog takes every event instead of the screens.
  std::function<void(const SDL_Event&)> modal;

  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }

  void Handle(App& app, const SDL_Event& e);
  void CheckActivate();
  void ComputeView();
  void ToWindow(const Picture& pic, bool full);
  void WindowToLogical(int wx, int wy, int& lx, int& ly) const;
  double NextDeadline() const;  // steady seconds, or a large value when no timer runs
  // Waits for one event (handled through Handle) no longer than `seconds`.
  void WaitEvents(App& app, double seconds);
};

}  // namespace plat
