// The world's clock: loading progress, the sound bank, the bomb, destruction, pause and quit,
// the cheat codes, the hand-overs and the instruments.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "game_fixture.h"
#include "shell/lifecycle.h"

using namespace gametest;

namespace {

class StateTest : public GameTest {
 protected:
  int Plays(int32_t handle) const {
    auto p = fakes.effects.Played();
    return int(std::count(p.begin(), p.end(), handle));
  }
  // White pixels in the band where the big texts are printed.
  int BigTextPixels() const {
    const plat::Picture& pic = game->Picture1.pic;
    int n = 0;
    for (int y = 150; y < 215; ++y)
      for (int x = 40; x < 400; ++x) n += pic.GetPixel(x, y) == int64_t(plat::RGB(255, 255, 255));
    return n;
  }
  // The next second: one tick and the frame that follows it.
  void NextSecond() {
    fakes.clock.Advance(1.0);
    game->FrameTick();
  }
};

TEST_F(StateTest, LoadingReportsItsProgressOnceAndInOrder) {
  Form1 fresh(trans);
  fresh.Load();
  std::vector<std::string> want;
  auto add = [&](int n) {
    want.push_back("caption Loading the game... " + std::to_string(n) + " %");
    want.push_back("repaint");
  };
  for (int n : {7, 14, 21}) add(n);
  for (int n = 1; n <= 35; n += 2) add(n + 27);
  for (int n = 37; n <= 72; ++n) add(n + 27);
  EXPECT_EQ(story.log, want);
  EXPECT_EQ(fresh.worldState, kStateNoWorld);
  fresh.worldState = 12;
  story.log.clear();
  fresh.Load();
  EXPECT_TRUE(story.log.empty());
  EXPECT_EQ(fresh.worldState, 12);
  // The three in-game songs are opened, not played.
  std::vector<std::string> songs(fakes.mci.commands.end() - 3, fakes.mci.commands.end());
  EXPECT_EQ(songs[0], "open " + dir.path + "tarquel-jaywalkin.mid type sequencer alias orvmid1");
  EXPECT_EQ(songs[2], "open " + dir.path + "tarquel-the_great_river_race.mid type sequencer alias orvmid3");
}

TEST_F(StateTest, MasksAreReadFrameByFrameColumnsFromOneAndAShortFileLeavesTheRestClear) {
  // Frame 1 whole (99 columns of 100 rows), then only half a column of frame 3.
  plat::Bytes mask(9900, 1);
  mask.resize(9900 + 50, 1);
  mask[99] = 0;  // frame 1, column 1, row 99
  ASSERT_TRUE(plat::WriteInPlace(Path("zwart.ini"), mask));
  Form1 fresh(trans);
  fresh.Load();
  EXPECT_FALSE(fresh.Mask(1, 0, 0));  // column 0 is never in the file
  EXPECT_TRUE(fresh.Mask(1, 1, 0));
  EXPECT_FALSE(fresh.Mask(1, 1, 99));
  EXPECT_TRUE(fresh.Mask(1, 99, 99));
  EXPECT_FALSE(fresh.Mask(2, 1, 0));  // even frames of the first hero have no pictures
  EXPECT_TRUE(fresh.Mask(3, 1, 49));
  EXPECT_FALSE(fresh.Mask(3, 1, 50));
  EXPECT_FALSE(fresh.Mask(72, 50, 50));
}

TEST_F(StateTest, ASilentComponentLoadsNothing) {
  fake::Services quiet;
  quiet.effects.status = 0;
  Trans t;
  t.appFolder = dir.path;
  t.sys = quiet.System();
  Form1 fresh(t);
  fresh.Load();
  EXPECT_FALSE(fresh.snd.soundReady);
  EXPECT_TRUE(quiet.effects.loaded.empty());
  fresh.PlaySound(fresh.snd.sndBomb, 100);
  EXPECT_TRUE(quiet.effects.Played().empty());
}

TEST_F(StateTest, TheSoundBankLoadsInOrderAndCyclesTheRocketVoices) {
  std::vector<std::string> want;
  for (const char* f : {"chicken", "bomb", "rocket", "ufo", "baf", "laser", "welldone", "damage", "door", "repair",
                        "shield", "pick", "peep"})
    want.push_back(dir.path + f + ".wav");
  EXPECT_EQ(fakes.effects.loaded, want);
  EXPECT_TRUE(game->snd.soundReady);
  const SoundBank& s = game->snd;
  for (int i = 1; i < 10; ++i) EXPECT_NE(s.sndRocket[i], s.sndRocket[0]);
  fakes.effects.calls.clear();
  for (int i = 0; i < 11; ++i) game->PlaySound(s.sndRocket[0], 50);
  auto played = fakes.effects.Played();
  ASSERT_EQ(played.size(), 11u);
  EXPECT_EQ(played[0], s.sndRocket[1]);
  EXPECT_EQ(played[8], s.sndRocket[9]);
  EXPECT_EQ(played[9], s.sndRocket[0]);
  EXPECT_EQ(played[10], s.sndRocket[1]);

  int32_t volume = -7;
  game->PlaySound(s.sndPick, volume);  // the caller's variable is raised
  EXPECT_EQ(volume, 1);
  EXPECT_EQ(fakes.effects.calls[fakes.effects.calls.size() - 2].value, 1);
  trans.soundOn = 0;
  fakes.effects.calls.clear();
  game->PlaySound(s.sndPick, 100);
  EXPECT_TRUE(fakes.effects.calls.empty());
}

TEST_F(StateTest, AThreeSecondBombBeepsBlastsAndHandsOverTheBombPanel) {
  WorldFile w;
  w.state = 3;
  Start(w);
  const int32_t peep = game->snd.sndPeep, bomb = game->snd.sndBomb;
  game->FrameTick();  // the first tick: 3 -> 2
  EXPECT_EQ(game->worldState, 2);
  EXPECT_EQ(Plays(peep), 1);
  NextSecond();
  EXPECT_EQ(game->worldState, 1);
  EXPECT_EQ(Plays(peep), 2);
  NextSecond();  // 0: the beep, the snapshot, then the blast frame
  EXPECT_EQ(Plays(peep), 3);
  EXPECT_TRUE(plat::FileExists(trans.WritePath("tempfile.tmp")));
  EXPECT_TRUE(game->snapshotInMemory);
  EXPECT_EQ(game->timerTag, "0");
  EXPECT_EQ(Plays(bomb), 1);
  EXPECT_EQ(game->worldState, -1);
  NextSecond();
  EXPECT_EQ(game->worldState, -2);
  EXPECT_EQ(game->hudBomb.text, "bomb exploded");
  EXPECT_EQ(BigTextPixels(), 0);
  NextSecond();
  EXPECT_EQ(game->worldState, -3);
  EXPECT_GT(BigTextPixels(), 100);  // GAME OVER
  // Without its file the blast goes on from the copy in memory.
  plat::RemoveFile(trans.WritePath("tempfile.tmp"));
  game->blastLoaded = false;
  NextSecond();
  NextSecond();
  EXPECT_EQ(game->worldState, -5);
  EXPECT_TRUE(menu.log.empty());
  NextSecond();
  ASSERT_EQ(menu.log.size(), 1u);
  EXPECT_EQ(menu.log[0], "FAILED|You have failed. You have not deactivated the bomb in time. Try again.|-AGAIN-");
  EXPECT_FALSE(trans.ScreenShown(*game));
  EXPECT_EQ(Plays(bomb), 1);
}

TEST_F(StateTest, ASnapshotThatCannotBeWrittenIsShownFromMemory) {
  trans.dataFolder = dir.path + "missing-folder/";
  WorldFile w;
  w.state = 1;
  Start(w);
  game->FrameTick();  // 1 -> 0: the snapshot, whose file cannot be written
  EXPECT_FALSE(plat::FileExists(trans.WritePath("tempfile.tmp")));
  EXPECT_EQ(game->worldState, -1);
  NextSecond();
  EXPECT_EQ(game->worldState, -2);
  EXPECT_TRUE(menu.log.empty());
  EXPECT_TRUE(trans.ScreenShown(*game));
}

// A world whose file starts it in the blast has no snapshot of its own. With an earlier
// blast's file present it shakes its own view, drawn as a snapshot is, never the earlier
// world's; at 0 the bomb sounds first. With no file at all the bomb panel comes at once.
TEST_F(StateTest, AWorldThatStartsInTheBlastShakesItsOwnView) {
  const plat::Rgb earlier = plat::RGB(0, 255, 0);
  for (int16_t start : {int16_t(0), int16_t(-2)}) {
    ASSERT_TRUE(plat::Picture(433, 433, earlier).SaveBmp(trans.WritePath("tempfile.tmp")));
    WorldFile w;
    w.map[10][10] = tile::Start;
    w.map[12][10] = tile::Wall;  // in view, in the world's red
    w.state = start;
    Start(w);
    fakes.effects.calls.clear();
    game->RunFrame();
    EXPECT_EQ(game->worldState, start == 0 ? -1 : start) << start;
    EXPECT_EQ(Plays(game->snd.sndBomb), start == 0 ? 1 : 0) << start;
    ASSERT_TRUE(game->snapshotInMemory) << start;
    // The shake is 0 with the fake random's 0.5: under the instruments' lines the view is the
    // snapshot, and it is this world's: nothing of the earlier picture.
    const plat::Picture& view = game->Picture1.pic;
    int earlierPixels = 0, differ = 0, wall = 0;
    for (int y = 0; y < view.Height(); ++y)
      for (int x = 0; x < view.Width(); ++x) {
        earlierPixels += view.GetPixel(x, y) == int64_t(earlier);
        wall += view.GetPixel(x, y) == int64_t(plat::RGB(255, 0, 0));
        if (y >= 100 && y < 330 && x >= 100 && x < 330) differ += view.GetPixel(x, y) != game->snapshot.GetPixel(x, y);
      }
    EXPECT_EQ(earlierPixels, 0) << start;
    EXPECT_EQ(differ, 0) << start;
    EXPECT_GT(wall, 40) << start;
    EXPECT_EQ(game->timerTag, "0");
    EXPECT_TRUE(trans.ScreenShown(*game));
    // The bomb panel follows when the blast has run its seconds.
    for (int s = 0; s < 6 && trans.ScreenShown(*game); ++s) NextSecond();
    ASSERT_FALSE(menu.log.empty()) << start;
    EXPECT_NE(menu.log.back().find("bomb in time"), std::string::npos) << start;
    EXPECT_FALSE(trans.ScreenShown(*game));
  }
  plat::RemoveFile(trans.WritePath("tempfile.tmp"));
  menu.log.clear();
  WorldFile w;
  w.state = 0;
  Start(w);
  game->RunFrame();
  EXPECT_EQ(game->worldState, kStateBombFailed);
  EXPECT_EQ(Plays(game->snd.sndBomb), 0);
  ASSERT_EQ(menu.log.size(), 1u);
  EXPECT_NE(menu.log[0].find("bomb in time"), std::string::npos);
  EXPECT_FALSE(trans.ScreenShown(*game));
}

// Health exactly 0 stops the vehicle but does not destroy it: below 0 does, so the next damage
// ends it.
TEST_F(StateTest, HealthZeroStandsStillAndTheNextHitDestroys) {
  WorldFile w;
  w.map[10][10] = tile::Start;
  Start(w);
  game->health = 0;
  game->shipVelX = 3;
  const float x = game->shipX;
  for (int f = 0; f < 3; ++f) game->RunFrame();
  EXPECT_EQ(game->worldState, -126);
  EXPECT_EQ(game->health, 0);
  EXPECT_EQ(game->shipX, x);  // no health left: it stands still, keeping its velocity
  EXPECT_EQ(game->shipVelX, 3);
  // A rival's missile that reaches it in the next frame is the next damage.
  game->rivalX = game->rivalY = 33 * 45 + 22;
  game->rivalMissileX[0] = float(game->shipX - game->rivalMissileSpeed);
  game->rivalMissileY[0] = game->shipY;
  game->rivalMissileAngle[0] = 0;
  game->RunFrame();
  EXPECT_EQ(game->worldState, kStateDestroyed);
  EXPECT_EQ(game->health, 0);
  EXPECT_EQ(game->armourFactor, 0);
  game->rivalX = kNoRival;
  // The first blast picture, centred, without its background.
  game->pctExplo[0] = plat::Picture(21, 21, Form1::kExploBack);
  game->pctExplo[0].FillBox(8, 8, 12, 12, plat::RGB(0, 0, 255));
  game->RunFrame();
  EXPECT_EQ(game->worldState, -295);
  EXPECT_EQ(Plays(game->snd.sndDamage), 1);
  EXPECT_EQ(game->armourFactor, 1);
  EXPECT_EQ(game->Picture1.pic.GetPixel(214, 214), plat::RGB(0, 0, 255));
  EXPECT_NE(game->Picture1.pic.GetPixel(205, 205), Form1::kExploBack);
  // During the success countdown nothing destroys the vehicle; above 100 health is capped.
  game->worldState = kStateCompleted;
  game->health = -5;
  game->RunFrame();
  EXPECT_EQ(game->worldState, kStateCompleted);
  game->health = 115;
  game->DestructionTest();
  EXPECT_EQ(game->health, 100);
}

TEST_F(StateTest, PauseFreezesEveryCountdownAndPlayTime) {
  WorldFile w;
  w.state = 20;
  Start(w);
  game->FrameTick();
  game->shieldTime = 8;
  game->stunTime = 2;
  const int16_t state = game->worldState;
  const float time = game->totalTime;
  game->KeyDown(plat::vk::P, 0);
  ASSERT_TRUE(game->paused);
  for (int i = 0; i < 4; ++i) NextSecond();
  EXPECT_EQ(game->worldState, state);
  EXPECT_EQ(game->totalTime, time);
  EXPECT_EQ(game->shieldTime, 8);
  EXPECT_EQ(game->stunTime, 2);
  game->KeyDown(plat::vk::P, 0);
  NextSecond();
  EXPECT_EQ(game->worldState, state - 1);
  EXPECT_EQ(game->totalTime, time + 1);
  EXPECT_EQ(game->shieldTime, 7);
  EXPECT_EQ(game->stunTime, 1);
}

// The countdown rule is exact: one down when above -6 or below -293, else it stays put. Only
// the bottom of the 16-bit range holds, where one more would wrap round to a bomb.
TEST_F(StateTest, TheSecondTickCountsAboveMinusSixAndBelowMinus293) {
  struct Row {
    int16_t state, after;
  };
  const Row rows[] = {{30, 29},        {6, 5},          {2, 1},          {-5, -6},        {-6, -6},
                      {-7, -7},        {-126, -126},    {-293, -293},    {-294, -295},    {-299, -300},
                      {-301, -302},    {-399, -400},    {-400, -401},    {-405, -406},    {-407, -408},
                      {-32000, -32001}, {-32766, -32767}, {-32768, -32768}};  // 0..-4: the bomb test
  Start(WorldFile());
  for (Row r : rows) {
    game->worldState = r.state;
    NextSecond();
    EXPECT_EQ(game->worldState, r.after) << r.state;
    trans.ShowScreen(*game);  // the hand-overs hide it
    if (trans.menu) trans.HideScreen(trans.menu->View());
  }
}

TEST_F(StateTest, TheStoryOnTopHoldsTheWorldsClock) {
  WorldFile w;
  w.state = 20;
  Start(w);
  game->FrameTick();
  story.screen.visible = true;
  NextSecond();
  EXPECT_EQ(game->worldState, 19);
  story.screen.visible = false;
  NextSecond();
  EXPECT_EQ(game->worldState, 18);
}

TEST_F(StateTest, EscPausesAndASecondEscQuitsWithTheDestroyedPanel) {
  Start(WorldFile());
  game->FrameTick();
  const int cursor = trans.cursorCounter;
  game->KeyDown(plat::vk::Escape, 0);
  EXPECT_TRUE(game->paused);
  EXPECT_GT(BigTextPixels(), 100);  // PAUSED
  EXPECT_TRUE(menu.log.empty());
  game->KeyDown(plat::vk::Escape, 0);  // within the same second: the tick is forced
  ASSERT_EQ(menu.log.size(), 1u);
  EXPECT_EQ(menu.log[0], "FAILED|You failed. Your space orvanto is destroyed. Try again.|-AGAIN-");
  EXPECT_EQ(game->worldState, kStateStopped);
  EXPECT_FALSE(trans.ScreenShown(*game));
  EXPECT_TRUE(trans.ScreenShown(menu.screen));
  EXPECT_EQ(trans.cursorCounter, cursor + 1);
}

TEST_F(StateTest, LosingTheFocusPausesAWorldAndClosingGivesItUpUnsaved) {
  // Focus lost: paused as by P, and a second loss does not let it go on.
  Start(WorldFile());
  game->FrameTick();
  FocusLost(trans);
  EXPECT_TRUE(game->paused);
  EXPECT_GT(BigTextPixels(), 100);  // PAUSED
  FocusLost(trans);
  EXPECT_TRUE(game->paused);
  EXPECT_TRUE(menu.log.empty());

  // Closing the program while a world is paused or played: the world is given up first, then
  // the shut-down writes the settings and removes the snapshot.
  for (bool pausedFirst : {true, false}) {
    SCOPED_TRACE(pausedFirst);
    Start(WorldFile());
    game->FrameTick();
    if (pausedFirst) game->KeyDown(plat::vk::P, 0);
    menu.log.clear();
    ASSERT_TRUE(plat::WriteInPlace(Path("tempfile.tmp"), {1, 2, 3}));
    CloseProgram(trans);
    ASSERT_EQ(menu.log.size(), 1u);
    EXPECT_EQ(menu.log[0], "FAILED|You failed. Your space orvanto is destroyed. Try again.|-AGAIN-");
    EXPECT_FALSE(trans.ScreenShown(*game));
    EXPECT_FALSE(plat::FileExists(Path("tempfile.tmp")));
    EXPECT_TRUE(plat::FileExists(Path("orvanto2.ini")));
    EXPECT_FALSE(plat::FileExists(Path("orvanto.sav")));
    std::remove(Path("orvanto2.ini").c_str());
  }

  // Away from a world neither does anything to the game.
  menu.log.clear();
  FocusLost(trans);
  EXPECT_FALSE(game->paused);
  CloseProgram(trans);
  EXPECT_TRUE(menu.log.empty());
  EXPECT_TRUE(plat::FileExists(Path("orvanto2.ini")));
}

TEST_F(StateTest, FireShootsOncePerPressAndArrowsFollowTheirKeys) {
  Start(WorldFile());
  game->KeyDown(plat::vk::Space, 0);
  game->KeyDown(plat::vk::Space, 0);  // the key repeat
  int busy = 0;
  for (float x : game->missileX) busy += x != -1;
  EXPECT_EQ(busy, 1);
  EXPECT_FALSE(game->fireReady);
  game->KeyUp(plat::vk::Space, 0);
  EXPECT_TRUE(game->fireReady);
  for (float& x : game->missileX) x = 100;  // a full pool fires nothing and stays ready
  game->KeyDown(plat::vk::Space, 0);
  EXPECT_TRUE(game->fireReady);
  game->KeyDown(plat::vk::Up, 0);
  game->KeyDown(plat::vk::Up, 0);
  EXPECT_TRUE(game->arrowKeyDown[38]);
  game->KeyUp(plat::vk::Up, 0);
  EXPECT_FALSE(game->arrowKeyDown[38]);
}

class CheatTest : public StateTest {
 protected:
  // Types a text as the platform delivers it: a key down for the letter p, then the character.
  void Type(const std::string& text) {
    for (char c : text) {
      if (c == 'p') game->KeyDown(plat::vk::P, 0);
      game->KeyPress(c);
    }
  }
};

TEST_F(CheatTest, CodesApplyEachTimeTheyAreTypedAndMarkTheScore) {
  Start(WorldFile(), 0, 55);
  game->health = 30;
  Type("fixmeupnow");
  EXPECT_EQ(game->health, 100);
  EXPECT_EQ(game->score, -208);
  EXPECT_TRUE(game->paused);  // the p paused the game; the code worked all the same
  game->health = 20;
  Type("fixmeupnow");
  EXPECT_EQ(game->health, 100);
  EXPECT_FALSE(game->paused);
  EXPECT_EQ(Plays(game->snd.sndChicken), 2);
  Type("KEYRINGMAX");
  EXPECT_EQ(game->keys, 0);
  EXPECT_EQ(game->cheatBuffer, "upnowKEYRINGMAX");
}

TEST_F(CheatTest, EveryCodeChangesItsValue) {
  WorldFile w;
  w.state = 40;
  Start(w, 1);
  game->shipX = 400, game->shipY = 300;
  Type("vortexjumpblaze");
  Type("whirligo");
  Type("turbodarts");
  Type("ironhullforever");
  Type("nobombtodaythnx");
  Type("keyringmax");
  Type("fireworkz");
  EXPECT_FLOAT_EQ(game->thrustAccel, 3.0f);
  EXPECT_FLOAT_EQ(game->turnDivisor, 9);
  EXPECT_FLOAT_EQ(game->missileSpeed, 40);
  EXPECT_FLOAT_EQ(game->armourFactor, 0);
  EXPECT_EQ(game->worldState, kStateBombDefused);
  EXPECT_EQ(game->keys, 123);
  int hunters = 0;
  for (int i = 0; i < kHunters; ++i) hunters += game->hunterX[i] != -1;
  EXPECT_EQ(hunters, 10);
  EXPECT_NEAR(game->hunterX[0], 400 + 30 * std::cos(M_PI / 5 + 1), 1e-3);
  EXPECT_NEAR(game->hunterY[9], 300 + 30 * std::sin(2 * M_PI + 1), 1e-3);
  EXPECT_EQ(game->hunterHomeX[0], 8);
  EXPECT_EQ(game->hunterHomeY[0], 6);
}

TEST_F(StateTest, AWonWorldHandsOverToThePanelAndTheStory) {
  struct Row {
    int16_t world;
    uint8_t hero;
    std::vector<std::string> story;
    bool menuShown;
  };
  const Row rows[] = {
      {3, 0, {"caption Meanwhile, many thousands of miles away...", "BeginBij 11"}, false},
      {6, 1, {"caption ", "BeginBij -24"}, false},
      {13, 1, {"caption Look, a UFO has landed there.", "BeginBij -45"}, false},
      {17, 0, {"BeginBij 61"}, false},
      {18, 1, {"BeginBij 69"}, false},
      {5, 0, {}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.world);
    WorldFile w;
    w.state = -126;
    w.Write(Path("w.wld"));
    game->Begin(Path("w.wld"), r.world, r.hero, 77, 300);
    trans.ShowScreen(*game);
    story.log.clear();
    menu.log.clear();
    game->worldState = -405;
    NextSecond();
    EXPECT_EQ(trans.pendingWorld, r.world + 1);
    EXPECT_EQ(trans.pendingHero, r.hero);
    EXPECT_EQ(trans.pendingScore, 77);
    EXPECT_EQ(trans.pendingTime, 301);
    std::vector<std::string> panel = {"ACCOMPLISHED|You have succeeded and you can continue.|-CONTINUE-"};
    if (r.world == 18) panel.push_back("Uitgespeeld");
    EXPECT_EQ(menu.log, panel);
    EXPECT_EQ(story.log, r.story);
    EXPECT_EQ(trans.ScreenShown(menu.screen), r.menuShown);
    EXPECT_FALSE(trans.ScreenShown(*game));
  }
}

TEST_F(StateTest, StatusLinesFollowTheStateScoreKeysAndLanguage) {
  Start(WorldFile());
  struct Row {
    int16_t state;
    int16_t language;
    const char* text;
  };
  for (Row r : {Row{-100, 0, ""}, Row{-126, 0, "bomb deactivated"}, Row{12, 0, "12 seconds left "},
                Row{-3, 0, "bomb exploded"}, Row{-3, 1, "bom geëxplodeerd"}, Row{12, 1, "12 seconden over "},
                Row{-293, 0, ""}, Row{0, 0, "0 seconds left "}}) {
    game->worldState = r.state;
    trans.language = r.language;
    game->DrawHud();
    EXPECT_EQ(game->hudBomb.text, r.text) << r.state << " " << r.language;
  }
  trans.language = 0;
  game->score = -208;
  game->keys = 3;
  game->DrawHud();
  EXPECT_EQ(game->hudScore.text, "-208 points ");
  EXPECT_EQ(game->hudKeys.text, "3 keys ");
}

TEST(SpeedDial, OnePassFillIsTheSameAsFiftyCirclesWithTheFivePixelPen) {
  plat::Rgb ring[51] = {};
  for (int i = 1; i <= 50; ++i) ring[i] = plat::RGB(i * 5, 255 - i, i);
  // Also next to the edges, where the dial is cut off (above or below its middle row only).
  for (auto [cx, cy] : {std::pair{50, 378}, {20, 415}, {410, 12}, {214, -30}, {100, 470}}) {
    plat::Picture fast(429, 429, plat::RGB(1, 2, 3)), slow(429, 429, plat::RGB(1, 2, 3));
    Form1::FillRings(fast, cx, cy, ring);
    for (int i = 1; i <= 50; ++i) slow.Circle(cx, cy, i, ring[i], 5);
    int differ = 0;
    for (int y = 0; y < 429; ++y)
      for (int x = 0; x < 429; ++x) differ += fast.GetPixel(x, y) != slow.GetPixel(x, y);
    EXPECT_EQ(differ, 0) << cx << "," << cy;
  }
}

// Each pixel takes the colour of the last ring over it: the centre that of ring 2 (rings 1 and
// 2 both cover it), the rim rings 48..50 that of ring 50, out to radius 52.
TEST(SpeedDial, TheDiscReachesRadius52AndTheLastRingWins) {
  plat::Rgb ring[51] = {};
  for (int i = 1; i <= 50; ++i) ring[i] = plat::RGB(i, 100, 200);
  plat::Picture pic(200, 200, plat::RGB(0, 0, 0));
  Form1::FillRings(pic, 100, 100, ring);
  const struct {
    int dx;
    plat::Rgb colour;
  } along[] = {
      {0, plat::RGB(2, 100, 200)},  {1, plat::RGB(3, 100, 200)},   {10, plat::RGB(12, 100, 200)},
      {47, plat::RGB(49, 100, 200)}, {48, plat::RGB(50, 100, 200)}, {52, plat::RGB(50, 100, 200)},
      {53, plat::RGB(0, 0, 0)},
  };
  for (const auto& a : along) {
    EXPECT_EQ(pic.GetPixel(100 + a.dx, 100), a.colour) << a.dx;
    EXPECT_EQ(pic.GetPixel(100, 100 - a.dx), a.colour) << a.dx;
  }
}

TEST_F(StateTest, HealthBarsCoverTheMissingHealthFromTheTop) {
  Start(WorldFile());
  game->pctHealth = plat::Picture(47, 410, plat::RGB(0, 200, 0));
  struct Row {
    int16_t health;
    int blackTo;
  };
  for (Row r : {Row{100, 0}, Row{50, 205}, Row{0, 409}}) {
    game->health = r.health;
    game->DrawHud();
    const plat::Picture& bar = game->Picture3.pic;
    ASSERT_EQ(bar.Width(), 47);
    ASSERT_EQ(bar.Height(), 410);
    EXPECT_EQ(bar.GetPixel(46, r.blackTo), 0) << r.health;
    if (r.blackTo < 409) {
      EXPECT_EQ(bar.GetPixel(0, r.blackTo + 1), plat::RGB(0, 200, 0)) << r.health;
    }
  }
  // No rival: the left panel stays empty; with one its bar shows.
  for (int y = 0; y < game->Picture4.pic.Height(); y += 37) EXPECT_EQ(game->Picture4.pic.GetPixel(20, y), 0);
  game->rivalX = 500;
  game->rivalHealth = 100;
  game->DrawHud();
  EXPECT_EQ(game->Picture4.pic.GetPixel(20, 300), plat::RGB(0, 200, 0));
}

// The side panels are drawn only when what they show changed, and then show exactly what
// drawing them from scratch shows.
TEST_F(StateTest, SidePanelsAreDrawnAgainOnlyWhenWhatTheyShowChanged) {
  Start(WorldFile());
  game->pctHealth = plat::Picture(47, 410, plat::RGB(0, 200, 0));
  game->DrawHud();
  struct Case {
    const char* what;
    std::function<void(Form1&)> change;
    bool drawn;
  };
  const Case cases[] = {
      {"nothing", [](Form1&) {}, false},
      {"the health", [](Form1& f) { f.health = 40; }, true},
      {"the same health", [](Form1& f) { f.health = 40; }, false},
      {"a new bar picture", [](Form1& f) { f.pctHealth = plat::Picture(47, 410, plat::RGB(0, 0, 200)); }, true},
      {"the panel drawn on by another", [](Form1& f) { f.Picture3.pic.SetPixel(3, 3, plat::RGB(1, 2, 3)); }, true},
      {"the panel cleared (a screen reset)", [](Form1& f) { f.Picture3.SetSize(20, 20); }, true},
      {"a rival arrives", [](Form1& f) { f.rivalX = 500, f.rivalHealth = 70; }, true},
      {"the rival's health", [](Form1& f) { f.rivalHealth = 20; }, true},
      {"the rival's panel drawn on", [](Form1& f) { f.Picture4.pic.Clear(plat::RGB(9, 9, 9)); }, true},
      {"the rival gone", [](Form1& f) { f.rivalX = kNoRival; }, true},
      {"still no rival", [](Form1&) {}, false},
      {"the panel's colour", [](Form1& f) { f.Picture4.backColor = plat::RGB(0, 0, 90); }, true},
  };
  for (const Case& c : cases) {
    c.change(*game);
    const uint64_t v3 = game->Picture3.pic.Version(), v4 = game->Picture4.pic.Version();
    game->DrawHud();
    EXPECT_EQ(game->Picture3.pic.Version() != v3 || game->Picture4.pic.Version() != v4, c.drawn) << c.what;
    const plat::Picture shown3 = game->Picture3.pic.Clone(), shown4 = game->Picture4.pic.Clone();
    game->shownHealth.drawn = game->shownRivalHealth.drawn = false;
    game->DrawHud();
    for (auto [shown, now] : {std::pair{&shown3, &game->Picture3.pic}, std::pair{&shown4, &game->Picture4.pic}}) {
      ASSERT_EQ(shown->Width(), now->Width()) << c.what;
      ASSERT_EQ(shown->Height(), now->Height()) << c.what;
      int wrong = 0;
      for (int y = 0; y < now->Height(); ++y)
        for (int x = 0; x < now->Width(); ++x) wrong += shown->GetPixel(x, y) != now->GetPixel(x, y);
      EXPECT_EQ(wrong, 0) << c.what;
    }
  }
}

}  // namespace
