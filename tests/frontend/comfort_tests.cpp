// The controls panel beside the menus (rebinding, the assist speed, what the settings file
// keeps) and a run at an assist speed: no high score, a note on the finished-game panel, and
// saves that remember it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "frontend_fixture.h"
#include "platform/font.h"
#include "platform/prefs.h"

namespace fe {
namespace {

class Comfort : public FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    trans.comfort.path = folder + "config/orvanto/settings.conf";
  }
  MenuForm& OpenControls() {
    MenuForm& m = Start();
    m.KeyDown(menu::kControlsKey, 0);
    return m;
  }
  std::string Setting(const std::string& key) {
    plat::Prefs p;
    p.Load(trans.comfort.path);
    return p.Get(key);
  }
};

TEST_F(Comfort, F2OpensTheControlsFromTheMainMenuOnlyAndMainMenuReturns) {
  MenuForm& m = Start();
  m.Timer1Tick();
  Press(7);  // OPTIONS: F2 does nothing there
  m.KeyDown(menu::kControlsKey, 0);
  EXPECT_FALSE(m.controls.visible);
  Press(15);
  m.KeyDown(menu::kControlsKey, 0);
  EXPECT_TRUE(m.controls.visible);
  EXPECT_FALSE(m.Picture2.visible);
  EXPECT_EQ(m.controls.title.caption, "CONTROLS");
  m.MouseDown(1, 0, 0, &m.controls.backButton);
  EXPECT_FALSE(m.controls.visible);
  EXPECT_TRUE(m.Picture2.visible);
  // Esc is the way back as on the other panels.
  m.KeyDown(menu::kControlsKey, 0);
  m.KeyDown(plat::vk::Escape, 0);
  EXPECT_FALSE(m.controls.visible);
  EXPECT_TRUE(m.Picture2.visible);
}

TEST_F(Comfort, ABoxTakesTheNextKeySwapsAndIsKept) {
  MenuForm& m = OpenControls();
  plat::Label& fire1 = m.controls.cell[size_t(plat::Action::Fire)][0];
  plat::Label& thrust1 = m.controls.cell[size_t(plat::Action::Thrust)][0];
  EXPECT_EQ(fire1.caption, "Space");
  m.MouseDown(1, 0, 0, &fire1);
  EXPECT_EQ(fire1.caption, "?");
  m.KeyDown(plat::vk::Up, 0);  // Up thrusts now: thrust takes Space
  EXPECT_EQ(fire1.caption, "Up");
  EXPECT_EQ(thrust1.caption, "Space");
  EXPECT_EQ(trans.comfort.keys.GameCode(plat::KeyForCode(38), 38), 32);
  EXPECT_EQ(Setting("bind.fire"), "Up");
  EXPECT_EQ(Setting("bind.thrust"), "Space");

  // Esc keeps the box as it was; Delete empties it.
  m.MouseDown(1, 0, 0, &thrust1);
  m.KeyDown(plat::vk::Escape, 0);
  EXPECT_EQ(thrust1.caption, "Space");
  EXPECT_TRUE(m.controls.visible) << "the Esc that ends a wait does not leave the panel";
  m.MouseDown(1, 0, 0, &m.controls.cell[size_t(plat::Action::Thrust)][1]);
  m.KeyDown('W', 0);
  EXPECT_EQ(Setting("bind.thrust"), "Space, W");
  m.MouseDown(1, 0, 0, &thrust1);
  m.KeyDown(46, 0);
  EXPECT_EQ(thrust1.caption, "-");
  EXPECT_EQ(Setting("bind.thrust"), "none, W") << "the empty box keeps its place";

  // A second front end (the next start) reads them back; DEFAULTS puts every key back.
  Trans again;
  again.comfort.path = trans.comfort.path;
  again.comfort.Load();
  EXPECT_EQ(again.comfort.keys, trans.comfort.keys);
  m.MouseDown(1, 0, 0, &m.controls.resetButton);
  EXPECT_EQ(trans.comfort.keys, plat::KeyMap::Defaults());
  EXPECT_EQ(Setting("bind.fire"), "Space");
}

// The player's own lines stay as they were when the panel saves, and a save that cannot be
// written is shown in the game's error box, once, while the panel goes on working.
TEST_F(Comfort, APanelSaveKeepsThePlayersLinesAndAFailedOneIsShown) {
  std::filesystem::create_directories(folder + "config/orvanto");
  const std::string mine = "scale = 1\npause_on_focus_loss = 0  # comment\nmy.custom = keepme\nbind.left = A\n"
                           "this line is garbage\nbind.fire = Spacee\n";
  std::ofstream(trans.comfort.path, std::ios::binary) << mine;
  plat::Prefs read;
  ::testing::internal::CaptureStderr();
  read.Load(trans.comfort.path);
  trans.comfort.Load(read);
  ::testing::internal::GetCapturedStderr();
  MenuForm& m = OpenControls();
  m.MouseDown(1, 0, 0, &m.controls.speedButton);
  std::ifstream in(trans.comfort.path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine + "speed = 90\n");
  EXPECT_TRUE(services.dialogs.errors.empty());

  // The file turns into a folder: the save fails, the box says so once, the panel goes on.
  std::filesystem::remove(trans.comfort.path);
  std::filesystem::create_directory(trans.comfort.path);
  ::testing::internal::CaptureStderr();
  m.MouseDown(1, 0, 0, &m.controls.speedButton);
  m.MouseDown(1, 0, 0, &m.controls.speedButton);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(services.dialogs.errors.size(), 1u);
  EXPECT_NE(services.dialogs.errors[0].find("The settings could not be saved"), std::string::npos);
  EXPECT_NE(services.dialogs.errors[0].find("is a folder"), std::string::npos) << services.dialogs.errors[0];
  EXPECT_NE(err.find("could not be saved"), std::string::npos) << err;
  EXPECT_EQ(trans.comfort.assistSpeed, 60);
  EXPECT_TRUE(m.controls.visible);
}

TEST_F(Comfort, TheSpeedButtonGoesRoundTheFourSpeeds) {
  MenuForm& m = OpenControls();
  const char* captions[] = {"-SPEED 90 %-", "-SPEED 75 %-", "-SPEED 60 %-", "-SPEED 100 %-"};
  const char* kept[] = {"90", "75", "60", "100"};
  EXPECT_EQ(m.controls.speedButton.caption, "-SPEED 100 %-");
  for (int i = 0; i < 4; ++i) {
    m.MouseDown(1, 0, 0, &m.controls.speedButton);
    EXPECT_EQ(m.controls.speedButton.caption, captions[i]);
    EXPECT_EQ(Setting("speed"), kept[i]);
    EXPECT_EQ(m.controls.speedNote.caption.empty(), i == 3);
  }
  trans.language = 1;
  m.controls.Refresh();
  EXPECT_EQ(m.controls.speedButton.caption, "-SNELHEID 100 %-");
  EXPECT_EQ(m.controls.title.caption, "BESTURING");
  // The keys named by a word read in Dutch too; the file keeps SDL's names.
  const char* dutchKeys[] = {"Links", "Rechts", "Omhoog", "Spatie", "P"};
  for (int a = 0; a < plat::kActions; ++a) EXPECT_EQ(m.controls.cell[size_t(a)][0].caption, dutchKeys[a]);
}

// Each assist is off at first, turned on and off by its button beside SPEED and kept in the
// settings file; a value that does not read keeps it off.
TEST_F(Comfort, TheAssistButtonsTurnEachAssistOnAndKeepIt) {
  MenuForm& m = OpenControls();
  const char* keys[] = {"assist_dial_marks", "assist_rival_arrow", "assist_bright_shots"};
  const char* on[] = {"-DIAL MARKS: ON-", "-RIVAL ARROW: ON-", "-BRIGHT SHOTS: ON-"};
  EXPECT_EQ(trans.comfort.assists, Assists{});
  for (int i = 0; i < 3; ++i) {
    plat::Label& button = m.controls.assistButton[size_t(i)];
    EXPECT_NE(button.caption.find(": OFF-"), std::string::npos) << button.caption;
    m.MouseDown(1, 0, 0, &button);
    EXPECT_EQ(button.caption, on[i]);
    EXPECT_EQ(Setting(keys[i]), "1");
    EXPECT_TRUE(trans.comfort.Assist(i));
    for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(trans.comfort.Assist(j)) << "one button, one assist";
  }
  Trans again;
  again.comfort.path = trans.comfort.path;
  again.comfort.Load();
  EXPECT_EQ(again.comfort.assists, (Assists{true, true, true}));
  m.MouseDown(1, 0, 0, &m.controls.assistButton[1]);
  EXPECT_EQ(Setting("assist_rival_arrow"), "0");
  EXPECT_EQ(m.controls.assistButton[1].caption, "-RIVAL ARROW: OFF-");
  // Enter on a lit assist button presses it too.
  m.keyLit = &m.controls.assistButton[1];
  m.PressLit();
  EXPECT_TRUE(trans.comfort.assists.rivalArrow);
  std::ofstream(trans.comfort.path) << "assist_dial_marks = maybe\nassist_bright_shots = 2\n";
  again.comfort.Load();
  EXPECT_EQ(again.comfort.assists, Assists{});
}

// Every caption of the panel fits its box in both languages, with every choice shown.
TEST_F(Comfort, EveryCaptionFitsItsBoxInBothLanguages) {
  MenuForm& m = OpenControls();
  for (int language : {0, 1})
    for (bool on : {false, true})
      for (int speed : {100, 60}) {
        trans.language = int16_t(language);
        trans.comfort.assists = {on, on, on};
        trans.comfort.SetSpeed(speed);
        m.controls.Refresh();
        std::vector<plat::Label*> labels{&m.controls.title, &m.controls.keysHeader, &m.controls.padHeader,
                                         &m.controls.info, &m.controls.speedNote};
        for (plat::Label* l : m.controls.Items()) labels.push_back(l);
        for (plat::Label& l : m.controls.actionName) labels.push_back(&l);
        for (const plat::Label* l : labels) {
          const int room = l->width - (l->border ? 2 : 0);
          EXPECT_LE(plat::Font::Get(l->font).TextWidth(l->caption), room)
              << "\"" << l->caption << "\" in its " << l->width << "-px box";
        }
      }
}

// The stick and the D-pad always turn and thrust: the empty pad boxes of those rows name them.
TEST_F(Comfort, EmptyPadBoxesNameWhatThePadDoesAnyway) {
  MenuForm& m = OpenControls();
  auto pads = [&](plat::Action a) {
    return m.controls.cell[size_t(a)][2].caption + " " + m.controls.cell[size_t(a)][3].caption;
  };
  EXPECT_EQ(pads(plat::Action::TurnLeft), "Stick D-pad");
  EXPECT_EQ(pads(plat::Action::TurnRight), "Stick D-pad");
  EXPECT_EQ(pads(plat::Action::Thrust), "RT Stick");
  EXPECT_EQ(pads(plat::Action::Fire), "A -");
  EXPECT_EQ(pads(plat::Action::Pause), "Start -");
  plat::KeyMap map = plat::KeyMap::Defaults();
  map.BindPad(plat::Action::TurnLeft, 0, plat::PadButton::X);
  trans.comfort.SetKeys(map);
  m.controls.Refresh();
  EXPECT_EQ(pads(plat::Action::TurnLeft), "X Stick");
}

TEST_F(Comfort, TheMenuKeysReachTheBoxes) {
  MenuForm& m = OpenControls();
  m.KeyDown(plat::vk::Down, 0);  // the first box, top left
  ASSERT_EQ(m.LitItem(), &m.controls.cell[0][0]);
  m.KeyDown(plat::vk::Right, 0);
  ASSERT_EQ(m.LitItem(), &m.controls.cell[0][1]);
  m.KeyDown(plat::vk::Enter, 0);
  EXPECT_TRUE(m.controls.Waiting());
  m.KeyDown('A', 0);
  EXPECT_EQ(m.controls.cell[0][1].caption, "A");
  EXPECT_EQ(trans.comfort.keys.GameCode(plat::KeyForCode(65), 65), 37);
}

// The finished game after a run, with the table's file as the front end left it.
class AssistedRun : public FrontEnd {
 protected:
  MenuForm& Finish(bool assisted) {
    MenuForm& m = Start();
    trans.comfort.runAssisted = assisted;
    trans.pendingScore = 500;
    trans.pendingTime = 900;
    m.Uitgespeeld();
    m.Timer1Tick();
    return m;
  }
};

TEST_F(AssistedRun, EntersNoHighScoreAndThePanelSaysSo) {
  MenuForm& m = Finish(true);
  EXPECT_TRUE(m.assistNote.visible);
  EXPECT_EQ(m.assistNote.caption, "Assist speed: this run enters no high score.");
  EXPECT_EQ(m.assistNote.Lines().size(), 1u) << "the note fits its one line under the panel";
  EXPECT_TRUE(m.Label14.caption.rfind("Congratulations! You've finished Orvanto! You've got 500 points", 0) == 0)
      << "the panel's own text stays";
  Press(20);
  EXPECT_TRUE(services.dialogs.prompts.empty()) << "no name is asked";
  EXPECT_FALSE(Exists("orvanto.hig"));
  EXPECT_TRUE(m.RealHigh.visible);
  EXPECT_FALSE(m.assistNote.visible);
  trans.language = 1;
  m.Uitgespeeld();
  EXPECT_EQ(m.assistNote.caption, "Hulpsnelheid: deze keer geen topscore.");
  EXPECT_EQ(m.assistNote.Lines().size(), 1u);
}

TEST_F(AssistedRun, AFullSpeedRunStillEnters) {
  MenuForm& m = Finish(false);
  EXPECT_FALSE(m.assistNote.visible);
  Press(20);
  EXPECT_EQ(services.dialogs.prompts.size(), 1u);
  EXPECT_TRUE(Exists("orvanto.hig"));
}

TEST_F(AssistedRun, ARunIsMarkedByTheSpeedOfAnyWorldAndSavesRememberIt) {
  trans.comfort.path = folder + "settings.conf";
  MenuForm& m = Start();
  Press(4);
  trans.comfort.SetSpeed(75);
  Press(0);  // BEGIN GAME at 75 %
  EXPECT_TRUE(trans.comfort.runAssisted);
  trans.comfort.SetSpeed(100);
  m.ShowEndPanel("ACCOMPLISHED", "", "-CONTINUE-");
  Press(11);  // the next world at full speed: the run stays assisted
  EXPECT_TRUE(trans.comfort.runAssisted);

  m.ShowEndPanel("ACCOMPLISHED", "", "-CONTINUE-");
  Press(12);
  m.TopperMouseDown(3, 1);  // saved in slot 3 (the file keeps its layout)
  EXPECT_EQ(FileBytes("orvanto.sav").size(), 90u);
  m.CancelSlotList();
  Press(10);
  Press(4);
  Press(0);  // a new game at full speed is a run of its own
  EXPECT_FALSE(trans.comfort.runAssisted);
  m.ShowEndPanel("FAILED", "", "-AGAIN-");
  Press(10);
  Press(3);
  m.TopperMouseDown(3, 1);  // loading slot 3 brings the mark back
  EXPECT_TRUE(trans.comfort.runAssisted);

  // The next start knows the save too.
  Trans again;
  again.comfort.path = trans.comfort.path;
  again.comfort.Load();
  EXPECT_EQ(again.comfort.assistedSaves, trans.comfort.assistedSaves);
  EXPECT_EQ(again.comfort.assistedSaves.size(), 1u);
}

// A mark belongs to the one save it was made for: the slot's bytes in that save file. A slot
// saved again, a save file changed or deleted, another data folder with the same bytes, or a
// stale mark of an earlier version never makes a full-speed game an assisted one, which would
// keep it from the high scores.
TEST_F(AssistedRun, AStaleMarkCannotTouchAnotherSave) {
  trans.comfort.path = folder + "settings.conf";
  const std::string earlier = "assisted_saves = 1023\n";  // every slot, as an earlier version kept them
  WriteFile("settings.conf", plat::Bytes(earlier.begin(), earlier.end()));
  trans.comfort.Load();
  MenuForm& m = Start();
  auto saveIn = [&](int slot, bool assisted) {
    trans.comfort.runAssisted = assisted;
    m.ShowEndPanel("ACCOMPLISHED", "", "-CONTINUE-");
    Press(12);
    m.TopperMouseDown(slot, 1);
    m.CancelSlotList();
    Press(10);
  };
  auto loads = [&](int slot) {
    Press(3);
    m.TopperMouseDown(slot, 1);
    const bool assisted = trans.comfort.runAssisted;
    m.ShowEndPanel("FAILED", "", "-AGAIN-");
    Press(10);
    return assisted;
  };
  trans.pendingWorld = 5, trans.pendingScore = 5, trans.pendingTime = 300;
  saveIn(0, false);
  EXPECT_FALSE(loads(0)) << "the earlier version's slot numbers mark nothing";
  saveIn(3, true);
  EXPECT_TRUE(loads(3));
  plat::Prefs kept;
  kept.Load(trans.comfort.path);
  EXPECT_FALSE(kept.Has("assisted_saves"));
  EXPECT_FALSE(loads(0));
  // The same bytes in another data folder (a world set's) are another save.
  const std::string home = trans.dataFolder;
  std::filesystem::create_directories(folder + "set/");
  trans.dataFolder = folder + "set/";
  ASSERT_TRUE(plat::WriteInPlace(trans.WritePath("orvanto.sav"), FileBytes("orvanto.sav")));
  EXPECT_FALSE(loads(3));
  trans.dataFolder = home;
  EXPECT_TRUE(loads(3));
  // Saved over at full speed, the mark goes.
  saveIn(3, false);
  EXPECT_FALSE(loads(3));
  EXPECT_TRUE(trans.comfort.assistedSaves.empty());
  // A save file deleted, and the same slot of a new one: a full-speed game.
  trans.pendingScore = 7;
  saveIn(3, true);
  plat::RemoveFile(trans.WritePath("orvanto.sav"));
  EXPECT_FALSE(loads(3));
  EXPECT_TRUE(trans.comfort.assistedSaves.empty()) << "the stale mark is dropped";
  // Changed by another hand, the slot is another save too.
  saveIn(3, true);
  plat::Bytes bytes = FileBytes("orvanto.sav");
  bytes[9 * 3 + 3] ^= 1;  // its score
  ASSERT_TRUE(plat::WriteInPlace(trans.WritePath("orvanto.sav"), bytes));
  EXPECT_FALSE(loads(3));

  // Such a game, played on at full speed to the end, enters the high scores.
  Press(3);
  m.TopperMouseDown(3, 1);
  trans.pendingScore = 500;
  trans.pendingTime = 900;
  m.Uitgespeeld();
  Press(20);
  EXPECT_EQ(services.dialogs.prompts.size(), 1u);
  EXPECT_TRUE(Exists("orvanto.hig"));
  Trans again;
  again.comfort.path = trans.comfort.path;
  again.comfort.Load();
  EXPECT_TRUE(again.comfort.assistedSaves.empty());
}

// The about panel's own lines name the project and the credits file in either language, and
// every line fits its 398 px.
TEST_F(FrontEnd, AboutLinesNameTheProjectAndTheCredits) {
  MenuForm& m = Start();
  struct Case {
    int16_t language;
    const char* title;
    const char* maker;
    const char* credits;
    const char* helpers;
  } cases[] = {
      {0, "ABOUT THE CREATOR", "Orvanto, a game by the Orvanto team", "Fonts, soundfont, libraries: see CREDITS",
       "with help from the play testers"},
      {1, "OVER DE MAKER", "Orvanto, een spel van het Orvanto-team", "Letters, klanken, bibliotheken: zie CREDITS",
       "met hulp van de testspelers"},
  };
  for (const Case& c : cases) {
    trans.language = c.language;
    Press(8);
    EXPECT_EQ(m.Label6.caption, c.title);
    EXPECT_EQ(m.aboutLine[0].caption, c.maker);
    EXPECT_EQ(m.aboutLine[5].caption, c.credits);
    EXPECT_EQ(m.aboutLine[3].caption, c.helpers);
    for (const plat::Label& line : m.aboutLine) EXPECT_EQ(line.Lines().size(), 1u) << line.caption;
    Press(14);
  }
}

}  // namespace
}  // namespace fe
