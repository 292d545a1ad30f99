// The assist speed: a world played at 90, 75 or 60 % goes through exactly the frames it goes
// through at full speed, countdowns included, only with longer real time between them.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/replay.h"
#include "game_fixture.h"
#include "game/tiles.h"

namespace gametest {
namespace {

// A world with a launcher and a running bomb, flown with thrust and turns, at one speed.
struct PacedRun {
  TempFolder dir;
  fake::Services fakes;
  FakeStory story;
  FakeMenu menu;
  Trans trans;
  AssistClock clock{fakes.clock};
  std::unique_ptr<Form1> game;
  std::vector<uint64_t> states;  // after each frame
  std::vector<int16_t> worldStates;

  explicit PacedRun(int speed) {
    trans.appFolder = trans.dataFolder = dir.path;
    trans.sys = fakes.System();
    trans.sys.clock = &clock;
    trans.comfort.clock = &clock;
    trans.comfort.SetSpeed(speed);
    trans.intro = &story;
    trans.menu = &menu;
    story.screen.visible = menu.screen.visible = false;
    game = std::make_unique<Form1>(trans);
    trans.form1 = game.get();
    game->Load();
    WorldFile w;
    w.map[20][20] = tile::Start;
    w.map[30][20] = tile::Launcher;
    w.state = 8;  // the bomb goes off after eight seconds
    w.Write(dir.path + "world1.wld");
    game->Begin(dir.path + "world1.wld", 1, 0, 0, 0);
    trans.ShowScreen(*game);
    game->lastFrameTime = trans.lastSecondTick = clock.Now();
  }
  void Play(int frames) {
    for (int f = 0; f < frames; ++f) {
      if (f % 40 == 5) game->KeyDown(38, 0);
      if (f % 40 == 25) game->KeyUp(38, 0);
      if (f % 60 == 10) game->KeyDown(37, 0);
      if (f % 60 == 14) game->KeyUp(37, 0);
      game->FrameTick();
      states.push_back(StateChecksum(*game));
      worldStates.push_back(game->worldState);
    }
  }
};

TEST(AssistSpeed, EveryFrameIsTheSameOnlyLater) {
  constexpr int kFrames = 300;  // twelve game seconds: the bomb goes off on the way
  PacedRun full(100);
  const double start = full.fakes.clock.now;
  full.Play(kFrames);
  EXPECT_NEAR(full.fakes.clock.now - start, kFrames * 0.04, 0.05);
  ASSERT_EQ(full.worldStates.back(), int16_t(8 - 13)) << "the bomb's countdown ran on to its failure";
  const struct {
    int speed;
    double frame;
  } cases[] = {{90, 0.0444}, {75, 0.0533}, {60, 0.0667}};
  for (auto c : cases) {
    PacedRun slow(c.speed);
    const double t0 = slow.fakes.clock.now;
    slow.Play(kFrames);
    EXPECT_EQ(slow.states, full.states) << c.speed << " %";
    EXPECT_NEAR((slow.fakes.clock.now - t0) / kFrames, c.frame, 0.0005) << c.speed << " %";
    EXPECT_NEAR(FrameSeconds(c.speed), c.frame, 0.00005);
  }
}

TEST(AssistSpeed, TheClockKeepsRealTimeOffTheGameScreenAndFollowsMidnight) {
  fake::Clock real;
  AssistClock clock(real);
  const double t0 = clock.Now();
  clock.SetPace(60);
  real.Advance(10);
  EXPECT_NEAR(clock.Now() - t0, 6, 1e-9);
  clock.Sleep(0.6);  // a game-time sleep lasts longer in real time
  EXPECT_NEAR(real.now - 36010, 1.0, 1e-9);
  clock.SetPace(100);
  const double t1 = clock.Now();
  real.Advance(2);
  EXPECT_NEAR(clock.Now() - t1, 2, 1e-9);
  real.now = 0.5;  // midnight: the game sees the same jump it sees at full speed
  EXPECT_NEAR(clock.Now(), 0.5, 1e-9);
  clock.SetPace(42);  // not one of the four speeds
  EXPECT_EQ(clock.Pace(), 100);
}

}  // namespace
}  // namespace gametest
