// The menus by keyboard: the arrow keys move the highlight over what is shown by its place on
// the screen, Enter presses the lit item as a left click would, Esc goes back a panel, and the
// pointer's hover wins again as soon as the pointer moves.
#include <functional>
#include <initializer_list>

#include "frontend_fixture.h"

namespace {

using plat::vk::Down;
using plat::vk::Enter;
using plat::vk::Escape;
using plat::vk::Left;
using plat::vk::Right;
using plat::vk::Up;

class MenuKeys : public fe::FrontEnd {
 protected:
  // The hero panel as drawn shows a yellow frame, two pixels wide, on the edge of `tab`.
  bool FramedInYellow(const plat::ImageBox& tab) const {
    const plat::PictureBox& panel = menu->Picture1;
    plat::Picture p(panel.width, panel.height);
    panel.Draw(p, 0, 0);
    const int x = int(tab.left) + panel.ClientInset(), y = int(tab.top) + panel.ClientInset();
    const plat::Rgb yellow = plat::RGB(255, 255, 0);
    for (int d = 0; d < 2; ++d)
      for (auto [px, py] : {std::pair{x + d, y + 15}, {x + 194 - d, y + 15}, {x + 97, y + d}, {x + 97, y + 30 - d}})
        if (p.GetPixel(px, py) != int64_t(yellow)) return false;
    return p.GetPixel(x + 2, y + 15) != int64_t(yellow);
  }
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) {
      menu->KeyDown(k, 0);
      menu->Timer1Tick();
    }
  }
  // What is lit: "CMD i", "Topper i", "Tab1"/"Tab2" (a tab is lit when the keys' place is on it and
  // its yellow frame shows: drawn, inside the tab's edge), or "none".
  std::string LitName() const {
    std::vector<std::string> lit;
    for (int i = 0; i < 21; ++i)
      if (menu->CMD[i].parent->visible && menu->CMD[i].foreColor == fe::kLitText &&
          menu->CMD[i].backColor == fe::kLitButtonBack)
        lit.push_back("CMD " + std::to_string(i));
    if (menu->HigToner.visible)
      for (int i = 0; i < 10; ++i)
        if (menu->Topper[i].foreColor == fe::kLitText) lit.push_back("Topper " + std::to_string(i));
    for (const plat::ImageBox* tab : {&menu->Tab1, &menu->Tab2})
      if (menu->keyLit == tab && FramedInYellow(*tab)) lit.push_back(tab == &menu->Tab1 ? "Tab1" : "Tab2");
    if (lit.empty()) return "none";
    std::string s = lit[0];
    for (size_t i = 1; i < lit.size(); ++i) s += " and " + lit[i];
    return s;
  }
};

TEST_F(MenuKeys, ArrowsMoveTheHighlightInScreenOrder) {
  struct Case {
    const char* what;
    int open;  // button pressed first, -1 for none
    std::vector<int> keys;
    const char* lit;
  };
  const Case cases[] = {
      {"down from nothing lights the top button", -1, {Down}, "CMD 4"},
      {"then down the column", -1, {Down, Down, Down}, "CMD 2"},
      {"the bottom stops", -1, std::vector<int>(12, Down), "CMD 1"},
      {"up from nothing lights the bottom button", -1, {Up}, "CMD 1"},
      {"a column has no sideways", -1, {Down, Right, Left}, "CMD 4"},
      {"options", 7, {Down, Down, Down, Down}, "CMD 15"},
      {"slot rows", 3, {Down, Down, Down}, "Topper 2"},
      {"slot rows, then cancel", 3, std::vector<int>(11, Down), "CMD 13"},
      {"hero panel: the selected tab first", 4, {Down}, "Tab1"},
      {"hero panel: the button under the tab", 4, {Down, Down}, "CMD 0"},
      {"hero panel: sideways between the two buttons", 4, {Down, Down, Right}, "CMD 9"},
      {"hero panel: and back", 4, {Down, Down, Right, Left}, "CMD 0"},
      {"hero panel: up returns to the selected tab", 4, {Down, Down, Right, Up}, "Tab1"},
      {"hero panel: the other tab, then the button under it", 4, {Down, Right, Down}, "CMD 9"},
      {"hero panel: up from BEGIN GAME, then the other hero", 4, {Down, Down, Up, Right}, "Tab2"},
  };
  for (const Case& c : cases) {
    Start();
    if (c.open >= 0) Press(c.open);
    for (int k : c.keys) Keys({k});
    EXPECT_EQ(LitName(), c.lit) << c.what;
  }
}

TEST_F(MenuKeys, SidewaysOnTheTabsPicksTheHero) {
  MenuForm& m = Start();
  Press(4);
  // Counted after the panel opens, so only the sound caused by the arrow key is measured.
  const int sounds = Played("quillon1.wav");
  // Down lands on the selected tab; Right then selects the other hero at once, without Enter.
  Keys({Down, Right});
  EXPECT_FALSE(m.FirstHeroSelected());
  EXPECT_EQ(Played("quillon1.wav"), sounds + 1);
  Keys({Left});
  EXPECT_TRUE(m.FirstHeroSelected());
  Keys({Down, Enter});  // BEGIN GAME with Mr Zarvell
  ASSERT_EQ(game.begins.size(), 1u);
  EXPECT_EQ(game.begins[0].hero, 0);
}

TEST_F(MenuKeys, EnterPressesTheLitItemAsALeftClick) {
  struct Case {
    const char* what;
    bool pointOnLoadGame;  // the pointer rests on LOAD GAME first
    std::vector<int> keys;
    std::function<bool(MenuForm&, fe::FakeGame&)> then;
  };
  const Case cases[] = {
      {"LOAD GAME",
       false,
       {Down, Down, Enter},
       [](MenuForm& m, fe::FakeGame&) { return m.HigToner.visible && !m.Picture2.visible; }},
      {"OPTIONS",
       false,
       {Down, Down, Down, Down, Down, Down, Enter},
       [](MenuForm& m, fe::FakeGame&) { return m.OPT.visible && !m.Picture2.visible; }},
      {"a slot row loads",
       false,
       {Down, Down, Enter, Down, Down, Enter},
       [](MenuForm&, fe::FakeGame& g) { return g.begins.size() == 1 && g.begins[0].hero == 1; }},
      {"nothing lit, nothing pressed",
       false,
       {Enter},
       [](MenuForm& m, fe::FakeGame& g) { return m.Picture2.visible && !m.OPT.visible && g.begins.empty(); }},
      {"the button under the pointer", true, {Enter}, [](MenuForm& m, fe::FakeGame&) { return m.HigToner.visible; }},
  };
  for (const Case& c : cases) {
    // The game outlives each form, so the begin recorded by the slot row case would otherwise fail
    // the next case, which expects none.
    game.begins.clear();
    Start();
    if (c.pointOnLoadGame) MoveTo(440, 440);
    for (int k : c.keys) Keys({k});
    EXPECT_TRUE(c.then(*menu, game)) << c.what;
  }
}

TEST_F(MenuKeys, TheKeysHighlightHoldsUntilThePointerMoves) {
  MenuForm& m = Start();
  MoveTo(440, 410);  // NEW GAME by hover
  EXPECT_EQ(LitName(), "CMD 4");
  EXPECT_EQ(Played("click.wav"), 1);
  // The keys continue from the hovered button: Down goes from CMD 4 to CMD 3, with a click of its
  // own.
  Keys({Down});
  EXPECT_EQ(LitName(), "CMD 3");
  EXPECT_EQ(Played("click.wav"), 2);
  for (int i = 0; i < 5; ++i) m.Timer1Tick();  // the pointer rests on NEW GAME
  EXPECT_EQ(LitName(), "CMD 3");
  EXPECT_EQ(Played("click.wav"), 2);
  // One pixel is enough, even though the pointer stays over the same button.
  MoveTo(441, 410);  // it moves: its hover wins, with the click of a newly lit button
  EXPECT_EQ(LitName(), "CMD 4");
  EXPECT_EQ(Played("click.wav"), 3);
  // With sound off the highlight still moves, but the click count stays at 3.
  trans.soundOn = 0;
  Keys({Down});
  EXPECT_EQ(LitName(), "CMD 3");
  EXPECT_EQ(Played("click.wav"), 3);
}

TEST_F(MenuKeys, EscPressesThePanelsMainMenuButNeverLeavesTheMainMenu) {
  struct Case {
    const char* what;
    std::function<void(MenuForm&)> open;
    std::function<bool(MenuForm&)> after;
  };
  auto mainMenuOnly = [](MenuForm& m) {
    return m.Picture2.visible && !m.Picture1.visible && !m.OPT.visible && !m.PctAbout.visible && !m.RealHigh.visible &&
           !m.HigToner.visible && !m.Picture3.visible;
  };
  const Case cases[] = {
      {"hero panel", [](MenuForm& m) { m.CmdMouseDown(4, 1); }, mainMenuOnly},
      {"options", [](MenuForm& m) { m.CmdMouseDown(7, 1); }, mainMenuOnly},
      {"about", [](MenuForm& m) { m.CmdMouseDown(8, 1); }, mainMenuOnly},
      {"high scores", [](MenuForm& m) { m.CmdMouseDown(6, 1); }, mainMenuOnly},
      {"loading", [](MenuForm& m) { m.CmdMouseDown(3, 1); }, mainMenuOnly},
      {"saving, back to the end panel",
       [](MenuForm& m) {
         m.ShowEndPanel("a", "b", "c");
         m.CmdMouseDown(12, 1);
       },
       [](MenuForm& m) { return m.Picture3.visible && !m.HigToner.visible; }},
      {"the end panel's MAIN MENU", [](MenuForm& m) { m.ShowEndPanel("a", "b", "c"); }, mainMenuOnly},
      {"the main menu stays", [](MenuForm&) {}, mainMenuOnly},
  };
  for (const Case& c : cases) {
    MenuForm& m = Start();
    c.open(m);
    Keys({Escape});
    EXPECT_TRUE(c.after(m)) << c.what;
  }
  EXPECT_FALSE(Exists("orvanto2.ini"));  // no Esc ever shut the program down
}

}  // namespace
