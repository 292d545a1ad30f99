#pragma once
// The inside of App, shared with the dialogs, which run their own modal loop on the window.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/app.h"
#include "platform/system.h"
#include "display/scaler.h"
#include "system/x11_wait.h"

namespace plat {

// The colour of the pointer picture that shows what lies under it.
constexpr Rgb kCursorKey = RGB(255, 0, 128);

inline int Round(double v) { return int(std::nearbyint(v)); }

// Windows virtual key code for an SDL scancode, 0 when the key has none.
int VirtualKeyFromScancode(int scancode);
// The first scancode whose virtual key code is `keyCode`, 0 for none.
int ScancodeFromVirtualKey(int keyCode);
// The shift mask the screens see (1 Shift, 2 Ctrl, 4 Alt) of SDL key modifiers.
int ShiftMask(int sdlMod);

// SIGTERM, SIGINT and SIGHUP become close requests taken by the loop (SDL's own handlers are off).
void InstallCloseSignals();

// The size the logical screen is chosen for: the desktop's display (display_size.cpp), the
// browser window in the page (display_size_web.cpp). False when it cannot be told.
bool DisplaySize(int& width, int& height);

struct App::Impl {
  struct Timer {
    int id = 0;
    double interval = 0.01;
    double next = 0;  // steady seconds
    bool enabled = true;
    std::function<void()> fn;
    std::function<bool()> gate;  // null: always open
    bool closed = false;         // the gate was closed when last asked
  };

  AppOptions options;
  bool videoUp = false;
  SDL_Window* window = nullptr;
  int logicalW = 1024, logicalH = 768;
  double scale = 1;  // physical pixels per logical pixel, now
  bool fullscreen = false;
  bool refitOnFrame = false;  // the window was placed before its frame was known

  std::vector<Screen*> screens;  // back to front
  Screen* active = nullptr;      // the screen that last got Activate
  int activating = 0;

  std::vector<Timer> timers;
  int nextTimerId = 1;
  bool quit = false;
  // A close request waits for the loop (closePending), then its handler runs (closing).
  bool closePending = false, closing = false;
  int signalsTaken = 0;  // close signals already turned into requests
  // When the last wait ended, before its events were handled: a closed timer's beats up to
  // then found it closed.
  double wokeAt = 0;

  // The frame is recomposed only inside the rectangle that changed: the union of the old
  // and new places of every direct child of the top screen whose fingerprint changed, or
  // everything when the screen itself changed.
  struct ChildPrint {
    const Element* element;
    uint64_t print;
    int x, y, w, h;
  };
  Picture frame;    // what is on the window now
  Picture scratch;  // the changed rectangle as it was, to find what must reach the window
  const Screen* lastTop = nullptr;
  uint64_t lastOwn = 0;
  std::vector<ChildPrint> prints;
  bool windowDirty = true;  // the whole window must be refreshed on the next present
  // Where the logical frame sits in the window surface.
  int viewX = 0, viewY = 0, viewW = 1024, viewH = 768;
  int windowW = 0, windowH = 0;  // the window size the view was last computed for
  SharpScaler scaler;

  int cursorCount = 0;
  SDL_Cursor* cursor = nullptr;
  SDL_Surface* cursorSurface = nullptr;
  Picture cursorArrow;
  int cursorScale = 0;  // the width the cursor was made at (0: not made)
  int mouseX = 0, mouseY = 0;

  KeyMap keyMap = KeyMap::Defaults();
  int lastKey = 0;

  // While set, a modal dialog takes every event instead of the screens.
  std::function<void(const SDL_Event&)> modal;

  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // The loop's time: real time, or the clock the options name (a step clock, for unpaced runs).
  double Now() const {
    if (options.clock) return options.clock->Now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void Handle(App& app, const SDL_Event& e);
  // A close request from the window or a signal.
  void RequestClose();
  // Takes close signals that arrived since the last look.
  void TakeSignals();
  void CheckActivate();
  void ComputeView();
  // Sizes and places the window mode's window on the desktop's work area.
  void PlaceWindow();
  void UpdateCursor();
  void ToWindow(const Picture& pic, bool full);
  // Draws the logical rectangle (x, y, w, h) of the frame at the view's scale onto the window
  // surface, and adds the window rectangle it touched to `out`.
  void ScaleToWindow(SDL_Surface* ws, SDL_Surface* source, int x, int y, int w, int h, std::vector<SDL_Rect>* out);
  // Sends the parts of frame's rectangle (x, y, w, h) that differ from what the window shows
  // (scratch, or the window surface itself when it mirrors the frame) to the window.
  void ChangesToWindow(int x, int y, int w, int h);
  // The same when the rectangle shows nothing but `canvas` (a full-screen canvas with no child
  // over it): the canvas is compared with the frame itself, and only what differs is copied.
  void CanvasChangesToWindow(const Picture& canvas, int x, int y, int w, int h);
  void SendBands(SDL_Surface* ws, std::vector<SDL_Rect> rects);
  // The window surface holds the frame 1:1 in the frame's own pixel format, so the old pixels
  // can be read from it and no scratch copy is needed.
  bool WindowMirrorsFrame() const;
  // False over the black bars around the picture.
  bool WindowToLogical(int wx, int wy, int& lx, int& ly) const;
  double NextDeadline();  // steady seconds, or a large value when no timer runs
  // Asks a timer's gate (see SetTimerGate); a closed timer's beat moves on past `now`.
  bool TimerOpen(Timer& t, double now);
  XWait xwait;  // the window's X connection, when it has one
  double lastInput = -1e9, lastPump = -1e9;  // when the connection last had input; SDL last asked
  // Waits for one event (handled through Handle) no longer than `seconds`.
  void WaitEvents(App& app, double seconds);
};

}  // namespace plat
