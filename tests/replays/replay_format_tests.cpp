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

TEST(ReplayFile, TheAssistSpeedIsKeptAndOldFilesStillRead) {
  Replay r;
  r.world = 3;
  r.frames = {{{InputEvent::KeyDown, 38}}, {}};
  // At full speed the file is the old layout: version 1, the hero followed by the score.
  plat::Bytes full = r.Serialize();
  ASSERT_GE(full.size(), 15u);
  EXPECT_EQ(full[8], 1);
  EXPECT_EQ(full[9], 0);
  auto old = Replay::Parse(full);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->speed, 100);

  for (uint8_t speed : {90, 75, 60}) {
    r.speed = speed;
    plat::Bytes slow = r.Serialize();
    EXPECT_EQ(slow.size(), full.size() + 1);
    EXPECT_EQ(slow[8], 2);
    auto back = Replay::Parse(slow);
    ASSERT_TRUE(back) << int(speed);
    EXPECT_EQ(back->speed, speed);
    EXPECT_EQ(back->frames, r.frames);
  }
  // Only the four speeds; and full speed has one form only.
  r.speed = 60;
  plat::Bytes slow = r.Serialize();
  for (uint8_t bad : {0, 59, 80, 100, 255}) {
    slow[13] = bad;  // after magic (8), version (2), world (2) and hero (1)
    EXPECT_FALSE(Replay::Parse(slow)) << int(bad);
  }
}
