// The key map: which physical key or pad button gives which of the game's five key codes,
// swapping on rebinding, what a settings file keeps, and the window handing the codes to the
// game screen while the menus keep the keys' own codes.
#include "platform/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/prefs.h"

namespace {

using plat::Action;
using plat::KeyMap;
using plat::PadButton;

TEST(KeyMap, DefaultsGiveTheGameItsOwnKeys) {
  const KeyMap m = KeyMap::Defaults();
  struct Case {
    SDL_Scancode key;
    int own, expect;
  } cases[] = {
      {SDL_SCANCODE_LEFT, 37, 37}, {SDL_SCANCODE_RIGHT, 39, 39}, {SDL_SCANCODE_UP, 38, 38},
      {SDL_SCANCODE_SPACE, 32, 32}, {SDL_SCANCODE_P, 80, 80},   {SDL_SCANCODE_ESCAPE, 27, 27},
      {SDL_SCANCODE_DOWN, 40, 40}, {SDL_SCANCODE_W, 87, 87},
  };
  for (const Case& c : cases) EXPECT_EQ(m.GameCode(c.key, c.own), c.expect) << SDL_GetScancodeName(c.key);
  EXPECT_EQ(m.PadCode(PadButton::A), 32);
  EXPECT_EQ(m.PadCode(PadButton::Start), 80);
  EXPECT_EQ(m.PadCode(PadButton::RightTrigger), 38);
  EXPECT_EQ(m.PadCode(PadButton::X), 0);
}

TEST(KeyMap, RebindingSwapsAKeyInUseAndUnboundGameKeysGoQuiet) {
  KeyMap m = KeyMap::Defaults();
  m.BindKey(Action::Thrust, 1, SDL_SCANCODE_W);  // second place: Up and W both thrust
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_W, 87), 38);
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_UP, 38), 38);

  // Space, held by fire, goes to thrust's first place; fire gets Up, which was there.
  m.BindKey(Action::Thrust, 0, SDL_SCANCODE_SPACE);
  EXPECT_EQ(m.Key(Action::Thrust, 0), SDL_SCANCODE_SPACE);
  EXPECT_EQ(m.Key(Action::Fire, 0), SDL_SCANCODE_UP);
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_SPACE, 32), 38);
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_UP, 38), 32);

  // A key moved into an empty place leaves its old place empty; P then pauses no more.
  m.BindKey(Action::Fire, 1, SDL_SCANCODE_P);
  EXPECT_EQ(m.Key(Action::Pause, 0), 0);
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_P, 80), 32);
  m.BindKey(Action::Fire, 1, 0);
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_P, 80), 0) << "a key whose own code is a game key's, bound to nothing";
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_ESCAPE, 27), 27) << "Esc is not one of the keys to bind";

  m.BindPad(Action::Pause, 1, PadButton::A);  // A leaves fire
  EXPECT_EQ(m.PadCode(PadButton::A), 80);
  EXPECT_EQ(m.Pad(Action::Fire, 0), PadButton::None);
}

std::string TempPath(const char* name) { return ::testing::TempDir() + "/keymap_" + std::to_string(getpid()) + name; }

TEST(KeyMap, SettingsKeepTheBindingsAndOtherKeys) {
  KeyMap m = KeyMap::Defaults();
  m.BindKey(Action::TurnLeft, 1, SDL_SCANCODE_KP_4);
  m.BindKey(Action::Fire, 0, SDL_SCANCODE_LCTRL);
  m.BindKey(Action::Fire, 1, SDL_SCANCODE_COMMA);
  m.BindKey(Action::Pause, 0, 0);
  m.BindKey(Action::Pause, 1, SDL_SCANCODE_KP_HASH);  // SDL's name holds the file's comment mark
  m.BindPad(Action::TurnLeft, 0, PadButton::LeftShoulder);
  plat::Prefs p;
  p.Set("scale", "2");
  m.Store(p);
  const std::string path = TempPath(".conf");
  ASSERT_TRUE(p.Save(path));
  plat::Prefs q;
  ASSERT_TRUE(q.Load(path));
  EXPECT_EQ(q.Get("bind.left"), "Left, Keypad 4");
  EXPECT_EQ(q.Get("bind.pause"), "none, Keypad Hash");
  EXPECT_EQ(q.Get("scale"), "2");
  KeyMap back;
  back.Load(q);
  EXPECT_EQ(back, m);
  std::remove(path.c_str());
}

TEST(KeyMap, AValueThatDoesNotReadSetsBackOnlyItsOwnAction) {
  struct Case {
    const char* key;
    const char* value;
    const char* reason;
  } const cases[] = {
      {"bind.fire", "Spacee", "Spacee is no key this game knows"},
      {"bind.fire", "Space, Return, Tab", "names 3 keys"},
      {"bind.fire", "Space,", "empty name"},
      {"bind.fire", "Up", "Up is already thrust's key (bind.thrust)"},  // thrust keeps Up
      {"bind.thrust", "W, W", "names W twice"},
      {"bind.pad.fire", "Z", "Z is no pad button"},
      {"bind.pad.pause", "A", "A is already fire's button (bind.pad.fire)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    plat::Prefs p;
    p.Set("bind.left", "A");  // a good line beside the damage is kept
    p.Set(c.key, c.value);
    KeyMap m;
    ::testing::internal::CaptureStderr();
    m.Load(p);
    const std::string err = ::testing::internal::GetCapturedStderr();
    KeyMap expect = KeyMap::Defaults();
    expect.BindKey(Action::TurnLeft, 0, SDL_SCANCODE_A);
    EXPECT_EQ(m, expect);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.key), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(err.find("does not name keys"), std::string::npos) << err;
  }
  // Moving a key away from its default action in the same file is fine, in any order.
  plat::Prefs p;
  p.Set("bind.fire", "Left");
  p.Set("bind.left", "Space");
  KeyMap m;
  ::testing::internal::CaptureStderr();
  m.Load(p);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_LEFT, 37), 32);
  EXPECT_EQ(m.GameCode(SDL_SCANCODE_SPACE, 32), 37);
}

// The window: a game screen gets the bound codes, a menu screen the keys' own.
struct Recorder : plat::Screen {
  std::vector<std::string> log;
  void KeyDown(int k, int) override { log.push_back("down " + std::to_string(k)); }
  void KeyUp(int k, int) override { log.push_back("up " + std::to_string(k)); }
};

void PushKey(SDL_Scancode sc, bool down) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  SDL_PushEvent(&e);
}

TEST(KeyMap, TheWindowMapsKeysForTheGameScreenOnly) {
  plat::App app;
  plat::AppOptions options;
  options.headless = true;
  options.forceWidth = 1024;
  options.forceHeight = 768;
  ASSERT_TRUE(app.Init(options));
  Recorder game, menu;
  game.gameKeys = true;
  app.AddScreen(&game);
  app.AddScreen(&menu);
  KeyMap m = KeyMap::Defaults();
  m.BindKey(Action::Fire, 0, SDL_SCANCODE_F);
  m.BindKey(Action::Thrust, 1, SDL_SCANCODE_W);
  app.SetKeyMap(m);

  app.Show(&game);
  for (SDL_Scancode sc : {SDL_SCANCODE_F, SDL_SCANCODE_W, SDL_SCANCODE_SPACE}) {
    PushKey(sc, true);
    PushKey(sc, false);
  }
  app.PumpEvents();
  EXPECT_EQ(game.log, (std::vector<std::string>{"down 32", "up 32", "down 38", "up 38"}));
  EXPECT_EQ(app.LastKey(), SDL_SCANCODE_SPACE);

  app.Show(&menu);
  PushKey(SDL_SCANCODE_F, true);
  PushKey(SDL_SCANCODE_SPACE, true);
  app.PumpEvents();
  EXPECT_EQ(menu.log, (std::vector<std::string>{"down 70", "down 32"}));
  app.Shutdown();
}

}  // namespace
