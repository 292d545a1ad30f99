// The world validator, on the game's own worlds and on small broken fixtures.
#include "validator.h"
#include "world_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <cctype>
#include <functional>
#include <ostream>
#include <sstream>

namespace {

using worlds::Fault;
using worlds::FaultKind;
using worlds::World;

// Two halves of a walled map joined by a gate two tiles wide in the wall at column 20
// (rows 10 and 11). Start on the left, exit on the right.
World Fixture() {
  World w;
  w.title = "Gate";
  // State -100 asks for neither a bomb tile nor a rival, so a case that sets another state meets
  // only that state's own rule.
  w.state = -100;
  w.colour = 0x808080;
  w.background = "space01.jpg";
  for (int i = 0; i < worlds::kSize; ++i) {
    w.at(i, 0) = w.at(i, 39) = w.at(0, i) = w.at(39, i) = 1;
    w.at(20, i) = 1;
  }
  w.at(20, 10) = w.at(20, 11) = 0;
  w.at(5, 5) = 2;
  w.at(30, 30) = 11;
  return w;
}

// The two gate tiles are the only openings in the column 20 wall, so their codes alone decide how
// the halves join: 0 is open, 1 wall, 6 breakable wall, 16 door, 17 mine.
void Gate(World& w, uint8_t upper, uint8_t lower) {
  w.at(20, 10) = upper;
  w.at(20, 11) = lower;
}

std::vector<Fault> Check(const World& w) { return worlds::Validate(w, "fixture"); }

// The other cases rest on this one: a fault in the untouched fixture would turn up in all of them.
TEST(Validator, AcceptsTheFixture) { EXPECT_TRUE(Check(Fixture()).empty()); }

struct BadCase {
  const char* name;
  std::function<void(World&)> change;
  FaultKind kind;
  int x, y;  // the tile the fault must name, or -1
};

// Keeps test names readable in failure reports.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ValidatorRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(ValidatorRejects, NamesTheWorldAndTheTile) {
  World w = Fixture();
  GetParam().change(w);
  auto faults = Check(w);
  const Fault* found = nullptr;
  // There is no break, so the last fault of the expected kind wins and faults of other kinds are
  // tolerated. Where several tiles share the kind, the table must name the one reported last.
  for (const auto& f : faults)
    if (f.kind == GetParam().kind) found = &f;
  // This has to be an ASSERT, because the lines below dereference the pointer.
  ASSERT_NE(found, nullptr) << "no fault of the expected kind; got " << faults.size() << " others";
  EXPECT_EQ(found->x, GetParam().x);
  EXPECT_EQ(found->y, GetParam().y);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(found->message.rfind("fixture: ", 0), 0u) << found->message;
  if (GetParam().x >= 0) {
    std::string tile = "tile (" + std::to_string(GetParam().x) + "," + std::to_string(GetParam().y) + ")";
    EXPECT_NE(found->message.find(tile), std::string::npos) << found->message;
  }
}

// Each change is applied to a fresh fixture. For surplus tiles the expected place is the one that
// breaks the limit when the map is read row by row: x from 2 to 12 makes eleven ufos, so (12,20)
// is named, and of the rivals at (30,8) and (8,30) the one in the lower row is named. An
// unreachable exit is reported at the exit itself, (30,30), not at the obstacle.
const BadCase kBadCases[] = {
    {"code above 18", [](World& w) { w.at(7, 8) = 19; }, FaultKind::BadCode, 7, 8},
    {"no start", [](World& w) { w.at(5, 5) = 0; }, FaultKind::StartCount, -1, -1},
    {"two starts", [](World& w) { w.at(9, 30) = 2; }, FaultKind::StartCount, 9, 30},
    {"eleven ufos", [](World& w) { for (int x = 2; x <= 12; ++x) w.at(x, 20) = 18; }, FaultKind::TooManyUfos, 12, 20},
    {"two rivals", [](World& w) { w.at(30, 8) = 13; w.at(8, 30) = 4; }, FaultKind::TooManyRivals, 8, 30},
    {"hole in the left border", [](World& w) { w.at(0, 7) = 0; }, FaultKind::OpenBorder, 0, 7},
    {"breakable wall in the bottom border", [](World& w) { w.at(12, 39) = 6; }, FaultKind::OpenBorder, 12, 39},
    {"door in the right border", [](World& w) { w.at(39, 25) = 16; }, FaultKind::OpenBorder, 39, 25},
    {"state 0 would blow at once", [](World& w) { w.state = 0; }, FaultKind::BadState, -1, -1},
    {"state is a blast step", [](World& w) { w.state = -3; }, FaultKind::BadState, -1, -1},
    {"state is an end state", [](World& w) { w.state = -400; }, FaultKind::BadState, -1, -1},
    {"bomb timer and no bomb", [](World& w) { w.state = 90; }, FaultKind::NoBombTile, -1, -1},
    {"duel value and no rival", [](World& w) { w.state = -200; }, FaultKind::DuelWithoutRival, -1, -1},
    {"background not there", [](World& w) { w.background = "nebula.jpg"; }, FaultKind::MissingBackground, -1, -1},
    {"background outside the folder", [](World& w) { w.background = "../space01.jpg"; }, FaultKind::MissingBackground, -1, -1},
    {"no exit", [](World& w) { w.at(30, 30) = 0; }, FaultKind::NoExit, -1, -1},
    {"gate walled up", [](World& w) { Gate(w, 1, 1); }, FaultKind::ExitUnreachable, 30, 30},
    {"gate of mines", [](World& w) { Gate(w, 17, 17); }, FaultKind::ExitUnreachable, 30, 30},
    {"doors and no keys", [](World& w) { Gate(w, 16, 16); }, FaultKind::ExitUnreachable, 30, 30},
    {"the keys lie behind the doors", [](World& w) { Gate(w, 16, 16); w.at(25, 5) = w.at(26, 5) = 15; },
     FaultKind::ExitUnreachable, 30, 30},
    {"one key for two doors", [](World& w) { Gate(w, 16, 16); w.at(8, 8) = 15; }, FaultKind::NarrowPassage, 20, 11},
    {"one-tile gate", [](World& w) { Gate(w, 0, 1); }, FaultKind::NarrowPassage, 20, 10},
    {"one-tile slot in a thick wall",
     [](World& w) { for (int y = 1; y < 39; ++y) w.at(21, y) = 1; w.at(21, 10) = 0; }, FaultKind::NarrowPassage, 21, 10},
    {"start in a one-tile pocket",
     [](World& w) { w.at(4, 5) = w.at(6, 5) = w.at(5, 4) = 1; }, FaultKind::NarrowPassage, 5, 5},
};

INSTANTIATE_TEST_SUITE_P(Faults, ValidatorRejects, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "code
                           // above 18" becomes "code_above_18". Case names must still differ after
                           // this, since duplicate test names are refused.
                           std::string n;
                           for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST(Validator, AcceptsWhatCanBeFlownThrough) {
  struct Case {
    const char* name;
    std::function<void(World&)> change;
  };
  // Most of these sit just on the allowed side of a rejected case: x from 2 to 11 makes ten ufos,
  // and a non-empty narrow note excuses the same one-tile gate. The duel at -250 has its exit
  // walled off and still passes, so a duel needs no route to the exit.
  const Case cases[] = {
      {"gate of breakable walls", [](World& w) { Gate(w, 6, 6); }},
      {"double door with two keys before it", [](World& w) { Gate(w, 16, 16); w.at(8, 8) = w.at(9, 30) = 15; }},
      {"one-tile gate marked as a test of skill", [](World& w) { Gate(w, 0, 1); w.narrow = "the slot"; }},
      {"duel without an exit", [](World& w) { w.state = -200; w.at(30, 30) = 0; w.at(25, 20) = 13; }},
      {"strong rival duel behind a wall", [](World& w) { w.state = -250; Gate(w, 1, 1); w.at(25, 20) = 4; }},
      {"bomb world", [](World& w) { w.state = 60; w.at(25, 25) = 7; }},
      {"ten ufos", [](World& w) { for (int x = 2; x <= 11; ++x) w.at(x, 20) = 18; }},
      {"hatches and mines in the border", [](World& w) { w.at(0, 12) = 3; w.at(39, 12) = 17; w.at(12, 0) = 8; }},
  };
  for (const auto& c : cases) {
    World w = Fixture();
    c.change(w);
    auto faults = Check(w);
    EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults.front().message);
  }
}

TEST(Validator, KeysAreSpentOnlyWhereTheyLead) {
  // One key, two doors: a dead-end closet door next to the start and the gate door.
  // Opening the closet first would waste the key; the search must find the other order.
  World w = Fixture();
  w.at(20, 10) = 16;
  w.at(20, 11) = 0;
  w.narrow = "single door";
  w.at(8, 8) = 15;
  for (int y = 2; y <= 4; ++y) w.at(10, y) = 1;
  for (int x = 10; x <= 14; ++x) w.at(x, 4) = 1;
  w.at(10, 3) = 16;
  EXPECT_TRUE(Check(w).empty());
}

TEST(Validator, UsesTheGivenBackgroundCheck) {
  World w = Fixture();
  w.background = "mine.gif";
  EXPECT_TRUE(worlds::Validate(w, "fixture", [](const std::string& n) { return n == "mine.gif"; }).empty());
  // The fixture has no other fault, so any fault here must come from the background check
  // answering false.
  EXPECT_FALSE(worlds::Validate(w, "fixture", [](const std::string&) { return false; }).empty());
}

// The number is padded to two digits, so 3 reads "/world03.txt". A file that cannot be opened
// gives an empty string and no error, which leaves it to the callers to check the parse result.
std::string ReadSource(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "/world%02d.txt", n);
  std::ifstream in(std::string(ORVANTO_WORLD_SOURCES) + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GameWorlds, AllEighteenAreValid) {
  for (int n = 1; n <= 18; ++n) {
    std::string error;
    auto w = worlds::ParseText(ReadSource(n), &error);
    ASSERT_TRUE(w) << "world " << n << ": " << error;
    // ADD_FAILURE does not stop the test, so one run lists the faults of all the worlds that
    // parse.
    for (const auto& f : worlds::Validate(*w, "world" + std::to_string(n))) ADD_FAILURE() << f.message;
    EXPECT_FALSE(w->title.empty()) << "world " << n;
  }
}

TEST(GameWorlds, FollowThePlanOfTheGame) {
  // Which worlds carry a bomb, which are duels and against which rival.
  struct Plan {
    int world;
    bool bomb;
    int rivalCode;  // 0 none
  };
  const Plan plan[] = {{1, false, 0},  {2, false, 0},  {3, false, 0},  {4, true, 0},   {5, true, 0},   {6, true, 0},
                       {7, true, 0},   {8, true, 0},   {9, true, 0},   {10, false, 13}, {11, true, 0},  {12, true, 0},
                       {13, true, 0},  {14, false, 0}, {15, true, 0},  {16, true, 0},  {17, true, 0},  {18, false, 4}};
  for (const auto& p : plan) {
    auto w = worlds::ParseText(ReadSource(p.world));
    ASSERT_TRUE(w) << p.world;
    EXPECT_EQ(w->state >= 1, p.bomb) << "world " << p.world;
    int rival = 0, ufos = 0;
    for (uint8_t code : w->map) {
      if (code == 4 || code == 13) rival = code;
      if (code == 18) ++ufos;
    }
    // A plan value of 0 also demands that the map holds no rival at all.
    EXPECT_EQ(rival, p.rivalCode) << "world " << p.world;
    if (p.rivalCode) {
      EXPECT_LT(w->state, -126) << "a duel is won only by beating the rival, world " << p.world;
    }
    // The comparison works both ways: worlds 14 to 17 must have ufos and the others must have
    // none.
    EXPECT_EQ(ufos > 0, p.world >= 14 && p.world <= 17) << "ufos belong to worlds 14 to 17, world " << p.world;
  }
}

TEST(GameWorlds, BombTimersAllowTwiceACarefulFlight) {
  // A careful pilot averages about 3 px a frame, 75 px a second; the shortest route is a
  // lower bound on the real one, so twice its time is the least a timer may give.
  for (int n = 1; n <= 18; ++n) {
    auto w = worlds::ParseText(ReadSource(n));
    ASSERT_TRUE(w) << n;
    if (w->state < 1) continue;
    int tiles = worlds::ShortestRouteTiles(*w);
    // Without this check a missing route, reported as -1, would give a negative bound and any
    // timer would pass.
    ASSERT_GT(tiles, 0) << "world " << n;
    // A tile is 45 px, so each costs 0.6 s at 75 px a second and 1.2 s when doubled; a route of 50
    // tiles needs a timer of at least 60. The leading 2.0 keeps the division from truncating.
    EXPECT_GE(w->state, 2.0 * tiles * 45 / 75) << "world " << n << ": " << tiles << " tiles to the exit";
  }
}

TEST(Validator, ShortestRouteCountsSteps) {
  World w = Fixture();
  // (5,5) -> (19,10) -> through the gate -> (30,30): 14 + 5 across, 2 through, 10 + 20 after.
  EXPECT_EQ(worlds::ShortestRouteTiles(w), (19 - 5) + (10 - 5) + 2 + (30 - 21) + (30 - 10));
  Gate(w, 1, 1);
  EXPECT_EQ(worlds::ShortestRouteTiles(w), -1);
}

}  // namespace
