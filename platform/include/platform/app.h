#pragma once
// One window holding the game's three screens. Each screen has a shown or hidden state and a
// place in the z-order; the topmost shown screen is what the player sees and gets the input.
// The loop waits for events or the next timer deadline and never spins.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/keymap.h"
#include "platform/picture.h"

namespace plat {

class Clock;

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
  // The game screen: its keys follow the player's key map (the menus keep the keys' own codes).
  bool gameKeys = false;

  // Input handlers, called for the topmost shown screen only. Positions are logical pixels.
  virtual void KeyDown(int /*keyCode*/, int /*shift*/) {}
  virtual void KeyUp(int /*keyCode*/, int /*shift*/) {}
  virtual void KeyPress(int /*charCode*/) {}
  // button: 1 left, 2 right, 4 middle. `hit` is the topmost visible element under the pointer.
  virtual void MouseDown(int /*button*/, int /*x*/, int /*y*/, const Element* /*hit*/) {}
  virtual void MouseMove(int /*x*/, int /*y*/) {}
  // The end of a press (drags in the editor), and the wheel: dy > 0 rolled away from the player.
  virtual void MouseUp(int /*button*/, int /*x*/, int /*y*/) {}
  virtual void MouseWheel(int /*dy*/, int /*x*/, int /*y*/) {}
  // Runs when the screen comes to the top (becomes the topmost shown one).
  virtual void Activate() {}

  void Draw(Picture& target, int ox, int oy) const override;
  uint64_t DeepVersion() const override;
};

// The whole factor the display is divided by: the largest that keeps the logical screen at
// least 800 x 600 (1 for displays smaller than that).
int LogicalScale(int displayWidth, int displayHeight);

// How the logical screen is shown on the display, the player's `--scale` choice:
//   fill   (the default) the largest scale in steps of one half that keeps the logical screen
//          at least 800 x 600; halves are shown with the sharp scaler;
//   sharp  whole factors only (nearest-neighbour);
//   N      this whole factor, as far as the logical screen stays at least 800 x 600.
struct ScaleChoice {
  enum class Mode { Fill, Sharp, Whole };
  Mode mode = Mode::Fill;
  int factor = 0;  // Whole only
  bool operator==(const ScaleChoice&) const = default;
};
// "fill", "sharp" or a whole factor 1..8; false for anything else (the choice is left alone).
bool ParseScaleChoice(const std::string& text, ScaleChoice& choice);
std::string ScaleChoiceText(const ScaleChoice& choice);

struct LogicalScreen {
  int width = 0, height = 0;
  double scale = 1;  // physical pixels per logical pixel
};
// The logical screen for a display: its shape, at least 800 x 600 (the whole display when it
// is smaller), at the scale the choice allows.
LogicalScreen ChooseLogicalScreen(int displayWidth, int displayHeight, const ScaleChoice& choice);
// The logical screen of a game that starts in a window whose inside may take `areaWidth` x
// `areaHeight` (the work area less the window's frame). In the whole-factor modes a logical
// screen that would not fit there at 1 is cut to fit it, so the window shows it at 1 rather
// than shrunk by a fraction (which would soften every edge), as long as 800 x 600 remain;
// otherwise, and always for fill, it is `full`.
LogicalScreen WindowLogicalScreen(const LogicalScreen& full, int areaWidth, int areaHeight, const ScaleChoice& choice);
// The scale of the window mode: the largest the choice allows (whole factors, or halves for
// fill) at which the logical screen fits the area, one step less when that would cover the
// whole area (a window as large as the desktop would look like full screen); below 1 only when
// even 1 does not fit, and then exactly what fits.
double WindowScale(int logicalWidth, int logicalHeight, int areaWidth, int areaHeight, const ScaleChoice& choice);

// Where the logical screen sits in a window of the given size: the largest picture the choice
// allows (a whole factor for sharp and N, any scale for fill) centred, with black bars around.
struct View {
  int x = 0, y = 0, w = 0, h = 0;
};
View FitView(int logicalWidth, int logicalHeight, int windowWidth, int windowHeight, const ScaleChoice& choice);
// The logical pixel under window pixel (wx, wy): the one whose picture holds that pixel's
// centre. False over the black bars (nothing is hit there); lx, ly are still set.
bool ViewToLogical(const View& view, int logicalWidth, int logicalHeight, int wx, int wy, int& lx, int& ly);

struct AppOptions {
  bool headless = false;                // SDL's dummy video and audio drivers, off-screen only
  bool windowed = false;                // start in a window instead of full screen
  int forceWidth = 0, forceHeight = 0;  // logical size override (tests); 0 = from the display
  bool accelerated = false;             // present through SDL's accelerated framebuffer
  // The loop's time, for timers and waits; null for real time. With a StepClock the loop runs
  // unpaced: instead of waiting for the next timer it steps the clock there.
  Clock* clock = nullptr;
  ScaleChoice scale;
};

// The shut-down's writes of the player's settings: while one lives, close signals wait. When the
// last one goes the writes count as done, and a second signal that came meanwhile ends the
// program then, at once; later ones end it at once.
class CloseSignalHold {
 public:
  CloseSignalHold();
  ~CloseSignalHold();
  CloseSignalHold(const CloseSignalHold&) = delete;
  CloseSignalHold& operator=(const CloseSignalHold&) = delete;
};

class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool Init(const AppOptions& options);
  void Shutdown();

  // Logical screen, chosen for the display by ChooseLogicalScreen (and WindowLogicalScreen for
  // a game that starts in a window). It stays the same for the
  // whole run, in full screen and in the window.
  int Width() const;
  int Height() const;
  // The scale the logical screen is shown at now (physical pixels per logical pixel).
  double Scale() const;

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
  // For a timer whose callback does nothing at all while `runs` says false (a hidden screen's
  // tick): while closed it neither runs nor wakes the loop, and it keeps its beat, so once open
  // again it fires at the moment it would have fired anyway. `runs` is asked on every pass of
  // the loop and must be cheap.
  void SetTimerGate(int id, std::function<bool()> runs);

  // Runs until Quit(). Presents the top screen after events and timers when it changed.
  void Run();
  void Quit();
  bool Quitting() const;

  // The player or the desktop asks the program to close: the window's close button or Alt+F4
  // through the window manager, or SIGTERM (logout), SIGINT or SIGHUP. The request is taken in
  // the loop, never inside a signal handler; a modal dialog open at the time is cancelled first.
  // Without a handler the loop ends. Once the handler runs, a further request ends the process
  // at once, and so does a second signal once the shut-down's writes are done (CloseSignalHold);
  // one that comes before them waits for them, for two seconds at most while they have not
  // begun, in case the first request hangs.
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

  // Full screen <-> a window of the same logical screen at WindowScale of the desktop's work
  // area, fully on it (F11, Alt+Enter); the choice is kept by the caller.
  void ToggleFullscreen();
  bool Fullscreen() const;
  std::function<void(bool)> onFullscreenChanged;
  // Minimizes the window (the help document is then in view).
  void Minimize();

  // The player's keys and pad buttons for the game's actions, used while a screen with
  // gameKeys is on top.
  void SetKeyMap(const KeyMap& map);
  const KeyMap& GetKeyMap() const;
  // The physical key (scancode) of the last key pressed, real or injected; 0 before any.
  int LastKey() const;
  // Pad buttons and triggers pressed so far (any pad), and the last one, for the controls screen.
  uint64_t PadPresses(PadButton* last = nullptr) const;

  // Tests: inject input as the player would. A key down of Enter, Esc, Back, Space or Tab
  // also types its character (KeyPress 13, 27, 8, 32, 9), as the real keyboard does.
  // Injected key codes are the codes themselves, past the key map.
  void InjectKeyDown(int keyCode);
  void InjectKeyUp(int keyCode);
  void InjectChar(int charCode);
  void InjectMouseDown(int button, int x, int y);
  void InjectMouseMove(int x, int y);
  void InjectMouseUp(int button, int x, int y);
  // Runs timers due at the current real time once (tests drive time via the Clock instead).
  void RunDueTimers();

  struct Impl;
  Impl* impl() const { return impl_; }

 private:
  Impl* impl_;
};

}  // namespace plat
