/*
 * Checks the settings store by sending values through a text file and back, and by feeding it text
 * it must refuse. Bad values give the caller's fallback, and a failed load leaves the store empty.
 * The tests that touch the disk put the process id in their paths, so test processes running side
 * by side do not share files.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

TEST(Prefs, DamagedFileGivesTheDefaults) {
  std::string path = TempPath(".conf");
  // Three texts start with a good line, which must not survive the bad one after it.
  for (std::string text : {std::string("scale = fill\nthis line has no equals sign\n"),
                           std::string("scale = fill\n= no key\n"), std::string("ok = 1\nbad = a\x01b\n"),
                           std::string(70 * 1024, 'x')}) {
    WriteText(path, text);
    plat::Prefs p;
    p.Set("left over", "x");
    EXPECT_FALSE(p.Load(path));
    EXPECT_TRUE(p.Entries().empty());
  }
  WriteText(path, "# a comment\n\n  scale =  sharp  \r\n");
  plat::Prefs p;
  EXPECT_TRUE(p.Load(path));
  EXPECT_EQ(p.Get("scale"), "sharp");
  std::remove(path.c_str());
  EXPECT_FALSE(p.Load(path));  // missing: quietly the defaults
  EXPECT_TRUE(p.Entries().empty());
}

TEST(Prefs, PathFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied, because a later setenv may invalidate the string getenv returned.
  std::string keep = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(plat::Prefs::DefaultPath(), "/tmp/cfg/orvanto/settings.conf");
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(plat::Prefs::DefaultPath(), "/home/player/.config/orvanto/settings.conf");
  if (old) setenv("XDG_CONFIG_HOME", keep.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
