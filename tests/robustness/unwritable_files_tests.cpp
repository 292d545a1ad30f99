// When the game cannot write its files (a folder where the file should be, a data folder
// that is gone), it says nothing untrue: no confirming sound for a save that was not kept,
// the slot list shows what the file really holds, and the settings report the failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz_menu.h"

namespace {

namespace fs = std::filesystem;

struct Blocker {
  const char* what;
  void (*apply)(const std::string& folder);
  bool moveDataFolder;  // point the data folder somewhere that does not exist
};

const Blocker kBlockers[] = {
    {"a folder named like the save file", [](const std::string& f) { fs::create_directory(f + "orvanto.sav"); }, false},
    {"a link to a save file in a folder that is gone",
     [](const std::string& f) { fs::create_symlink("gone/orvanto.sav", f + "orvanto.sav"); }, false},
    {"a data folder that no longer exists", [](const std::string&) {}, true},
};

TEST(UnwritableFiles, SavingASlotThatIsNotKeptPlaysNoConfirmingSound) {
  for (const Blocker& b : kBlockers) {
    SCOPED_TRACE(b.what);
    fuzz::MenuRig rig;
    b.apply(rig.dir.path);
    if (b.moveDataFolder) rig.trans.dataFolder = rig.dir.path + "gone/";
    rig.trans.soundOn = -1;
    rig.trans.pendingWorld = 7;
    rig.trans.pendingScore = 42;
    rig.fakes.waves.played.clear();
    rig.menu->OpenSlotList(true);
    rig.menu->SlotClicked(2);
    for (const auto& [path, async] : rig.fakes.waves.played) EXPECT_EQ(path.find("baf.wav"), std::string::npos);
    // The list reads the file back: the slot shows the default, not the save that failed.
    EXPECT_EQ(rig.menu->slotWorld[2], 1);
    EXPECT_TRUE(rig.menu->Saving());
  }
}

TEST(UnwritableFiles, ASaveThatIsKeptIsConfirmed) {
  fuzz::MenuRig rig;
  rig.trans.soundOn = -1;
  rig.trans.pendingWorld = 7;
  rig.fakes.waves.played.clear();
  rig.menu->OpenSlotList(true);
  rig.menu->SlotClicked(2);
  ASSERT_EQ(rig.fakes.waves.played.size(), 1u);
  EXPECT_EQ(rig.fakes.waves.played[0].first, rig.dir.path + "baf.wav");
  EXPECT_EQ(rig.menu->slotWorld[2], 7);
}

TEST(UnwritableFiles, SettingsAndHighScoresReportAWriteThatFailed) {
  fuzz::MenuRig rig;
  for (const char* name : {"orvanto2.ini", "orvanto.ini", "orvanto.hig"}) fs::create_directory(rig.dir.path + name);
  EXPECT_FALSE(rig.trans.WriteSettings());
  EXPECT_FALSE(rig.trans.WriteHeroPick(2));
  EXPECT_FALSE(rig.menu->WriteHighScores());
  // Reading them gives the defaults.
  rig.trans.language = 5;
  rig.trans.ReadSettings();
  EXPECT_EQ(rig.trans.language, 0);
  EXPECT_EQ(rig.trans.ReadHeroPick(), 1);
  rig.menu->ReadHighScores();
  EXPECT_EQ(rig.menu->topName[1], " ");
  // No temporary file is left behind by a failed write.
  for (const auto& e : fs::directory_iterator(rig.dir.path)) EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace
