// The end-of-world panel and the finished-game text.
#include <algorithm>

#include "frontend_fixture.h"

using fe::FrontEnd;

TEST_F(FrontEnd, EndPanelReplaysThePendingWorld) {
  MenuForm& m = Start();
  Press(4);  // the hero panel is the visible one when a world starts
  trans.pendingWorld = 4;
  trans.pendingHero = 0;
  trans.pendingScore = 33;
  trans.pendingTime = 250;
  m.ShowEndPanel("ACCOMPLISHED", "You have succeeded and you can continue.", "-CONTINUE-");
  EXPECT_FALSE(m.Picture1.visible);
  EXPECT_FALSE(m.Picture2.visible);
  EXPECT_TRUE(m.Picture3.visible);
  EXPECT_EQ(m.Label4.caption, "You have succeeded and you can continue.");
  EXPECT_EQ(m.CMD[11].caption, "-CONTINUE-");
  int cursor = trans.cursorCounter;
  Press(11);
  ASSERT_EQ(game.begins.size(), 1u);
  EXPECT_EQ(game.begins[0], (fe::BeginCall{folder + "world4.wld", 4, 0, 33, 250.0f}));
  EXPECT_FALSE(m.Picture3.visible);
  EXPECT_FALSE(trans.ScreenShown(m));
  EXPECT_TRUE(trans.ScreenShown(game.screen));
  EXPECT_EQ(trans.cursorCounter, cursor - 1);

  // A failed world leaves the record alone: AGAIN plays it from the same start twice.
  for (int i = 0; i < 2; ++i) {
    m.ShowEndPanel("FAILED", "You failed.", "-AGAIN-");
    Press(11);
  }
  ASSERT_EQ(game.begins.size(), 3u);
  EXPECT_EQ(game.begins[2], game.begins[0]);

  m.ShowEndPanel("FAILED", "You failed.", "-AGAIN-");
  Press(10);  // MAIN MENU
  EXPECT_FALSE(m.Picture3.visible);
  EXPECT_TRUE(m.Picture2.visible);
}

TEST_F(FrontEnd, FinishedGameText) {
  struct Case { int16_t language, score; uint8_t hero; const char* piece; const char* heroLine; };
  const Case cases[] = {
      {0, -126, 0, "You've got -126 points and needed as much time as 3600 seconds.",
       "Mr Zarvell has now married with the beautiful princess."},
      {1, -126, 1, "Je hebt daarbij -126 punten behaald en je had maar liefst 3600 seconden nodig",
       "Quillon is hard bezig met het maken van wat nageslacht."},
      {0, 40, 1, "You've got 40 points", "Quillon is very busy with making some posterity."},
      {1, 40, 0, "Je hebt daarbij 40 punten", "Mr Zarvell is nu gelukkig getrouwd met de mooie prinses."},
  };
  MenuForm& m = Start();
  for (const Case& c : cases) {
    trans.language = c.language;
    trans.pendingScore = c.score;
    trans.pendingHero = c.hero;
    trans.pendingTime = 3600;
    m.ShowEndPanel("ACCOMPLISHED", "", "-CONTINUE-");
    m.Uitgespeeld();
    const std::string& text = m.Label14.caption;
    EXPECT_NE(text.find(c.piece), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\r") + c.heroLine + "\r"), std::string::npos) << text;
    // Single CR breaks: one after the first paragraph and the hero line, an empty line, and
    // seven between the eight cheat lines, none after the last.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 11);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find(c.language ? "-126!\r\rVORTEXJUMPBLAZE = heel hoge acceleratie\r"
                                   : "-126!\r\rVORTEXJUMPBLAZE = very high acceleration\r"),
              std::string::npos);
    const std::string last = c.language ? "FIREWORKZ = tja, wat is dit?" : "FIREWORKZ = well, what's this?";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_FALSE(m.Picture3.visible);
    EXPECT_TRUE(m.Einde.visible);
  }
}
