#include "platform/controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/font_impl.h"
#include "platform/font.h"
#include "platform/picture.h"

namespace {

using namespace plat;

// Both ends of the range are counted, so a box w wide starting at x0 ends at x0 + w - 1. A
// negative x1 or y1 stands for the last column or row. Only exact matches count: the blended edge
// pixels of a letter are neither ink nor background.
int CountColour(const Picture& p, Rgb c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = p.Width() - 1;
  if (y1 < 0) y1 = p.Height() - 1;
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += p.GetPixel(x, y) == int64_t(c);
  return n;
}

TEST(FontTest, SizesFollowPointsAndTheSameSpecIsOneFont) {
  const Font& small = Font::Get({"Arial Black", 8.25, false});
  const Font& big = Font::Get({"Arial Black", 24, true});
  // Compares addresses, not contents: asking twice for one spec must give the same object.
  EXPECT_EQ(&small, &Font::Get({"Arial Black", 8.25, false}));
  EXPECT_GT(big.LineHeight(), small.LineHeight());
  // 24 pt at 96 dpi is a 32-pixel em; a line is a little taller.
  EXPECT_GE(big.LineHeight(), 32);
  // The upper bound is one and a half times the 32-pixel em.
  EXPECT_LE(big.LineHeight(), 48);
  EXPECT_GT(big.TextWidth("OPTIONS"), small.TextWidth("OPTIONS"));
  EXPECT_EQ(small.TextWidth(""), 0);
  // Arial and MS Sans Serif are served as well; bold is wider.
  const Font& arial = Font::Get({"Arial", 9.75, false});
  const Font& arialBold = Font::Get({"Arial", 9.75, true});
  EXPECT_GT(arialBold.TextWidth("Mr Zarvell 1234"), arial.TextWidth("Mr Zarvell 1234"));
  EXPECT_GT(Font::Get({"MS Sans Serif", 8.25, false}).TextWidth("abc"), 0);
}

TEST(TextTest, BackgroundStaysAndInkStaysInTheLineBox) {
  const Font& f = Font::Get({"Arial Black", 12, true});
  constexpr Rgb bg = RGB(0, 0, 64), ink = RGB(255, 255, 0);
  Picture p(200, 60, bg);
  p.Text(f, 10, 20, "HIGH SCORES", ink);
  int w = f.TextWidth("HIGH SCORES"), h = f.LineHeight();
  // Counts only pixels at the full ink colour, so it needs letters with solid strokes, not just
  // faint edges.
  EXPECT_GT(CountColour(p, ink, 10, 20, 10 + w - 1, 20 + h - 1), 20);
  // Outside the line box nothing changed, and inside it the background shows between letters.
  int total = p.Width() * p.Height();
  // The bracket is the number of pixels in the line box that are no longer background. If the
  // whole picture has lost exactly that many, none was lost outside the box; a single stray pixel
  // there makes the left side smaller.
  EXPECT_EQ(CountColour(p, bg), total - (w * h - CountColour(p, bg, 10, 20, 10 + w - 1, 20 + h - 1)));
  // A line box filled solid would pass the check above but fails here.
  EXPECT_GT(CountColour(p, bg, 10, 20, 10 + w - 1, 20 + h - 1), w * h / 3);
  // Text in Windows-1252 bytes draws like its UTF-8 form.
  Picture a(120, 40), b(120, 40);
  // E9 at the end of a string is not complete UTF-8, so it has to be read as the Windows-1252
  // letter; C3 A9 is the same letter in UTF-8.
  a.Text(f, 0, 0, "caf\xE9", ink);
  b.Text(f, 0, 0, "caf\xC3\xA9", ink);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y));
}

// Each pixel of the text blends the ink over what was there by the mask's coverage, rounded;
// cut at the picture's edges and at a narrowed clip; nothing outside the covered pixels changes.
TEST(TextTest, EveryPixelBlendsByItsCoverage) {
  const Font& f = Font::Get({"Arial Black", 10, false});
  const std::string text = "12 points Wg";
  // The mask is the font's own coverage for this text, m.w by m.h values stored row by row. The
  // test works out every expected pixel from it rather than from a stored image.
  const TextMask& m = f.impl()->Mask(text);
  ASSERT_GT(m.w, 0);
  struct Case {
    int x, y;
    bool narrowClip;
  };
  // In turn: a start inside the picture, one cut at the left and top edges, one running over the
  // bottom right part, and one under a narrowed clip.
  for (Case c : {Case{3, 4, false}, Case{-7, -3, false}, Case{40, 20, false}, Case{2, 2, true}}) {
    Picture p(90, 30);
    // Some pixels with their unused byte set: uncovered ones keep it, drawn ones come out clean.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 90; ++x)
        p.Pixels()[y * p.PitchPixels() + x] = RGB(x * 3, y * 8, (x * y) & 255) | ((x + y) % 3 ? 0 : 0xFF000000u);
    // Taken before the text is drawn, as the expected colour blends the ink over the old pixel.
    const Picture before = p.Clone();
    if (c.narrowClip) p.SetClip(10, 5, 30, 8);
    constexpr Rgb ink = RGB(250, 128, 3);
    p.Text(f, c.x, c.y, text, ink);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 90; ++x) {
        const int mx = x - c.x, my = y - c.y;
        // The clip is given as position and size: 10, 5, 30, 8 leaves columns 10 to 39 and rows 5
        // to 12.
        const bool clipped = c.narrowClip && !(x >= 10 && x < 40 && y >= 5 && y < 13);
        // Outside the mask or the clip the coverage is 0, which also keeps the index within the
        // mask.
        const int a = mx >= 0 && my >= 0 && mx < m.w && my < m.h && !clipped ? m.alpha[size_t(my) * m.w + mx] : 0;
        const uint32_t v = before.Pixels()[y * before.PitchPixels() + x];
        // Adding 127 before dividing rounds to the nearest value. Ink 3 over 0 at coverage 128 is
        // 384 / 255, about 1.5: with the 127 it gives 511 / 255 = 2, without it 1.
        auto mix = [&](int ci, int vi) { return (ci * a + vi * (255 - a) + 127) / 255; };
        const Rgb want = a == 0 ? v : RGB(mix(Red(ink), Red(v)), mix(Green(ink), Green(v)), mix(Blue(ink), Blue(v)));
        ASSERT_EQ(p.Pixels()[y * p.PitchPixels() + x], want) << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

// Without a font file the text still measures and draws, as boxes.
TEST(FontTest, FallbackWithoutAFontFileMeasuresAndDraws) {
  // The font is put together by hand with only its two sizes and no font data, bypassing
  // Font::Get.
  auto impl = std::make_unique<Font::Impl>();
  impl->pixelSize = 16;
  impl->lineHeight = 19;
  Font f(std::move(impl));
  EXPECT_EQ(f.LineHeight(), 19);
  EXPECT_GT(f.TextWidth("abc"), f.TextWidth("ab"));
  Picture p(100, 30);
  p.Text(f, 2, 2, "a b", RGB(255, 255, 255));
  EXPECT_GT(CountColour(p, RGB(255, 255, 255)), 10);
  // The label is not given f; it wraps with its own default font.
  Label l;
  l.width = 20;
  l.caption = "wrap me please";
  EXPECT_FALSE(l.Lines().empty());
}

// Any caption, even broken UTF-8 or a label narrower than one letter, wraps without losing
// a character and ends.
TEST(LabelWrap, RandomCaptionsKeepEveryCharacter) {
  // A fixed seed gives the same captions on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  const std::string pieces[] = {"a", "W", " ", "  ", "\r", "\xC3\xA9", "\xE9", "\x80", "word", "-OK-", "\xE2\x82\xAC"};
  for (int round = 0; round < 300; ++round) {
    Label l;
    l.font = {"Arial Black", 9.75, false};
    // Widths run from 0 to 119, so a label with no room at all is included.
    l.width = int(rng() % 120);
    std::string caption;
    for (int i = int(rng() % 30); i > 0; --i) caption += pieces[rng() % std::size(pieces)];
    l.caption = caption;
    // Spaces and carriage returns are left out on both sides: a break may swallow a space, and a
    // carriage return becomes a break itself. All other bytes must come back in order.
    std::string want, got;
    for (char c : caption)
      if (c != ' ' && c != '\r') want += c;
    for (const auto& line : l.Lines())
      for (char c : line)
        if (c != ' ') got += c;
    ASSERT_EQ(got, want) << caption;
  }
}

struct WrapCase {
  std::string caption;
  int width;
  bool wrap;
  std::vector<std::string> lines;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside WrapCase; failures
// then show the caption and width instead of raw bytes.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << '"' << c.caption << "\" in " << c.width; }

class LabelLines : public ::testing::TestWithParam<WrapCase> {};

TEST_P(LabelLines, BreaksAtCarriageReturnsAndWraps) {
  const auto& c = GetParam();
  Label l;
  l.font = {"Arial", 9.75, true};
  l.width = c.width;
  l.height = 200;
  l.caption = c.caption;
  l.wordWrap = c.wrap;
  EXPECT_EQ(l.Lines(), c.lines);
}

// A carriage return with a line feed is one break, two carriage returns leave an empty line
// between them, and an empty caption still gives one empty line, not none. With wrapping off, the
// width of 20 is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelLines,
    ::testing::Values(WrapCase{"One\rTwo", 400, true, {"One", "Two"}},
                      WrapCase{"One\r\nTwo", 400, true, {"One", "Two"}},
                      WrapCase{"One\r\rTwo", 400, true, {"One", "", "Two"}}, WrapCase{"", 400, true, {""}},
                      WrapCase{"short", 400, true, {"short"}},
                      WrapCase{"no wrap here even if narrow", 20, false, {"no wrap here even if narrow"}}));

TEST(LabelWrap, LinesFitTheWidthAndKeepEveryWord) {
  Label l;
  l.font = {"Arial Black", 9.75, false};
  l.width = 120;
  l.caption = "You have a high score. Please fill in your name below.\rThanks";
  auto lines = l.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "Thanks");
  std::string joined;
  const Font& f = Font::Get(l.font);
  for (const auto& s : lines) {
    EXPECT_LE(f.TextWidth(s), 120) << s;
    EXPECT_FALSE(!s.empty() && (s.front() == ' ' || s.back() == ' ')) << s;
    // The last line is told by its address, not its text, and left out because a carriage return,
    // not a space, comes before it. The other breaks each replaced one space, so joining with
    // single spaces restores the sentence.
    if (&s != &lines.back()) joined += (joined.empty() ? "" : " ") + s;
  }
  EXPECT_EQ(joined, "You have a high score. Please fill in your name below.");
  // A word wider than the label is broken between its characters.
  l.caption = "WWWWWWWWWWWWWWWWWWWWWWWW";
  // This caption has no spaces, so the pieces are joined with nothing between them.
  std::string rebuilt;
  for (const auto& s : l.Lines()) {
    EXPECT_LE(f.TextWidth(s), 120);
    rebuilt += s;
  }
  EXPECT_GT(l.Lines().size(), 1u);
  EXPECT_EQ(rebuilt, l.caption);
}

// Drawn at 10, 5 with a size of 155 by 25, the label covers columns 10 to 164 and rows 5 to 29.
TEST(LabelDraw, OpaqueBorderedAndCentred) {
  constexpr Rgb under = RGB(9, 9, 9);
  Picture p(200, 40, under);
  Label l;
  l.width = 155;
  l.height = 25;
  l.caption = "-EXIT-";
  l.font = {"Arial Black", 12, true};
  l.transparent = false;
  l.backColor = RGB(0, 0, 64);
  l.foreColor = RGB(255, 255, 255);
  l.border = true;
  l.align = Align::Center;
  l.Draw(p, 10, 5);
  EXPECT_EQ(p.GetPixel(10, 5), int64_t(l.foreColor));    // border corner
  EXPECT_EQ(p.GetPixel(164, 29), int64_t(l.foreColor));  // the other corner
  EXPECT_EQ(p.GetPixel(12, 7), int64_t(l.backColor));    // inside
  EXPECT_EQ(p.GetPixel(165, 5), int64_t(under));         // right of it, untouched
  EXPECT_EQ(p.GetPixel(10, 30), int64_t(under));
  // The ink is balanced about the middle.
  int left = 0, right = 0;
  // Stays inside the one-pixel border, which would otherwise count as ink. Column 87 is the
  // middle, 10 + 155 / 2.
  for (int y = 6; y < 29; ++y)
    for (int x = 11; x < 164; ++x)
      if (p.GetPixel(x, y) != int64_t(l.backColor)) (x < 87 ? left : right) += 1;
  EXPECT_GT(left, 0);
  // Letters differ in shape, so the halves may differ by a fifth of their average plus 3: with 100
  // and 110 pixels, by 24.
  EXPECT_NEAR(left, right, (left + right) / 5 + 3);
  // Transparent: whatever was under it stays between the letters.
  Picture q(200, 40, under);
  l.transparent = true;
  l.border = false;
  l.Draw(q, 10, 5);
  EXPECT_EQ(q.GetPixel(12, 7), int64_t(under));
}

// Captions in capitals, as the front end's buttons and titles have them: the ink sits in the
// middle of the box, as the layout (made for Arial Black's metrics) places it.
TEST(LabelDraw, CaptionsSitInTheMiddleOfTheirBox) {
  struct {
    const char* caption;
    double points;
    int w, h;
    bool border;
  } cases[] = {{"-NEW GAME-", 12, 155, 25, true},
               {"-EXIT-", 12, 155, 25, true},
               {"-BEGIN GAME-", 12, 222, 25, true},
               {"OPTIONS", 24, 257, 45, false},
               {"ABOUT THE CREATOR", 21.75, 398, 45, false}};
  for (const auto& c : cases) {
    Label l;
    l.width = c.w;
    l.height = c.h;
    l.caption = c.caption;
    l.font = {"Arial Black", c.points, true};
    l.transparent = false;
    l.backColor = RGB(0, 0, 64);
    l.foreColor = RGB(255, 255, 255);
    l.border = c.border;
    l.align = Align::Center;
    Picture p(c.w, c.h);
    l.Draw(p, 0, 0);
    const int b = c.border ? 1 : 0;
    // The first and last rows holding any ink; faint edge pixels count too, since anything but the
    // back colour does.
    int first = -1, last = -1;
    for (int y = b; y < c.h - b; ++y)
      for (int x = b; x < c.w - b; ++x)
        if (p.GetPixel(x, y) != int64_t(l.backColor)) {
          if (first < 0) first = y;
          last = y;
        }
    ASSERT_GE(first, 0) << c.caption;
    // Counts the clear rows between the border and the ink. In a bordered box 25 high the inside
    // is rows 1 to 23; ink on rows 8 to 17 leaves 7 above and 6 below, which passes.
    const int above = first - b, below = c.h - b - 1 - last;
    EXPECT_LE(std::abs(above - below), 2) << c.caption << ": " << above << " px above the ink, " << below << " below";
  }
}

// A paragraph set for Arial Black keeps its line spacing in the face that stands in for it:
// 2893 of 2048 units, 17 px at 9 points (12 px apart in Lato Black's own metrics). Faces with
// their own metrics (Arial, drawn by Liberation Sans) keep them.
TEST(LabelDraw, LayoutLinesKeepTheNamedFacesSpacing) {
  struct {
    FontSpec font;
    int want;  // px from one line's ink to the next's
  } cases[] = {{{"Arial Black", 9, false}, 17}, {{"Arial Black", 12, true}, 23}, {{"Arial", 9.75, true}, 0}};
  for (const auto& c : cases) {
    const Font& f = Font::Get(c.font);
    const int want = c.want ? c.want : f.LineHeight();
    EXPECT_EQ(f.LayoutLineHeight(), want) << c.font.face << " " << c.font.points;
    // The first rows of ink of three lines "H": each the same distance below the one before.
    Label l;
    l.width = 60;
    l.height = 120;
    l.font = c.font;
    l.caption = "H\rH\rH";
    l.layoutLines = true;
    Picture p(60, 120, RGB(0, 0, 0));
    l.Draw(p, 0, 0);
    std::vector<int> tops;
    bool inked = false;
    for (int y = 0; y < 120; ++y) {
      bool row = CountColour(p, RGB(0, 0, 0), 0, y, 59, y) < 60;
      if (row && !inked) tops.push_back(y);
      inked = row;
    }
    ASSERT_EQ(tops.size(), 3u) << c.font.face;
    EXPECT_EQ(tops[1] - tops[0], want) << c.font.face << " " << c.font.points;
    EXPECT_EQ(tops[2] - tops[1], want) << c.font.face << " " << c.font.points;
  }
}

// Border style 2 takes two pixels on each side, so 433 leaves 429. Drawn at 10, 20, the box covers
// columns 10 to 442 and rows 20 to 452, and its drawing area starts at 12, 22.
TEST(PictureBoxTest, SunkenBorderAndDrawingAreaInside) {
  PictureBox b;
  b.borderStyle = 2;
  b.backColor = RGB(64, 64, 64);
  b.SetSize(433, 433);
  EXPECT_EQ(b.ScaleWidth(), 429);
  EXPECT_EQ(b.ScaleHeight(), 429);
  b.pic.SetPixel(0, 0, RGB(255, 0, 0));
  Picture target(500, 500);
  b.Draw(target, 10, 20);
  EXPECT_EQ(target.GetPixel(10, 20), int64_t(RGB(128, 128, 128)));    // outer top-left: shadow
  EXPECT_EQ(target.GetPixel(200, 20), int64_t(RGB(128, 128, 128)));   // outer top
  EXPECT_EQ(target.GetPixel(10, 200), int64_t(RGB(128, 128, 128)));   // outer left
  EXPECT_EQ(target.GetPixel(442, 200), int64_t(RGB(255, 255, 255)));  // outer right: light
  EXPECT_EQ(target.GetPixel(200, 452), int64_t(RGB(255, 255, 255)));  // outer bottom
  EXPECT_EQ(target.GetPixel(11, 100), int64_t(RGB(64, 64, 64)));      // inner left
  EXPECT_EQ(target.GetPixel(12, 22), int64_t(RGB(255, 0, 0)));        // drawing area's origin
  EXPECT_EQ(target.GetPixel(13, 23), int64_t(RGB(64, 64, 64)));
  // The first column to the right of the box keeps the target's black.
  EXPECT_EQ(target.GetPixel(443, 200), 0);
}

// Printing starts at currentX, currentY, then goes back to column 0 one line height lower, not to
// the 30 it started from.
TEST(PictureBoxTest, PrintMovesToTheNextLine) {
  PictureBox b;
  b.backColor = RGB(0, 0, 0);
  b.foreColor = RGB(255, 255, 255);
  b.font = {"Arial", 9.75, true};
  b.SetSize(200, 100);
  b.currentX = 30;
  b.currentY = 10;
  b.Print("1. Quillon");
  const Font& f = Font::Get(b.font);
  EXPECT_EQ(b.currentX, 0);
  EXPECT_EQ(b.currentY, 10 + f.LineHeight());
  EXPECT_GT(CountColour(b.pic, RGB(255, 255, 255), 30, 10, 30 + f.TextWidth("1. Quillon"), 10 + f.LineHeight()), 5);
  EXPECT_EQ(CountColour(b.pic, RGB(255, 255, 255), 0, 0, 29, 99), 0);
}

// The child starts at 10 in a panel 20 wide and high, so only 10 by 10 of its 30 by 30 pixels may
// show.
TEST(ContainerTest, ChildrenAreClippedToTheirParent) {
  Element panel;
  panel.width = 20;
  panel.height = 20;
  PictureBox child;
  child.backColor = RGB(255, 255, 255);
  child.left = 10;
  child.top = 10;
  child.SetSize(30, 30);
  panel.Add(&child);
  Picture target(60, 60);
  panel.Draw(target, 5, 5);
  EXPECT_EQ(CountColour(target, RGB(255, 255, 255)), 10 * 10);
  child.visible = false;
  Picture t2(60, 60);
  panel.Draw(t2, 5, 5);
  EXPECT_EQ(CountColour(t2, RGB(255, 255, 255)), 0);
}

// A panel with a button, as the menus are built.
struct HitFixture : ::testing::Test {
  Element screen, panel;
  Label button;
  PictureBox framed;
  Label inFrame;
  void SetUp() override {
    screen.width = 1024;
    screen.height = 768;
    // The fraction is deliberate input for the rounding: 100.4 + 152 = 252.4 has to put the button
    // at column 252.
    panel.left = 100.4;
    panel.top = 50;
    panel.width = 462;
    panel.height = 557;
    button.left = 152;
    button.top = 520;
    button.width = 155;
    button.height = 25;
    screen.Add(&panel);
    panel.Add(&button);
    framed.borderStyle = 2;
    framed.left = 600;
    framed.top = 100;
    framed.SetSize(100, 100);
    inFrame.left = 0;
    inFrame.top = 0;
    inFrame.width = 10;
    inFrame.height = 10;
    framed.Add(&inFrame);
    screen.Add(&framed);
  }
};

// The button starts at 100.4 + 152 and 50 + 520, so it holds columns 252 to 406 and rows 570 to
// 594. Hiding an element passes the hit to what lies behind it, first the panel, then the screen.
TEST_F(HitFixture, EdgesFollowTheHalfOpenRectangle) {
  EXPECT_EQ(screen.HitTest(252, 570), &button);  // left/top edge lights
  EXPECT_EQ(screen.HitTest(406, 594), &button);  // last pixel inside
  EXPECT_EQ(screen.HitTest(407, 580), &panel);   // right edge is outside
  EXPECT_EQ(screen.HitTest(300, 595), &panel);   // bottom edge is outside
  EXPECT_EQ(screen.HitTest(50, 20), &screen);
  EXPECT_EQ(screen.HitTest(-1, 5), nullptr);
  button.visible = false;
  EXPECT_EQ(screen.HitTest(300, 580), &panel);
  panel.visible = false;
  EXPECT_EQ(screen.HitTest(300, 580), &screen);
  EXPECT_FALSE(button.Shown());
}

// Point 601, 101 lies on the two-pixel frame and belongs to the box itself; the child's origin is
// 600 + 2, 100 + 2.
TEST_F(HitFixture, BorderShiftsTheChildrenAndScreenPositions) {
  EXPECT_EQ(screen.HitTest(601, 101), &framed);
  EXPECT_EQ(screen.HitTest(602, 102), &inFrame);
  EXPECT_EQ(inFrame.ScreenLeft(), 602);
  EXPECT_EQ(button.ScreenLeft(), 252);
  EXPECT_EQ(button.ScreenTop(), 570);
}

// The version is read again after each change, so every comparison proves that one change alone.
// Equal readings mean nothing needs redrawing.
TEST_F(HitFixture, DeepVersionSeesEveryVisibleChange) {
  auto v = screen.DeepVersion();
  EXPECT_EQ(screen.DeepVersion(), v);
  button.caption = "-EXIT-";  // set directly, no setter
  EXPECT_NE(screen.DeepVersion(), v);
  v = screen.DeepVersion();
  button.SetColors(RGB(255, 255, 0), RGB(0, 0, 192));
  EXPECT_NE(screen.DeepVersion(), v);
  v = screen.DeepVersion();
  framed.pic.SetPixel(1, 1, RGB(1, 1, 1));
  EXPECT_NE(screen.DeepVersion(), v);
  v = screen.DeepVersion();
  // A move from 100.4 to 101 shifts the panel by one whole pixel on screen.
  panel.left = 101;
  EXPECT_NE(screen.DeepVersion(), v);
  v = screen.DeepVersion();
  panel.visible = false;
  EXPECT_NE(screen.DeepVersion(), v);
  v = screen.DeepVersion();
  button.caption = "hidden change";  // under a hidden panel: nothing to redraw
  EXPECT_EQ(screen.DeepVersion(), v);
}

TEST(ImageBoxTest, ShowsItsPictureOrTheSharedOne) {
  ImageBox img;
  img.pic.Resize(3, 3, RGB(1, 2, 3));
  Picture shared(2, 2, RGB(9, 9, 9));
  Picture target(10, 10);
  img.Draw(target, 1, 1);
  EXPECT_EQ(target.GetPixel(3, 3), int64_t(RGB(1, 2, 3)));
  EXPECT_EQ(target.GetPixel(4, 4), 0);
  img.source = &shared;
  // Read after the source is set, so only the change to the shared picture's pixel can move it.
  auto v = img.DeepVersion();
  shared.SetPixel(0, 0, RGB(7, 7, 7));
  EXPECT_NE(img.DeepVersion(), v);
  img.Draw(target, 5, 5);
  EXPECT_EQ(target.GetPixel(5, 5), int64_t(RGB(7, 7, 7)));
  EXPECT_EQ(target.GetPixel(6, 6), int64_t(RGB(9, 9, 9)));
  // Without a size of its own it takes its picture's, for hits as well.
  EXPECT_EQ(img.HitTest(1, 1), &img);
  // The size now comes from the shared 2 by 2 picture; the box's own 3 by 3 one would still be hit
  // here.
  EXPECT_EQ(img.HitTest(2, 0), nullptr);
  img.width = 40;
  img.height = 40;
  EXPECT_EQ(img.HitTest(30, 30), &img);
}

}  // namespace
