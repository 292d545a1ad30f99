// The shared module: settings files, texts, music rotation, and the start-up and exit paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/app.h"
#include "platform/files.h"
#include "shell/lifecycle.h"
#include "shell/screen_set.h"
#include "shell/trans.h"
#include "support/fakes.h"

namespace fs = std::filesystem;

namespace {

// A new folder for each instance, deleted with everything in it when the instance goes out of
// scope. The path ends in a slash, so tests append file names to it directly.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/orvanto-shell-XXXXXX";
    path = std::string(mkdtemp(tmpl)) + "/";
  }
  ~TempFolder() { fs::remove_all(path); }
  std::string path;
};

// A file that gives no bytes and an empty file compare equal here; a test that must tell them
// apart has to ask fs::exists.
plat::Bytes Read(const std::string& p) { return plat::ReadFileBytes(p).value_or(plat::Bytes{}); }

struct FakeStory : StoryScreen {
  plat::Screen screen;
  std::vector<std::string> log;
  std::string caption;
  plat::Screen& View() override { return screen; }
  void BeginBij(int16_t n) override { log.push_back("BeginBij " + std::to_string(n)); }
  void LeaveIntro() override {}
  void SetCaptionText(const std::string& t) override { caption = t; }
  void PlaceCaption() override { log.push_back("place"); }
  void RepaintCaption() override {}
  void StartOpening() override { log.push_back("opening"); }
};

// The maps gain an entry only when a caption is applied, so a count of 0 proves that an item was
// left alone. The flag `first` stands for the player's choice of hero, which ShutDown stores.
struct FakeMenu : FrontEndScreen {
  plat::Screen screen;
  std::map<int, std::string> cmd;
  std::map<std::string, std::string> labels;
  bool first = true;
  plat::Screen& View() override { return screen; }
  void ApplyCaption(int i, const std::string& t) override { cmd[i] = t; }
  void ApplyLabelCaption(const std::string& l, const std::string& t) override { labels[l] = t; }
  void ShowEndPanel(const std::string&, const std::string&, const std::string&) override {}
  void Uitgespeeld() override {}
  bool FirstHeroSelected() const override { return first; }
};

// Loaded follows from the number of Load calls, so code that asks before loading sees the first
// load take effect, and a second load would show in the count.
struct FakeGame : GameScreen {
  plat::Screen screen;
  int loads = 0;
  plat::Screen& View() override { return screen; }
  void Load() override { ++loads; }
  bool Loaded() const override { return loads > 0; }
  void Begin(const std::string&, int16_t, uint8_t, int16_t, float) override {}
};

// Wires a Trans to fakes and to a folder of its own, anew for each test. Trans is declared last
// and so destroyed first, while the services and screens it points to still exist.
struct Shell : ::testing::Test {
  TempFolder folder;
  fake::Services services;
  FakeStory story;
  FakeMenu menu;
  FakeGame game;
  Trans trans;
  void SetUp() override {
    trans.sys = services.System();
    trans.appFolder = folder.path;
    trans.dataFolder = folder.path;
    trans.intro = &story;
    trans.menu = &menu;
    trans.form1 = &game;
  }
};

}  // namespace

TEST_F(Shell, SettingsRoundTripByteExactAndKeepLongerTail) {
  trans.language = 1;
  trans.musicOn = 0;
  trans.soundOn = -1;
  ASSERT_TRUE(trans.WriteSettings());
  // Three 16-bit numbers, low byte first, in the order language, music, sound: 1 is 01 00, and -1
  // is FF FF.
  EXPECT_EQ(Read(folder.path + "orvanto2.ini"), (plat::Bytes{1, 0, 0, 0, 0xFF, 0xFF}));

  // A longer file keeps the bytes beyond what is written.
  ASSERT_TRUE(plat::WriteInPlace(folder.path + "orvanto.ini", {9, 9, 7, 7}));
  // The hero pick is a single 16-bit number, so it replaces 9, 9 and leaves 7, 7 in place.
  ASSERT_TRUE(trans.WriteHeroPick(2));
  EXPECT_EQ(Read(folder.path + "orvanto.ini"), (plat::Bytes{2, 0, 7, 7}));
  EXPECT_EQ(trans.ReadHeroPick(), 2);
}

// Each setting falls back by itself when its two bytes are absent. The bytes 2, 0, 1, 0 give
// language 2 and music 1, and the sound keeps its default of -1.
TEST_F(Shell, SettingsMissingOrShortKeepDefaults) {
  struct Case { plat::Bytes file; int16_t language, musicOn, soundOn; };
  const Case cases[] = {
      {{}, 0, -1, -1},                    // empty: defaults
      {{1, 0}, 1, -1, -1},                // language only
      {{2, 0, 1, 0}, 2, 1, -1},           // a stored 2 is Dutch; music 1 is "off" for the player
      {{0, 0, 0, 0, 1, 0, 5, 5}, 0, 0, 1},  // longer than six bytes: the tail is ignored
  };
  trans.ReadSettings();  // no file at all
  EXPECT_EQ(trans.language, 0);
  EXPECT_EQ(trans.musicOn, -1);
  EXPECT_EQ(trans.soundOn, -1);
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::WriteInPlace(folder.path + "orvanto2.ini", c.file) || c.file.empty());
    // The read must meet a file that exists with zero length, a different case from the missing
    // file above. WriteInPlace may refuse empty data, so fopen with "wb" creates the file in
    // either event.
    if (c.file.empty()) { std::FILE* f = std::fopen((folder.path + "orvanto2.ini").c_str(), "wb"); std::fclose(f); }
    // A value no case expects, so a read that left the language untouched would fail even where
    // the default 0 is wanted.
    trans.language = 77;
    trans.ReadSettings();
    EXPECT_EQ(trans.language, c.language);
    EXPECT_EQ(trans.musicOn, c.musicOn);
    EXPECT_EQ(trans.soundOn, c.soundOn);
    fs::remove(folder.path + "orvanto2.ini");
  }
  EXPECT_EQ(trans.ReadHeroPick(), 1);  // missing orvanto.ini: the first hero's tab
}

// A number that is not negative gets a space where the minus sign would stand, and negative zero
// counts as zero. The float 0.1f widened to double is about 0.10000000149, so the text has to come
// from the float's precision to read " 0.1".
TEST(Texts, NumberTextWritesPlainDecimals) {
  const struct {
    double n;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {5, " 5"},
      {-126, "-126"},
      {1234, " 1234"},
      {37.0f, " 37"},                     // whole-number times show no decimals
      {1234567.5f, " 1234567.5"},         // not " 1.23457e+06"
      {16777216.0f, " 16777216"},         // the first float past which not every whole number exists
      {4294967296.0f, " 4294967296"},     // a huge time from a file, still in digits
      {0.1f, " 0.1"},                     // a float's own digits, not its double's tail
      {-2.25, "-2.25"},
      {-0.0, " 0"},
      {std::nan(""), " ?"},  // damaged times from a file
      {INFINITY, " ?"},
      {-INFINITY, " ?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trans::NumberText(c.n), c.text) << c.n;
}

TEST(Texts, PickText) {
  Trans t;
  t.language = 0;
  EXPECT_EQ(t.PickText("ja", "yes"), "yes");
  t.language = 2;
  EXPECT_EQ(t.PickText("ja", "yes"), "ja");
}

TEST_F(Shell, MenuCaptionsFollowTheLanguage) {
  trans.language = 1;
  trans.ApplyMenuCaptions();
  EXPECT_EQ(menu.cmd[4], "-NIEUW SPEL-");
  EXPECT_EQ(menu.cmd[20], "-DOORGAAN-");
  EXPECT_EQ(menu.labels["Label1"], "KIES JE HELD");
  EXPECT_EQ(menu.cmd.count(8), 0u);   // "- © -" is left alone
  EXPECT_EQ(menu.cmd.count(11), 0u);  // set by the end of a world
  // Switches between 1 and 0, so the second call has to overwrite the captions that the first one
  // set.
  trans.language = int16_t(1 - trans.language);
  trans.ApplyMenuCaptions();
  EXPECT_EQ(menu.cmd[4], "-NEW GAME-");
  EXPECT_EQ(menu.cmd[1], "-EXIT-");
  EXPECT_EQ(menu.labels["Label13"], "OPTIONS");
}

TEST(Nearest, HalvesGoToEven) {
  EXPECT_EQ(Nearest(97.5), 98);
  EXPECT_EQ(Nearest(98.5), 98);
  EXPECT_EQ(Nearest(-0.5), 0);
  EXPECT_EQ(Nearest(-1.5), -2);
  EXPECT_EQ(Nearest(2.4999), 2);
}

// The song changes on the tick that finds one second left. The expected songs agree with a pick of
// 1 + int(3 * draw) that moves on by one, from 3 back to 1, when it equals the last song: last 3
// with draw 0.99 picks 3 again and so becomes 1, while last 1 with draw 0.5 picks 2 and keeps it.
TEST_F(Shell, MusicRotationNeverRepeatsAndFreezesWhenOff) {
  trans.musicOn = -1;
  trans.musicAlias = "orvmid0";
  trans.musicSecondsLeft = 2;
  trans.MusicTick();  // 2 -> 1: nothing changes
  EXPECT_TRUE(services.mci.commands.empty());
  struct Case { int16_t last; double draw; int16_t song; int16_t seconds; };
  const Case cases[] = {{0, 0.0, 1, 119}, {1, 0.5, 2, 200}, {3, 0.99, 1, 119}, {2, 0.5, 3, 285}, {1, 0.1, 2, 200}};
  for (const Case& c : cases) {
    services.mci.commands.clear();
    trans.lastSong = c.last;
    trans.musicSecondsLeft = 1;
    services.random.queue = {c.draw};
    // The tick changes the alias, so the name expected in the stop command must be saved
    // beforehand.
    std::string before = trans.musicAlias;
    trans.MusicTick();
    EXPECT_EQ(trans.lastSong, c.song);
    EXPECT_EQ(trans.musicSecondsLeft, c.seconds);
    EXPECT_EQ(services.mci.commands, (std::vector<std::string>{"stop " + before, "play orvmid" + std::to_string(c.song)}));
  }
  trans.musicOn = 0;
  trans.musicSecondsLeft = 1;
  services.mci.commands.clear();
  trans.MusicTick();
  EXPECT_EQ(trans.musicSecondsLeft, 1);
  EXPECT_TRUE(services.mci.commands.empty());
  // One second is still left from the check above, so if 1 counted as on, this tick would change
  // the song and send commands.
  trans.musicOn = 1;  // only exactly -1 counts as on
  trans.MusicTick();
  EXPECT_TRUE(services.mci.commands.empty());
}

// Walks the life of the program in order, each stage relying on the one before. The settings file
// asks for language 1, music on and sound off; the language decides the captions, and the music
// flag decides whether a song is opened and later closed.
TEST_F(Shell, StartUpLeaveIntroAndExitWriteTheFiles) {
  ASSERT_TRUE(plat::WriteInPlace(folder.path + "orvanto2.ini", {1, 0, 0xFF, 0xFF, 0, 0}));
  ASSERT_TRUE(plat::WriteInPlace(folder.path + "tempfile.tmp", {1, 2, 3}));
  StartUp(trans);
  EXPECT_EQ(trans.cursorCounter, -1);
  EXPECT_EQ(trans.language, 1);
  EXPECT_EQ(story.log.front(), "opening");
  EXPECT_EQ(menu.cmd[2], "-VERHAAL-");
  EXPECT_EQ(services.mci.commands,
            (std::vector<std::string>{"stop ", "close ", "open " + folder.path + "tarquel-the_sinister_maze.mid type sequencer alias orvmid0",
                                      "play orvmid0"}));
  EXPECT_EQ(trans.musicSecondsLeft, 179);

  // Called twice on purpose: the second call must find the game screen loaded and not load it
  // again.
  LeaveIntro(trans);
  LeaveIntro(trans);
  EXPECT_EQ(game.loads, 1);  // the game screen is created once
  EXPECT_EQ(story.caption, "Spel wordt geladen...");
  EXPECT_TRUE(menu.screen.visible);
  EXPECT_FALSE(story.screen.visible);
  EXPECT_FALSE(game.screen.visible);

  // With the first hero not selected, shut-down has to store 2 in orvanto.ini.
  menu.first = false;
  trans.soundOn = 0;
  services.mci.commands.clear();
  ShutDown(trans);
  EXPECT_FALSE(fs::exists(folder.path + "tempfile.tmp"));
  EXPECT_EQ(Read(folder.path + "orvanto.ini"), (plat::Bytes{2, 0}));
  EXPECT_EQ(Read(folder.path + "orvanto2.ini"), (plat::Bytes{1, 0, 0xFF, 0xFF, 0, 0}));
  // Only the current song is stopped, but all four aliases are closed, including those this run
  // did not open.
  EXPECT_EQ(services.mci.commands,
            (std::vector<std::string>{"stop orvmid0", "close orvmid0", "close orvmid1", "close orvmid2", "close orvmid3"}));
}

// Sound is on in this file and music is off, so the test also shows that the sound flag does not
// start the music.
TEST_F(Shell, MusicOffAtStartUpNeverOpensTheMenuSong) {
  ASSERT_TRUE(plat::WriteInPlace(folder.path + "orvanto2.ini", {0, 0, 0, 0, 0xFF, 0xFF}));
  StartUp(trans);
  EXPECT_TRUE(services.mci.commands.empty());
}

TEST(Folders, SeparatorAndDataFolder) {
  EXPECT_EQ(WithSeparator("/opt/game"), "/opt/game/");
  EXPECT_EQ(WithSeparator("/opt/game/"), "/opt/game/");
  EXPECT_EQ(WithSeparator("/opt/game//"), "/opt/game/");
  EXPECT_EQ(WithSeparator("/"), "/");
  TempFolder writable, data;
  EXPECT_EQ(ChooseDataFolder(writable.path), writable.path);
  // An installed game keeps the player's files apart even where it could write (as root).
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string keep = old ? old : "";
  setenv("XDG_DATA_HOME", data.path.c_str(), 1);
  EXPECT_EQ(ChooseDataFolder(writable.path, true), data.path + "orvanto/");
  EXPECT_TRUE(fs::is_directory(data.path + "orvanto"));
  if (old) setenv("XDG_DATA_HOME", keep.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(Files, NamesFromDataFilesStayInsideTheFolder) {
  const struct {
    const char* name;
    const char* path;
  } ok[] = {{"space01.jpg", "space01.jpg"}, {"end2.dat", "end2.dat"}, {"SH1 3.bmp", "SH1 3.bmp"},
            {"backgrounds/space01.jpg", "backgrounds/space01.jpg"}, {"a/b/c.gif", "a/b/c.gif"},
            {"x..y.gif", "x..y.gif"}, {"...gif", "...gif"}, {"sky\\deep.bmp", "sky/deep.bmp"},
            {"a\\b/c.gif", "a/b/c.gif"}};
  for (auto c : ok) {
    EXPECT_TRUE(plat::IsNameInsideFolder(c.name)) << c.name;
    EXPECT_EQ(plat::NameInsideFolder(c.name), c.path) << c.name;
  }
  for (const char* bad : {"", ".", "..", "../x.gif", "a/../../x.gif", "a/..", "./x.gif", "/etc/passwd", "//x.gif",
                          "a//b.gif", "a/", "c:x", "C:/x.gif", "C:\\x.gif", "\\x.gif", "\\\\server\\x.gif",
                          "..\\x.gif", "a\\..\\..\\x.gif", "a\\\\b.gif", "a\\", "a\tb.gif"}) {
    EXPECT_FALSE(plat::IsNameInsideFolder(bad)) << bad;
    EXPECT_EQ(plat::NameInsideFolder(bad), "") << bad;
  }
  EXPECT_FALSE(plat::IsNameInsideFolder(std::string("a\0/../x", 8)));
}

// Shut-down step 5: the story screen, the game screen and the front end are unloaded in that
// order when the program ends.
namespace {
// Shared by the probes' destructors and the test, which clears it before use and reads it after
// the screens are gone.
std::vector<std::string> unloaded;
// The number makes three distinct types out of one template, and each destructor records which
// screen it stood for.
template <int N>
struct ProbeScreen {
  explicit ProbeScreen(Trans&) {}
  ~ProbeScreen() { unloaded.push_back(N == 0 ? "story" : N == 1 ? "game" : "front end"); }
};
}  // namespace

TEST(ShutDownOrder, TheStoryThenTheGameScreenThenTheFrontEndAreUnloaded) {
  unloaded.clear();
  {
    // The inner block ends the screens' lives before the order is checked. Trans comes first so
    // that it outlives the screens built on it.
    Trans trans;
    ScreenSet<ProbeScreen<0>, ProbeScreen<1>, ProbeScreen<2>> screens(trans);
  }
  EXPECT_EQ(unloaded, (std::vector<std::string>{"story", "game", "front end"}));
}
