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

namespace {

// A version 3 replay with one frame of input, the fields at their offsets:
// 0 magic, 8 version, 10 world, 12 hero, 13 speed, 14 score, 16 time, 20 clock, 28 seed,
// 36 rules, 38 world sum, 46 frame count, 50 the first frame.
Replay WithSum() {
  Replay r;
  r.world = 2;
  r.worldSum = 0x0123456789abcdefull;
  r.frames = {{{InputEvent::KeyDown, 37}}, {}};
  return r;
}

void Put16(plat::Bytes& b, size_t at, int v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(unsigned(v) >> 8);
}

std::string Why(const plat::Bytes& bytes) {
  std::string why;
  EXPECT_FALSE(Replay::Parse(bytes, &why));
  return why;
}

}  // namespace

TEST(ReplayFile, VersionThreeKeepsTheRulesAndTheWorldSum) {
  Replay r = WithSum();
  r.speed = 100;
  plat::Bytes bytes = r.Serialize();
  EXPECT_EQ(bytes[8], 3);
  EXPECT_EQ(bytes.size(), 50u + 5 + 2);
  auto back = Replay::Parse(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rules, kRulesVersion);
  EXPECT_EQ(back->worldSum, r.worldSum);
  EXPECT_EQ(back->speed, 100);
  EXPECT_EQ(back->frameCount, 2u);
  EXPECT_EQ(back->frames, r.frames);
  EXPECT_EQ(back->Serialize(), bytes);  // one form
  // Without a sum the file is the older layout, as before.
  r.worldSum.reset();
  EXPECT_EQ(r.Serialize()[8], 1);
}

// Every field out of range is refused, with the reason.
TEST(ReplayFile, FieldsOutOfRangeAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    size_t at;
    int value;  // written as int16 (one byte where `byte`)
    bool byte;
    const char* reason;
  };
  const Case cases[] = {
      {"world -1", 10, -1, false, "the world number -1 is not a world (1 or more)"},
      {"world 0", 10, 0, false, "the world number 0 is not a world (1 or more)"},
      {"hero 2", 12, 2, true, "the hero 2 is not 0 or 1"},
      {"speed 80", 13, 80, true, "the speed 80 % is not 100, 90, 75 or 60"},
      {"version 4", 8, 4, false, "replay format version 4 is not one this game reads (1 to 3)"},
      {"version -1", 8, -1, false, "replay format version -1 is not one this game reads (1 to 3)"},
      {"negative frame count", 48, -1, false, "the frame count -65534 is negative"},
      {"absurd frame count", 48, 0x7fff, false, "the frame count 2147418114 is more than 50000000"},
      {"frame count past the end", 46, 1000, false, "the frame count 1000 is more than the file holds"},
      {"negative event count", 50, -3, false, "frame 1: the event count -3 is negative"},
      {"absurd event count", 50, 300, false, "frame 1: 300 events, more than 256"},
      {"event count past the end", 50, 2, false, "frame 1: cut short"},
      {"event kind 3", 52, 3, true, "frame 1: the event kind 3 is not a key down, key up or character"},
  };
  const plat::Bytes good = WithSum().Serialize();
  ASSERT_TRUE(Replay::Parse(good));
  for (const Case& c : cases) {
    plat::Bytes bad = good;
    if (c.byte)
      bad[c.at] = uint8_t(c.value);
    else
      Put16(bad, c.at, c.value);
    EXPECT_EQ(Why(bad), c.reason) << c.what;
  }
  plat::Bytes negativeTime = good;
  negativeTime[19] = 0xbf;  // -0.5 as float32: 0xbf000000
  EXPECT_EQ(Why(negativeTime).substr(0, 30), "the time handed in is not a ti");
  plat::Bytes longer = good;
  longer.push_back(0);
  EXPECT_EQ(Why(longer), "1 byte after the last frame");
  EXPECT_EQ(Why(plat::Bytes(good.begin(), good.begin() + 30)), "the header is cut short");
  EXPECT_EQ(Why(plat::Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 1, 0}), "not a replay (it does not start with ORVREPL)");
}

TEST(ReplayFile, TheWorldMustBeTheOneItWasRecordedOn) {
  const std::string folder = ::testing::TempDir() + "replay-world/";
  plat::MakeFolders(folder);
  const std::string world = folder + "world2.wld";
  ASSERT_TRUE(plat::ReplaceFile(world, plat::Bytes(1610, 1)));
  Replay r = WithSum();
  r.worldSum = WorldFileSum(world);
  ASSERT_TRUE(r.worldSum);
  std::string why;
  EXPECT_TRUE(CheckReplayWorld(r, 18, world, &why)) << why;

  // A wall added: the same name, another world.
  plat::Bytes changed(1610, 1);
  changed[3 + 40 * 5 + 5] = 0;
  ASSERT_TRUE(plat::ReplaceFile(world, changed));
  EXPECT_FALSE(CheckReplayWorld(r, 18, world, &why));
  EXPECT_NE(why.find("it was recorded on another world 2 than " + world), std::string::npos) << why;

  // Other rules, a world the game does not have, a world file that is not there.
  Replay otherRules = r;
  otherRules.rules = kRulesVersion + 1;
  EXPECT_FALSE(CheckReplayWorld(otherRules, 18, world, &why));
  EXPECT_NE(why.find("rules version " + std::to_string(kRulesVersion + 1)), std::string::npos) << why;
  Replay nineteen = r;
  nineteen.world = 19;
  EXPECT_FALSE(CheckReplayWorld(nineteen, 18, world, &why));
  EXPECT_EQ(why, "it is a replay of world 19; this game has worlds 1 to 18");
  EXPECT_FALSE(CheckReplayWorld(r, 18, folder + "none.wld", &why));
  EXPECT_EQ(why, "its world 2 cannot be read: " + folder + "none.wld: No such file or directory");

  // An older replay holds no sum: it plays on the world as it is.
  Replay old = r;
  old.worldSum.reset();
  EXPECT_TRUE(CheckReplayWorld(old, 18, world, &why));
}

// The reader checks the whole file when it opens it and then gives the frames one at a time.
TEST(ReplayFile, TheReaderStreamsTheFramesOfAWholeFile) {
  const std::string path = ::testing::TempDir() + "stream.rep";
  Replay r = WithSum();
  r.frames.clear();
  for (int i = 0; i < 70000; ++i)  // more than one buffer of the reader
    r.frames.push_back(i % 7 ? InputRecord{} : InputRecord{{InputEvent::KeyDown, uint16_t(i)}, {InputEvent::Char, 'p'}});
  plat::Bytes bytes = r.Serialize();
  ASSERT_TRUE(plat::ReplaceFile(path, bytes));
  {
    ReplayReader reader;
    std::string why;
    ASSERT_TRUE(reader.Open(path, &why)) << why;
    EXPECT_EQ(reader.Header().frameCount, 70000u);
    EXPECT_EQ(reader.Header().worldSum, r.worldSum);
    EXPECT_TRUE(reader.Header().frames.empty());
    InputRecord record;
    size_t i = 0;
    for (; reader.Next(record); ++i) ASSERT_EQ(record, r.frames[i]) << i;
    EXPECT_EQ(i, r.frames.size());
  }
  // Damage in the last frame is told at the opening, before any frame is given.
  bytes[bytes.size() - 1] = 0x7f;  // the last frame's count's high byte: 32512 events
  ASSERT_TRUE(plat::ReplaceFile(path, bytes));
  ReplayReader damaged;
  std::string why;
  EXPECT_FALSE(damaged.Open(path, &why));
  EXPECT_TRUE(damaged.Opened());
  EXPECT_EQ(why, "frame 70000: 32512 events, more than 256");
  // A file that cannot be opened says so, and is not taken for a damaged one.
  ReplayReader missing;
  EXPECT_FALSE(missing.Open(path + ".none", &why));
  EXPECT_FALSE(missing.Opened());
  EXPECT_EQ(why, "No such file or directory");
  ReplayReader folder;
  EXPECT_FALSE(folder.Open(::testing::TempDir(), &why));
  EXPECT_EQ(why, "is a folder, not a file");
}
