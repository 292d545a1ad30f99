// The replay file: a versioned header, the world handed in, the clock and seed, and one
// input record per frame.
#include <gtest/gtest.h>

#include "game/replay.h"

TEST(ReplayFile, RoundTripKeepsEverything) {
  Replay r;
  r.world = 7;
  r.hero = 1;
  r.score = -208;
  r.time = 321;
  r.startClock = 86399.96;
  r.seed = 0x123456789abcdefull;
  r.frames = {{}, {{InputEvent::KeyDown, 38}, {InputEvent::Char, 'p'}}, {{InputEvent::KeyUp, 38}}, {}};
  auto back = Replay::Parse(r.Serialize());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->world, 7);
  EXPECT_EQ(back->hero, 1);
  EXPECT_EQ(back->score, -208);
  EXPECT_EQ(back->time, 321.0f);
  EXPECT_EQ(back->startClock, 86399.96);
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->frames, r.frames);
}

TEST(ReplayFile, DamagedFilesAreRefused) {
  Replay r;
  r.frames = {{{InputEvent::KeyDown, 37}}, {}};
  plat::Bytes good = r.Serialize();
  for (size_t cut = 0; cut < good.size(); ++cut) {
    plat::Bytes shorter(good.begin(), good.begin() + long(cut));
    EXPECT_FALSE(Replay::Parse(shorter)) << "cut at " << cut;
  }
  plat::Bytes wrongVersion = good;
  wrongVersion[8] = 9;
  EXPECT_FALSE(Replay::Parse(wrongVersion));
  plat::Bytes longer = good;
  longer.push_back(0);
  EXPECT_FALSE(Replay::Parse(longer));
  plat::Bytes hugeCount = good;
  hugeCount[37] = 0x7F;  // frame count's top byte: far more frames than the file holds
  EXPECT_FALSE(Replay::Parse(hugeCount));
  plat::Bytes badKind = good;
  badKind[40] = 3;  // the first event's kind
  EXPECT_FALSE(Replay::Parse(badKind));
}
