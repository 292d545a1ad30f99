// The autopilot on its own: the steering rule of one frame, the route finder, and small worlds
// flown end to end through the game screen with a made-up round vehicle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/form1.h"
#include "shell/quiet_screens.h"
#include "platform/files.h"
#include "support/fakes.h"
#include "pilot/human.h"
#include "pilot/nav_grid.h"
#include "pilot/pilot.h"
#include "pilot/session.h"

namespace {

constexpr double pi = std::numbers::pi;

// ---- One frame of steering

struct SteerCase {
  const char* name;
  double heading;
  pilot::Vec velocity, wanted;
  int turn;
  bool thrust;
};

TEST(Steer, PicksTheTurnAndThrustOfOneFrame) {
  const pilot::Handling hero0{pi / 9, 0.8, 10, 27, 18};
  const SteerCase cases[] = {
      {"at rest, wanted straight ahead: thrust", pi / 2, {0, 0}, {0, -3}, 0, true},
      {"already at the wanted velocity: nothing", pi / 2, {0, -3}, {0, -3}, 0, false},
      {"wanted to the left of the nose: turn left first", pi / 2, {0, 0}, {-3, 0}, +1, false},
      {"wanted to the right of the nose: turn right first", pi / 2, {0, 0}, {3, 0}, -1, false},
      {"braking with the nose forward: turn round, no thrust", pi / 2 + 0.2, {0, -4}, {0, 0}, +1, false},
      {"braking with the nose already back: thrust", -pi / 2, {0, -4}, {0, 0}, 0, true},
      {"within half a step of the error: thrust without turning", pi / 2 + 0.1, {0, 0}, {0, -3}, 0, true},
  };
  for (const SteerCase& c : cases) {
    const pilot::Control got = pilot::Pilot::Steer(c.heading, c.velocity, c.wanted, hero0);
    EXPECT_EQ(got.turn, c.turn) << c.name;
    EXPECT_EQ(got.thrust, c.thrust) << c.name;
    EXPECT_FALSE(got.fire) << c.name;
  }
}

// ---- Route finding

// A tile map from rows of legend characters; the rest is empty inside a solid border.
struct MapText {
  uint8_t map[40][40] = {};
  explicit MapText(const std::vector<std::string>& rows) {
    static const std::string legend = ".#ShR+%BMo*ELrzkDxU";
    for (int i = 0; i < 40; ++i) map[i][0] = map[i][39] = map[0][i] = map[39][i] = 1;
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size() && x < 40; ++x) {
        const size_t k = legend.find(rows[y][x]);
        if (k != std::string::npos && k != 0) map[x][y + 1] = uint8_t(k);
      }
  }
};

int TileOf(pilot::Vec p) { return pilot::TileIndexOf(p.x) * 40 + pilot::TileIndexOf(p.y); }

bool Crosses(const std::vector<pilot::Vec>& route, int column, int row) {
  for (const pilot::Vec& p : route)
    if (TileOf(p) == column * 40 + row) return true;
  return false;
}

class Route : public ::testing::Test {
 protected:
  pilot::RouteRules rules;
  pilot::NavGrid grid;
  void SetUp() override {
    rules.shipRadius = 27;
    rules.shipHalfWidth = 18;
  }
};

TEST_F(Route, GoesThroughTheGapAndKeepsClearOfWalls) {
  // A wall across the map at row 10 with a two-tile gap at columns 30..31.
  MapText m({});
  for (int x = 1; x < 39; ++x)
    if (x != 30 && x != 31) m.map[x][10] = 1;
  grid.Build(m.map, rules);
  const auto route = grid.Route({5 * 45 + 22, 3 * 45 + 22}, {5 * 40 + 20});
  ASSERT_FALSE(route.empty());
  EXPECT_TRUE(Crosses(route, 30, 10) || Crosses(route, 31, 10));
  for (const pilot::Vec& p : route)
    EXPECT_GE(grid.Room(p) + rules.shipRadius, rules.shipHalfWidth) << p.x << "," << p.y;
  EXPECT_EQ(TileOf(route.back()), 5 * 40 + 20);
}

TEST_F(Route, DoorsOpenOnlyWhenAllowed) {
  MapText m({});
  for (int x = 1; x < 39; ++x) m.map[x][10] = 1;
  m.map[20][10] = m.map[21][10] = tile::Door;
  grid.Build(m.map, rules);
  EXPECT_TRUE(grid.Route({200, 200}, {20 * 40 + 30}).empty());
  rules.throughDoors = true;
  grid.Build(m.map, rules);
  EXPECT_FALSE(grid.Route({200, 200}, {20 * 40 + 30}).empty());
}

TEST_F(Route, GivesMinesAndStunEmittersAWideBerth) {
  // Two ways round a block: past a row of mines, or a longer way in open space.
  for (uint8_t hazard : {tile::Mine, tile::StunEmitter}) {
    MapText m({});
    for (int y = 5; y <= 30; ++y) m.map[20][y] = 1;
    for (int y = 5; y <= 30; ++y) m.map[19][y] = hazard;
    grid.Build(m.map, rules);
    const auto route = grid.Route({10 * 45 + 22, 20 * 45 + 22}, {30 * 40 + 20});
    ASSERT_FALSE(route.empty());
    for (const pilot::Vec& p : route) {
      const int c = pilot::TileIndexOf(p.x), r = pilot::TileIndexOf(p.y);
      EXPECT_FALSE(c >= 17 && c <= 21 && r >= 5 && r <= 30) << "hazard " << int(hazard) << " at " << c << "," << r;
    }
  }
}

// ---- Small worlds flown through the game screen


class Flight : public ::testing::Test {
 protected:
  std::string dir;
  fake::Services fakes;
  QuietStory story;
  QuietMenu menu;
  Trans trans;
  std::unique_ptr<Form1> game;

  void SetUp() override {
    char tmpl[] = "/tmp/orvanto-pilot-test-XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    trans.appFolder = trans.dataFolder = dir;
    trans.sys = fakes.System();
    trans.intro = &story;
    trans.menu = &menu;
    story.screen.visible = menu.screen.visible = false;
    game = std::make_unique<Form1>(trans);
    trans.form1 = game.get();
    game->Load();
    // A round vehicle of radius 15 in every frame, so walls, doors and pick-ups are felt
    // without the made art; the pick-ups are solid white squares.
    for (int f = 1; f <= 72; ++f) {
      game->SH1[f] = plat::Picture(41, 41);
      game->SH2[f] = plat::Picture(41, 41);
      for (int x = 0; x < 41; ++x)
        for (int y = 0; y < 41; ++y)
          game->collisionMask[(size_t(f) * 100 + x) * 100 + y] = std::hypot(x - 20.5, y - 20.5) <= 15;
      game->opaquePixels[size_t(f)].built = false;
    }
    for (uint8_t k : {tile::Repair, tile::Shield, tile::ScoreItem, tile::Key})
      game->Temper[k - 1] = plat::Picture(45, 45, plat::RGB(255, 255, 255));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void Start(const MapText& m, int16_t state = -100, uint8_t hero = 0) {
    plat::Writer w;
    w.Chars("WLD");
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) w.U8(m.map[x][y]);
    w.I16(state);
    w.I32(0x00FF8040);
    w.U8(0);
    ASSERT_TRUE(plat::WriteInPlace(dir + "world1.wld", w.bytes));
    game->Begin(dir + "world1.wld", 1, hero, 0, 0);
    trans.ShowScreen(*game);
  }
  pilot::RunResult Fly(int seconds = 120) {
    return pilot::Fly(*game, seconds * 25, std::getenv("PILOT_TRACE") != nullptr);
  }
};

TEST_F(Flight, LandsOnTheExitWithBothHeroes) {
  for (uint8_t hero : {0, 1}) {
    Start(MapText({"", "  S", "", "", "", "", "", "", "", "", "", "", "", "", "", "                      E"}), -100,
          hero);
    const pilot::RunResult r = Fly();
    EXPECT_TRUE(r.won) << "hero " << int(hero) << ": " << r.reason;
    EXPECT_EQ(r.health, 100) << "hero " << int(hero);
    EXPECT_LT(std::hypot(game->shipVelX, game->shipVelY), 1.5);
  }
}

TEST_F(Flight, FetchesTheKeyBeforeTheDoor) {
  // The exit sits in a closed room whose one way in is a door; the key lies off to the side.
  Start(MapText({
      "",
      "  S                              k",
      "",
      "",
      "",
      "          #########",
      "          #.......#",
      "          #...E...D",
      "          #.......D",
      "          #########",
  }));
  const pilot::RunResult r = Fly();
  EXPECT_TRUE(r.won) << r.reason;
  EXPECT_EQ(game->getTile(33, 2), tile::Empty) << "the key was collected";
}

TEST_F(Flight, ShootsABreakableWallOpen) {
  Start(MapText({
      "",
      "  S",
      "",
      "",
      "",
      "          #########",
      "          #.......#",
      "          #...E...%",
      "          #.......%",
      "          #########",
  }));
  const pilot::RunResult r = Fly();
  EXPECT_TRUE(r.won) << r.reason;
  EXPECT_TRUE(game->getTile(18, 8) == tile::Empty || game->getTile(18, 9) == tile::Empty);
}

TEST_F(Flight, ShootsALauncherBeforeComingInRange) {
  // The one way to the exit is a shaft two tiles wide with a launcher in its wall.
  const std::string rock(40, '#');
  auto shaft = [&](const std::string& middle) { return std::string(29, '#') + middle + std::string(9, '#'); };
  Start(MapText({
      rock,
      "#.S....................................#",
      "#......................................#",
      shaft(".."),
      shaft(".."),
      shaft(".."),
      shaft("L."),
      shaft(".."),
      shaft(".."),
      shaft(".."),
      shaft(".E"),
      rock,
  }));
  const pilot::RunResult r = Fly();
  EXPECT_TRUE(r.won) << r.reason;
  EXPECT_EQ(game->getTile(29, 8), tile::Empty) << "the launcher was shot";
  EXPECT_EQ(r.health, 100);
}

TEST_F(Flight, BeatsTheRivalUnderTheShield) {
  MapText m({});
  m.map[20][8] = tile::RivalNormal;
  m.map[20][30] = tile::Start;
  m.map[20][35] = tile::Shield;
  m.map[35][20] = tile::Shield;
  for (uint8_t hero : {0, 1}) {
    Start(m, -200, hero);
    const pilot::RunResult r = Fly(90);
    EXPECT_TRUE(r.won) << "hero " << int(hero) << ": " << r.reason << ", rival health " << game->rivalHealth;
    EXPECT_GT(r.health, 0);
  }
}

// ---- The human-like pilot

// Passes the human pilot's keys on and keeps them, with the frame each was sent in.
struct KeyLog : pilot::Driver {
  explicit KeyLog(pilot::HumanPilot& p) : pilot(p) {}
  pilot::InputRecord Step(const Form1& g) override {
    pilot::InputRecord r = pilot.Step(g);
    for (const pilot::KeyEvent& e : r.events) keys.push_back({frame, e});
    ++frame;
    return r;
  }
  pilot::HumanPilot& pilot;
  std::vector<std::pair<int, pilot::KeyEvent>> keys;
  int frame = 0;
};

TEST_F(Flight, HumanPilotSeesOnlyTheViewAndKeepsToAFingersPace) {
  for (pilot::Skill skill : {pilot::Skill::Novice, pilot::Skill::Practised}) {
    const pilot::HumanParams p = pilot::HumanParams::For(skill);
    Start(MapText({"", "  S", "", "", "", "      E"}));
    pilot::HumanPilot human(p, 3);
    KeyLog log(human);
    const pilot::RunResult r = pilot::Fly(*game, log, 120 * 25, false, false);
    const char* name = skill == pilot::Skill::Novice ? "novice" : "practised";
    EXPECT_TRUE(r.won) << name << ": " << r.reason;
    // The exit was in view from the start: the far side of the world was never looked at.
    EXPECT_TRUE(human.Seen(3, 2)) << name;
    EXPECT_FALSE(human.Seen(30, 30)) << name;
    EXPECT_FALSE(human.Seen(20, 2)) << name;
    // A key stays as it is for at least the shortest hold, and no more presses go down in
    // a second than a finger manages.
    ASSERT_FALSE(log.keys.empty()) << name;
    std::vector<int> last(64, -1000), presses;
    for (const auto& [frame, e] : log.keys) {
      EXPECT_GE(frame - last[size_t(e.code)], p.minHoldFrames) << name << ": key " << e.code << " at frame " << frame;
      last[size_t(e.code)] = frame;
      if (!e.down) continue;
      presses.push_back(frame);
      const auto inSecond = std::count_if(presses.begin(), presses.end(), [&](int f) { return f > frame - 25; });
      EXPECT_LE(inSecond, p.maxPressesPerSecond) << name << " at frame " << frame;
    }
  }
}

// The human pilot in a duel: under its shield it fights near the middle, where the rival swings
// through, and it fetches the next shield before the one it has runs out.
TEST_F(Flight, HumanPilotFightsInTheMiddleAndChangesShieldsInTime) {
  MapText m({});
  m.map[20][8] = tile::RivalNormal;
  m.map[20][24] = tile::Start;
  for (auto [c, r] : {std::pair{16, 24}, {24, 24}, {16, 17}, {24, 17}, {20, 25}})
    m.map[c][r] = tile::Shield;
  struct Watch : pilot::Driver {
    explicit Watch(pilot::HumanPilot& p) : pilot(p) {}
    pilot::InputRecord Step(const Form1& g) override {
      if (g.shieldTime == 20 && last != 20) ++pickUps, lastPickUp = frame;
      if (pickUps > 0 && g.shieldTime < 0 && pickUps < 5) ++gapFrames;
      if (g.shieldTime > 0 && pickUps > 0) {
        ++shielded;
        if (std::hypot(g.shipX - 922, g.shipY - 922) < 250) ++nearMiddle;
      }
      last = g.shieldTime;
      ++frame;
      return pilot.Step(g);
    }
    pilot::HumanPilot& pilot;
    int16_t last = -126;
    int frame = 0, pickUps = 0, lastPickUp = 0, gapFrames = 0, shielded = 0, nearMiddle = 0;
  };
  Start(m, -200, 1);
  pilot::HumanPilot human(pilot::HumanParams::For(pilot::Skill::Novice), 2);
  Watch watch(human);
  pilot::Fly(*game, watch, 70 * 25, false, false);
  // Five shields last the pilot well beyond 60 s only if each is taken before the last ends.
  EXPECT_GE(watch.pickUps, 3);
  EXPECT_EQ(watch.gapFrames, 0) << "frames without a shield between two of them";
  EXPECT_GT(watch.nearMiddle, watch.shielded * 3 / 4) << "frames near the middle of " << watch.shielded;
}

}  // namespace
