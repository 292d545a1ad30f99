// orvanto.sav and the slot list: captions, saving in place, loading, CANCEL.
#include <cstring>
#include <regex>

#include "frontend_fixture.h"

using fe::FrontEnd;

namespace {

struct Slot {
  int16_t world;
  uint8_t hero;
  int16_t score;
  float time;
};

plat::Bytes SlotFile(const std::vector<Slot>& slots) {
  plat::Bytes b;
  for (const Slot& s : slots) {
    b.push_back(uint8_t(s.world));
    b.push_back(uint8_t(uint16_t(s.world) >> 8));
    b.push_back(s.hero);
    b.push_back(uint8_t(s.score));
    b.push_back(uint8_t(uint16_t(s.score) >> 8));
    uint8_t f[4];
    std::memcpy(f, &s.time, 4);
    b.insert(b.end(), f, f + 4);
  }
  return b;
}

std::vector<Slot> DefaultSlots() {
  std::vector<Slot> slots;
  for (int i = 0; i < 10; ++i) slots.push_back({1, uint8_t(i % 2), 0, 0});
  return slots;
}

}  // namespace

TEST_F(FrontEnd, SlotCaptionsInBothLanguages) {
  std::vector<Slot> slots = DefaultSlots();
  slots[2] = {3, 0, 12, 50};
  slots[3] = {9, 1, -126, 50};
  WriteFile("orvanto.sav", SlotFile(slots));
  MenuForm& m = Start();
  Press(3);  // LOAD GAME
  EXPECT_EQ(m.Label5.caption, "LOAD GAME");
  EXPECT_EQ(m.Topper[0].caption, "Mr Zarvell in world 1 with 0 points");
  EXPECT_EQ(m.Topper[1].caption, "Quillon in world 1 with 0 points");
  EXPECT_EQ(m.Topper[2].caption, "Mr Zarvell in world 3 with 12 points");
  EXPECT_EQ(m.Topper[3].caption, "Quillon in world 9 with-126 points");
  Press(13);  // CANCEL back to the main menu
  EXPECT_TRUE(m.Picture2.visible);
  EXPECT_FALSE(m.HigToner.visible);
  trans.language = 1;
  Press(3);
  EXPECT_EQ(m.Label5.caption, "SPEL LADEN");
  EXPECT_EQ(m.Topper[2].caption, "Mr Zarvell in wereld 3 met 12 punten");
}

TEST_F(FrontEnd, SavingAfterAFailedWorldStoresTheFailedWorldInPlace) {
  // An older, longer file: the other records are rewritten as read, and the tail stays.
  std::vector<Slot> slots = DefaultSlots();
  slots[7] = {12, 1, 300, 900};
  plat::Bytes old = SlotFile(slots);
  old.resize(120, 0xAB);
  WriteFile("orvanto.sav", old);
  MenuForm& m = Start();
  // World 5 was started with 40 points at 300 s and failed: the record stays as it was.
  trans.pendingWorld = 5;
  trans.pendingHero = 1;
  trans.pendingScore = 40;
  trans.pendingTime = 300;
  m.ShowEndPanel("FAILED", "You failed. Your space orvanto is destroyed. Try again.", "-AGAIN-");
  Press(12);  // SAVE GAME
  EXPECT_FALSE(m.Picture3.visible);
  EXPECT_TRUE(m.HigToner.visible);
  EXPECT_EQ(m.Label5.caption, "SAVE GAME");
  m.TopperMouseDown(3, 2);  // right button: nothing
  EXPECT_EQ(FileBytes("orvanto.sav"), old);
  m.MouseDown(1, 0, 0, &m.Topper[3]);
  slots[3] = {5, 1, 40, 300};
  plat::Bytes expected = SlotFile(slots);
  expected.resize(120, 0xAB);
  EXPECT_EQ(FileBytes("orvanto.sav"), expected);
  EXPECT_EQ(Played("baf.wav"), 1);
  EXPECT_EQ(m.Topper[3].caption, "Quillon in world 5 with 40 points");
  EXPECT_TRUE(m.HigToner.visible);  // still open for the next save

  trans.pendingScore = 41;
  trans.soundOn = 0;
  m.MouseDown(1, 0, 0, &m.Topper[3]);  // again into the same slot: the last values count
  slots[3].score = 41;
  expected = SlotFile(slots);
  expected.resize(120, 0xAB);
  EXPECT_EQ(FileBytes("orvanto.sav"), expected);
  EXPECT_EQ(Played("baf.wav"), 1);  // no sound with sound off

  Press(13);  // CANCEL: back to the end panel, texts unchanged
  EXPECT_TRUE(m.Picture3.visible);
  EXPECT_FALSE(m.HigToner.visible);
  EXPECT_EQ(m.Label3.caption, "FAILED");
  EXPECT_EQ(m.CMD[11].caption, "-AGAIN-");
  EXPECT_TRUE(game.begins.empty());
}

TEST_F(FrontEnd, LoadingStartsTheSlotsWorld) {
  std::vector<Slot> slots = DefaultSlots();
  slots[2] = {7, 1, -126, 99};
  WriteFile("orvanto.sav", SlotFile(slots));
  MenuForm& m = Start();
  services.waves.played.clear();
  trans.musicAlias = "orvmid0";
  Press(3);
  EXPECT_FALSE(m.Picture2.visible);
  m.MouseDown(1, 0, 0, &m.Topper[2]);
  ASSERT_EQ(game.begins.size(), 1u);
  EXPECT_EQ(game.begins[0], (fe::BeginCall{folder + "world7.wld", 7, 1, -126, 99.0f}));
  EXPECT_EQ(trans.pendingWorld, 7);
  EXPECT_EQ(trans.pendingHero, 1);
  EXPECT_EQ(trans.pendingScore, -126);
  EXPECT_EQ(trans.pendingTime, 99.0f);
  EXPECT_FALSE(m.HigToner.visible);
  EXPECT_FALSE(trans.ScreenShown(m));
  EXPECT_TRUE(trans.ScreenShown(game.screen));
  EXPECT_EQ(trans.cursorCounter, -1);
  EXPECT_TRUE(services.waves.played.empty());
  EXPECT_TRUE(services.mci.commands.empty());  // the music goes on unchanged
}

TEST_F(FrontEnd, MissingOrDamagedSaveFileGivesPlainWorldFileNames) {
  struct Case { plat::Bytes file; int slot; std::string level; int16_t world; uint8_t hero; };
  std::vector<Slot> damaged = DefaultSlots();
  damaged[0] = {-5, 0, 0, 0};
  damaged[1] = {300, 200, 0, 0};
  damaged[2] = {-32768, 0, 0, 0};
  plat::Bytes shortFile = SlotFile({{4, 0, 10, 5}});
  shortFile.push_back(9);  // half a record
  const Case cases[] = {
      {{}, 1, "world1.wld", 1, 1},  // no file: the default slot of hero 1
      {SlotFile(damaged), 0, "world5.wld", -5, 0},  // the bare digits: the sign is dropped
      {SlotFile(damaged), 1, "world300.wld", 300, 1},  // hero 200 is Quillon, handed on as 1
      {SlotFile(damaged), 2, "world32768.wld", -32768, 0},
      {shortFile, 0, "world4.wld", 4, 0},
      {shortFile, 1, "world1.wld", 1, 1},  // records the file does not hold whole keep the default
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder + "orvanto.sav");
    if (!c.file.empty()) WriteFile("orvanto.sav", c.file);
    game.begins.clear();
    MenuForm& m = Start();
    Press(3);
    m.MouseDown(1, 0, 0, &m.Topper[c.slot]);
    ASSERT_EQ(game.begins.size(), 1u);
    EXPECT_EQ(game.begins[0].level, folder + c.level);
    EXPECT_EQ(game.begins[0].levelNr, c.world);
    EXPECT_EQ(game.begins[0].hero, c.hero);
    EXPECT_TRUE(std::regex_match(game.begins[0].level.substr(folder.size()), std::regex("world[0-9]+\\.wld")));
  }
}
