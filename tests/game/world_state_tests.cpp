// The world's clock: loading progress, the sound bank, the bomb, destruction, pause and quit,
// the cheat codes, the hand-overs and the instruments.
#include <algorithm>
#include <cmath>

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
  EXPECT_EQ(fresh.worldState, stateNoWorld);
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
  game->PlaySoundRef(s.sndPick, volume);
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

TEST_F(StateTest, ABlastWithNoSnapshotAtAllEndsWithTheBombPanel) {
  WorldFile w;
  w.state = -2;
  Start(w);
  game->snapshotInMemory = false;
  game->RunFrame();
  EXPECT_EQ(game->worldState, stateBombFailed);
  ASSERT_EQ(menu.log.size(), 1u);
  EXPECT_NE(menu.log[0].find("bomb in time"), std::string::npos);
  EXPECT_FALSE(trans.ScreenShown(*game));
}

TEST_F(StateTest, TheVehicleIsDestroyedBelowZeroHealthNotAtZero) {
  Start(WorldFile());
  game->health = 0;
  game->RunFrame();
  EXPECT_EQ(game->worldState, -126);
  game->health = -1;
  game->RunFrame();
  EXPECT_EQ(game->worldState, stateDestroyed);
  EXPECT_EQ(game->health, 0);
  EXPECT_EQ(game->armourFactor, 0);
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
  game->worldState = stateCompleted;
  game->health = -5;
  game->RunFrame();
  EXPECT_EQ(game->worldState, stateCompleted);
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

TEST_F(StateTest, OnlyTheBombAndTheEndSequencesCountDown) {
  struct Row {
    int16_t state;
    bool counts;
  };
  const Row rows[] = {{30, true},    {1, true},     {0, true},       {-5, true},      {-6, false},
                      {-7, false},   {-126, false}, {-293, false},   {-294, true},    {-299, true},
                      {-300, false}, {-301, false}, {-399, false},   {-400, true},    {-405, true},
                      {-406, false}, {-407, false}, {-32000, false}, {-32766, false}, {-32768, false}};
  for (Row r : rows) {
    game->worldState = r.state;
    EXPECT_EQ(game->InCountdown(), r.counts) << r.state;
  }
  // The story on top holds the world's clock as well.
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
  EXPECT_EQ(game->worldState, stateStopped);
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
  EXPECT_EQ(game->worldState, stateBombDefused);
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

TEST(SpeedDial, OnePassFillIsTheSameAsFiftyCircles) {
  plat::Rgb ring[51] = {};
  for (int i = 1; i <= 50; ++i) ring[i] = plat::RGB(i * 5, 255 - i, i);
  // Also next to an edge, where the dial is cut off.
  for (auto [cx, cy] : {std::pair{50, 378}, {20, 415}}) {
    plat::Picture fast(429, 429, plat::RGB(1, 2, 3)), slow(429, 429, plat::RGB(1, 2, 3));
    Form1::FillRings(fast, cx, cy, ring);
    for (int i = 1; i <= 50; ++i) slow.Circle(cx, cy, i, ring[i]);
    int differ = 0;
    for (int y = 0; y < 429; ++y)
      for (int x = 0; x < 429; ++x) differ += fast.GetPixel(x, y) != slow.GetPixel(x, y);
    EXPECT_EQ(differ, 0) << cx << "," << cy;
    EXPECT_EQ(fast.GetPixel(cx, cy), plat::RGB(1, 2, 3));  // no circle of radius 0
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

}  // namespace
