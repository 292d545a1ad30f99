// The attract mode on fake services: when it starts, what returns from it, and how one world
// gives way to the next without the end panel, the hand-over record or a file left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "frontend/attract/attract.h"
#include "shell/quiet_screens.h"
#include "support/fakes.h"

namespace {

// A walled world with the start in the middle and the exit far off.
plat::Bytes WorldBytes() {
  plat::Writer w;
  w.Chars("WLD");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // Cells are written row by row with x running fastest. The later assignments win over this
      // one, which makes (20, 20) the start and (37, 37) the exit.
      uint8_t t = (x == 0 || y == 0 || x == 39 || y == 39) ? 1 : 0;
      if (x == 20 && y == 20) t = 2;
      if (x == 37 && y == 37) t = 11;
      w.U8(t);
    }
  w.I16(-126);  // no bomb
  w.I32(0x00FF00);
  w.U8(0);
  return w.bytes;
}

// Runs the App, both forms and the AttractMode over fake services, with the worlds in a temporary
// folder. trans holds raw pointers to objects that the unique_ptr fields own, so the order of
// set-up and tear-down matters.
class Attract : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char tmpl[] = "/tmp/orvanto-attract-XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
    // The gap between 2 and 18 is what the test of skipped worlds relies on.
    for (int n : {1, 2, 18})
      ASSERT_TRUE(plat::WriteInPlace(folder + "world" + std::to_string(n) + ".wld", WorldBytes()));
    plat::AppOptions options;
    options.headless = true;
    options.forceWidth = 1024;
    options.forceHeight = 768;
    app = std::make_unique<plat::App>();
    ASSERT_TRUE(app->Init(options));
    trans.sys = services.System();
    // Must follow the assignment to sys, which replaces the app pointer along with the rest.
    trans.sys.app = app.get();
    trans.appFolder = trans.dataFolder = folder;
    game = std::make_unique<Form1>(trans);
    menu = std::make_unique<MenuForm>(trans);
    trans.form1 = game.get();
    trans.menu = menu.get();
    trans.intro = &story;
    story.screen.visible = false;
    app->AddScreen(game.get());
    app->AddScreen(menu.get());
    game->Load();
    trans.ApplyMenuCaptions();
    menu->width = 1024;
    menu->height = 768;
    menu->Activate();
    trans.ShowScreen(*menu);
    // Four distinct values that ExpectRecordKept compares later, so a show that wrote its own
    // result here would be noticed.
    trans.pendingWorld = 7;
    trans.pendingHero = 1;
    trans.pendingScore = 1234;
    trans.pendingTime = 321;
    attract = std::make_unique<AttractMode>(trans, *game, *menu);
    attract->waitSeconds = 60;
  }
  // The objects go in the reverse of the order they were made, attract first because it was built
  // on the game and the menu. trans is cleared after them, as its pointers would otherwise dangle.
  void TearDown() override {
    attract.reset();
    menu.reset();
    game.reset();
    app.reset();
    trans = Trans();
    std::filesystem::remove_all(folder);
  }
  // Gives each case of a table new forms and a new folder. gtest still calls TearDown after the
  // last case, which removes the final set. services is not rebuilt, so its clock runs on.
  void Fresh() {
    TearDown();
    SetUp();
  }
  int Missiles() const {
    int n = 0;
    // An entry of -1 marks a slot without a missile.
    for (float x : game->missileX) n += x != -1;
    return n;
  }
  // The quiet watch runs every 0.1 s of the clock.
  void Wait(double seconds) {
    // 0.1 has no exact binary form, so the sum can drift and add a step. The tests therefore keep
    // some margin around the 60 second limit.
    for (double t = 0; t < seconds; t += 0.1) {
      services.clock.Advance(0.1);
      attract->WatchTick();
    }
  }
  // Frames until the show reaches `world`, at most `limit`.
  bool RunUntilWorld(int world, int limit = 25 * 20) {
    // A running show gets at least one frame before World() is looked at. False means that the
    // show stopped or that the limit, 500 frames by default, ran out.
    for (int i = 0; i < limit && attract->Running(); ++i) {
      attract->FrameTick();
      if (attract->World() == world) return true;
      EXPECT_FALSE(trans.ScreenShown(*menu)) << "the front end came up in frame " << i;
    }
    return false;
  }
  void ExpectRecordKept() const {
    EXPECT_EQ(trans.pendingWorld, 7);
    EXPECT_EQ(trans.pendingHero, 1);
    EXPECT_EQ(trans.pendingScore, 1234);
    EXPECT_EQ(trans.pendingTime, 321);
  }
  int FilesInFolder() const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) n += e.path().extension() != ".wld";
    return n;
  }

  std::string folder;
  std::unique_ptr<plat::App> app;
  fake::Services services;
  QuietStory story;
  Trans trans;
  std::unique_ptr<Form1> game;
  std::unique_ptr<MenuForm> menu;
  std::unique_ptr<AttractMode> attract;
};

TEST_F(Attract, StartsAfterAMinuteOfQuietOnTheMainMenuOnly) {
  struct Case {
    const char* what;
    std::function<void(MenuForm&, plat::App&)> at30;  // what happens half-way
    // The input comes at 30 s and the checks at about 60.5 s and 95.5 s. An input restarts the
    // wait, so the first check sees only 30.5 s of quiet and the second 65.5 s. With the options
    // open, neither check may find a show.
    bool startsAt60, startsAt95;
  };
  const Case cases[] = {
      {"quiet", [](MenuForm&, plat::App&) {}, true, true},
      {"a key", [](MenuForm& m, plat::App&) { m.KeyDown(plat::vk::Down, 0); }, false, true},
      {"a click", [](MenuForm& m, plat::App&) { m.MouseDown(2, 0, 0, nullptr); }, false, true},
      {"a pointer move", [](MenuForm&, plat::App& a) { a.InjectMouseMove(500, 300); }, false, true},
      {"the options", [](MenuForm& m, plat::App&) { m.CmdMouseDown(7, 1); }, false, false},
  };
  for (const Case& c : cases) {
    Wait(30);
    c.at30(*menu, *app);
    Wait(30.5);
    EXPECT_EQ(attract->Running(), c.startsAt60) << c.what;
    Wait(35);
    EXPECT_EQ(attract->Running(), c.startsAt95) << c.what;
    if (attract->Running()) {
      EXPECT_EQ(attract->World(), 1) << c.what;
      EXPECT_TRUE(trans.ScreenShown(*game)) << c.what;
      EXPECT_FALSE(trans.ScreenShown(*menu)) << c.what;
      EXPECT_EQ(trans.cursorCounter, -1) << c.what;  // a world hides the pointer
    }
    Fresh();
  }
}

TEST_F(Attract, AnyKeyOrClickReturnsToTheMenuAtOnceLeavingNothingBehind) {
  const std::function<void(plat::App&)> inputs[] = {
      [](plat::App& a) { a.InjectKeyDown(plat::vk::Space); },  // would fire in the game
      [](plat::App& a) { a.InjectKeyDown(plat::vk::P); },  // would pause it
      [](plat::App& a) { a.InjectKeyDown(plat::vk::Escape); }, [](plat::App& a) { a.InjectMouseDown(1, 10, 10); },
      [](plat::App& a) { a.InjectMouseDown(2, 600, 400); },
  };
  int input = 0;
  for (const auto& give : inputs) {
    attract->Start();
    ASSERT_TRUE(attract->Running());
    EXPECT_EQ(trans.sys.effects, nullptr);  // the show is silent
    EXPECT_EQ(trans.cursorCounter, -1);
    for (int i = 0; i < 50; ++i) attract->FrameTick();
    game->KeyUp(plat::vk::Space, 0);  // whatever the pilot held, the key below would fire
    // Read before the input, so the check below shows that the world had not quit by itself and
    // that the input ended the show.
    const int16_t state = game->worldState;
    const int missiles = Missiles();
    give(*app);
    EXPECT_EQ(Missiles(), missiles) << input;  // nothing reached the game
    EXPECT_FALSE(game->paused) << input;
    EXPECT_NE(state, kStateQuit) << input;
    EXPECT_FALSE(attract->Running()) << input;
    EXPECT_EQ(app->Top(), menu.get()) << input;
    EXPECT_FALSE(trans.ScreenShown(*game)) << input;
    EXPECT_TRUE(menu->Picture2.visible) << input;
    EXPECT_FALSE(menu->Picture3.visible) << input;
    EXPECT_EQ(trans.cursorCounter, 0) << input;
    // The pointer was null during the show and must lead to the same effects object as before.
    EXPECT_EQ(trans.sys.effects, &services.effects) << input;
    ExpectRecordKept();
    EXPECT_EQ(FilesInFolder(), 0) << input;
    // The quiet starts again: another minute before the next show.
    Wait(59);
    EXPECT_FALSE(attract->Running()) << input;
    Wait(1.2);
    EXPECT_TRUE(attract->Running()) << input;
    Fresh();
    ++input;
  }
}

TEST_F(Attract, AWonOrLostWorldGivesWayToTheNextWithoutTheEndPanel) {
  struct Case {
    const char* what;
    std::function<void(Form1&)> end;
  };
  const Case cases[] = {
      {"won", [](Form1& g) { g.worldState = kStateCompleted; }},
      {"destroyed", [](Form1& g) { g.health = -1; }},
      {"bomb", [](Form1& g) { g.worldState = 2; }},
  };
  for (const Case& c : cases) {
    attract->Start();
    for (int i = 0; i < 25; ++i) attract->FrameTick();
    c.end(*game);
    bool blast = false;
    for (int i = 0; i < 25 * 20 && attract->World() == 1; ++i) {
      attract->FrameTick();
      // Remembers whether the file was there after some frame, since it must be gone again once
      // the next world is up.
      blast |= std::filesystem::exists(folder + "tempfile.tmp");
      ASSERT_FALSE(trans.ScreenShown(*menu)) << c.what << ": the front end came up";
    }
    EXPECT_EQ(attract->World(), 2) << c.what;
    EXPECT_TRUE(attract->Running()) << c.what;
    // The std::string is needed, because comparing two char pointers would compare addresses and
    // not text. Only the bomb case may produce the file.
    EXPECT_EQ(blast, std::string(c.what) == "bomb");
    EXPECT_FALSE(std::filesystem::exists(folder + "tempfile.tmp")) << c.what;  // gone with its world
    EXPECT_FALSE(menu->Picture3.visible) << c.what;
    ExpectRecordKept();
    EXPECT_EQ(trans.cursorCounter, -1) << c.what;
    Fresh();
  }
}

TEST_F(Attract, TheWorldsGoRoundAndMissingOnesAreSkipped) {
  attract->nextWorld = 2;
  attract->Start();
  EXPECT_EQ(attract->World(), 2);
  game->worldState = kStateCompleted;
  ASSERT_TRUE(RunUntilWorld(18));  // 3 to 17 are not in the folder
  game->worldState = kStateCompleted;
  ASSERT_TRUE(RunUntilWorld(1));
  ExpectRecordKept();
  // A world the pilot cannot finish gives way in the end too.
  attract->maxFramesPerWorld = 30;
  // The cap ends world 1 after 30 frames, and the limit of 40 leaves a few more for the change to
  // world 2.
  ASSERT_TRUE(RunUntilWorld(2, 40));
  attract->Stop();
  // The next show goes on where this one stopped.
  attract->Start();
  // World 2 was on when the show stopped, so the next in turn is 3; as 3 to 17 are absent, the
  // show opens with 18.
  EXPECT_EQ(attract->World(), 18);
}

TEST_F(Attract, ThePilotFliesTheWorld) {
  attract->Start();
  const float x = game->shipX, y = game->shipY;
  for (int i = 0; i < 25 * 5; ++i) attract->FrameTick();
  // The pairs differ as soon as one coordinate has changed, so flight along a single axis passes
  // too.
  EXPECT_NE(std::make_pair(game->shipX, game->shipY), std::make_pair(x, y));
}

}  // namespace
