#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Nothing but the file itself is ever left in its folder.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A write that cannot finish (the file-size limit stands in for a full disk) fails, says why,
// and leaves the old file with every byte and no temporary file beside it.
TEST_F(FolderFixture, AFailedWriteLeavesTheOldFile) {
  std::string f = dir + "/a.sav";
  ASSERT_TRUE(plat::WriteInPlace(f, {1, 2, 3}));
  signal(SIGXFSZ, SIG_IGN);
  rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 2;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string why;
  const bool wrote = plat::WriteInPlace(f, {4, 5, 6, 7}, &why);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(plat::ReadFileBytes(f), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"a.sav"});
  EXPECT_FALSE(plat::WriteInPlace(dir + "/no-such-folder/x.ini", {1}, &why));
  EXPECT_EQ(why, "No such file or directory");
}

// Whatever stands where a file is expected, reading it never waits and says what it is; a
// file that simply is not there says nothing (the game goes on as for any missing file).
TEST_F(FolderFixture, OnlyRegularFilesAreRead) {
  const std::string fifo = dir + "/fifo", link = dir + "/dangling", loop = dir + "/loop";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("nothing-here", link.c_str()), 0);
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  struct Case {
    std::string path, why;
  } cases[] = {
      {fifo, "is a FIFO (named pipe), not a file"},
      {dir, "is a folder, not a file"},
      {"/dev/null", "is a device, not a file"},
      {link, "is a link to nothing"},
      {loop, "is a loop of symbolic links"},
      {dir + "/" + std::string(300, 'n'), "has a name too long for the file system"},
      {dir + "/missing", ""},
  };
  for (const auto& c : cases) {
    std::string why = "unset";
    EXPECT_FALSE(plat::ReadFileBytes(c.path, 1024, &why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
    why = "unset";
    EXPECT_FALSE(plat::IsRegularFile(c.path, &why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
  EXPECT_TRUE(plat::IsFolder(dir));
  EXPECT_FALSE(plat::IsFolder(fifo));
  for (const auto& p : {fifo, link, loop}) unlink(p.c_str());
}

// A symlinked file (a dotfiles link) is written through to its target and stays a link; two
// writers never share a temporary name; one left by a process that no longer runs goes at start.
TEST_F(FolderFixture, WritesFollowLinksAndTemporariesAreOwnAndCleaned) {
  const std::string target = dir + "/real.conf", link = dir + "/a.sav";
  ASSERT_TRUE(plat::ReplaceFile(target, {1}));
  ASSERT_EQ(symlink("real.conf", link.c_str()), 0);
  ASSERT_TRUE(plat::ReplaceFile(link, {2, 2}));
  struct stat ls {};
  ASSERT_EQ(lstat(link.c_str(), &ls), 0);
  EXPECT_TRUE(S_ISLNK(ls.st_mode));
  EXPECT_EQ(plat::ReadFileBytes(target), (Bytes{2, 2}));

  std::string t1, t2;
  const int a = plat::CreateTemporaryBeside(target, t1), b = plat::CreateTemporaryBeside(target, t2);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(t1, t2);
  close(a);
  close(b);
  // Ours are kept while we run; a dead process's go, and nothing else is touched.
  const std::string dead = target + ".tmp-999999999-abcdef";
  const std::string other = dir + "/notes.tmp-12-x";
  for (const auto& p : {dead, other}) close(open(p.c_str(), O_CREAT | O_WRONLY, 0600));
  EXPECT_EQ(plat::RemoveStaleTemporaries(dir), 1);
  std::vector<std::string> kept{"a.sav", "notes.tmp-12-x", "real.conf", t1.substr(dir.size() + 1),
                                t2.substr(dir.size() + 1)};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(dir), kept);
  for (const auto& p : {t1, t2, other, link, target}) unlink(p.c_str());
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
