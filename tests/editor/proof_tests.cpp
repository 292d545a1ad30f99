// The proof: the autopilot flies a small world with both heroes, headless, in the made game
// folder (vehicle frames and masks).
#include <gtest/gtest.h>

#include "editor/edit_model.h"
#include "editor/world_files.h"

namespace {

worlds::World Hop() {
  worlds::World w = editor::EditModel::Blank();
  w.at(5, 5) = editor::kStart;
  w.at(8, 5) = 11;
  return w;
}

TEST(Proof, AShortHopIsProvenWithBothHeroes) {
  const editor::Proof p = editor::ProveWorld(Hop(), ORVANTO_GAME_DIR);
  ASSERT_EQ(p.runs.size(), 2u);
  for (const auto& r : p.runs) {
    EXPECT_TRUE(r.won) << editor::HeroName(r.hero) << " " << r.reason;
    EXPECT_GT(r.seconds, 0);
    EXPECT_LT(r.seconds, 30);
    EXPECT_EQ(r.lostX, -1);
  }
  EXPECT_TRUE(p.Proven());
  const std::string par = p.ParTimes();
  EXPECT_EQ(par.rfind("Mr Zarvell ", 0), 0u) << par;
  EXPECT_NE(par.find(", Quillon "), std::string::npos) << par;
  // A hop a person makes too: the novice pilot wins it with both heroes.
  EXPECT_EQ(p.noviceRuns, 3);
  EXPECT_EQ(p.noviceWins[0], 3);
  EXPECT_EQ(p.noviceWins[1], 3);
}

TEST(Proof, ABombTooShortIsLostWhereTheVehicleWas) {
  worlds::World w = Hop();
  w.at(8, 5) = 0;
  w.at(35, 35) = 11;
  w.at(30, 2) = 7;  // the bomb, far away
  w.state = 2;
  const editor::Proof p = editor::ProveWorld(w, ORVANTO_GAME_DIR);
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_FALSE(p.Proven());
  for (const auto& r : p.runs) {
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.reason, "bomb");
    // Two seconds from the start at (5, 5): the vehicle is still near it.
    EXPECT_NEAR(r.lostX, 5, 3);
    EXPECT_NEAR(r.lostY, 5, 3);
  }
  EXPECT_EQ(p.noviceWins[0] + p.noviceWins[1], 0);
}

}  // namespace
