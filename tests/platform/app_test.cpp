#include "platform/app.h"

#include <SDL.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <chrono>

#include <string>
#include <thread>
#include <vector>

#include "display/app_impl.h"
#include "platform/system.h"

namespace {

using namespace plat;

struct LogicalCase {
  int w, h, scale;
};
void PrintTo(const LogicalCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class LogicalSize : public ::testing::TestWithParam<LogicalCase> {};

TEST_P(LogicalSize, LargestFactorKeepingAtLeast800By600) {
  auto c = GetParam();
  EXPECT_EQ(LogicalScale(c.w, c.h), c.scale);
  EXPECT_GE(c.w / c.scale, std::min(c.w, 800));
  EXPECT_GE(c.h / c.scale, std::min(c.h, 600));
}

INSTANTIATE_TEST_SUITE_P(Displays, LogicalSize,
                         ::testing::Values(LogicalCase{1024, 768, 1}, LogicalCase{1920, 1080, 1},
                                           LogicalCase{3840, 2160, 3}, LogicalCase{2560, 1440, 2},
                                           LogicalCase{1600, 1200, 2}, LogicalCase{800, 600, 1},
                                           LogicalCase{640, 480, 1}, LogicalCase{5120, 2880, 4},
                                           LogicalCase{2400, 1800, 3}));

TEST(KeyMapping, ScancodesGiveWindowsVirtualKeys) {
  struct {
    int sc, vk;
  } cases[] = {{SDL_SCANCODE_A, 65},      {SDL_SCANCODE_P, 80},        {SDL_SCANCODE_Z, 90},
               {SDL_SCANCODE_0, 48},      {SDL_SCANCODE_1, 49},        {SDL_SCANCODE_9, 57},
               {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_ESCAPE, 27},
               {SDL_SCANCODE_SPACE, 32},  {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_LEFT, 37},
               {SDL_SCANCODE_UP, 38},     {SDL_SCANCODE_RIGHT, 39},    {SDL_SCANCODE_DOWN, 40},
               {SDL_SCANCODE_F1, 112},    {SDL_SCANCODE_F11, 122},     {SDL_SCANCODE_LSHIFT, 16},
               {SDL_SCANCODE_RSHIFT, 16}, {SDL_SCANCODE_KP_5, 101},    {SDL_SCANCODE_UNKNOWN, 0}};
  for (auto c : cases) EXPECT_EQ(VirtualKeyFromScancode(c.sc), c.vk) << c.sc;
  EXPECT_EQ(ShiftMask(KMOD_LSHIFT | KMOD_RCTRL), 3);
  EXPECT_EQ(ShiftMask(KMOD_LALT), 4);
}

// A screen that records what reaches it.
struct Recorder : Screen {
  std::vector<std::string> log;
  int activations = 0;
  const Element* lastHit = nullptr;
  void KeyDown(int k, int) override { log.push_back("down " + std::to_string(k)); }
  void KeyUp(int k, int) override { log.push_back("up " + std::to_string(k)); }
  void KeyPress(int c) override { log.push_back("char " + std::to_string(c)); }
  void MouseDown(int b, int x, int y, const Element* hit) override {
    log.push_back("mouse " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    lastHit = hit;
  }
  void Activate() override { ++activations; }
};

struct AppFixture : ::testing::Test {
  App app;
  Recorder intro, menu, game;
  void SetUp() override {
    AppOptions o;
    o.headless = true;
    o.forceWidth = 320;
    o.forceHeight = 200;
    ASSERT_TRUE(app.Init(o));
    for (Recorder* s : {&game, &menu, &intro}) app.AddScreen(s);
    intro.canvas.Clear(RGB(10, 0, 0));
    menu.canvas.Clear(RGB(0, 20, 0));
    game.canvas.Clear(RGB(0, 0, 30));
  }
};

TEST_F(AppFixture, SizesComeFromTheOverride) {
  EXPECT_EQ(app.Width(), 320);
  EXPECT_EQ(app.Height(), 200);
  EXPECT_EQ(intro.width, 320);
  EXPECT_EQ(intro.canvas.Width(), 320);
  EXPECT_EQ(app.Top(), nullptr);
}

TEST_F(AppFixture, TopmostShownScreenIsPresentedAndActivatedOnce) {
  app.Show(&intro);
  EXPECT_EQ(app.Top(), &intro);
  EXPECT_EQ(intro.activations, 1);
  app.Show(&menu);
  app.Hide(&intro);  // hidden under the menu: the menu stays active
  EXPECT_EQ(app.Top(), &menu);
  EXPECT_EQ(menu.activations, 1);
  app.Present();
  EXPECT_EQ(app.Frame().GetPixel(5, 5), int64_t(RGB(0, 20, 0)));
  app.Show(&game);
  app.Hide(&menu);
  app.Hide(&game);  // nothing shown
  EXPECT_EQ(app.Top(), nullptr);
  app.Show(&menu);
  EXPECT_EQ(menu.activations, 2);
  app.BringToFront(&game);  // hidden screens in front do not take over
  EXPECT_EQ(app.Top(), &menu);
  EXPECT_TRUE(app.IsShown(&menu));
  EXPECT_FALSE(app.IsShown(&game));
}

TEST_F(AppFixture, PresentRecomposesOnlyAfterAChange) {
  Label caption;
  caption.width = 100;
  caption.height = 20;
  caption.transparent = false;
  caption.backColor = RGB(200, 0, 0);
  menu.Add(&caption);
  app.Show(&menu);
  app.Present();
  EXPECT_EQ(app.Frame().GetPixel(1, 1), int64_t(RGB(200, 0, 0)));
  EXPECT_EQ(app.Frame().GetPixel(150, 1), int64_t(RGB(0, 20, 0)));
  auto before = app.Frame().Version();
  app.Present();  // nothing changed: nothing is drawn
  EXPECT_EQ(app.Frame().Version(), before);
  menu.canvas.SetPixel(150, 1, RGB(1, 2, 3));
  caption.visible = false;
  app.Present();
  EXPECT_EQ(app.Frame().GetPixel(150, 1), int64_t(RGB(1, 2, 3)));
  EXPECT_EQ(app.Frame().GetPixel(1, 1), int64_t(RGB(0, 20, 0)));
}

// Only the changed places are recomposed; the result must equal drawing everything afresh.
TEST_F(AppFixture, PartialComposeMatchesAFullDraw) {
  PictureBox panel, other;
  Label text;
  panel.left = 20;
  panel.top = 30;
  panel.backColor = RGB(0, 0, 128);
  panel.SetSize(100, 80);
  other.left = 90;
  other.top = 60;
  other.backColor = RGB(90, 90, 0);
  other.SetSize(60, 60);  // overlaps the panel
  text.left = 5;
  text.top = 5;
  text.width = 90;
  text.height = 20;
  text.caption = "-LOAD GAME-";
  panel.Add(&text);
  menu.Add(&panel);
  menu.Add(&other);
  app.Show(&menu);
  app.Present();
  auto check = [&](const char* step) {
    app.Present();
    Picture fresh(320, 200);
    app.Top()->Draw(fresh, 0, 0);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(app.Frame().GetPixel(x, y), fresh.GetPixel(x, y)) << step << " at " << x << "," << y;
  };
  panel.left = 150;  // moved: its old place must be cleaned
  check("move");
  text.SetColors(RGB(255, 255, 0), RGB(0, 0, 192));
  check("colours");
  other.visible = false;
  check("hide");
  panel.pic.Line(0, 0, 97, 77, 5, RGB(255, 0, 0));
  check("draw");
  menu.canvas.Circle(10, 10, 5, RGB(0, 255, 0));
  check("canvas");
  // Drawing on the canvas under a child and beside it: the child stays on top.
  menu.canvas.FillBox(140, 20, 200, 50, RGB(9, 9, 9));
  menu.canvas.Line(0, 199, 319, 0, 3, RGB(0, 200, 200));
  check("canvas under a child");
  menu.canvas.Blit(menu.canvas, 0, 100, 0, 0, 320, 50);
  menu.canvas.SetClip(50, 50, 10, 10);
  menu.canvas.Clear(RGB(77, 0, 77));  // Clear fills the whole canvas whatever the clip
  menu.canvas.ResetClip();
  check("canvas cleared");
  app.Show(&game);
  check("other screen");
}

// What a covering child hides is not drawn under it; every pixel of the screen is still set,
// so the result never depends on what the frame held before, in a clip or without one.
TEST_F(AppFixture, DrawingUnderCoveringChildrenLeavesNoHole) {
  game.drawsOnCanvas = false;
  game.canvas = Picture();  // the screen's back colour only, as the game screen
  game.backColor = RGB(0, 0, 77);
  PictureBox play, view, side, hidden, small;
  play.left = 40;
  play.top = 20;
  play.borderStyle = 2;
  play.SetSize(200, 150);
  play.pic.Clear(RGB(0, 60, 0));
  view.left = 150;  // reaches past play's right edge: cut to its client area
  view.top = -10;
  view.borderStyle = 1;
  view.SetSize(100, 100);
  view.pic.Clear(RGB(200, 0, 0));
  side.left = 4;
  side.top = 100;
  side.SetSize(30, 30);
  side.pic.Clear(RGB(0, 0, 200));
  hidden.SetSize(190, 140);  // covers nearly all of play, but is not shown
  hidden.visible = false;
  small.left = 60;
  small.top = 40;
  small.SetSize(80, 80);
  small.pic.Resize(40, 40, RGB(90, 90, 90));  // its picture does not fill it
  Label text;
  text.left = 10;
  text.top = 10;
  text.width = 60;
  text.height = 20;
  text.caption = "-BEGIN-";
  for (Element* c : std::initializer_list<Element*>{&view, &side, &hidden, &small, &text}) play.Add(c);
  game.Add(&play);
  for (bool clipped : {false, true}) {
    Picture a(320, 200), b(320, 200);
    a.Clear(RGB(255, 0, 255));
    b.Clear(RGB(0, 255, 0));
    for (Picture* p : {&a, &b}) {
      if (clipped) p->SetClip(100, 5, 150, 120);
      game.Draw(*p, 0, 0);
      p->ResetClip();
    }
    const int x0 = clipped ? 100 : 0, y0 = clipped ? 5 : 0, x1 = clipped ? 250 : 320, y1 = clipped ? 125 : 200;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << clipped << " at " << x << "," << y;
  }
  Picture frame(320, 200);
  game.Draw(frame, 0, 0);
  EXPECT_EQ(frame.GetPixel(5, 5), int64_t(RGB(0, 0, 77)));       // the screen's colour
  EXPECT_EQ(frame.GetPixel(200, 100), int64_t(RGB(200, 0, 0)));  // the view
  EXPECT_EQ(frame.GetPixel(190, 25), int64_t(RGB(0, 60, 0)));    // play, left of the view
  EXPECT_EQ(frame.GetPixel(160, 120), int64_t(RGB(0, 60, 0)));   // play, where the small picture does not reach
}

TEST_F(AppFixture, InputGoesToTheTopScreenWithTypedKeys) {
  app.Show(&intro);
  app.Show(&menu);
  app.InjectKeyDown(vk::Enter);
  app.InjectKeyDown(vk::Left);
  app.InjectKeyUp(vk::Left);
  app.InjectChar('x');
  EXPECT_EQ(menu.log, (std::vector<std::string>{"down 13", "char 13", "down 37", "up 37", "char 120"}));
  EXPECT_TRUE(intro.log.empty());

  Element panel;
  panel.left = 100;
  panel.top = 50;
  panel.width = 60;
  panel.height = 40;
  menu.Add(&panel);
  app.InjectMouseDown(2, 100, 50);
  EXPECT_EQ(menu.lastHit, &panel);
  EXPECT_EQ(menu.log.back(), "mouse 2 100,50");
  app.InjectMouseDown(1, 160, 50);
  EXPECT_EQ(menu.lastHit, &menu);
  int x = 0, y = 0;
  app.GetCursorPos(x, y);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 50);
}

TEST_F(AppFixture, CursorCounterShowsAtZeroAndAbove) {
  EXPECT_TRUE(app.CursorVisible());
  EXPECT_EQ(app.ShowCursor(false), -1);
  EXPECT_FALSE(app.CursorVisible());
  EXPECT_EQ(app.ShowCursor(false), -2);
  EXPECT_EQ(app.ShowCursor(true), -1);
  EXPECT_FALSE(app.CursorVisible());  // one hide is still unbalanced
  EXPECT_EQ(app.ShowCursor(true), 0);
  EXPECT_TRUE(app.CursorVisible());
}

TEST_F(AppFixture, TimerThatFellBehindRunsOnceNotInABurst) {
  int ticks = 0;
  app.AddTimer(0.005, [&] { ++ticks; });
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  app.RunDueTimers();
  app.RunDueTimers();
  EXPECT_EQ(ticks, 1);
}

TEST_F(AppFixture, DisabledAndDelayedTimersWait) {
  int a = 0, b = 0;
  int ta = app.AddTimer(0.001, [&] { ++a; });
  int tb = app.AddTimer(0.001, [&] { ++b; });
  app.SetTimerEnabled(ta, false);
  app.DelayTimer(tb, 10.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  app.RunDueTimers();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

TEST_F(AppFixture, RunWaitsForTimersUntilQuit) {
  int ticks = 0;
  app.Show(&menu);
  app.AddTimer(0.002, [&] {
    if (++ticks == 5) app.Quit();
  });
  app.Run();
  EXPECT_EQ(ticks, 5);
  EXPECT_TRUE(app.Quitting());
  EXPECT_EQ(app.Frame().GetPixel(0, 0), int64_t(RGB(0, 20, 0)));
}

// A small headless screen whose loop runs on the given step clock.
AppOptions StepOptions(StepClock& clock) {
  AppOptions o;
  o.headless = true;
  o.forceWidth = 320;
  o.forceHeight = 200;
  o.clock = &clock;
  return o;
}

// On a step clock the loop never waits: it steps the clock to the next timer, so a minute of
// frames takes no real time and every frame comes exactly on its grid.
TEST(StepClockLoop, StepsToEachTimerInsteadOfWaiting) {
  StepClock clock(100.0);
  App app;
  ASSERT_TRUE(app.Init(StepOptions(clock)));
  std::vector<double> frames;
  app.AddTimer(0.04, [&] { frames.push_back(clock.Now()); });
  app.AddTimer(60.0, [&] { app.Quit(); });
  const auto start = std::chrono::steady_clock::now();
  app.Run();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(frames.size(), 1500u);  // 60 s of 25 frames a second (the quit comes with the last)
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_NEAR(frames[i], 100.0 + 0.04 * double(i + 1), 1e-6) << i;
  EXPECT_NEAR(clock.Now(), 160.0, 1e-6);
}

// A gated timer stands for one whose tick does nothing while its screen is hidden: it fires
// at exactly the moments the plain timer does something, however its gate opens and closes,
// and while closed the loop does not step to it.
TEST(StepClockLoop, AGatedTimerFiresWhenThePlainOneWouldDoSomething) {
  auto run = [](bool gated, int* passes) {
    StepClock clock(100.0);
    App app;
    EXPECT_TRUE(app.Init(StepOptions(clock)));
    bool open = true;
    std::vector<double> ticks;
    const int tick = app.AddTimer(0.01, [&] {
      if (open) ticks.push_back(clock.Now());
    });
    if (gated) app.SetTimerGate(tick, [&] {
        ++*passes;
        return open;
      });
    app.AddTimer(0.255, [&] { open = !open; });
    app.AddTimer(0.043, [] {});  // another beat, off the tick's grid
    app.AddTimer(3.0, [&] { app.Quit(); });
    app.Run();
    return ticks;
  };
  int passes = 0;
  const std::vector<double> plain = run(false, &passes), gated = run(true, &passes);
  ASSERT_GT(plain.size(), 100u);
  ASSERT_EQ(gated.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_NEAR(gated[i], plain[i], 1e-9) << i;
  // Half the time closed: without the gate the loop would pass 300 times for the tick alone.
  EXPECT_LT(passes, 2 * (150 + 12 + 70 + 5));
}

// Without a window the input box answers with the proposal and the error box goes to stderr.
TEST_F(AppFixture, DialogsWithoutAWindowDoNotBlock) {
  auto dialogs = MakeDialogs(app);
  EXPECT_EQ(dialogs->InputBox("You have a high score.", "High score", "Quillon"),
            std::optional<std::string>("Quillon"));
  ::testing::internal::CaptureStderr();
  dialogs->ErrorBox("Help", "The help document can't be opened.");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("The help document can't be opened."), std::string::npos);
}

}  // namespace

namespace {

// Close requests and focus changes reach the program from the loop. Signals are process-wide
// and a second one ends the process, so every case runs in a child of its own.
class Closing : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Runs the loop with the given events pushed (and signals raised) first; exits with the number
// of close requests handled times 10 plus the number of focus changes.
[[noreturn]] void RunAndReport(const std::vector<Uint32>& windowEvents, int quits, int signals) {
  App app;
  AppOptions o;
  o.headless = true;
  if (!app.Init(o)) std::_Exit(99);
  int closes = 0, focus = 0;
  app.onCloseRequest = [&] {
    ++closes;
    app.Quit();
  };
  app.onFocusChanged = [&](bool) { ++focus; };
  for (Uint32 w : windowEvents) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = Uint8(w);
    SDL_PushEvent(&e);
  }
  for (int i = 0; i < quits; ++i) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
  for (int i = 0; i < signals; ++i) raise(SIGTERM);
  app.AddTimer(2, [&] { app.Quit(); });  // nothing asked: the loop ends by itself
  app.Run();
  std::_Exit(closes * 10 + focus);
}

TEST_F(Closing, AWindowCloseIsOneRequestTakenByTheLoopEvenWhenDoubled) {
  EXPECT_EXIT(RunAndReport({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, 2, 0),
              ::testing::ExitedWithCode(12), "");
}

TEST_F(Closing, ASignalBecomesARequestAndASecondOneEndsAtOnce) {
  EXPECT_EXIT(RunAndReport({}, 0, 1), ::testing::ExitedWithCode(10), "");
  // Two together, before the loop has taken the first: the second waits for the shut-down's
  // writes; a request handled without any lets the program end as it would.
  EXPECT_EXIT(RunAndReport({}, 0, 2), ::testing::ExitedWithCode(10), "");
}

// The close handler as a shut-down: its writes under a CloseSignalHold. `hang` makes the
// handler hang before them; `late` raises the second signal only after them. The writes leave
// a mark in `mark`.
[[noreturn]] void RunShutDown(const std::string& mark, bool hang, bool late) {
  App app;
  AppOptions o;
  o.headless = true;
  if (!app.Init(o)) std::_Exit(99);
  app.onCloseRequest = [&] {
    if (hang) std::this_thread::sleep_for(std::chrono::seconds(30));
    {
      plat::CloseSignalHold hold;
      if (!late) raise(SIGHUP);  // a signal in the middle of the writes waits for them
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::FILE* f = std::fopen(mark.c_str(), "w");
      if (f) std::fclose(f);
    }
    if (late) raise(SIGHUP);
    std::this_thread::sleep_for(std::chrono::seconds(30));  // what is left of the shut-down
    app.Quit();
  };
  raise(SIGTERM);
  if (hang) raise(SIGINT);
  app.AddTimer(5, [&] { std::_Exit(98); });
  app.Run();
  std::_Exit(0);
}

TEST_F(Closing, SignalsWaitForTheShutDownsWritesAndThenEndAtOnce) {
  // (no process number in the name: a death test may run the test again in its child)
  const std::string mark = ::testing::TempDir() + "/orvanto_closing_writes_mark";
  std::remove(mark.c_str());
  EXPECT_EXIT(RunShutDown(mark, false, false), ::testing::ExitedWithCode(128 + SIGHUP), "");
  EXPECT_EQ(std::remove(mark.c_str()), 0) << "the writes were not done";
  EXPECT_EXIT(RunShutDown(mark, false, true), ::testing::ExitedWithCode(128 + SIGHUP), "");
  EXPECT_EQ(std::remove(mark.c_str()), 0) << "the writes were not done";
  // A first request that hangs before its writes: the second signal ends it after two seconds.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(RunShutDown(mark, true, false), ::testing::ExitedWithCode(128 + SIGINT), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(std::remove(mark.c_str()), 0);
}

TEST_F(Closing, ARequestDuringItsOwnHandlingEndsAtOnce) {
  EXPECT_EXIT(
      {
        App app;
        AppOptions o;
        o.headless = true;
        if (!app.Init(o)) std::_Exit(99);
        app.onCloseRequest = [&] {
          // The shut-down hangs; the player closes again.
          SDL_Event e{};
          e.type = SDL_QUIT;
          SDL_PushEvent(&e);
          for (;;) app.PumpEvents();
        };
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        app.Run();
        std::_Exit(98);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
