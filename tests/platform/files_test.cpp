#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using plat::Bytes;

struct FolderFixture : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = ::testing::TempDir() + "/files_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
  }
  void TearDown() override {
    for (const char* f : {"/a.sav", "/a.sav.new"}) std::remove((dir + f).c_str());
    rmdir(dir.c_str());
  }
};

TEST_F(FolderFixture, WritesInPlaceKeepingALongerTail) {
  std::string f = dir + "/a.sav";
  struct Step {
    Bytes write, after;
  } steps[] = {
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},        // created
      {{9, 9}, {9, 9, 3, 4, 5}},                 // shorter: the tail stays
      {{7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7}},  // longer: grows
      {{}, {7, 7, 7, 7, 7, 7}},                  // nothing written: unchanged
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(plat::WriteInPlace(f, s.write));
    EXPECT_EQ(plat::ReadFileBytes(f), s.after);
    EXPECT_FALSE(plat::ReadFileBytes(f + ".new"));  // no temporary left behind
  }
  EXPECT_EQ(plat::ReadFileBytes(f, 2), (Bytes{7, 7}));
  EXPECT_TRUE(plat::RemoveFile(f));
  EXPECT_FALSE(plat::ReadFileBytes(f));
  EXPECT_FALSE(plat::ReadFileBytes(dir));  // a folder is not a file
}

// The temporary file cannot be made (a folder holds its name): the write fails and the old
// file keeps every byte.
TEST_F(FolderFixture, AFailedWriteLeavesTheOldFile) {
  std::string f = dir + "/a.sav";
  ASSERT_TRUE(plat::WriteInPlace(f, {1, 2, 3}));
  ASSERT_EQ(mkdir((f + ".new").c_str(), 0700), 0);
  EXPECT_FALSE(plat::WriteInPlace(f, {4}));
  EXPECT_EQ(plat::ReadFileBytes(f), (Bytes{1, 2, 3}));
  rmdir((f + ".new").c_str());
  EXPECT_FALSE(plat::WriteInPlace(dir + "/no-such-folder/x.ini", {1}));
}

TEST(ReaderWriter, LittleEndianRoundTripAndShortReads) {
  plat::Writer w;
  w.U8(200);
  w.I16(-2);
  w.I32(-123456789);
  w.F32(1.5f);
  w.Chars("Quillon");
  EXPECT_EQ(w.bytes.size(), 1u + 2 + 4 + 4 + 7);
  EXPECT_EQ(w.bytes[1], 0xFE);
  EXPECT_EQ(w.bytes[2], 0xFF);
  plat::Reader r(w.bytes);
  uint8_t u = 0;
  int16_t s = 0;
  int32_t i = 0;
  float f = 0;
  std::string name;
  ASSERT_TRUE(r.U8(u) && r.I16(s) && r.I32(i) && r.F32(f) && r.Chars(7, name));
  EXPECT_EQ(u, 200);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(i, -123456789);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(name, "Quillon");
  i = 42;
  EXPECT_FALSE(r.I32(i));
  EXPECT_EQ(i, 42);  // a failed read leaves the value
  EXPECT_FALSE(r.Chars(1, name));
  EXPECT_EQ(r.Left(), 0u);
}

}  // namespace
