// The hero panel: the selection kept in the tab position, its sounds, and BEGIN GAME.
#include "frontend_fixture.h"

using fe::FrontEnd;

TEST_F(FrontEnd, LoadSelectsTheStoredTabAndPlaysItsSoundThenTheShield) {
  struct Case { plat::Bytes ini; int16_t soundOn; bool first; std::vector<std::string> waves; };
  const Case cases[] = {
      {{}, -1, true, {"zarvell1.wav", "shield.wav"}},             // no orvanto.ini
      {{2, 0}, -1, false, {"quillon1.wav", "shield.wav"}},
      {{7, 0}, -1, false, {"quillon1.wav", "shield.wav"}},        // anything but 1: the second hero
      {{1, 0}, 0, true, {"shield.wav"}},                          // the shield sounds even with sound off
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder + "orvanto.ini");
    if (!c.ini.empty()) WriteFile("orvanto.ini", c.ini);
    services.waves.played.clear();
    trans.soundOn = c.soundOn;
    MenuForm& m = Start();
    EXPECT_EQ(m.FirstHeroSelected(), c.first);
    EXPECT_EQ(m.Tab1.top, c.first ? 91 : 88);
    EXPECT_EQ(m.Tab2.top, c.first ? 88 : 91);
    std::vector<std::string> expected;
    for (auto& w : c.waves) expected.push_back(folder + w);
    std::vector<std::string> played;
    for (auto& [path, async] : services.waves.played) played.push_back(path);
    EXPECT_EQ(played, expected);
    EXPECT_FALSE(m.Picture1.visible);
  }
}

TEST_F(FrontEnd, TabsSelectAndTheSelectedTabSoundsAgain) {
  MenuForm& m = Start();
  m.MouseDown(1, 0, 0, &m.Tab2);
  EXPECT_FALSE(m.FirstHeroSelected());
  EXPECT_EQ(Played("quillon1.wav"), 1);
  m.MouseDown(1, 0, 0, &m.Tab2);
  EXPECT_EQ(Played("quillon1.wav"), 2);
  EXPECT_EQ(m.Tab1.top, 88);
  EXPECT_EQ(m.Tab2.top, 91);
  EXPECT_NE(m.Label2.caption.find("\r\rVehicle: Vudori Riziriri\rAcceleration: normal\rRotation: slow\r"
                                  "Missiles: fast\rArmor: very good"),
            std::string::npos);
  EXPECT_EQ(m.Label2.caption.back(), 'd');  // no break after the last line

  // EXIT keeps the choice: orvanto.ini holds 2 for the second hero.
  Press(1);
  EXPECT_EQ(FileBytes("orvanto.ini"), (plat::Bytes{2, 0}));
}

TEST_F(FrontEnd, NewGameRewritesTheDescriptionInTodaysLanguage) {
  trans.musicAlias = "orvmid0";
  MenuForm& m = Start();
  trans.language = 1;
  Press(4);
  EXPECT_TRUE(m.Picture1.visible);
  EXPECT_FALSE(m.Picture2.visible);
  EXPECT_TRUE(m.FirstHeroSelected());
  EXPECT_NE(m.Label2.caption.find("Voertuig: Vad Eradavod\rAcceleratie: snel\rRotatie: snel\rRaketten: normaal\r"
                                  "Bescherming: geen"),
            std::string::npos);
  EXPECT_EQ(services.mci.commands.back(), "stop orvmid0");
  EXPECT_EQ(Played("zarvell1.wav"), 2);  // at load and again now

  trans.musicSecondsLeft = 90;
  Press(9);  // MAIN MENU
  EXPECT_EQ(trans.musicSecondsLeft, 0);
  EXPECT_TRUE(m.Picture2.visible);
  EXPECT_FALSE(m.Picture1.visible);
}

TEST_F(FrontEnd, BeginGameStartsWorldOneWithTheChosenHero) {
  MenuForm& m = Start();
  trans.pendingScore = 77;
  trans.pendingTime = 12;
  trans.musicSecondsLeft = 100;
  Press(4);
  m.MouseDown(1, 0, 0, &m.Tab2);
  Press(0);
  ASSERT_EQ(game.begins.size(), 1u);
  EXPECT_EQ(game.begins[0], (fe::BeginCall{folder + "world1.wld", 1, 1, 0, 0.0f}));
  EXPECT_EQ(trans.pendingWorld, 1);
  EXPECT_EQ(trans.pendingHero, 1);
  EXPECT_EQ(trans.pendingScore, 0);
  EXPECT_EQ(trans.pendingTime, 0.0f);
  EXPECT_EQ(trans.musicSecondsLeft, 0);
  EXPECT_EQ(Played("quillon2.wav"), 1);
  EXPECT_EQ(trans.cursorCounter, -1);
  EXPECT_TRUE(trans.ScreenShown(game.screen));
  EXPECT_FALSE(trans.ScreenShown(m));
  EXPECT_TRUE(m.Picture1.visible);  // the hero panel stays underneath

  // The choice is nothing but the tab position: the first hero is the one whose tab is down.
  m.Tab1.top = 91;
  m.Tab2.top = 88;
  Press(0);
  ASSERT_EQ(game.begins.size(), 2u);
  EXPECT_EQ(game.begins[1].hero, 0);
  EXPECT_EQ(trans.pendingHero, 0);
}

// The description is set at Arial Black's line spacing (17 px at 9 points, not Lato Black's
// 12) and every line of it still fits its box, for both heroes in both languages.
TEST_F(FrontEnd, HeroDescriptionsKeepArialBlacksSpacingAndFitTheirBox) {
  MenuForm& m = Start();
  EXPECT_TRUE(m.Label2.layoutLines);
  const plat::Font& f = plat::Font::Get(m.Label2.font);
  EXPECT_EQ(f.LayoutLineHeight(), 17);
  for (int language : {0, 1})
    for (int hero : {0, 1}) {
      trans.language = int16_t(language);
      m.SelectHero(hero);
      const size_t lines = m.Label2.Lines().size();
      EXPECT_LE(int(lines) * f.LayoutLineHeight(), m.Label2.height)
          << "hero " << hero << ", language " << language << ": " << lines << " lines";
    }
}
