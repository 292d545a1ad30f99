// The story screen: the engine's timing and hand-over, and the script's choices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "shell/lifecycle.h"
#include "shell/quiet_screens.h"
#include "story/intro.h"
#include "support/fakes.h"

namespace fs = std::filesystem;

namespace {

// A picture file of the given size, filled with `fill`, under any name (pictures load by content).
void WritePicture(const std::string& path, int w, int h, plat::Rgb fill) {
  plat::Picture p(w, h, fill);
  ASSERT_TRUE(p.SaveBmp(path)) << path;
}

struct Story : ::testing::Test {
  std::string folder;
  fake::Services services;
  QuietMenu menu;
  QuietGame game;
  Trans trans;
  std::unique_ptr<Intro> intro;

  void SetUp() override {
    char tmpl[] = "/tmp/orvanto-story-XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
    trans.sys = services.System();
    trans.appFolder = trans.dataFolder = folder;
    intro = std::make_unique<Intro>(trans);  // 1024 x 768 without a window
    trans.intro = intro.get();
    trans.menu = &menu;
    trans.form1 = &game;
    intro->recordLoads = true;
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs ticks 1/64 s apart until the story leaves or `limit` ticks have run; returns the count.
  int RunUntilLeft(int limit) {
    int n = 0;
    while (trans.ScreenShown(*intro) && n < limit) {
      intro->Tick();
      services.clock.Advance(1.0 / 64);
      ++n;
    }
    return n;
  }
  bool Loaded(const std::string& name) const {
    return std::find(intro->loadedNames.begin(), intro->loadedNames.end(), name) != intro->loadedNames.end();
  }
};

}  // namespace

// The caption's place on any screen: width 3W/4, left W/8, top H/2 + 140, each rounded to the
// nearest pixel with halves to even (not cut off).
TEST_F(Story, TheCaptionIsPlacedAtRoundedPositions) {
  const struct {
    int w, h, width, left, top;
  } screens[] = {
      {1024, 768, 768, 128, 524},  {1366, 768, 1024, 171, 524},  // 170.75 rounds up
      {1365, 767, 1024, 171, 524},                                 // 1023.75 and 523.5: up to even
      {1364, 769, 1023, 170, 524},                                 // 170.5 and 524.5: down to even
      {1282, 721, 962, 160, 500},                                  // 961.5 and 160.25 and 500.5
  };
  for (const auto& s : screens) {
    intro->canvas.Resize(s.w, s.h, 0);
    intro->PlaceCaption();
    EXPECT_EQ(intro->Label1.width, s.width) << s.w << "x" << s.h;
    EXPECT_EQ(intro->Label1.left, s.left) << s.w << "x" << s.h;
    EXPECT_EQ(intro->Label1.top, s.top) << s.w << "x" << s.h;
  }
}

TEST_F(Story, OpeningPlaysCreditTitleAndChapterThreeThenTheFrontEnd) {
  StartUp(trans);
  ASSERT_TRUE(trans.ScreenShown(*intro));
  for (int i = 0; i < 47; ++i) intro->Tick();
  EXPECT_EQ(intro->storyStep, 2);  // the credit fades over 47 ticks
  for (int i = 0; i < 47; ++i) intro->Tick();
  EXPECT_EQ(intro->storyStep, 3);  // and the title over 47 more
  EXPECT_EQ(intro->Label1.caption, "It was a cool summer night.");
  EXPECT_EQ(intro->Label1.top, 768 / 2 + 140);
  double start = services.clock.now;
  RunUntilLeft(64 * 40);
  EXPECT_NEAR(services.clock.now - start, 28.0, 0.05);
  EXPECT_TRUE(trans.ScreenShown(menu.View()));
  EXPECT_FALSE(trans.ScreenShown(*intro));
  EXPECT_TRUE(game.loaded);
  EXPECT_EQ(trans.cursorCounter, 0);  // every hide balanced by a show
}

TEST_F(Story, KeysAndClicksLeaveAtOnce) {
  StartUp(trans);
  intro->Tick();
  intro->KeyPress('a');  // other keys do nothing
  EXPECT_TRUE(trans.ScreenShown(*intro));
  intro->KeyPress(27);
  EXPECT_FALSE(trans.ScreenShown(*intro));
  EXPECT_TRUE(trans.ScreenShown(menu.View()));
  EXPECT_EQ(intro->storyStep, 1);  // the credit is not resumed

  intro->BeginBij(11);
  intro->MouseDown(2, 5, 5, nullptr);
  EXPECT_FALSE(trans.ScreenShown(*intro));
}

TEST_F(Story, StoryCommandPlaysChapterThreeOnly) {
  WritePicture(folder + "palace.gif", 369, 272, plat::RGB(10, 20, 30));
  intro->BeginBij(3);
  EXPECT_EQ(intro->storyStep, 3);
  EXPECT_EQ(intro->Label1.caption, "It was a cool summer night.");
  EXPECT_EQ(intro->canvas.GetPixel(512, 384), plat::RGB(10, 20, 30));  // the palace at once
  EXPECT_EQ(RunUntilLeft(64 * 40) / 64, 28);
}

TEST_F(Story, ChaptersChooseTheHerosPictures) {
  struct Case { int16_t chapter; std::vector<std::string> names; };
  const Case cases[] = {
      {24, {"orvanto4.gif", "0thinks.gif", "big_mac0.gif"}},
      {-24, {"orvanto2.gif", "1thinks.gif", "big_mac1.gif"}},
      {45, {"brave0.gif", "shoot1 0.gif", "shoot1 1.gif", "excited 0.gif"}},
      {-45, {"brave1.gif", "shoot2 0.gif", "shoot2 1.gif", "excited 1.gif"}},
  };
  for (const Case& c : cases) {
    intro->loadedNames.clear();
    intro->BeginBij(c.chapter);
    RunUntilLeft(64 * 60);
    for (const std::string& n : c.names) EXPECT_TRUE(Loaded(n)) << c.chapter << " " << n;
  }
}

TEST_F(Story, RematchNamesTheOtherHeroAndLeavesFromTheAnnouncement) {
  intro->BeginBij(-61);
  while (intro->storyStep != 65) { intro->Tick(); services.clock.Advance(1.0 / 64); }
  EXPECT_EQ(intro->Label1.caption, "If I don't, I can't see whether Mr Zarvell is flying near us.");
  std::vector<int16_t> steps;
  while (trans.ScreenShown(*intro)) {
    if (steps.empty() || steps.back() != intro->storyStep) steps.push_back(intro->storyStep);
    intro->Tick();
    services.clock.Advance(1.0 / 64);
  }
  EXPECT_EQ(steps, (std::vector<int16_t>{65, 66, 67, 68, 44}));
  EXPECT_EQ(intro->storyStep, 44);
  EXPECT_TRUE(Loaded("1in.gif"));
  EXPECT_TRUE(Loaded("0in.gif"));
}

TEST_F(Story, WaitsEndWhenTheirTimeIsReached) {
  intro->BeginBij(3);
  services.clock.Advance(2.99);
  intro->Tick();
  EXPECT_EQ(intro->storyStep, 3);
  services.clock.Advance(0.01);
  intro->Tick();
  EXPECT_EQ(intro->storyStep, 4);
}

TEST_F(Story, MissingStepsDoNothing) {
  for (int16_t n : {74, 75, 0, 80}) {
    intro->storyStep = n;
    trans.ShowScreen(*intro);
    uint64_t before = intro->canvas.Version();
    intro->Tick();
    EXPECT_EQ(intro->storyStep, n);
    EXPECT_EQ(intro->canvas.Version(), before);
    EXPECT_TRUE(trans.ScreenShown(*intro));
  }
}

TEST_F(Story, ThirdVehicleComesInFromOffset186) {
  WritePicture(folder + "orvanto5.gif", 120, 40, plat::RGB(200, 200, 0));
  intro->BeginBij(24);
  while (intro->storyStep != 28) { intro->Tick(); services.clock.Advance(1.0 / 64); }
  intro->Tick();
  EXPECT_EQ(intro->sceneLevel, 186);
  // Its right edge sits at W/2 - 186 + 120.
  EXPECT_EQ(intro->canvas.GetPixel(512 - 186, 384), plat::RGB(200, 200, 0));
  EXPECT_EQ(intro->canvas.GetPixel(512 - 187, 384), 0);

  // A vehicle as wide as the starting offset ends the step in its first tick.
  WritePicture(folder + "orvanto5.gif", 186, 40, plat::RGB(200, 200, 0));
  intro->BeginBij(24);
  while (intro->storyStep != 28) { intro->Tick(); services.clock.Advance(1.0 / 64); }
  intro->Tick();
  EXPECT_EQ(intro->storyStep, 29);
}

TEST_F(Story, ScrolledPictureAtZeroShiftIsUnshifted) {
  plat::Picture star(64, 8, 0);
  for (int x = 0; x < 64; ++x) star.FillBox(x, 0, x, 7, plat::RGB(x, 0, 0));
  ASSERT_TRUE(star.SaveBmp(folder + "space.gif"));
  intro->LoadScenePicture("space.gif");
  services.clock.now = 64.0 * 100 / 60;  // clock*60 = 6400, a multiple of the width
  intro->PaintScrolled();
  int left = (1024 - 64) / 2, top = (768 - 8) / 2;
  EXPECT_EQ(intro->canvas.GetPixel(left, top), plat::RGB(0, 0, 0));
  EXPECT_EQ(intro->canvas.GetPixel(left + 63, top), plat::RGB(63, 0, 0));
  services.clock.now += 5.0 / 60;  // shifted right by 5
  intro->PaintScrolled();
  EXPECT_EQ(intro->canvas.GetPixel(left, top), plat::RGB(59, 0, 0));
  EXPECT_EQ(intro->canvas.GetPixel(left + 5, top), plat::RGB(0, 0, 0));
}

TEST_F(Story, MissingPicturesKeepTheTiming) {
  // No picture files at all: the drifting-star chapter still ends on time.
  intro->BeginBij(11);
  int ticks = RunUntilLeft(64 * 60);
  EXPECT_NEAR(ticks / 64.0, 44.0, 0.05);
}

TEST_F(Story, AcrossMidnightEveryLaterWaitEndsAtOnce) {
  services.clock.now = 86399.0;
  intro->BeginBij(3);
  services.clock.now = 0.5;  // the clock restarts at midnight: |0.5 - 86399| is far past 3 s
  intro->Tick();
  EXPECT_EQ(intro->storyStep, 4);
}
