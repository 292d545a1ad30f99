// Gamepads speak the keyboard's keys: the mapping while a world plays and on the menus, the
// stick's dead zone, keys shared by two inputs, hot-plug, and a pad playing a world and driving
// the menus.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menu_form.h"
#include "game/form1.h"
#include "platform/app.h"
#include "shell/quiet_screens.h"
#include "story/intro.h"
#include "support/fakes.h"

namespace {

using Log = std::vector<std::string>;

// Feeds made-up SDL controller events into an App without a window and checks which key calls
// reach the screen on show. The first tests show a screen that only writes those calls down, so
// the expected logs are exact and ordered. The later ones build on the same fixture, put a game,
// menu or story screen in its place and check what the screens do. Throughout, the App's pointer
// decides the mapping: hidden means a world or story is playing, shown means the menus.
struct Recorder : plat::Screen {
  Log log;
  void KeyDown(int k, int) override { log.push_back("down " + std::to_string(k)); }
  void KeyUp(int k, int) override { log.push_back("up " + std::to_string(k)); }
  void KeyPress(int c) override { log.push_back("char " + std::to_string(c)); }
};

class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::AppOptions options;
    options.headless = true;
    options.forceWidth = 1024;
    options.forceHeight = 768;
    ASSERT_TRUE(app.Init(options));
    app.AddScreen(&screen);
    app.Show(&screen);
  }
  // CursorVisible() is the opposite of playing, so ShowCursor is called only when the state has to
  // change; asking twice for the same mode does nothing.
  void Playing(bool on) {
    // The pad plays while the pointer is hidden, as it is while a world or the story plays.
    if (on != !app.CursorVisible()) app.ShowCursor(!on);
  }
  // Pushes one event and pumps it at once, so the key calls have been made when this returns.
  // SDL_PushEvent copies the event, so the local one may go. The number in which tells pads apart,
  // and no device needs to be attached for it.
  void Button(int button, bool down, SDL_JoystickID which = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = uint8_t(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
    app.PumpEvents();
  }
  // The value is cut to 16 bits, so keep it within -32768..32767; a trigger rests at 0 and goes up
  // to 32767.
  void Axis(int axis, int value, SDL_JoystickID which = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = uint8_t(axis);
    e.caxis.value = int16_t(value);
    SDL_PushEvent(&e);
    app.PumpEvents();
  }
  Log Take() {
    // A moved-from vector holds an unspecified value, so it is cleared as well. Each Take thus
    // returns only the keys sent since the one before.
    Log l = std::move(screen.log);
    screen.log.clear();
    return l;
  }
  plat::App app;
  Recorder screen;
};

TEST_F(Pad, ButtonsAreTheKeysOfAWorldOrOfTheMenus) {
  struct Case {
    const char* what;
    bool playing;
    int button;
    Log press, release;
  };
  // The expected logs compare in order: the key going down comes before its character. Only 32, 13
  // and 27 bring a character here; the arrows and 80 send just down and up.
  const Case cases[] = {
      {"A fires", true, SDL_CONTROLLER_BUTTON_A, {"down 32", "char 32"}, {"up 32"}},
      {"A picks", false, SDL_CONTROLLER_BUTTON_A, {"down 13", "char 13"}, {"up 13"}},
      {"B is Esc in a world", true, SDL_CONTROLLER_BUTTON_B, {"down 27", "char 27"}, {"up 27"}},
      {"B is Esc on the menus", false, SDL_CONTROLLER_BUTTON_B, {"down 27", "char 27"}, {"up 27"}},
      {"Start pauses", true, SDL_CONTROLLER_BUTTON_START, {"down 80"}, {"up 80"}},
      {"Start picks", false, SDL_CONTROLLER_BUTTON_START, {"down 13", "char 13"}, {"up 13"}},
      {"D-pad left turns", true, SDL_CONTROLLER_BUTTON_DPAD_LEFT, {"down 37"}, {"up 37"}},
      {"D-pad up thrusts", true, SDL_CONTROLLER_BUTTON_DPAD_UP, {"down 38"}, {"up 38"}},
      {"D-pad down moves down", false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, {"down 40"}, {"up 40"}},
      {"X is nothing", true, SDL_CONTROLLER_BUTTON_X, {}, {}},
  };
  for (const Case& c : cases) {
    Playing(c.playing);
    Button(c.button, true);
    EXPECT_EQ(Take(), c.press) << c.what;
    Button(c.button, false);
    EXPECT_EQ(Take(), c.release) << c.what;
  }
}

TEST_F(Pad, BoundButtonsGiveTheirActionsInAWorldAndTheMenusKeepTheirs) {
  plat::KeyMap m = plat::KeyMap::Defaults();
  m.BindPad(plat::Action::Fire, 0, plat::PadButton::X);   // A is left with nothing
  // Binding B here also takes it away from its old action: in a world the case below expects 80
  // alone, with no 27 beside it.
  m.BindPad(plat::Action::Pause, 1, plat::PadButton::B);  // B pauses instead of giving up
  m.BindKey(plat::Action::Fire, 0, SDL_SCANCODE_F);      // the keyboard's map does not touch the pad
  app.SetKeyMap(m);
  screen.gameKeys = true;
  struct Case {
    const char* what;
    bool playing;
    int button;
    Log press;
  };
  const Case cases[] = {
      {"X fires", true, SDL_CONTROLLER_BUTTON_X, {"down 32", "char 32"}},
      {"A does nothing", true, SDL_CONTROLLER_BUTTON_A, {}},
      {"B pauses", true, SDL_CONTROLLER_BUTTON_B, {"down 80"}},
      {"A still picks on the menus", false, SDL_CONTROLLER_BUTTON_A, {"down 13", "char 13"}},
      {"B is still Esc on the menus", false, SDL_CONTROLLER_BUTTON_B, {"down 27", "char 27"}},
  };
  for (const Case& c : cases) {
    Playing(c.playing);
    Button(c.button, true);
    EXPECT_EQ(Take(), c.press) << c.what;
    Button(c.button, false);
    // The releases are not under test, but they must be taken out or they would stand at the head
    // of the next case's log.
    Take();
  }
  app.SetKeyMap(plat::KeyMap::Defaults());
}

TEST_F(Pad, TheStickHasADeadZoneAndTheTriggerThrustsOnlyInAWorld) {
  struct Step {
    int axis, value;
    Log keys;
  };
  const int x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY, rt = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // The steps run in order, and each starts from where the last left the axis. At -20000 key 37
  // goes down, at -12000 it is held so nothing new is sent, and at -5000 it comes up. The jump
  // from 32767 to -32768 skips the middle, so 39 has to come up before 37 goes down.
  const Step steps[] = {
      {x, 5000, {}},  // inside the dead zone
      {x, -20000, {"down 37"}},
      {x, -12000, {}},  // still pressed on the way back
      {x, -5000, {"up 37"}},
      {x, 32767, {"down 39"}},
      {x, -32768, {"up 39", "down 37"}},
      {x, 0, {"up 37"}},
      {y, -20000, {"down 38"}},  // up is negative
      {y, 20000, {"up 38", "down 40"}},
      {y, 0, {"up 40"}},
      {rt, 20000, {"down 38"}},
      {rt, 0, {"up 38"}},
  };
  Playing(true);
  for (const Step& s : steps) {
    Axis(s.axis, s.value);
    EXPECT_EQ(Take(), s.keys) << s.axis << " at " << s.value;
  }
  // The trigger is back at 0 by now, so no key is held over the change, and a full pull on the
  // menus must send nothing.
  Playing(false);
  Axis(rt, 32767);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(Pad, AKeyOfTwoInputsIsPressedOnceAndReleasedWithTheLast) {
  Playing(true);
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000, 1);  // a second pad
  // Three inputs hold key 37 here: the D-pad and stick of pad 0 and the stick of pad 1. Only the
  // first sends a down; letting go of two sends nothing, and the third sends the up.
  EXPECT_EQ(Take(), Log{"down 37"});
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(Take(), Log{});
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0, 1);
  EXPECT_EQ(Take(), Log{"up 37"});
  // A held button is let go as the key it was pressed as, whatever happened in between.
  Button(SDL_CONTROLLER_BUTTON_A, true);
  // The pointer comes back while A is held. A would now mean 13, but the release must send up 32,
  // or the screen would be left with 32 held down.
  Playing(false);
  Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(Take(), (Log{"down 32", "char 32", "up 32"}));
}

TEST_F(Pad, APadPluggedInIsOpenedAndUnpluggingItReleasesItsKeys) {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  // SDL turns down a description whose version field does not match.
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // With the full count of axes and buttons, the controller constants serve directly as the
  // joystick's axis and button numbers below.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The device index can shift as devices come and go; the instance ID stays with this pad, so it
  // can still be asked about after unplugging.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  app.PumpEvents();
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
  ASSERT_NE(pad, nullptr);  // opened on its device-added event
  Playing(true);
  // Virtual values only turn into events when SDL next updates its joysticks, which the pump below
  // brings about.
  SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(pad), SDL_CONTROLLER_AXIS_LEFTX, -30000);
  SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(pad), SDL_CONTROLLER_BUTTON_START, 1);
  app.PumpEvents();
  EXPECT_EQ(Take(), (Log{"down 37", "down 80"}));
  // The stick and Start are still held when the pad goes, so both releases must come from the
  // unplugging itself.
  SDL_JoystickDetachVirtual(index);
  app.PumpEvents();
  Log left = Take();
  // The order in which held keys are released is left open, so the log is sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Log{"up 37", "up 80"}));
  EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr);  // closed
}

// ---- A pad in the game and on the menus, with the real screens.

struct EndPanels : FrontEndScreen {
  plat::Screen screen;
  std::vector<std::string> panels;
  plat::Screen& View() override { return screen; }
  void ApplyCaption(int, const std::string&) override {}
  void ApplyLabelCaption(const std::string&, const std::string&) override {}
  // Keeps the first text of each panel, so a test can tell both how many were shown and which.
  void ShowEndPanel(const std::string& a, const std::string&, const std::string&) override { panels.push_back(a); }
  void Uitgespeeld() override {}
  bool FirstHeroSelected() const override { return true; }
};

// Stands in for the world screen where only the menus or the story are under test: it reports
// itself loaded and counts the worlds begun without running one.
struct Worlds : GameScreen {
  plat::Screen screen;
  int begins = 0;
  plat::Screen& View() override { return screen; }
  void Load() override {}
  bool Loaded() const override { return true; }
  void Begin(const std::string&, int16_t, uint8_t, int16_t, float) override { ++begins; }
};

class PadOnScreens : public Pad {
 protected:
  void SetUp() override {
    Pad::SetUp();
    char tmpl[] = "/tmp/orvanto-pad-XXXXXX";
    // mkdtemp writes the final name into its argument, which is why the template is an array and
    // not a literal. The slash is added because file names are appended directly.
    folder = std::string(mkdtemp(tmpl)) + "/";
    trans.sys = services.System();
    // Must follow the line above, which replaces the whole of sys; the screens then use the App
    // that receives the pad's events.
    trans.sys.app = &app;
    trans.appFolder = trans.dataFolder = folder;
    trans.intro = &story;
    story.screen.visible = false;
    // Pad::SetUp left the recorder on show; it makes way for the screens each test shows.
    app.Hide(&screen);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void Press(int button) {
    Button(button, true);
    Button(button, false);
  }
  std::string folder;
  fake::Services services;
  QuietStory story;
  Trans trans;
};

TEST_F(PadOnScreens, APadPlaysAWorld) {
  plat::Writer w;
  w.Chars("WLD");
  // The map is written row by row, x running fastest: tile (20, 20) is byte 20 * 40 + 20 = 820 of
  // the 1600. The edge is all 1 and the rest empty, so the ship has room to turn and thrust.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) w.U8((x == 0 || y == 0 || x == 39 || y == 39) ? 1 : (x == 20 && y == 20) ? 2 : 0);
  w.I16(-126);
  w.I32(0xFF0000);
  w.U8(0);
  ASSERT_TRUE(plat::WriteInPlace(folder + "world1.wld", w.bytes));
  EndPanels menu;
  trans.menu = &menu;
  menu.screen.visible = false;
  Form1 game(trans);
  trans.form1 = &game;
  app.AddScreen(&game);
  game.Load();
  game.Begin(folder + "world1.wld", 1, 0, 0, 0);
  // This also switches the pad to its world keys; with the pointer shown, A would send 13 instead
  // of 32.
  trans.ShowCursor(false);  // as the front end does when a world starts
  trans.ShowScreen(game);
  // The test calls the ticks itself, so turning and thrust are measured over an exact number of
  // frames.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) game.FrameTick();
  };

  Press(SDL_CONTROLLER_BUTTON_A);
  int busy = 0;
  // A missile slot holding -1 is free, so this counts the shots in flight.
  for (float x : game.missileX) busy += x != -1;
  EXPECT_EQ(busy, 1);

  const float angle = game.shipAngle;
  Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  frames(3);
  EXPECT_GT(game.shipAngle, angle);  // left turns counter-clockwise
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  const float turned = game.shipAngle;
  frames(3);
  // Compared exactly: once the stick is centred the ship must not turn on at all.
  EXPECT_EQ(game.shipAngle, turned);

  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  frames(3);
  // The ship was turned before, so the speed is taken over both axes whatever its heading.
  EXPECT_GT(std::hypot(game.shipVelX, game.shipVelY), 0.5);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);

  // Start pauses and continues; B pauses, and on the pause screen quits, as Esc does.
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(game.paused);
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(game.paused);
  Press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(game.paused);
  // The first B must only pause; the world ends, with its panel, on the second.
  EXPECT_TRUE(menu.panels.empty());
  Press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(game.worldState, kStateStopped);
  EXPECT_EQ(menu.panels, std::vector<std::string>{"FAILED"});
}

TEST_F(PadOnScreens, APadDrivesTheMenus) {
  Worlds game;
  trans.form1 = &game;
  MenuForm menu(trans);
  trans.menu = &menu;
  app.AddScreen(&menu);
  trans.ApplyMenuCaptions();
  trans.ShowScreen(menu);
  // Lit: yellow text on #0000C0.
  auto lit = [&](int i) {
    return menu.CMD[i].foreColor == plat::RGB(0xFF, 0xFF, 0x00) && menu.CMD[i].backColor == plat::RGB(0x00, 0x00, 0xC0);
  };

  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_TRUE(lit(4));  // NEW GAME
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_TRUE(lit(3));  // LOAD GAME
  EXPECT_FALSE(lit(4));
  Axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);  // the stick works as well
  // Centring the stick releases the key, so the push counts as one step up, from 3 back to 4.
  Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_TRUE(lit(4));
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(menu.Picture1.visible);  // the hero panel
  EXPECT_FALSE(menu.Picture2.visible);
  Press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(menu.Picture2.visible);
  EXPECT_FALSE(menu.Picture1.visible);
  // NEW GAME, then down to the tab and BEGIN GAME under it.
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_TRUE(lit(0));
  Press(SDL_CONTROLLER_BUTTON_A);
  // A sends both a key down and a character for 13; together they must begin the world only once.
  EXPECT_EQ(game.begins, 1);
}

TEST_F(PadOnScreens, AOrBLeavesTheStory) {
  struct Case {
    int button;
    bool leaves;
  };
  // With the pointer hidden these buttons send 32, 27, 80 and 40, and only the first two may end
  // the story.
  const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, true},
                        {SDL_CONTROLLER_BUTTON_B, true},
                        {SDL_CONTROLLER_BUTTON_START, false},
                        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, false}};
  Worlds game;
  EndPanels menu;
  Intro intro(trans);
  trans.form1 = &game;
  trans.menu = &menu;
  // Replaces the quiet story that SetUp put here with the one under test.
  trans.intro = &intro;
  app.AddScreen(&menu.screen);
  app.AddScreen(&intro);
  for (const Case& c : cases) {
    trans.ShowCursor(false);  // the story hides the pointer
    trans.ShowScreen(intro);
    Press(c.button);
    EXPECT_EQ(app.Top() == &menu.screen, c.leaves) << c.button;
    // Each case then ends with the pointer shown, whether or not the story was left.
    if (!c.leaves) trans.ShowCursor(true);  // what leaving does
    trans.HideScreen(intro);
    // Both screens are hidden again, so a menu shown by one case cannot pass for the result of the
    // next.
    trans.HideScreen(menu.screen);
  }
}

}  // namespace
