// Every reader of the game on a path that is there but is no regular file: a FIFO (which a
// plain open would wait on forever), a folder, a device and a link to nothing. Each is read
// at once as a missing file would be, and the path and what is wrong with it are named on
// stderr once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fuzz_game.h"
#include "fuzz_menu.h"
#include "platform/picture.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* what;
  const char* reason;  // in the message
  void (*make)(const std::string& path);
};

const Kind kKinds[] = {
    {"a FIFO", "is a FIFO (named pipe), not a file", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"a folder", "is a folder, not a file", [](const std::string& p) { fs::create_directory(p); }},
    // A device node of its own in the test's folder where it may (root), so that a write that
    // went through it could never touch the machine's; a link to /dev/zero otherwise, which an
    // ordinary user cannot replace.
    {"a device", "is a device, not a file",
     [](const std::string& p) {
       if (::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) fs::create_symlink("/dev/zero", p);
     }},
    {"a link to nothing", "is a link to nothing", [](const std::string& p) { fs::create_symlink("gone/nowhere", p); }},
};

void Clear(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// How many times `text` occurs in `in`.
int Count(const std::string& in, const std::string& text) {
  int n = 0;
  for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++n;
  return n;
}

struct Reader {
  const char* name;  // the file's name in the game folder
  // Reads the file (twice, as the game may) and checks that the result is a missing file's.
  std::function<void(const std::string& folder)> readTwice;
};

TEST(OddFiles, EveryReaderTakesAFileThatIsNotRegularAsMissingAndSaysSoOnce) {
  fuzz::MenuRig rig;
  fuzz::GameRig game;
  const std::string defaultScores = [&] {
    rig.menu->SetDefaultHighScores();
    const plat::Bytes b = rig.menu->HighScoreBytes();
    return std::string(b.begin(), b.end());
  }();
  const Reader readers[] = {
      {"orvanto2.ini",
       [&](const std::string&) {
         for (int i = 0; i < 2; ++i) {
           rig.trans.language = 7;
           rig.trans.ReadSettings();
           EXPECT_EQ(rig.trans.language, 0);
         }
       }},
      {"orvanto.ini",
       [&](const std::string&) {
         EXPECT_EQ(rig.trans.ReadHeroPick(), 1);
         EXPECT_EQ(rig.trans.ReadHeroPick(), 1);
       }},
      {"orvanto.sav",
       [&](const std::string&) {
         for (int i = 0; i < 2; ++i) {
           rig.menu->FillSaveSlots();
           EXPECT_EQ(rig.menu->slotWorld[2], 1);
         }
       }},
      {"orvanto.hig",
       [&](const std::string&) {
         for (int i = 0; i < 2; ++i) {
           rig.menu->ReadHighScores();
           const plat::Bytes b = rig.menu->HighScoreBytes();
           EXPECT_EQ(std::string(b.begin(), b.end()), defaultScores);
         }
       }},
      {"world7.wld",
       [&](const std::string& folder) {
         EXPECT_FALSE(game.game->LaadWereld(folder + "world7.wld"));
         EXPECT_FALSE(game.game->LaadWereld(folder + "world7.wld"));
       }},
      {"picture.bmp",
       [&](const std::string& folder) {
         plat::Picture p;
         EXPECT_FALSE(p.Load(folder + "picture.bmp"));
         EXPECT_FALSE(p.Load(folder + "picture.bmp"));
       }},
  };
  for (const Reader& r : readers)
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(std::string(r.name) + " as " + k.what);
      // Each pair gets a folder of its own: a path is named once in a run.
      const std::string folder = rig.dir.path + r.name + "-" + std::to_string(&k - kKinds) + "/";
      fs::create_directory(folder);
      rig.trans.appFolder = rig.trans.dataFolder = folder;
      const std::string path = folder + r.name;
      k.make(path);
      ::testing::internal::CaptureStderr();
      r.readTwice(folder);
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(Count(err, path + ": " + k.reason), 1) << err;
      Clear(folder);
    }
  rig.trans.appFolder = rig.trans.dataFolder = rig.dir.path;
}

// A write never puts a file where a FIFO, a folder or a device was (at the end of a link too):
// as root, a rename through a link to /dev/zero would replace the machine's device.
TEST(OddFiles, AWriteNeverReplacesWhatIsNotARegularFile) {
  fuzz::Folder dir;
  for (const Kind& k : kKinds) {
    if (std::string(k.what) == "a link to nothing") continue;  // written through: the file it names
    SCOPED_TRACE(k.what);
    const std::string path = dir.path + "thing-" + std::to_string(&k - kKinds);
    k.make(path);
    fs::create_symlink(path, path + ".link");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    for (const std::string& p : {path, path + ".link"}) {
      std::string why;
      EXPECT_FALSE(plat::ReplaceFile(p, {1, 2}, &why));
      EXPECT_EQ(why, k.reason);
      EXPECT_FALSE(plat::WriteInPlace(p, {1, 2}, &why));
      EXPECT_EQ(why, k.reason);
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_TRUE(fs::is_symlink(path + ".link"));
  }
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A world whose background names a FIFO loads without its picture instead of waiting on it.
TEST(OddFiles, AWorldWhoseBackgroundIsAFifoLoadsWithoutIt) {
  fuzz::GameRig game;
  plat::Writer w;
  w.Chars("WLD");
  for (int i = 0; i < 1600; ++i) w.U8(0);
  w.I16(0);
  w.I32(0);
  w.U8(8);
  w.Chars("pipe.bmp");
  ASSERT_TRUE(plat::ReplaceFile(game.folder + "fifo_world.wld", w.bytes));
  ASSERT_EQ(::mkfifo((game.folder + "pipe.bmp").c_str(), 0644), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(game.game->LaadWereld(game.folder + "fifo_world.wld"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(game.folder + "pipe.bmp: is a FIFO"), std::string::npos) << err;
  EXPECT_EQ(game.game->backgroundFile, "pipe.bmp");
}

// The settings file: refused whole, at once, with its reason; a save does not write over it,
// except through a link to nothing, which a save makes into the file it names.
TEST(OddFiles, TheSettingsFileThatIsNotRegularIsNeverWaitedOnNorWrittenOver) {
  fuzz::Folder dir;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.what);
    const std::string path = dir.path + "settings-" + std::to_string(&k - kKinds) + ".conf";
    k.make(path);
    plat::Prefs p;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(p.Load(path));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, path + ": " + k.reason), 1) << err;
    EXPECT_TRUE(p.Entries().empty());
    p.Set("speed", "90");
    std::string why;
    const bool dangling = std::string(k.what) == "a link to nothing";
    EXPECT_EQ(p.Save(path, &why), dangling) << why;
    if (dangling) {
      EXPECT_TRUE(fs::is_symlink(path));
      const plat::Bytes written = dir.Get("gone/nowhere");
      EXPECT_EQ(std::string(written.begin(), written.end()), "speed = 90\n");
    } else {
      EXPECT_NE(why.find(k.reason), std::string::npos) << why;
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(S_ISREG(st.st_mode), dangling);
  }
}

}  // namespace
