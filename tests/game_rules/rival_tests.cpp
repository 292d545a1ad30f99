// The rival: its steering rules, its flight and frames, its firing and its defeat.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "game_rules/rules_fixture.h"

namespace {

// A rival in the middle of the map, nose down, flying the other hero's handling; the player
// far away at (300, 300).
class RivalTest : public RulesTest {
 protected:
  // The base SetUp has to run first because it creates the form. A divisor of 18 means a turn of
  // pi / 18, or 10 degrees, in one step.
  void SetUp() override {
    RulesTest::SetUp();
    Form1& f = *form;
    f.shipX = 300, f.shipY = 300;
    f.rivalX = 922, f.rivalY = 922;
    f.rivalAngle = float(3 * kPi / 2);
    f.rivalVelX = 0, f.rivalVelY = 0;
    f.rivalHealth = 100;
    f.rivalThrustAccel = 0.6f, f.rivalTurnDivisor = 18, f.rivalMissileSpeed = 20, f.rivalArmourFactor = 0.5f;
  }
  // The rival starts at rest, so a velocity other than zero after a step shows that it thrust.
  // This holds only for tests that leave the starting velocity at zero.
  bool Thrusted() const { return form->rivalVelX != 0 || form->rivalVelY != 0; }
  int BusyRivalMissiles() const {
    int n = 0;
    for (float x : form->rivalMissileX) n += x != -1;
    return n;
  }
};

// Headings grow counter-clockwise and wrap at 2 pi. From 0.1 to 6.0 is 5.9 forwards but only about
// 0.38 back through zero, so the turn is clockwise. From 1.0 to 4.5 is 3.5 forwards, more than pi,
// so that one is clockwise too.
TEST(TurnsClockwise, TakesTheShorterWayRound) {
  struct Case {
    float current, target;
    bool clockwise;
  } cases[] = {
      {1.0f, 0.5f, true},  {0.5f, 1.0f, false}, {0.1f, 6.0f, true},  {6.0f, 0.1f, false},
      {-0.5f, 0.5f, false}, {0.5f, -0.5f, true}, {4.0f, 1.0f, true}, {1.0f, 4.5f, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Form1::TurnsClockwise(c.current, c.target), c.clockwise) << c.current << " -> " << c.target;
}

TEST_F(RivalTest, HeadingToPointsAtThePointAlsoAlongTheAxes) {
  const float points[][2] = {{1000, 922}, {922, 800}, {800, 922}, {922, 1000},
                             {1000, 850}, {850, 850}, {850, 1000}, {1000, 1000}};
  // Comparing cosine and sine instead of the angle accepts headings that differ by a full turn.
  // The first four points lie on the axes, where one of the two differences is zero.
  for (auto& p : points) {
    float h = form->HeadingTo(p[0], p[1]);
    double dx = p[0] - 922.0, dy = p[1] - 922.0, d = std::hypot(dx, dy);
    // The rival's headings turn counter-clockwise with the screen's y pointing down.
    EXPECT_NEAR(std::cos(h), dx / d, 1e-5) << p[0] << "," << p[1];
    EXPECT_NEAR(-std::sin(h), dy / d, 1e-5) << p[0] << "," << p[1];
  }
  // A point at the rival's own position has no direction. The result is NaN, which callers have to
  // cope with.
  EXPECT_TRUE(std::isnan(form->HeadingTo(922, 922)));
}

TEST_F(RivalTest, FarFromTheMiddleItIgnoresMissilesAndHeadsBack) {
  auto run = [&](bool missile) {
    SetUp();
    form->rivalX = 1200;  // 278 px from the middle
    form->rivalAngle = float(kPi);
    // The missile is 38 px away, well within the 8 * 10 = 80 px at which it would count as a
    // threat nearer the middle.
    if (missile) form->missileX[0] = 1200, form->missileY[0] = 960;
    form->StepRival();
    return std::array<float, 4>{form->rivalAngle, form->rivalVelX, form->rivalVelY, form->rivalX};
  };
  auto without = run(false);
  EXPECT_LT(without[1], 0);  // pointed at the middle, so it thrusts towards it
  // Angle, velocity and position must match exactly, so the missile may not influence the step in
  // any of them.
  EXPECT_EQ(run(true), without);
}

TEST_F(RivalTest, ThreatRuleThrustsOrTurnsAwayByTheRoundedHeadingGap) {
  struct Case {
    float angle, threat;  // the rival's heading, the heading to the missile
    int gap;
    int turn;             // 0: thrust without turning; +1 left, -1 right
  } cases[] = {
      {1.0f, 1.1f, 0, -1}, {2.0f, 1.0f, 1, 0},  {3.0f, 1.0f, 2, 0},  {4.0f, 1.0f, 3, +1},   {5.0f, 1.0f, 4, 0},
      {6.0f, 1.0f, 5, 0},  {6.0f, 0.0f, 6, -1}, {6.2f, -0.8f, 7, 0}, {6.2f, -1.5f, 8, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << "gap " << c.gap);
    form->rivalAngle = c.angle;
    // The missile is placed 50 px away along the wanted heading, inside the 80 px range. The sine
    // is subtracted because the screen's y points down.
    form->missileX[3] = float(922 + 50 * std::cos(double(c.threat)));
    form->missileY[3] = float(922 - 50 * std::sin(double(c.threat)));
    form->StepRival();
    if (c.turn == 0) {
      EXPECT_TRUE(Thrusted());
      EXPECT_NEAR(form->rivalAngle, c.angle, 1e-5);  // only the float round trip into [0, 2pi)
    } else {
      EXPECT_FALSE(Thrusted());
      EXPECT_NEAR(form->rivalAngle, c.angle + c.turn * kPi / 18, 1e-5);
    }
  }
}

// The highest slot within range decides, whichever missile is closer. Slots 2 and 9 are both 50 px
// away, and slot 20 is out of it at 90 px, past the limit of 80.
TEST_F(RivalTest, OnlyTheNewestMissileNearbyCounts) {
  // Slot 2 would ask for a turn (gap 0), slot 9 for thrust (gap 1): slot 9 wins.
  form->rivalAngle = 2.0f;
  form->missileX[2] = float(922 + 50 * std::cos(2.1)), form->missileY[2] = float(922 - 50 * std::sin(2.1));
  form->missileX[9] = float(922 + 50 * std::cos(1.0)), form->missileY[9] = float(922 - 50 * std::sin(1.0));
  form->missileX[20] = 922 + 90, form->missileY[20] = 922;  // beyond 8 missile steps
  form->StepRival();
  EXPECT_TRUE(Thrusted());
  EXPECT_NEAR(form->rivalAngle, 2.0f, 1e-5);
}

TEST_F(RivalTest, FacingThePlayerOnlyTurns) {
  form->shipX = 922 + 150, form->shipY = 922;  // to the right: from nose down it turns left
  form->StepRival();
  EXPECT_FALSE(Thrusted());
  EXPECT_NEAR(form->rivalAngle, 3 * kPi / 2 + kPi / 18, 1e-5);
}

TEST_F(RivalTest, FiresWithinFortyFiveDegreesUntilItsPoolIsFull) {
  form->shipX = 1100, form->shipY = 922;
  form->rivalAngle = 0;
  form->StepRival();
  ASSERT_EQ(BusyRivalMissiles(), 1);
  EXPECT_EQ(form->rivalMissileX[0], form->rivalX);
  EXPECT_FLOAT_EQ(form->rivalMissileAngle[0], form->rivalAngle);

  // Filling the pool with 5 makes an overwritten slot visible: a shot fired anyway would replace
  // one of these values with the rival's position.
  for (float& x : form->rivalMissileX) x = 5;
  form->StepRival();
  EXPECT_EQ(BusyRivalMissiles(), 26);
  for (float x : form->rivalMissileX) EXPECT_EQ(x, 5);

  // With a single free slot, the next missile has to land exactly there.
  form->rivalMissileX[17] = -1;
  form->StepRival();
  EXPECT_EQ(form->rivalMissileX[17], form->rivalX);

  SetUp();
  form->shipX = 1100, form->shipY = 922;
  // One turn of 10 degrees brings the heading from 90 to 80 degrees off the player, still outside
  // the 45 degrees within which it fires.
  form->rivalAngle = float(kPi / 2);  // 80 degrees off after its turn: holds fire
  form->StepRival();
  EXPECT_EQ(BusyRivalMissiles(), 0);
}

// A divisor of 9 turns by 20 degrees, which is two of the 36 frames. Starting nose down on an odd
// frame, the rival can therefore never reach an even one.
TEST_F(RivalTest, DivisorNineRivalShowsOnlyOddFramesOfTheOtherHero) {
  for (int16_t hero : {0, 1}) {
    SetUp();
    SCOPED_TRACE(hero);
    form->hero = hero;
    form->rivalTurnDivisor = 9;
    form->rivalThrustAccel = 0;  // stays where it is
    // Hero 0 gets offset 36 and hero 1 offset 0, the frames of the hero not being played. Each is
    // painted with its own number in red and 1 in green, so one pixel tells which frame was drawn
    // and that it came from this set.
    const int offset = 36 - 36 * hero;
    for (int f = 1; f <= 36; ++f) form->SH1[offset + f].Resize(3, 3, plat::RGB(f, 1, 1));
    for (int frame = 0; frame < 72; ++frame) {
      // The player circles the rival at 150 px, 10 degrees a frame.
      double a = frame * kPi / 18;
      form->shipX = float(922 + 150 * std::cos(a)), form->shipY = float(922 + 150 * std::sin(a));
      form->Picture1.pic.Clear(0);
      form->StepRival();
      // The top left corner of the 3 x 3 picture, rounded as in drawing; adding 1 reaches its
      // middle pixel.
      int left = Nearest((form->ViewW() - 3) / 2.0 - form->shipX + form->rivalX);
      int top = Nearest((form->ViewH() - 3) / 2.0 - form->shipY + form->rivalY);
      int64_t colour = form->Picture1.pic.GetPixel(left + 1, top + 1);
      ASSERT_GE(colour, 0);
      int shown = plat::Red(plat::Rgb(colour));
      EXPECT_EQ(plat::Green(plat::Rgb(colour)), 1) << "frame " << frame;
      EXPECT_EQ(shown % 2, 1) << "frame " << frame << " shows " << shown;
    }
  }
}

TEST_F(RivalTest, BeatenInTheMissileStepItStillFliesDrawsAndFiresOnce) {
  form->shipX = 1100, form->shipY = 922;
  form->rivalAngle = 0;
  form->rivalVelX = 1;
  form->rivalHealth = 5;
  form->rivalArmourFactor = 1;
  // The whole set gets one colour, so the check does not depend on which frame the heading picks.
  for (int f = 37; f <= 72; ++f) form->SH1[f].Resize(3, 3, plat::RGB(200, 1, 1));
  form->Picture1.pic.Clear(0);
  // The missile steps to 915, 7 px from the rival, and takes 10 * 1 points: 5 becomes -5. Health
  // is not held at zero, and the defeat itself is only settled in StepRival.
  form->missileX[0] = 905, form->missileY[0] = 922, form->missileAngle[0] = 0;
  form->StepMissiles();
  EXPECT_EQ(form->rivalHealth, -5);

  form->StepRival();
  EXPECT_EQ(form->rivalX, kNoRival);
  EXPECT_EQ(form->worldState, kStateCompleted);
  EXPECT_EQ(Plays(form->snd.sndWellDone), 1);
  EXPECT_EQ(form->rivalMissileX[0], 923);  // fired from where it flew to
  // The expected place uses 923, where the rival flew, because rivalX no longer holds a position
  // after its defeat.
  int left = Nearest((form->ViewW() - 3) / 2.0 - 1100 + 923);
  int top = Nearest((form->ViewH() - 3) / 2.0);
  EXPECT_EQ(form->Picture1.pic.GetPixel(left + 1, top + 1), int64_t(plat::RGB(200, 1, 1)));

  // Its missiles in flight stop with it.
  form->rivalMissileSpeed = 20;
  form->StepRivalMissiles();
  EXPECT_EQ(form->rivalMissileX[0], 923);
}

// A health of exactly 0 is already a defeat. In a destroyed or finished world the rival stays on
// the map and the state is kept, so a late defeat cannot turn a loss into a win.
TEST_F(RivalTest, BeatenOnlyWhileTheWorldIsStillInPlay) {
  struct Case {
    int16_t state;
    bool beaten;
  } cases[] = {{30, true}, {kStateBombDefused, true}, {-293, true}, {kStateDestroyed, false}, {kStateCompleted - 2, false}};
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.state);
    form->worldState = c.state;
    form->rivalHealth = 0;
    form->StepRival();
    EXPECT_EQ(form->rivalX == kNoRival, c.beaten);
    EXPECT_EQ(form->worldState, c.beaten ? kStateCompleted : c.state);
  }
}

// The heading to the player is NaN here. It must not get into rivalAngle, where it would spoil
// later steps, and it must not count as being within firing range.
TEST_F(RivalTest, RivalOnTopOfThePlayerKeepsItsHeading) {
  form->shipX = 922, form->shipY = 922;  // no heading to the player exists
  form->StepRival();
  EXPECT_TRUE(std::isfinite(form->rivalAngle));
  EXPECT_NEAR(form->rivalAngle, 3 * kPi / 2, 1e-5);
  EXPECT_EQ(BusyRivalMissiles(), 0);
}

// A world with the start in tile (20, 20) and a rival start tile at (5, 7).
std::string WriteRivalWorld(const std::string& folder, uint8_t rivalCode) {
  std::string bytes = "WLD";
  std::string map(1600, char(0));
  // The file stores the map row by row, so tile (column, row) is at 40 * row + column, while
  // tileMap is indexed by column first.
  map[size_t(40 * 20 + 20)] = char(tile::Start);
  map[size_t(40 * 7 + 5)] = char(rivalCode);
  bytes += map;
  bytes += std::string("\x82\xff", 2);               // worldState -126
  // The length is passed because these bytes include a zero, which would otherwise end the string
  // early.
  bytes += std::string("\x40\x80\xc0\x00", 4);     // world colour
  bytes += std::string(1, char(0));                  // no background
  std::string path = folder + "world1.wld";
  // The unnamed stream is closed at the end of this statement, so the world is complete on disk
  // before its path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST_F(RivalTest, StartTileGivesTheHandlingForEitherHero) {
  char tmpl[] = "/tmp/orvanto-rival-XXXXXX";
  const std::string folder = std::string(mkdtemp(tmpl)) + "/";
  // Health after a hit shows the armour factor: 10 points at 0.5 leave 95, and at 1 they leave 90.
  // The strong rival has the same handling whichever hero is played.
  struct Case {
    uint8_t code, hero;
    float divisor, missileSpeed;
    int16_t healthAfterHit;
  } cases[] = {
      {tile::RivalNormal, 0, 18, 20, 95},  // the other hero: Quillon
      {tile::RivalNormal, 1, 9, 10, 90},   // the other hero: Mr Zarvell
      {tile::RivalStrong, 0, 9, 27, 96},
      {tile::RivalStrong, 1, 9, 27, 96},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << int(c.code) << " hero " << int(c.hero));
    trans.appFolder = folder;
    form->Begin(WriteRivalWorld(folder, c.code), 1, c.hero, 0, 0);
    ASSERT_EQ(form->rivalX, 5 * 45 + 22);
    EXPECT_EQ(form->rivalY, 7 * 45 + 22);
    EXPECT_EQ(form->tileMap[5][7], tile::Empty);

    // Far from the middle it turns towards it by its own step.
    form->StepRival();
    EXPECT_NEAR(form->rivalAngle, 3 * kPi / 2 + kPi / c.divisor, 1e-5);

    form->rivalMissileX[0] = 500, form->rivalMissileY[0] = 500, form->rivalMissileAngle[0] = 0;
    // The other slots are emptied so that just the placed missile flies in the next step.
    for (int i = 1; i < kRivalMissiles; ++i) form->rivalMissileX[i] = -1;
    form->StepRivalMissiles();
    EXPECT_FLOAT_EQ(form->rivalMissileX[0], 500 + c.missileSpeed);

    // Begin has set up a new game, so the speed is given here: 5 px brings the missile from 10 px
    // to 5 px from the rival.
    form->missileX[0] = form->rivalX - 10, form->missileY[0] = form->rivalY, form->missileAngle[0] = 0;
    form->missileSpeed = 5;
    form->StepMissiles();
    EXPECT_EQ(form->rivalHealth, c.healthAfterHit);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
