// Every world of the game, with both heroes, must be won by the autopilot flying through the
// player's keys, within a time that leaves the bomb unexploded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pilot/session.h"

namespace {

struct Case {
  int world, hero;
};

class EveryWorld : public ::testing::TestWithParam<Case> {};

TEST_P(EveryWorld, IsWon) {
  const Case c = GetParam();
  pilot::RunOptions options;
  // This build's own game folder, and nothing else: a world or the collision masks missing
  // there is a fault of the build, never a reason to fly another build's worlds.
  options.gameDir = ORVANTO_GAME_DIR;
  for (const std::string& name : {"world" + std::to_string(c.world) + ".wld", std::string("zwart.ini")})
    ASSERT_TRUE(std::filesystem::exists(options.gameDir + name)) << options.gameDir + name << " has not been made";
  const pilot::RunResult r = pilot::PlayWorld(c.world, c.hero, options);
  ASSERT_TRUE(r.loaded);
  EXPECT_TRUE(r.won) << "world " << c.world << " hero " << c.hero << ": " << r.reason << " after " << r.seconds
                     << " s with health " << r.health;
  EXPECT_GT(r.health, 0);
}

std::vector<Case> AllCases() {
  std::vector<Case> out;
  for (int w = 1; w <= 18; ++w)
    for (int h = 0; h <= 1; ++h) out.push_back({w, h});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Worlds, EveryWorld, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return "World" + std::to_string(i.param.world) + "Hero" + std::to_string(i.param.hero);
                         });

}  // namespace
