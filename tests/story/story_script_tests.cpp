// The script's chains: every step's time threshold (or end condition) and successor, every
// step reached from a chapter's first step, and every chain ending by leaving the story.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "story/intro.h"

namespace {

// threshold: whole seconds since markTime; 0 for a step that ends on a position instead.
// next: 0 = leave the story.
struct Row {
  int step;
  double threshold;
  int next;
};
const Row kChains[] = {
    // The opening: credit and title end on the glow's level, then chapter 3.
    {1, 0, 2}, {2, 0, 3},
    {3, 3, 4}, {4, 7, 5}, {5, 10, 6}, {6, 14, 7}, {7, 17, 8}, {8, 19, 9}, {9, 22, 10}, {10, 28, 0},
    {11, 3, 12}, {12, 6, 13}, {13, 8, 14}, {14, 11, 15}, {15, 14, 16}, {16, 17, 17}, {17, 20, 18},
    {18, 25, 19}, {19, 28, 20}, {20, 33, 21}, {21, 37, 22}, {22, 41, 23}, {23, 44, 0},
    {24, 3, 25}, {25, 6, 26}, {26, 8, 27}, {27, 11, 28}, {28, 0, 29},
    {29, 2, 30}, {30, 5, 31}, {31, 9, 32}, {32, 12, 33}, {33, 15, 34}, {34, 0, 0},
    {35, 0, 36}, {36, 3, 37}, {37, 5, 38}, {38, 7, 39}, {39, 9, 40}, {40, 12, 41}, {41, 15, 42},
    {42, 18, 43}, {43, 22, 44}, {44, 0, 0},
    {45, 0, 46}, {46, 3, 47}, {47, 5, 48}, {48, 7, 49}, {49, 10, 50}, {50, 13, 51}, {51, 16, 52},
    {52, 18, 53}, {53, 21, 54}, {54, 24, 55}, {55, 27, 56}, {56, 31, 57}, {57, 35, 58}, {58, 38, 59},
    {59, 40, 60}, {60, 43, 0},
    {61, 3, 62}, {62, 7, 63}, {63, 11, 64}, {64, 13, 65}, {65, 16, 66}, {66, 20, 67}, {67, 23, 68},
    {68, 26, 44},
    {69, 2, 70}, {70, 5, 71}, {71, 9, 72}, {72, 12, 73}, {73, 15, 0},
    {76, 0, 77}, {77, 3, 78}, {78, 7, 79}, {79, 10, 0},
};

// Where the story is entered: the opening at start-up, and the chapters BeginBij plays.
const int kEntries[] = {1, 3, 11, 24, 35, 45, 61, 69, 76};

TEST(StoryScript, EveryStepHasItsThresholdAndSuccessor) {
  std::set<int> listed;
  for (const Row& r : kChains) {
    listed.insert(r.step);
    const StoryStep* s = FindStoryStep(int16_t(r.step));
    ASSERT_NE(s, nullptr) << "step " << r.step;
    EXPECT_EQ(s->number, r.step);
    EXPECT_EQ(s->next, r.next) << "successor of step " << r.step;
    if (r.threshold > 0) {
      EXPECT_EQ(s->threshold, r.threshold) << "threshold of step " << r.step;
      EXPECT_EQ(s->done, nullptr) << "step " << r.step << " ends on its time";
    } else {
      EXPECT_NE(s->done, nullptr) << "step " << r.step << " ends on a position";
      EXPECT_NE(s->tick, nullptr) << "step " << r.step << " moves something in each tick";
    }
  }
  // Nothing else is in the script (steps 74 and 75 do not exist).
  for (int n = -1; n <= 82; ++n) {
    if (!listed.count(n)) {
      EXPECT_EQ(FindStoryStep(int16_t(n)), nullptr) << "step " << n;
    }
  }
}

TEST(StoryScript, EveryStepIsReachedAndEveryChainLeaves) {
  std::set<int> reached;
  std::map<int, std::vector<int>> chains;
  for (int entry : kEntries) {
    std::vector<int>& chain = chains[entry];
    for (int n = entry; n != 0;) {
      const StoryStep* s = FindStoryStep(int16_t(n));
      ASSERT_NE(s, nullptr) << "the chain from " << entry << " runs into the missing step " << n;
      ASSERT_LT(chain.size(), 80u) << "the chain from " << entry << " never leaves";
      chain.push_back(n);
      reached.insert(n);
      n = s->next;
    }
  }
  for (int n = 1; n <= 79; ++n) {
    if (FindStoryStep(int16_t(n))) {
      EXPECT_TRUE(reached.count(n)) << "step " << n << " is never reached";
    }
  }
  // The chapters run their steps in order; 61 ends with the duel announcement of 35.
  auto run = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  };
  std::vector<int> opening = {1, 2};
  for (int n : run(3, 10)) opening.push_back(n);
  std::vector<int> sixtyOne = run(61, 68);
  sixtyOne.push_back(44);
  EXPECT_EQ(chains[1], opening);
  EXPECT_EQ(chains[3], run(3, 10));
  EXPECT_EQ(chains[11], run(11, 23));
  EXPECT_EQ(chains[24], run(24, 34));
  EXPECT_EQ(chains[35], run(35, 44));
  EXPECT_EQ(chains[45], run(45, 60));
  EXPECT_EQ(chains[61], sixtyOne);
  EXPECT_EQ(chains[69], run(69, 73));
  EXPECT_EQ(chains[76], run(76, 79));
}

}  // namespace
