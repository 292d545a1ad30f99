// The display: the logical screen chosen for a display, the window mode's scale, where the
// picture sits in the window, the pointer's logical pixel, and the sharp scaler.
#include <cmath>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/app.h"
#include "display/scaler.h"

namespace {

using namespace plat;

const ScaleChoice kFill{ScaleChoice::Mode::Fill, 0};
const ScaleChoice kSharp{ScaleChoice::Mode::Sharp, 0};
ScaleChoice Whole(int n) { return {ScaleChoice::Mode::Whole, n}; }

struct DisplayCase {
  int w, h;
  ScaleChoice choice;
  int lw, lh;
  double scale;
};
void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.w << "x" << c.h << " " << ScaleChoiceText(c.choice);
}

class LogicalScreenRule : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(LogicalScreenRule, KeepsTheShapeAndAtLeast800By600) {
  const DisplayCase c = GetParam();
  LogicalScreen ls = ChooseLogicalScreen(c.w, c.h, c.choice);
  EXPECT_EQ(ls.width, c.lw);
  EXPECT_EQ(ls.height, c.lh);
  EXPECT_DOUBLE_EQ(ls.scale, c.scale);
  EXPECT_GE(ls.width, std::min(c.w, 800));
  EXPECT_GE(ls.height, std::min(c.h, 600));
  // Shown at its scale it fills the display to within a pixel and a half.
  EXPECT_NEAR(ls.width * ls.scale, c.w, 1.5);
  EXPECT_NEAR(ls.height * ls.scale, c.h, 1.5);
  // Filling shows the map view (433 px) at least as large as whole factors do.
  if (c.choice.mode == ScaleChoice::Mode::Fill) {
    EXPECT_GE(ls.scale, ChooseLogicalScreen(c.w, c.h, kSharp).scale);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fill, LogicalScreenRule,
    ::testing::Values(DisplayCase{800, 600, kFill, 800, 600, 1.0}, DisplayCase{1024, 768, kFill, 1024, 768, 1.0},
                      DisplayCase{1280, 1024, kFill, 853, 682, 1.5}, DisplayCase{1366, 768, kFill, 1366, 768, 1.0},
                      DisplayCase{1600, 900, kFill, 1066, 600, 1.5}, DisplayCase{1920, 1080, kFill, 1280, 720, 1.5},
                      DisplayCase{1920, 1200, kFill, 960, 600, 2.0}, DisplayCase{2560, 1080, kFill, 1706, 720, 1.5},
                      DisplayCase{2560, 1440, kFill, 1280, 720, 2.0}, DisplayCase{3440, 1440, kFill, 1720, 720, 2.0},
                      DisplayCase{3840, 2160, kFill, 1097, 617, 3.5}, DisplayCase{640, 480, kFill, 640, 480, 1.0}));

INSTANTIATE_TEST_SUITE_P(
    SharpAndWhole, LogicalScreenRule,
    ::testing::Values(DisplayCase{1920, 1080, kSharp, 1920, 1080, 1.0},
                      DisplayCase{3840, 2160, kSharp, 1280, 720, 3.0},
                      DisplayCase{2560, 1440, kSharp, 1280, 720, 2.0},
                      // A forced factor, as far as 800 x 600 allows.
                      DisplayCase{3840, 2160, Whole(2), 1920, 1080, 2.0},
                      DisplayCase{3840, 2160, Whole(1), 3840, 2160, 1.0},
                      DisplayCase{1920, 1080, Whole(2), 1920, 1080, 1.0},
                      DisplayCase{3840, 2160, Whole(8), 1280, 720, 3.0}));

TEST(ScaleChoiceText, ParsesTheThreeFormsAndRefusesTheRest) {
  struct {
    const char* text;
    bool ok;
    ScaleChoice want;
  } cases[] = {{"fill", true, kFill},   {"sharp", true, kSharp}, {"1", true, Whole(1)}, {"8", true, Whole(8)},
               {"3", true, Whole(3)},   {"0", false, {}},        {"9", false, {}},      {"12", false, {}},
               {"2.5", false, {}},      {"", false, {}},         {"Fill", false, {}},   {" sharp", false, {}},
               {"sharp ", false, {}},   {"-1", false, {}}};
  for (const auto& c : cases) {
    ScaleChoice got = Whole(5);
    EXPECT_EQ(ParseScaleChoice(c.text, got), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(got, c.ok ? c.want : Whole(5)) << '"' << c.text << "\" must leave a refused choice alone";
    if (c.ok) {
      EXPECT_EQ(ScaleChoiceText(got), c.text);
    }
  }
}

TEST(WindowScale, LargestThatFitsTheWorkAreaNeverLarger) {
  struct {
    int lw, lh, aw, ah;
    ScaleChoice choice;
    double want;
  } cases[] = {
      {1280, 720, 1920, 1052, kFill, 1.0},     // a 1920 x 1080 desktop with a panel and a title bar
      {1280, 720, 1920, 1080, kFill, 1.0},     // no window manager: 1.5 would cover it all
      {1280, 720, 3840, 2160, kSharp, 2.0},    // the same at 3840 x 2160
      {1280, 720, 1920, 1080, kSharp, 1.0},    // whole factors only
      {1280, 720, 3840, 2130, kFill, 2.5},     // 3840 x 2160 less a title bar
      {1280, 720, 3840, 2130, kSharp, 2.0},    //
      {1280, 720, 3840, 2130, Whole(1), 1.0},  // the forced factor is the most
      {800, 600, 800, 570, kFill, 0.95},       // 800 x 600 with a title bar: shrunk to fit
      {800, 600, 800, 570, kSharp, 0.95},      //
      {1024, 768, 1024, 768, kSharp, 1.0},     // as large as the display, never larger
      {1280, 720, 1920, 1200, kFill, 1.5},     // 1.5 leaves room above and below
  };
  for (const auto& c : cases) {
    double s = WindowScale(c.lw, c.lh, c.aw, c.ah, c.choice);
    EXPECT_NEAR(s, c.want, 1e-12) << c.lw << "x" << c.lh << " in " << c.aw << "x" << c.ah;
    EXPECT_LE(c.lw * s, c.aw + 1e-9);
    EXPECT_LE(c.lh * s, c.ah + 1e-9);
  }
}

// A game started in a window in a whole-factor mode: its logical screen fits the work area
// less the frame at a whole factor, so the window never shrinks it by a fraction.
TEST(WindowLogicalScreen, AWholeFactorWindowFitsAtAWholeFactor) {
  struct {
    int dw, dh, aw, ah;  // the display, the room for the window's inside
    ScaleChoice choice;
    int wantW, wantH;
  } cases[] = {
      {1920, 1080, 1918, 1055, kSharp, 1918, 1055},    // openbox's frame on a 1920 x 1080 desktop
      {1920, 1080, 1920, 1023, Whole(1), 1920, 1023},  // a panel and a title bar
      {1920, 1080, 1920, 1080, kSharp, 1920, 1080},    // no window manager: the whole display
      {3840, 2160, 3838, 2135, kSharp, 1280, 720},     // at 3, with room for it at 2 in the window
      {1920, 1080, 1918, 1055, kFill, 1280, 720},      // fill shows halves anyway
      {1366, 768, 1364, 743, kFill, 1366, 768},        //   and shrinks to fit
      {800, 600, 798, 575, kSharp, 800, 600},          // less than 800 x 600 left: shrunk as before
  };
  for (const auto& c : cases) {
    const LogicalScreen full = ChooseLogicalScreen(c.dw, c.dh, c.choice);
    const LogicalScreen ls = WindowLogicalScreen(full, c.aw, c.ah, c.choice);
    EXPECT_EQ(ls.width, c.wantW) << c.dw << "x" << c.dh << " in " << c.aw << "x" << c.ah;
    EXPECT_EQ(ls.height, c.wantH) << c.dw << "x" << c.dh << " in " << c.aw << "x" << c.ah;
    EXPECT_EQ(ls.scale, full.scale);
    if (c.choice.mode != ScaleChoice::Mode::Fill && c.aw >= 800 && c.ah >= 600) {
      const double s = WindowScale(ls.width, ls.height, c.aw, c.ah, c.choice);
      EXPECT_EQ(s, std::floor(s)) << "the window shows it at a whole factor";
      EXPECT_GE(s, 1.0);
    }
  }
}

TEST(FitView, CentredWithBarsOrFilling) {
  struct {
    int lw, lh, ww, wh;
    ScaleChoice choice;
    View want;
  } cases[] = {
      {1280, 720, 1920, 1080, kFill, {0, 0, 1920, 1080}},
      {1066, 600, 1600, 900, kFill, {0, 0, 1600, 900}},  // 1.5009 across: the last pixel is spread, no bar
      {853, 682, 1280, 1024, kFill, {0, 0, 1280, 1024}},
      {1280, 720, 1920, 1080, kSharp, {320, 180, 1280, 720}},  // whole factors: 1 with bars
      {1280, 720, 2600, 1500, kSharp, {20, 30, 2560, 1440}},
      {1024, 768, 1920, 1080, kFill, {240, 0, 1440, 1080}},  // a 4:3 screen on 16:9: bars at the sides
      {1280, 720, 1000, 1000, kFill, {0, 218, 1000, 563}},   // a user's square window: bars above and below
      {1280, 720, 1000, 1000, kSharp, {0, 218, 1000, 563}},  // smaller than 1: shrunk to fit whatever the choice
  };
  for (const auto& c : cases) {
    View v = FitView(c.lw, c.lh, c.ww, c.wh, c.choice);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.w, v.h}), (std::vector<int>{c.want.x, c.want.y, c.want.w, c.want.h}))
        << c.lw << "x" << c.lh << " in " << c.ww << "x" << c.wh;
  }
}

// A button of the main menu at 1920 x 1080: logical [561, 716) x [538, 563) at 1.5.
TEST(PointerMapping, EdgesOfAButtonAtOneAndAHalf) {
  const View v{0, 0, 1920, 1080};
  struct {
    int wx, wy;
    bool inButton;
  } cases[] = {
      {841, 807, true},    // top left: 561 * 1.5 = 841.5, the pixel whose centre is on it
      {840, 807, false},   // one to the left
      {841, 806, false},   // one above
      {1073, 843, true},   // the last column and row: 716 * 1.5 = 1074, 563 * 1.5 = 844.5
      {1074, 843, false},  //
      {1073, 844, false},  // centre 844.5 is logical 563.0, below the button
  };
  for (const auto& c : cases) {
    int lx = -1, ly = -1;
    EXPECT_TRUE(ViewToLogical(v, 1280, 720, c.wx, c.wy, lx, ly));
    bool in = lx >= 561 && lx < 716 && ly >= 538 && ly < 563;
    EXPECT_EQ(in, c.inButton) << c.wx << "," << c.wy << " -> " << lx << "," << ly;
  }
}

TEST(PointerMapping, TheBarsHitNothing) {
  const View v{240, 0, 1440, 1080};  // 1024 x 768 on 1920 x 1080
  int lx = 0, ly = 0;
  EXPECT_FALSE(ViewToLogical(v, 1024, 768, 239, 500, lx, ly));
  EXPECT_LT(lx, 0);
  EXPECT_TRUE(ViewToLogical(v, 1024, 768, 240, 0, lx, ly));
  EXPECT_EQ(lx, 0);
  EXPECT_EQ(ly, 0);
  EXPECT_TRUE(ViewToLogical(v, 1024, 768, 1679, 1079, lx, ly));
  EXPECT_EQ(lx, 1023);
  EXPECT_EQ(ly, 767);
  EXPECT_FALSE(ViewToLogical(v, 1024, 768, 1680, 500, lx, ly));
  EXPECT_GE(lx, 1024);
}

// The pointer's logical pixel is the one the window pixel shows: where the scaler copies a
// pixel unblended, exactly that one; on a blend, the one that weighs more.
TEST(PointerMapping, AgreesWithWhatThePictureShowsAtEveryScale) {
  struct {
    int n, m;
  } axes[] = {{1280, 1920}, {720, 1080}, {853, 1280}, {1097, 3840}, {1024, 2048}, {800, 760}, {1066, 1600}};
  for (const auto& a : axes) {
    auto taps = SharpTaps(a.n, a.m);
    const View v{0, 0, a.m, a.m};
    for (int d = 0; d < a.m; ++d) {
      int lx = 0, ly = 0;
      ViewToLogical(v, a.n, a.n, d, 0, lx, ly);
      const auto t = taps[size_t(d)];
      if (t.weight == 128) {  // an even blend: either of the two
        ASSERT_TRUE(lx == t.index || lx == t.index + 1) << a.n << " on " << a.m << " at " << d;
      } else {
        ASSERT_EQ(lx, t.weight < 128 ? t.index : t.index + 1) << a.n << " on " << a.m << " at " << d;
      }
    }
  }
}

TEST(SharpTaps, WholeFactorsAreNearestNeighbour) {
  auto taps = SharpTaps(4, 12);
  for (int d = 0; d < 12; ++d) {
    EXPECT_EQ(taps[size_t(d)].index, d / 3);
    EXPECT_EQ(taps[size_t(d)].weight, 0);
  }
}

TEST(SharpTaps, OneAndAHalfBlendsOnePixelInThree) {
  auto taps = SharpTaps(4, 6);
  std::vector<std::pair<int, int>> got;
  for (auto t : taps) got.push_back({t.index, t.weight});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {0, 128}, {1, 0}, {2, 0}, {2, 128}, {3, 0}}));
}

// One lit source pixel at every place: its light adds up to the scale, most of it at full
// strength, and it is never smeared over more than the next whole factor plus one.
TEST(SharpTaps, ALitPixelKeepsItsWidthAndACrispCore) {
  for (auto [n, m] : {std::pair{8, 12}, {8, 20}, {8, 28}, {16, 24}}) {
    const double s = double(m) / n;
    auto taps = SharpTaps(n, m);
    for (int lit = 1; lit + 1 < n; ++lit) {
      double light = 0;
      int full = 0, touched = 0;
      for (const auto& t : taps) {
        double v = (t.index == lit ? 256 - t.weight : 0) + (t.index + 1 == lit ? t.weight : 0);
        light += v / 256;
        full += v == 256;
        touched += v > 0;
      }
      EXPECT_NEAR(light, s, 0.51) << n << " on " << m << ", pixel " << lit;
      EXPECT_GE(full, int(s) - 1) << n << " on " << m << ", pixel " << lit;
      EXPECT_LE(touched, int(s) + 2) << n << " on " << m << ", pixel " << lit;
    }
  }
}

// The window gets only the part that depends on a changed rectangle; that must give the same
// picture as scaling everything afresh, blends at the rectangle's edges included.
TEST(SharpScalerDraw, ChangedRectanglesMatchAFullScale) {
  struct {
    int lw, lh, vw, vh;
  } views[] = {{64, 36, 96, 54}, {64, 36, 128, 72}, {40, 30, 140, 105}, {64, 48, 90, 60}, {20, 20, 20, 20}};
  std::mt19937 rng(7);
  for (const auto& v : views) {
    std::vector<uint32_t> src(size_t(v.lw) * v.lh);
    for (auto& p : src) p = rng() & 0xFFFFFF;
    SharpScaler partial, full;
    partial.Prepare(v.lw, v.lh, v.vw, v.vh);
    full.Prepare(v.lw, v.lh, v.vw, v.vh);
    std::vector<uint32_t> shown(size_t(v.vw) * v.vh, 0xDEAD);
    partial.Draw(src.data(), v.lw, shown.data(), v.vw, {0, 0, v.vw, v.vh});
    for (int round = 0; round < 40; ++round) {
      int x = int(rng() % v.lw), y = int(rng() % v.lh);
      int w = 1 + int(rng() % (v.lw - x)), h = 1 + int(rng() % (v.lh - y));
      for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) src[size_t(yy) * v.lw + xx] = rng() & 0xFFFFFF;
      partial.Draw(src.data(), v.lw, shown.data(), v.vw, partial.Covering(x, y, w, h));
      std::vector<uint32_t> fresh(size_t(v.vw) * v.vh, 0);
      full.Draw(src.data(), v.lw, fresh.data(), v.vw, {0, 0, v.vw, v.vh});
      ASSERT_EQ(shown, fresh) << v.lw << "x" << v.lh << " on " << v.vw << "x" << v.vh << ", round " << round;
    }
  }
}

TEST(SharpScalerDraw, BlendsAreTheMeanOfTheTwoPixels) {
  // Two columns, black and white, at 1.5: black, the half-way grey, white.
  const uint32_t src[2] = {0x000000, 0xFFFFFF};
  SharpScaler s;
  s.Prepare(2, 1, 3, 1);
  uint32_t out[3] = {1, 1, 1};
  s.Draw(src, 2, out, 3, {0, 0, 3, 1});
  EXPECT_EQ(out[0], 0x000000u);
  EXPECT_EQ(out[1], 0x7F7F7Fu);
  EXPECT_EQ(out[2], 0xFFFFFFu);
}

}  // namespace
