#pragma once
// One window holding the game's three screens. Each screen has a shown or hidden state and a
// place in the z-order; the topmost shown screen is what the player sees and gets the input.
// The loop waits for events or the next timer deadline and never spins.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/picture.h"

namespace plat {

// Windows virtual key codes, as the game's handlers expect them.
namespace vk {
constexpr int Back = 8, Tab = 9, Enter = 13, Shift = 16, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39,
              Down = 40, F11 = 122, P = 80, A = 65, Z = 90, Key0 = 48;
}

class Screen : public Element {
 public:
  std::string caption = "Orvanto";
  Rgb backColor = RGB(0, 0, 0);
  Picture canvas;  // what the screen itself has drawn (the form's own surface), logical size
  // False for a screen drawn by its children alone: it is given no canvas, and its back
  // colour fills it (a whole screen's surface is 3 MB at 1024 x 768).
  bool drawsOnCanvas = true;
  bool showInTaskbar = false;

  // Input handlers, called for the topmost shown screen only. Positions are logical pixels.
  virtual void KeyDown(int /*keyCode*/, int /*shift*/) {}
  virtual void KeyUp(int /*keyCode*/, int /*shift*/) {}
  virtual void KeyPress(int /*charCode*/) {}
  // button: 1 left, 2 right, 4 middle. `hit` is the topmost visible element under the pointer.
  virtual void MouseDown(int /*button*/, int /*x*/, int /*y*/, const Element* /*hit*/) {}
  virtual void MouseMove(int /*x*/, int /*y*/) {}
  // Runs each time the screen becomes the topmost shown one (Visual Basic's Activate).
  virtual void Activate() {}

  void Draw(Picture& target, int ox, int oy) const override;
  uint64_t DeepVersion() const override;
};

// The whole factor the display is divided by: the largest that keeps the logical screen at
// least 800 x 600 (1 for displays smaller than that).
int LogicalScale(int displayWidth, int displayHeight);

struct AppOptions {
  bool headless = false;                // SDL's dummy video and audio drivers, off-screen only
  bool windowed = false;                // start in a 1024 x 768 window instead of full screen
  int forceWidth = 0, forceHeight = 0;  // logical size override (tests); 0 = from the display
  bool accelerated = false;             // present through SDL's accelerated framebuffer
};

class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool Init(const AppOptions& options);
  void Shutdown();

  // Logical screen: the display divided by the largest whole factor that keeps it at least
  // 800 x 600 (a windowed start is 1024 x 768). It stays the same for the whole run.
  int Width() const;
  int Height() const;
  // The whole factor the logical screen is shown at now (nearest-neighbour scaling).
  int Scale() const;

  // Screens: Add puts a screen in the z-order (hidden). Show brings it to the front.
  void AddScreen(Screen* s);
  void Show(Screen* s);  // visible and topmost; runs Activate
  void Hide(Screen* s);
  void BringToFront(Screen* s);  // keeps visibility
  bool IsShown(const Screen* s) const;
  Screen* Top() const;  // topmost shown screen, or null

  // Timers: a callback every `interval` seconds. The callback runs on the one thread; a timer
  // that falls behind runs once and is rescheduled from now (no bursts).
  int AddTimer(double intervalSeconds, std::function<void()> fn);
  void SetTimerInterval(int id, double intervalSeconds);
  void SetTimerEnabled(int id, bool on);
  // The next firing of this timer happens no earlier than `secondsFromNow` (frame pacing).
  void DelayTimer(int id, double secondsFromNow);

  // Runs until Quit(). Presents the top screen after events and timers when it changed.
  void Run();
  void Quit();
  bool Quitting() const;

  // The player or the desktop asks the program to close: the window's close button or Alt+F4
  // through the window manager, or SIGTERM (logout), SIGINT or SIGHUP. The request is taken in
  // the loop, never inside a signal handler; a modal dialog open at the time is cancelled first.
  // Without a handler the loop ends. Once the handler runs, a further request ends the process
  // at once, and so does a second signal at any time, in case the first request hangs.
  std::function<void()> onCloseRequest;
  // The window gained (true) or lost (false) the keyboard focus.
  std::function<void(bool)> onFocusChanged;
  // A close request is waiting to be taken by the loop.
  bool CloseRequested() const;
  // Handles pending events once without waiting (used by modal dialogs and tests).
  void PumpEvents();
  // Presents the top screen now if it changed since the last present. What counts is the
  // screen's own look (canvas, colour, size, which children) and its children's
  // fingerprints (Element::DeepVersion); only the places of changed children are redrawn.
  void Present(bool force = false);
  // The composed picture last presented (tests and screenshots).
  const Picture& Frame() const;

  // Pointer: the game's own 32 x 32 arrow, behind a show/hide counter (shown when >= 0).
  int ShowCursor(bool show);
  // The arrow picture, with RGB(255,0,128) transparent; the hot spot is its top-left corner.
  void SetCursorPicture(const Picture& arrow);
  void GetCursorPos(int& x, int& y) const;  // logical pixels
  bool CursorVisible() const;               // the counter is at 0 or above

  // Full screen <-> 1024 x 768 window (F11, Alt+Enter); the choice is kept by the caller.
  void ToggleFullscreen();
  bool Fullscreen() const;
  std::function<void(bool)> onFullscreenChanged;
  // Minimizes the window (the help document is then in view).
  void Minimize();

  // Tests: inject input as the player would. A key down of Enter, Esc, Back, Space or Tab
  // also types its character (KeyPress 13, 27, 8, 32, 9), as the real keyboard does.
  void InjectKeyDown(int keyCode);
  void InjectKeyUp(int keyCode);
  void InjectChar(int charCode);
  void InjectMouseDown(int button, int x, int y);
  void InjectMouseMove(int x, int y);
  // Runs timers due at the current real time once (tests drive time via the Clock instead).
  void RunDueTimers();

  struct Impl;
  Impl* impl() const { return impl_; }

 private:
  Impl* impl_;
};

}  // namespace plat
