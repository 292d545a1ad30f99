// The main menu: hover highlight, the hidden sound on EXIT, the pupils, captions and options,
// help and the story button.
#include <cmath>

#include "frontend_fixture.h"

using fe::FrontEnd;

namespace {

// Lit: yellow on #0000C0. A button that is not lit must show its normal white on #000040.
bool Lit(const plat::Label& b) {
  if (b.foreColor == fe::kLitText && b.backColor == fe::kLitButtonBack) return true;
  EXPECT_EQ(b.foreColor, plat::RGB(0xFF, 0xFF, 0xFF)) << "an unlit button's text";
  EXPECT_EQ(b.backColor, fe::kButtonBack) << "an unlit button's background";
  return false;
}

}  // namespace

TEST_F(FrontEnd, HoverLightsFromTheLeftAndTopEdgeButNotTheRightAndBottom) {
  MenuForm& m = Start();
  // NEW GAME on the main menu (panel at 281, 105) and BEGIN GAME on the hero panel, whose panel
  // sits at 251.5, 139: its button rectangle starts at the nearest pixel, 283.5 -> 284.
  struct Case { int cmd, x, y; bool lit; };
  const Case mainMenu[] = {
      {4, 433, 401, true}, {4, 587, 425, true}, {4, 432, 401, false}, {4, 433, 400, false},
      {4, 588, 401, false}, {4, 433, 426, false},
  };
  for (const Case& c : mainMenu) {
    MoveTo(c.x, c.y);
    EXPECT_EQ(Lit(m.CMD[c.cmd]), c.lit) << c.x << "," << c.y;
  }
  Press(4);  // NEW GAME: the hero panel
  const Case heroPanel[] = {
      {0, 284, 571, true}, {0, 283, 571, false}, {0, 505, 595, true}, {0, 506, 595, false}, {0, 284, 596, false},
  };
  for (const Case& c : heroPanel) {
    MoveTo(c.x, c.y);
    EXPECT_EQ(Lit(m.CMD[c.cmd]), c.lit) << c.x << "," << c.y;
  }
}

TEST_F(FrontEnd, ClickSoundsOncePerNewlyLitButtonAndOnlyWithSoundOn) {
  MenuForm& m = Start();
  MoveTo(440, 410);  // NEW GAME
  MoveTo(441, 411);  // still on it
  EXPECT_EQ(Played("click.wav"), 1);
  MoveTo(440, 440);  // LOAD GAME, the next button down
  EXPECT_EQ(Played("click.wav"), 2);
  EXPECT_TRUE(Lit(m.CMD[3]));
  EXPECT_FALSE(Lit(m.CMD[4]));

  trans.soundOn = 0;
  MoveTo(440, 410);
  EXPECT_TRUE(Lit(m.CMD[4]));
  EXPECT_EQ(Played("click.wav"), 2);

  // Rows of the slot list light their text only, with the same click.
  trans.soundOn = -1;
  Press(3);  // LOAD GAME
  const plat::Label& row = m.Topper[0];
  MoveTo(row.ScreenLeft() + 1, row.ScreenTop() + 1);
  EXPECT_EQ(row.foreColor, fe::kLitText);
  EXPECT_EQ(row.backColor, fe::kSlotRowBack);
  EXPECT_EQ(Played("click.wav"), 3);
}

TEST_F(FrontEnd, AStillPointerChangesNothingOnScreen) {
  MenuForm& m = Start();
  m.logo = plat::Picture(462, 557, plat::RGB(200, 200, 200));
  MoveTo(440, 410);
  uint64_t before = m.DeepVersion();
  MoveTo(440, 410);
  MoveTo(440, 410);
  EXPECT_EQ(m.DeepVersion(), before);
}

TEST_F(FrontEnd, NothingMovesWhileTheStoryIsShown) {
  MenuForm& m = Start();
  story.screen.visible = true;
  MoveTo(440, 410);
  EXPECT_FALSE(Lit(m.CMD[4]));
  EXPECT_EQ(Played("click.wav"), 0);
}

TEST_F(FrontEnd, EighthRightClickOnExitPlaysTheEasterEggAndNeverShutsDown) {
  Start();
  trans.soundOn = 0;  // the egg plays whatever the sound setting
  for (int i = 0; i < 7; ++i) Press(1, 2);
  EXPECT_EQ(Played("easter.egg", false), 0);
  Press(1, 2);
  EXPECT_EQ(Played("easter.egg", false), 1);
  for (int i = 0; i < 7; ++i) Press(1, 2);
  EXPECT_EQ(Played("easter.egg", false), 1);  // the ninth started a new count
  Press(1, 2);
  EXPECT_EQ(Played("easter.egg", false), 2);
  Press(1, 4);  // middle
  EXPECT_TRUE(services.mci.commands.empty());
  EXPECT_FALSE(Exists("orvanto2.ini"));
  Press(4, 4);  // a middle click on NEW GAME does nothing either
  EXPECT_FALSE(menu->Picture1.visible);
  EXPECT_TRUE(menu->Picture2.visible);
}

TEST_F(FrontEnd, PupilsFollowThePointer) {
  MenuForm& m = Start();
  const plat::Rgb face = plat::RGB(200, 200, 200);
  m.logo = plat::Picture(462, 557, face);
  const int eyeX = 281 + 218, eyeY = 105 + 70;  // eye 0 on the screen
  struct Case { int x, y; double px, py; };
  const Case cases[] = {
      {eyeX, eyeY - 100, 218, 68},  // straight above: 2 px up
      {eyeX, eyeY + 100, 218, 72},  // straight below
      {eyeX + 100, eyeY, 223, 70},  // level, to the right: 5 px right
  };
  for (const Case& c : cases) {
    MoveTo(c.x, c.y);
    EXPECT_NEAR(m.pupilX[0], c.px, 1e-9);
    EXPECT_NEAR(m.pupilY[0], c.py, 1e-9);
    EXPECT_EQ(m.Picture2.pic.GetPixel(int(c.px), int(c.py)), 0);  // the dot is drawn there
    EXPECT_EQ(m.Picture2.pic.GetPixel(int(c.px) + 8, int(c.py)), int64_t(face));
  }
  EXPECT_EQ(m.Picture2.pic.GetPixel(218, 64), int64_t(face));  // the first dot was wiped
  EXPECT_EQ(m.Picture2.pic.GetPixel(327, 144), int64_t(plat::RGB(0, 0, 255)));  // eye 2 is blue
}

TEST_F(FrontEnd, CaptionsFollowTheLanguageSwitch) {
  trans.language = 1;
  MenuForm& m = Start();
  EXPECT_EQ(m.CMD[4].caption, "-NIEUW SPEL-");
  EXPECT_EQ(m.CMD[19].caption, "-HOOFDMENU-");
  EXPECT_EQ(m.Label1.caption, "KIES JE HELD");
  EXPECT_EQ(m.CMD[8].caption, "- © -");
  Press(7);  // OPTIONS
  EXPECT_EQ(m.CMD[18].caption, "-NEDERLANDS-");
  Press(18);
  EXPECT_EQ(trans.language, 0);
  EXPECT_EQ(m.CMD[4].caption, "-NEW GAME-");
  EXPECT_EQ(m.CMD[0].caption, "-BEGIN GAME-");
  EXPECT_EQ(m.Label1.caption, "CHOOSE YOUR HERO");
  EXPECT_EQ(m.Label13.caption, "OPTIONS");
  EXPECT_EQ(m.CMD[8].caption, "- © -");
  EXPECT_EQ(m.CMD[16].caption, "-MUSIC ON-");
  EXPECT_EQ(m.CMD[18].caption, "-ENGLISH-");
  EXPECT_TRUE(m.OPT.visible);
  EXPECT_FALSE(m.Picture2.visible);

  // A stored 2 is Dutch; the switch gives -1, still Dutch, then 2 again.
  trans.language = 2;
  Press(18);
  EXPECT_EQ(trans.language, -1);
  EXPECT_EQ(m.CMD[4].caption, "-NIEUW SPEL-");
  EXPECT_EQ(m.CMD[18].caption, "-NEDERLANDS-");
  Press(18);
  EXPECT_EQ(trans.language, 2);
}

// Each choice of the options panel is in orvanto2.ini at once (a browser page reloaded never
// reaches the program's end), with the bytes the end writes: language, music, sound.
// On the desktop the options are written by the game's ways out only (the page, which can be
// closed without them, writes each choice at once: the browser tests hold that).
TEST_F(FrontEnd, AnOptionIsWrittenByTheWaysOutOnly) {
  Start();
  Press(7);  // OPTIONS
  for (int button : {18, 16, 17}) {  // Dutch, music off, sound off
    Press(button);
    EXPECT_FALSE(Exists("orvanto2.ini")) << "after button " << button;
  }
  ASSERT_TRUE(trans.WriteSettings());
  plat::Bytes got = FileBytes("orvanto2.ini");
  got.resize(std::min(got.size(), size_t(6)));
  EXPECT_EQ(got, (plat::Bytes{1, 0, 0, 0, 0, 0}));
}

TEST_F(FrontEnd, OptionsShowOnlyMinusOneAsOn) {
  trans.musicOn = 1;
  trans.soundOn = 1;
  trans.musicAlias = "orvmid2";
  MenuForm& m = Start();
  Press(7);
  EXPECT_EQ(m.CMD[16].caption, "-MUSIC OFF-");
  EXPECT_EQ(m.CMD[17].caption, "-SOUND OFF-");
  Press(17);
  EXPECT_EQ(trans.soundOn, -1);
  EXPECT_EQ(m.CMD[17].caption, "-SOUND ON-");
  trans.musicSecondsLeft = 50;
  Press(16);  // from 1 ("off"): on, and the rotation starts a song at its next tick
  EXPECT_EQ(trans.musicOn, -1);
  EXPECT_EQ(trans.musicSecondsLeft, 0);
  EXPECT_EQ(m.CMD[16].caption, "-MUSIC ON-");
  Press(16);
  EXPECT_EQ(trans.musicOn, 0);
  EXPECT_EQ(services.mci.commands.back(), "stop orvmid2");
  EXPECT_EQ(m.CMD[16].caption, "-MUSIC OFF-");
  Press(15);  // MAIN MENU
  EXPECT_FALSE(m.OPT.visible);
  EXPECT_TRUE(m.Picture2.visible);
}

TEST_F(FrontEnd, HelpOpensTheFileOfTheLanguageAndReportsFailure) {
  Start();
  Press(5);
  trans.language = 1;
  Press(5);
  ASSERT_EQ(fe::openedFiles.size(), 2u);
  EXPECT_EQ(fe::openedFiles[0], folder + "orvanto.hlp");
  EXPECT_EQ(fe::openedFiles[1], folder + "norvanto.hlp");
  EXPECT_TRUE(services.dialogs.errors.empty());

  fe::openResult = 32;
  Press(5);
  trans.language = 0;
  Press(5);
  ASSERT_EQ(services.dialogs.errors.size(), 2u);
  EXPECT_EQ(services.dialogs.errors[0], "Help: Het help-document kan niet worden geopend.");
  EXPECT_EQ(services.dialogs.errors[1], "Help: The help document can't be opened.");
  EXPECT_TRUE(menu->Picture2.visible);
}

TEST_F(FrontEnd, StoryPlaysFromStepThreeAndLeavesTheMainMenuUnderneath) {
  MenuForm& m = Start();
  Press(2);
  EXPECT_EQ(story.beginBij, std::vector<int>{3});
  EXPECT_FALSE(trans.ScreenShown(m));
  EXPECT_TRUE(m.Picture2.visible);
}

TEST_F(FrontEnd, AboutPanelComesAndGoes) {
  MenuForm& m = Start();
  Press(8);
  EXPECT_TRUE(m.PctAbout.visible);
  EXPECT_FALSE(m.Picture2.visible);
  EXPECT_EQ(m.Label6.caption, "ABOUT THE CREATOR");
  EXPECT_EQ(m.aboutLine[4].caption, "Music by Tarquel");
  Press(14);
  EXPECT_TRUE(m.Picture2.visible);
  EXPECT_FALSE(m.PctAbout.visible);
}

TEST_F(FrontEnd, ActivateCentresEveryPanel) {
  MenuForm& m = Start();
  for (const plat::PictureBox* p : {&m.Picture2, &m.Picture1, &m.OPT, &m.PctAbout, &m.HigToner, &m.RealHigh, &m.Picture3, &m.Einde}) {
    EXPECT_DOUBLE_EQ(p->left, (1024 - p->width) / 2.0) << p->name;
    EXPECT_DOUBLE_EQ(p->top, (767 - p->height) / 2.0) << p->name;
  }
}
