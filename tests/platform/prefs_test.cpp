#include "platform/prefs.h"

#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + "/prefs_" + std::to_string(getpid()) + name; }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(Prefs, RoundTripsKeepingUnknownKeysAndOrder) {
  std::string dir = TempPath("_dir"), path = dir + "/sub/settings.conf";
  plat::Prefs p;
  p.Set("scale", "fill");
  p.SetInt("speed", 75);
  p.SetBool("pause_on_focus_loss", false);
  p.Set("future.key", "kept as it is");
  ASSERT_TRUE(p.Save(path));  // creates the folders

  plat::Prefs q;
  ASSERT_TRUE(q.Load(path));
  EXPECT_EQ(q.Entries(), p.Entries());
  // The fallbacks, 100 here and true below, differ from the stored values, so a lost key cannot
  // pass unnoticed.
  EXPECT_EQ(q.GetInt("speed", 100, 60, 100), 75);
  EXPECT_FALSE(q.GetBool("pause_on_focus_loss", true));
  std::remove(path.c_str());
  // rmdir removes only empty folders, so the inner one goes first.
  rmdir((dir + "/sub").c_str());
  rmdir(dir.c_str());
}

TEST(Prefs, ValuesOutOfRangeOrMalformedGiveTheFallback) {
  plat::Prefs p;
  struct Case {
    const char* value;
    int expect;
  } cases[] = {{"90", 90}, {"59", 100}, {"101", 100}, {"9x", 100}, {"", 100}, {"99999999999999", 100}};
  // 59 and 101 lie just outside 60 to 100, and the last value does not fit in 32 bits.
  for (auto& c : cases) {
    p.Set("speed", c.value);
    EXPECT_EQ(p.GetInt("speed", 100, 60, 100), c.expect) << c.value;
  }
  p.Set("flag", "maybe");
  EXPECT_TRUE(p.GetBool("flag", true));
  EXPECT_FALSE(p.GetBool("missing", false));
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A player's file with one damaged line among good ones: the good ones are read, the damaged
// one is named once, and a save that changes `speed` rewrites only that line's value, every
// other byte staying as it was.
TEST(Prefs, ADamagedLineCostsOnlyItselfAndEveryOtherByteSurvivesASave) {
  struct Case {
    const char* what;
    std::string before, line, after;  // the file is before + "scale = 1\n..." + line + "...speed = 100\n" + after
    const char* reason;               // in the warning; nullptr: no warning
  };
  const std::string over(1100, 'v');
  const Case cases[] = {
      {"a line without '='", "", "this line is garbage\n", "", "is not `key = value`"},
      {"an empty key", "", "= 5\n", "", "has no setting name"},
      {"a key of other characters", "", "my key! = 1\n", "", "names no setting"},
      {"a control character", "", "ok = a\x01" "b\n", "", "control character 0x01"},
      {"a NUL byte", "", std::string("nul = a\0b\n", 10), "", "NUL byte"},
      {"a value over 1024 characters", "", "long = " + over + "\n", "", "longer than 1024"},
      {"a byte-order mark", "\xEF\xBB\xBF", "", "", nullptr},
      {"Windows line ends", "", "crlf.key = kept\r\n", "", nullptr},
      {"no end of line at the end", "", "", "last.key = 1", nullptr},
      {"a comment after a value", "", "pause_on_focus_loss = 0  # no pause, please\n", "", nullptr},
  };
  const std::string path = TempPath("_damaged.conf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head = c.before + "# my settings\nscale = 1\nmy.custom = keepme\n\n  bind.left = A\n" + c.line;
    const std::string text = head + "speed = 100   # my speed\n" + c.after;
    WriteText(path, text);
    plat::Prefs p;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(p.Load(path));
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.reason) {
      EXPECT_EQ(Lines(err), 1) << err;
      EXPECT_NE(err.find(c.reason), std::string::npos) << err;
      EXPECT_NE(err.find("line " + std::to_string(Lines(head))), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(p.Get("scale"), "1");
    EXPECT_EQ(p.Get("my.custom"), "keepme");
    EXPECT_EQ(p.Get("bind.left"), "A");
    EXPECT_EQ(p.Get("speed"), "100");
    if (c.line.find("pause") != std::string::npos) {
      EXPECT_FALSE(p.GetBool("pause_on_focus_loss", true));
    }
    p.Set("speed", "90");
    p.Set("scale", "1");  // the same value: the line is not touched
    ASSERT_TRUE(p.Save(path));
    std::string expect = head + "speed = 90   # my speed\n" + c.after;
    EXPECT_EQ(ReadText(path), expect);
    // A new setting goes at the end, on a line of its own.
    p.Set("new.key", "x");
    ASSERT_TRUE(p.Save(path));
    EXPECT_EQ(ReadText(path), expect + (c.after.empty() ? "" : "\n") + "new.key = x\n");
  }
  std::remove(path.c_str());
}

TEST(Prefs, ManyDamagedLinesAreToldInFourLines) {
  const std::string path = TempPath("_many.conf");
  std::string text;
  for (int i = 0; i < 1600; ++i) text += "garbage\n";
  WriteText(path, text + "speed = 90\n");
  plat::Prefs p;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(p.Load(path));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Lines(err), 4) << err;
  EXPECT_NE(err.find("1597 more lines"), std::string::npos) << err;
  EXPECT_EQ(p.Get("speed"), "90");
  std::remove(path.c_str());
}

// Over 64 KiB it is no settings file of the game's: refused whole, and never written over.
TEST(Prefs, AFileOver64KiBIsRefusedAndLeftAsItIs) {
  const std::string path = TempPath("_big.conf");
  const std::string text = "speed = 90\n" + std::string(70 * 1024, '#') + "\n";
  WriteText(path, text);
  plat::Prefs p;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(p.Load(path));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("larger than 64 KiB"), std::string::npos) << err;
  EXPECT_EQ(err.find("line 0"), std::string::npos) << err;
  EXPECT_FALSE(p.Has("speed"));
  p.Set("speed", "75");
  std::string why;
  EXPECT_FALSE(p.Save(path, &why));
  EXPECT_NE(why.find("larger than 64 KiB"), std::string::npos) << why;
  EXPECT_EQ(ReadText(path), text);
  std::remove(path.c_str());
  EXPECT_FALSE(p.Load(path));  // missing: quietly the defaults
  EXPECT_TRUE(p.Entries().empty());
  EXPECT_TRUE(p.Refused().empty());
}

// A dotfiles link stays a link and its target gets the bytes; a save that cannot be written
// says why.
TEST(Prefs, ALinkStaysALinkAndAFailedSaveSaysWhy) {
  const std::string dir = TempPath("_link");
  std::filesystem::create_directories(dir + "/dotfiles");
  WriteText(dir + "/dotfiles/orvanto.conf", "# mine\nspeed = 100\n");
  std::filesystem::create_symlink("dotfiles/orvanto.conf", dir + "/settings.conf");
  plat::Prefs p;
  ASSERT_TRUE(p.Load(dir + "/settings.conf"));
  p.Set("speed", "60");
  ASSERT_TRUE(p.Save(dir + "/settings.conf"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/settings.conf"));
  EXPECT_EQ(ReadText(dir + "/dotfiles/orvanto.conf"), "# mine\nspeed = 60\n");
  if (geteuid() != 0) {  // root writes anywhere
    std::filesystem::permissions(dir + "/dotfiles", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string why;
    p.Set("speed", "75");
    EXPECT_FALSE(p.Save(dir + "/settings.conf", &why));
    EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
    EXPECT_EQ(ReadText(dir + "/dotfiles/orvanto.conf"), "# mine\nspeed = 60\n");
    std::filesystem::permissions(dir + "/dotfiles", std::filesystem::perms::owner_all);
  }
  std::filesystem::remove_all(dir);
}

TEST(Prefs, PathFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string keep = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(plat::Prefs::DefaultPath(), "/tmp/cfg/orvanto/settings.conf");
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  const char* oldHome = std::getenv("HOME");
  std::string keepHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(plat::Prefs::DefaultPath(), "/home/player/.config/orvanto/settings.conf");
  // HOME unset: the account's own home, never the current folder.
  unsetenv("HOME");
  EXPECT_EQ(plat::Prefs::DefaultPath(), plat::HomeFolder() + "/.config/orvanto/settings.conf");
  EXPECT_EQ(plat::Prefs::DefaultPath()[0], '/');
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
  if (old) setenv("XDG_CONFIG_HOME", keep.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
