// A save must survive the game being killed at any moment of writing it: afterwards the file
// holds the old bytes or the new ones, never a mixture, and whatever a killed write left
// behind does no harm to the next one. Each case forks a child that writes with the kill
// switch armed at its n-th file-system call, for n = 1, 2, ... until a child finishes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "fuzz_menu.h"
#include "kill_switch.h"
#include "platform/files.h"

namespace {

using plat::Bytes;
namespace fs = std::filesystem;

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + 7 * i);
  return b;
}

// A file as the test compares it: its bytes, or "missing".
std::string State(const std::string& path) {
  if (!fs::exists(path)) return "missing";
  Bytes b = plat::ReadFileBytes(path).value_or(Bytes{});
  return std::string(b.begin(), b.end());
}

// The temporary files of writes beside `path`, finished or killed.
int Temporaries(const std::string& path) {
  int n = 0;
  const fs::path p(path);
  for (const auto& e : fs::directory_iterator(p.parent_path()))
    if (e.path().filename().string().rfind(p.filename().string() + ".tmp-", 0) == 0) ++n;
  return n;
}

void PutFile(const std::string& path, const std::optional<Bytes>& bytes) {
  fs::remove(path);
  if (!bytes) return;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes->empty()) {
    ASSERT_EQ(std::fwrite(bytes->data(), 1, bytes->size(), f), bytes->size());
  }
  ASSERT_EQ(std::fclose(f), 0);
}

// Runs `write` in a child killed at its n-th call (0: never). True when the child finished.
bool RunChild(int n, const std::function<void()>& write) {
  pid_t pid = fork();
  if (pid == 0) {
    if (n > 0) killswitch::Arm(n);
    write();
    killswitch::Disarm();
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL) << "the writer crashed by itself at call " << n;
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return true;
}

struct Scenario {
  std::function<void()> setUp;  // the old state, before each run
  std::function<void()> write;  // the write under test (in the child)
  std::function<std::string()> read;  // what the game would now read
  std::string path;             // the file written
  // After a kill: the next, uninterrupted write, checked against what the kill left.
  std::function<void(const std::string& left)> writeAgain;
};

// Kills the write at every call in turn; returns the number of kill points.
int KillAtEveryStep(const Scenario& s) {
  s.setUp();
  const std::string before = s.read();
  EXPECT_TRUE(RunChild(0, s.write));
  const std::string after = s.read();
  EXPECT_NE(before, after) << "the write changes nothing, so the test proves nothing";
  int kills = 0;
  bool sawOld = false, sawNew = false;
  for (int n = 1; n < 500; ++n) {
    s.setUp();
    const bool finished = RunChild(n, s.write);
    const std::string now = s.read();
    EXPECT_TRUE(now == before || now == after) << "a mixture after a kill at call " << n;
    if (finished) {
      EXPECT_EQ(now, after);
      plat::RemoveStaleTemporaries(fs::path(s.path).parent_path().string());
      EXPECT_EQ(Temporaries(s.path), 0) << "a finished write leaves its temporary file";
      break;
    }
    ++kills;
    sawOld |= now == before;
    sawNew |= now == after;
    s.writeAgain(now);
    // The killed writer's temporary file stays until the next start clears it away.
    plat::RemoveStaleTemporaries(fs::path(s.path).parent_path().string());
    EXPECT_EQ(Temporaries(s.path), 0) << "after the write and the start that followed a kill at call " << n;
  }
  EXPECT_TRUE(sawOld && sawNew) << "no kill fell before the switch to the new file, or none after it";
  return kills;
}

class CrashSafeWrite : public ::testing::Test {
 protected:
  fuzz::Folder dir;
};

struct FileCase {
  const char* what;
  std::optional<Bytes> old;    // the file before the write
  Bytes data;                  // what the game writes
  std::optional<Bytes> stale;  // a temporary file an earlier crash left
};

TEST_F(CrashSafeWrite, FileHoldsOldOrNewBytesAfterAKillAtEveryStep) {
  const FileCase cases[] = {
      {"a longer old file keeps its tail", Pattern(200, 1), Pattern(90, 100), std::nullopt},
      {"no old file", std::nullopt, Pattern(90, 100), std::nullopt},
      {"a shorter old file", Pattern(10, 1), Pattern(90, 100), std::nullopt},
      {"an old file of the same size", Pattern(90, 1), Pattern(90, 100), std::nullopt},
      {"a stale temporary file, longer than both", Pattern(90, 1), Pattern(90, 100), Pattern(5000, 50)},
      {"a stale empty temporary file", Pattern(120, 1), Pattern(6, 100), Bytes{}},
  };
  const std::string path = dir.path + "orvanto.sav";
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.path = path;
    s.setUp = [&] {
      PutFile(path, c.old);
      PutFile(path + ".tmp-999999999-abcdef", c.stale);
    };
    s.write = [&] { plat::WriteInPlace(path, c.data); };
    s.read = [&] { return State(path); };
    s.writeAgain = [&](const std::string& left) {
      const Bytes third = Pattern(4, 200);
      ASSERT_TRUE(plat::WriteInPlace(path, third));
      std::string expected(third.begin(), third.end());
      if (left != "missing" && left.size() > third.size()) expected += left.substr(third.size());
      EXPECT_EQ(State(path), expected);
    };
    EXPECT_GE(KillAtEveryStep(s), 4);  // open, write, flush, close and rename at least
  }
}

// The front end's own writes, as the player makes them, read back as the game reads them.
class CrashSafeMenu : public ::testing::Test {
 protected:
  fuzz::MenuRig rig;
  MenuForm& menu() { return *rig.menu; }
  std::string Path(const std::string& name) const { return rig.dir.path + name; }
};

TEST_F(CrashSafeMenu, SavingASlotLeavesTheOldSlotsOrTheNewOnes) {
  // Ten saved games and an older, longer file's tail.
  plat::Writer old;
  for (int i = 0; i < 10; ++i) {
    old.I16(int16_t(i + 2));
    old.U8(uint8_t(i % 2));
    old.I16(int16_t(100 + i));
    old.F32(float(60 * i));
  }
  old.Chars("tail of an older file");
  const std::string path = Path("orvanto.sav");
  Scenario s;
  s.path = path;
  s.setUp = [&] { PutFile(path, old.bytes); };
  s.write = [&] {
    rig.trans.pendingWorld = 9;
    rig.trans.pendingHero = 1;
    rig.trans.pendingScore = 77;
    rig.trans.pendingTime = 1234;
    menu().OpenSlotList(true);
    menu().SlotClicked(4);
  };
  s.read = [&] {
    menu().FillSaveSlots();
    Bytes b = menu().SaveSlotBytes();
    return std::string(b.begin(), b.end()) + "|" + State(path);
  };
  s.writeAgain = [&](const std::string&) {
    rig.trans.pendingWorld = 11;
    menu().OpenSlotList(true);
    menu().SlotClicked(0);
    menu().FillSaveSlots();
    EXPECT_EQ(menu().slotWorld[0], 11);
    EXPECT_EQ(State(path).size(), old.bytes.size());
  };
  EXPECT_GE(KillAtEveryStep(s), 4);
}

TEST_F(CrashSafeMenu, EnteringAHighScoreLeavesTheOldTableOrTheNewOne) {
  // A full table with long names, so the new file is shorter than the old one.
  plat::Writer old;
  for (int r = 1; r <= 10; ++r) {
    std::string name = "Player number " + std::to_string(r) + " with a long name";
    old.I16(int16_t(name.size()));
    old.Chars(name);
    old.U8(uint8_t(r % 2));
    old.I16(int16_t(200 - 10 * r));
    old.F32(float(100 * r));
  }
  old.Chars("Orvanto high-score table, the Orvanto team");
  const std::string path = Path("orvanto.hig");
  Scenario s;
  s.path = path;
  s.setUp = [&] { PutFile(path, old.bytes); };
  s.write = [&] {
    rig.trans.pendingScore = 175;  // enters at row 3
    rig.trans.pendingTime = 50;
    rig.trans.pendingHero = 0;
    rig.fakes.dialogs.answers = {std::string("Ann")};
    menu().ReadHighScores();
    menu().EnterHighScore();
  };
  s.read = [&] {
    menu().ReadHighScores();
    Bytes b = menu().HighScoreBytes();
    return std::string(b.begin(), b.end()) + "|" + State(path);
  };
  s.writeAgain = [&](const std::string&) {
    rig.trans.pendingScore = 500;
    rig.fakes.dialogs.answers = {std::string("Bo")};
    menu().ReadHighScores();
    menu().EnterHighScore();
    menu().ReadHighScores();
    EXPECT_EQ(menu().topName[1], "Bo");
    EXPECT_EQ(menu().topScore[1], 500);
  };
  EXPECT_GE(KillAtEveryStep(s), 4);
}

}  // namespace
