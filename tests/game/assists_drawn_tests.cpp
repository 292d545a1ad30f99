// The player's assists only draw: with each one off the view is, pixel for pixel, the one the
// game has always drawn (a stored checksum); turned on, each draws in its own place only, and no
// frame's state changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include "game/replay.h"
#include "game/tiles.h"
#include "game_fixture.h"

namespace gametest {
namespace {

// A world with a launcher firing at the vehicle, a rival and a counting bomb both out of view,
// flown with thrust so the needle moves.
struct AssistRun {
  TempFolder dir;
  fake::Services fakes;
  FakeStory story;
  FakeMenu menu;
  Trans trans;
  std::unique_ptr<Form1> game;

  explicit AssistRun(const Assists& assists) {
    trans.appFolder = trans.dataFolder = dir.path;
    trans.sys = fakes.System();
    trans.comfort.assists = assists;
    trans.intro = &story;
    trans.menu = &menu;
    story.screen.visible = menu.screen.visible = false;
    game = std::make_unique<Form1>(trans);
    trans.form1 = game.get();
    game->Load();
    WorldFile w;
    w.map[20][20] = tile::Start;
    w.map[23][20] = tile::Launcher;
    w.map[35][4] = tile::RivalNormal;
    w.map[4][35] = tile::Bomb;
    w.state = 60;
    w.Write(dir.path + "world1.wld");
    game->Begin(dir.path + "world1.wld", 1, 0, 0, 0);
    trans.ShowScreen(*game);
  }
  void Frame(int f) {
    if (f == 2) game->KeyDown(38, 0);
    if (f == 9) game->KeyUp(38, 0);
    game->FrameTick();
  }
  const plat::Picture& View() const { return game->Picture1.pic; }
};

uint64_t Fnv(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

constexpr int kFrames = 40;

TEST(AssistsDrawn, OffTheViewIsTheGamesOwnAndOnEachDrawsOnlyInItsPlace) {
  const plat::Rgb yellow = plat::RGB(255, 255, 0), black = plat::RGB(0, 0, 0);
  struct Case {
    const char* what;
    Assists assists;
    // Where (view x, y; the view's height h) a pixel may differ from the view without it.
    std::function<bool(const AssistRun&, int x, int y, int w, int h, plat::Rgb now)> mayDiffer;
  };
  const Case cases[] = {
      {"dial marks", {true, false, false},
       [](const AssistRun&, int x, int y, int, int h, plat::Rgb) { return x <= 102 && y >= h - 103; }},
      {"edge arrows", {false, true, false},
       [](const AssistRun&, int x, int y, int w, int h, plat::Rgb) {
         return x < 48 || y < 48 || x >= w - 48 || y >= h - 48;
       }},
      {"bright shots", {false, false, true},
       [&](const AssistRun&, int, int, int, int, plat::Rgb now) { return now == yellow || now == black; }},
  };
  // All off: the view of every frame against the stored checksum of the game's own drawing.
  AssistRun off(Assists{});
  std::vector<uint64_t> states;
  std::vector<std::vector<uint32_t>> views;
  uint64_t h = 1469598103934665603ull;
  for (int f = 0; f < kFrames; ++f) {
    off.Frame(f);
    states.push_back(StateChecksum(*off.game));
    const plat::Picture& pic = off.View();
    std::vector<uint32_t> px;
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x) {
        px.push_back(uint32_t(pic.GetPixel(x, y)));
        h = Fnv(h, px.back());
      }
    views.push_back(std::move(px));
  }
  ASSERT_NE(off.game->rivalX, kNoRival);
  const std::string text = GoldenText(h);
  std::string want;
  if (RewriteGolden("assists_off.fnv", text, want)) GTEST_SKIP() << "golden rewritten: " << text;
  EXPECT_EQ(want, text) << "with every assist off the view is not the game's own";

  for (const Case& c : cases) {
    AssistRun on(c.assists);
    int differing = 0, stray = 0;
    for (int f = 0; f < kFrames; ++f) {
      on.Frame(f);
      EXPECT_EQ(StateChecksum(*on.game), states[size_t(f)]) << c.what << ": frame " << f << " played otherwise";
      const plat::Picture& pic = on.View();
      const int w = pic.Width(), hh = pic.Height();
      for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
          const plat::Rgb now = plat::Rgb(pic.GetPixel(x, y));
          if (now == views[size_t(f)][size_t(y * w + x)]) continue;
          ++differing;
          if (!c.mayDiffer(on, x, y, w, hh, now)) ++stray;
        }
    }
    EXPECT_GT(differing, 200) << c.what << " drew nothing";
    EXPECT_EQ(stray, 0) << c.what << " drew outside its place";
  }
}

}  // namespace
}  // namespace gametest
