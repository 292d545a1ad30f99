// The player's world files through the validator, and world sets: what is played in which
// order, and where a set keeps its progress.
#include "editor/world_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/edit_model.h"
#include "editor/world_set.h"
#include "platform/files.h"
#include "shell/trans.h"
#include "tests/editor/scratch.h"

namespace fs = std::filesystem;

namespace {


// A playable world: walled, start and exit in one room, with everything the text keeps.
worlds::World Room() {
  worlds::World w = editor::EditModel::Blank();
  w.title = "Room";
  w.narrow = "on purpose";
  w.proven = "Mr Zarvell 3.00 s health 100, Quillon 2.50 s health 100";
  // Three different bytes, so a swap of red and blue in the binary file would show.
  w.colour = 0x123456;
  w.at(5, 5) = editor::kStart;
  w.at(9, 5) = 11;
  w.at(20, 20) = editor::kUfo;
  return w;
}

// Reads the raw bytes. A missing file comes back as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Scratch, TextKeepsEverythingAndBinaryKeepsWhatTheGameReads) {
  const worlds::World w = Room();
  std::string error;
  ASSERT_TRUE(editor::SaveWorldFile(dir + "room.txt", w, &error)) << error;
  ASSERT_TRUE(editor::SaveWorldFile(dir + "room.wld", w, &error)) << error;

  auto text = editor::LoadWorldFile(dir + "room.txt", &error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(*text, w);
  // The text form keeps the proof on a line of its own that starts with a semicolon.
  EXPECT_NE(ReadAll(dir + "room.txt").find("\n; proven: Mr Zarvell 3.00 s health 100, Quillon 2.50 s health 100\n"),
            std::string::npos);

  // The binary file is the game's: "WLD", the map, the state, 0x00BBGGRR and the name.
  const std::string bin = ReadAll(dir + "room.wld");
  // 1621 bytes in all. The 40 x 40 map starts at 3, the state at 1603, the colour at 1605 and the
  // 11 characters of the name at 1610.
  ASSERT_EQ(bin.size(), 3u + 1600 + 2 + 4 + 1 + 11);
  EXPECT_EQ(bin.substr(0, 3), "WLD");
  // The map is stored row by row, so tile (x, y) is at 3 + 40 * y + x, here byte 208. The start
  // marker is stored as 2.
  EXPECT_EQ(uint8_t(bin[3 + 40 * 5 + 5]), 2);
  // The low byte of the state: -100 is kept as 156.
  EXPECT_EQ(uint8_t(bin[1603]), uint8_t(-100 & 255));
  EXPECT_EQ(uint8_t(bin[1605]), 0x12);  // red first
  EXPECT_EQ(uint8_t(bin[1607]), 0x56);
  EXPECT_EQ(bin.substr(1610), "space01.jpg");
  auto binary = editor::LoadWorldFile(dir + "room.wld", &error);
  ASSERT_TRUE(binary) << error;
  worlds::World playable = w;
  // The binary form has no place for these three texts. They are emptied in the copy so that the
  // comparison still covers every other field.
  playable.title = playable.narrow = playable.proven = "";
  EXPECT_EQ(*binary, playable);
  // Both read back as valid worlds.
  EXPECT_TRUE(worlds::Validate(*text, "room").empty());
  EXPECT_TRUE(worlds::Validate(*binary, "room").empty());
}

TEST_F(Scratch, AFaultSurvivesTheRoundTripOnItsTile) {
  worlds::World w = Room();
  // Column 0 and row 17 differ, so a reader or writer that swapped x and y would report another
  // tile.
  w.at(0, 17) = 0;  // a hole in the left border
  for (const char* name : {"hole.txt", "hole.wld"}) {
    std::string error;
    ASSERT_TRUE(editor::SaveWorldFile(dir + name, w, &error));
    auto back = editor::LoadWorldFile(dir + name, &error);
    ASSERT_TRUE(back) << error;
    auto faults = worlds::Validate(*back, name);
    // Has to stop the test when it fails, because faults[0] is read next.
    ASSERT_EQ(faults.size(), 1u) << name;
    EXPECT_EQ(faults[0].kind, worlds::FaultKind::OpenBorder);
    EXPECT_EQ(faults[0].x, 0);
    EXPECT_EQ(faults[0].y, 17);
  }
}

TEST_F(Scratch, ASaveReplacesTheWholeFile) {
  // A text file shorter than the old one leaves nothing of the old tail behind.
  std::ofstream(dir + "w.txt") << std::string(5000, 'x');
  std::string error;
  ASSERT_TRUE(editor::SaveWorldFile(dir + "w.txt", Room(), &error));
  EXPECT_EQ(ReadAll(dir + "w.txt"), worlds::ToText(Room()));
}

TEST_F(Scratch, OpeningRefusesWhatIsNotAWorld) {
  std::ofstream(dir + "junk.txt") << "not a world\n";
  // Starts with the right three letters but holds only 100 of the map's 1600 tiles, so checking
  // the letters alone would let it through.
  std::ofstream(dir + "cut.wld") << "WLD" << std::string(100, '\0');
  std::string error;
  EXPECT_FALSE(editor::LoadWorldFile(dir + "junk.txt", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(editor::LoadWorldFile(dir + "cut.wld", &error));
  EXPECT_FALSE(editor::LoadWorldFile(dir + "missing.txt", &error));
}

TEST_F(Scratch, BareNamesGoToThePlayersWorldsFolder) {
  // Resolving a bare name also creates the worlds folder, as the next check shows. The write of
  // "plain" further down depends on that.
  EXPECT_EQ(editor::ResolveWorldPath("mine.txt"), dir + "data/orvanto/worlds/mine.txt");
  EXPECT_TRUE(fs::is_directory(dir + "data/orvanto/worlds"));
  EXPECT_EQ(editor::ResolveWorldPath("/elsewhere/a.wld"), "/elsewhere/a.wld");
  // Without an extension a name is a text world, so a set finds it; a file of that name stays.
  EXPECT_EQ(editor::ResolveWorldPath("mine"), dir + "data/orvanto/worlds/mine.txt");
  std::ofstream(dir + "data/orvanto/worlds/plain") << "x";
  // The file now exists under its bare name, so no ".txt" is added, unlike "mine" above.
  EXPECT_EQ(editor::ResolveWorldPath("plain"), dir + "data/orvanto/worlds/plain");
}

TEST_F(Scratch, BackgroundsComeFromBothFoldersButNotTheGamesOwnPictures) {
  fs::create_directories(dir + "game");
  fs::create_directories(dir + "mine");
  for (const char* f : {"game/space01.jpg", "game/health.jpg", "game/tile3.gif", "mine/nebula.gif", "mine/notes.txt"})
    std::ofstream(dir + f) << "x";
  // health.jpg and tile3.gif are left out although they are pictures, and notes.txt because it
  // isn't one. The two folders are merged into one sorted list, so nebula.gif comes first.
  EXPECT_EQ(editor::BackgroundChoices(dir + "game/", dir + "mine/"),
            (std::vector<std::string>{"nebula.gif", "space01.jpg"}));
  auto exists = editor::BackgroundIn(dir + "game/", dir + "mine/");
  EXPECT_TRUE(exists("nebula.gif"));
  EXPECT_TRUE(exists("space01.jpg"));
  // The path does lead to an existing file, yet a name that climbs out of its folder is refused.
  EXPECT_FALSE(exists("../mine/nebula.gif"));
  EXPECT_FALSE(exists("absent.jpg"));
}

TEST_F(Scratch, ASetPlaysItsWorldsInNameOrderAndLeavesBrokenOnesOut) {
  const std::string set = dir + "set/";
  fs::create_directories(set);
  worlds::World first = Room(), second = Room();
  // One extra tile makes the two maps differ, so the order of the set can be told from its
  // contents.
  second.at(30, 30) = 10;
  std::string error;
  // Saved in reverse order and in two formats, so neither the time of saving nor the extension can
  // pass for name order.
  ASSERT_TRUE(editor::SaveWorldFile(set + "b-second.txt", second, &error));
  ASSERT_TRUE(editor::SaveWorldFile(set + "a-first.wld", first, &error));
  std::ofstream(set + "c-broken.txt") << "map:\n";
  std::ofstream(set + "readme.md") << "not a world";

  auto s = editor::PrepareWorldSet(set, &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->files.size(), 2u);
  // Only the maps are compared, since the .wld file doesn't keep the title and the other texts.
  EXPECT_EQ(editor::LoadWorldFile(s->files[0], &error)->map, first.map);
  EXPECT_EQ(editor::LoadWorldFile(s->files[1], &error)->map, second.map);
  // The broken world earns a note, while readme.md is passed over without one.
  ASSERT_EQ(s->notes.size(), 1u);
  EXPECT_NE(s->notes[0].find("c-broken.txt"), std::string::npos);
  EXPECT_EQ(s->progressFolder, set);  // a folder the player may write keeps its own progress
  EXPECT_EQ(s->pictureFolder, set);
  editor::RemoveScratch(*s);
  // Only the scratch folder has to go; the player's set folder isn't what RemoveScratch is checked
  // on.
  EXPECT_FALSE(fs::exists(s->scratch));
}

TEST_F(Scratch, OneFileKeepsItsProgressUnderThePlayersData) {
  std::string error;
  ASSERT_TRUE(editor::SaveWorldFile(dir + "solo.txt", Room(), &error));
  auto s = editor::PrepareWorldSet(dir + "solo.txt", &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->files.size(), 1u);
  // The folder is named after the file without its extension, and preparing the set creates it.
  EXPECT_EQ(s->progressFolder, dir + "data/orvanto/sets/solo/");
  EXPECT_TRUE(fs::is_directory(s->progressFolder));
  editor::RemoveScratch(*s);
  EXPECT_FALSE(editor::PrepareWorldSet(dir + "nothing-here", &error));
  fs::create_directories(dir + "empty");
  // A folder without worlds is refused just like a path that doesn't exist, so a set that was
  // prepared has something to play.
  EXPECT_FALSE(editor::PrepareWorldSet(dir + "empty", &error));
}

// Compares path strings only; none of these folders has to exist.
TEST(WorldSetPaths, ASetNeverReadsOrWritesTheGamesOwnProgress) {
  Trans trans;
  trans.appFolder = "/game/";
  trans.dataFolder = "/data/";
  trans.worldSet = {"/scratch/1.wld", "/scratch/2.wld"};
  trans.progressFolder = "/set/";
  // Reading and writing must agree on the set's folder. If only one of them did, a set would load
  // the game's progress or overwrite it.
  for (const char* name : {"orvanto.sav", "orvanto.hig", "tempfile.tmp"}) {
    EXPECT_EQ(trans.ReadPath(name), std::string("/set/") + name);
    EXPECT_EQ(trans.WritePath(name), std::string("/set/") + name);
  }
  // The player's settings are the same whatever is played.
  EXPECT_EQ(trans.WritePath("orvanto2.ini"), "/data/orvanto2.ini");
  EXPECT_EQ(trans.WorldFile(2), "/scratch/2.wld");
  // Worlds are numbered from 1, so in a set of two, number 3 is past the end and gives an empty
  // path.
  EXPECT_EQ(trans.WorldFile(3), "");
  EXPECT_EQ(trans.LastWorld(), 2);
  // With worldSet left empty, the numbered files in the game's own folder are used and the last
  // world is 18.
  Trans game;
  game.appFolder = "/game/";
  EXPECT_EQ(game.WorldFile(7), "/game/world7.wld");
  EXPECT_EQ(game.LastWorld(), 18);
}

}  // namespace
