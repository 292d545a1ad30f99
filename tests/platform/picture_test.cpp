/*
 * Draws on small in-memory pictures and checks the result pixel by pixel, from lines and circles
 * through copies and clipping to change tracking and files. Shape tests gather the drawn pixels
 * into a set and check its size, extent or symmetry, while copy tests work out each destination
 * pixel from the source and compare. Drawing leaves two separate traces, a counter that rises and
 * a damage rectangle that grows until it is taken, so a damage test has to take the rectangle once
 * before the drawing it examines. Pictures are local to their test, but steps within one test can
 * build on each other. File tests write under the temporary folder and remove what they wrote at
 * the end.
 */
#include "platform/picture.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/font.h"

namespace {

using plat::Picture;
using plat::RGB;
// The default drawing colour. It has to differ from the background for Lit() to tell drawn pixels
// apart; a picture made without a colour reads 0, so white stands out there.
constexpr plat::Rgb kInk = RGB(255, 255, 255);

// Collects the coordinates whose colour equals c exactly. Being a set, it counts a pixel painted
// twice once, so its size measures the area covered and not the number of writes.
std::set<std::pair<int, int>> Lit(const Picture& p, plat::Rgb c = kInk) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (p.GetPixel(x, y) == int64_t(c)) out.insert({x, y});
  return out;
}

// The process id in the name keeps test processes running at the same time from overwriting or
// removing each other's files.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

struct LineCase {
  int x1, y1, x2, y2;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as LineCase.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2; }

class ThinLine : public ::testing::TestWithParam<LineCase> {};

// A 1-px line lights both end points and exactly one pixel per step along its major axis.
TEST_P(ThinLine, IncludesBothEndsAndIsConnected) {
  auto c = GetParam();
  Picture p(40, 40);
  p.Line(c.x1, c.y1, c.x2, c.y2, 1, kInk);
  auto lit = Lit(p);
  EXPECT_TRUE(lit.count({c.x1, c.y1}));
  EXPECT_TRUE(lit.count({c.x2, c.y2}));
  // The longer of the two extents. For 1,1 to 30,10 it is max(29, 9) = 29, so 30 pixels are
  // expected; for 5,5 to 5,5 it is 0 and one pixel is left.
  int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
  EXPECT_EQ(int(lit.size()), steps + 1);
  bool xMajor = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
  std::set<int> major;
  for (auto [x, y] : lit) major.insert(xMajor ? x : y);
  // As many different major coordinates as pixels means that no column (or row, for a steep line)
  // holds two pixels and none is skipped.
  EXPECT_EQ(int(major.size()), steps + 1);
}

// A point, both axes, shallow and steep slopes and exact diagonals. Several lines appear in both
// directions, since a line drawn backwards must also include both of its ends.
INSTANTIATE_TEST_SUITE_P(Lines, ThinLine,
                         ::testing::Values(LineCase{5, 5, 5, 5}, LineCase{2, 3, 20, 3}, LineCase{20, 3, 2, 3},
                                           LineCase{4, 1, 4, 30}, LineCase{1, 1, 30, 10}, LineCase{30, 10, 1, 1},
                                           LineCase{3, 2, 9, 35}, LineCase{9, 35, 3, 2}, LineCase{0, 39, 39, 0},
                                           LineCase{10, 10, 20, 20}));

TEST(ThinLine, ClippedAtThePictureEdges) {
  Picture p(10, 10);
  p.Line(-5, 5, 20, 5, 1, kInk);
  EXPECT_EQ(Lit(p).size(), 10u);
}

// Wide lines are exactly `width` pixels across and stop flat at their end points.
TEST(WideLine, HorizontalAndVerticalHaveWidthRowsAndFlatEnds) {
  // Even and odd widths are both needed: an even width has no middle row, so its extra row must
  // fall on one side while row 30 itself stays covered.
  for (int w : {2, 5, 10}) {
    SCOPED_TRACE(w);
    Picture h(60, 60);
    h.Line(10, 30, 40, 30, w, kInk);
    auto lit = Lit(h);
    std::set<int> rows, cols;
    for (auto [x, y] : lit) {
      rows.insert(y);
      cols.insert(x);
    }
    EXPECT_EQ(int(rows.size()), w);
    EXPECT_EQ(*cols.begin(), 10);
    EXPECT_EQ(*cols.rbegin(), 40);
    // Columns 10 to 40 inclusive are 31, so width 5 gives 155 pixels. With the row count and the
    // end columns checked above, this total leaves no room for gaps.
    EXPECT_EQ(int(lit.size()), w * 31);
    EXPECT_TRUE(rows.count(30));

    Picture v(60, 60);
    // Drawn from the bottom up, so the reversed direction is covered as well.
    v.Line(30, 40, 30, 10, w, kInk);
    std::set<int> vcols;
    for (auto [x, y] : Lit(v)) vcols.insert(x);
    EXPECT_EQ(int(vcols.size()), w);
    EXPECT_EQ(int(Lit(v).size()), w * 31);
  }
}

TEST(WideLine, DiagonalCoversItsRectangleTheSameBothWays) {
  for (int w : {2, 5, 10}) {
    SCOPED_TRACE(w);
    Picture a(80, 80), b(80, 80);
    a.Line(10, 15, 60, 50, w, kInk);
    b.Line(60, 50, 10, 15, w, kInk);
    auto lit = Lit(a);
    EXPECT_EQ(lit, Lit(b));
    double len = std::hypot(50.0, 35.0);
    // The length is about 61.03, so width 5 has an ideal area near 305, with a tolerance of about
    // 50 for the stepped edges. The fixed 4 gives narrow lines some extra room.
    EXPECT_NEAR(double(lit.size()), len * w, len * w * 0.15 + 4);
    // Nothing lies beyond the flat ends.
    double ux = 50 / len, uy = 35 / len;
    for (auto [x, y] : lit) {
      // The pixel's distance along the line, measured from its first end by projecting onto the
      // unit vector (ux, uy). Only overshoot at the ends is caught here; sideways spread shows up
      // in the area check.
      double t = (x - 10) * ux + (y - 15) * uy;
      EXPECT_GE(t, -1e-6);
      EXPECT_LE(t, len + 1e-6);
    }
  }
}

TEST(WideLine, ZeroLengthIsASquareOfTheWidth) {
  Picture p(20, 20);
  p.Line(10, 10, 10, 10, 5, kInk);
  EXPECT_EQ(Lit(p).size(), 25u);
}

// Rings of radius 0..7 about one centre tile the disc: every pixel once, none twice.
TEST(Circle, ConcentricRingsFillTheDiscExactly) {
  // Counts for each pixel how many rings lit it. A 0 inside the disc is a gap between neighbouring
  // rings and a 2 is an overlap, neither of which one ring alone would reveal.
  std::vector<int> hits(31 * 31, 0);
  for (int r = 0; r <= 7; ++r) {
    Picture p(31, 31);
    p.Circle(15, 15, r, kInk);
    for (auto [x, y] : Lit(p)) ++hits[y * 31 + x];
  }
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 31; ++x) {
      double d = std::hypot(x - 15, y - 15);
      // Ring r takes the distances that round to r, so rings 0 to 7 reach up to 7.5. No pixel lies
      // exactly on that limit: 7.5 squared is 56.25, while squared pixel distances are whole
      // numbers.
      EXPECT_EQ(hits[y * 31 + x], d < 7.5 ? 1 : 0) << x << "," << y;
    }
}

TEST(Circle, RadiusZeroIsOnePixelAndRingsAreSymmetric) {
  Picture p(21, 21);
  p.Circle(10, 10, 0, kInk);
  EXPECT_EQ(Lit(p), (std::set<std::pair<int, int>>{{10, 10}}));
  Picture q(21, 21);
  q.Circle(10, 10, 6, kInk);
  for (auto [x, y] : Lit(q)) {
    // The centre 10,10 mirrors column x to 20 - x. It also lies on the main diagonal, so swapping
    // x and y is a reflection too, and the two together give all eight symmetries of the ring.
    EXPECT_EQ(q.GetPixel(20 - x, y), int64_t(kInk));
    EXPECT_EQ(q.GetPixel(y, x), int64_t(kInk));
  }
}

TEST(Circle, LargeRingHoldsExactlyThePixelsAtThatDistance) {
  Picture p(101, 101);
  p.Circle(50, 50, 40, kInk);
  // The pixels here lie between 1000 and about 1101 from that centre, so the ring crosses none of
  // them. What counts is that the call returns; the comparison below uses q, which has the first
  // ring alone.
  p.Circle(-1000, 50, 30000, kInk);  // mostly off the picture: still ends quickly
  Picture q(101, 101);
  q.Circle(50, 50, 40, kInk);
  for (int y = 0; y < 101; ++y)
    for (int x = 0; x < 101; ++x)
      ASSERT_EQ(q.GetPixel(x, y) == int64_t(kInk), std::lround(std::hypot(x - 50, y - 50)) == 40) << x << "," << y;
}

// A wider pen widens the ring around its radius: width w takes the rounded distances
// r - (w - 1) / 2 .. r + w / 2, never below the centre.
TEST(Circle, AWiderPenWidensTheRingAroundItsRadius) {
  // Integer division decides the side of an even width: radius 10 with width 2 gives 10 - 1 / 2 =
  // 10 to 10 + 1 = 11, so the extra ring goes outside. Radius 1 with width 5 would start at -1 and
  // is held at 0. Width 0 gives 10 to 10, the same as width 1.
  const struct {
    int r, width, from, to;
  } cases[] = {{10, 5, 8, 12}, {10, 2, 10, 11}, {10, 10, 6, 15}, {1, 5, 0, 3}, {0, 3, 0, 1}, {10, 0, 10, 10}};
  for (const auto& c : cases) {
    Picture p(61, 61);
    p.Circle(30, 30, c.r, kInk, c.width);
    for (int y = 0; y < 61; ++y)
      for (int x = 0; x < 61; ++x) {
        const long k = std::lround(std::hypot(x - 30, y - 30));
        ASSERT_EQ(p.GetPixel(x, y) == int64_t(kInk), k >= c.from && k <= c.to)
            << "r " << c.r << " width " << c.width << " at " << x << "," << y;
      }
  }
}

TEST(ThinLine, FarOffCoordinatesAreHarmless) {
  Picture p(10, 10);
  // The ends are 4,000,000,000 apart, more than a 32-bit int holds, so the line code can't take
  // their difference in that type.
  p.Line(-2000000000, 5, 2000000000, 5, 1, kInk);
  p.Line(5, -100000, 5, 100000, 10, kInk);
  // Only the wide vertical line reaches this pixel; the horizontal one runs along row 5.
  EXPECT_EQ(p.GetPixel(5, 0), int64_t(kInk));
}

TEST(DotTest, DiameterTenIsTenAcrossAndRound) {
  Picture p(40, 40);
  p.Dot(20, 20, 10, kInk);
  auto lit = Lit(p);
  std::set<int> xs, ys;
  int middleRow = 0;
  for (auto [x, y] : lit) {
    xs.insert(x);
    ys.insert(y);
    middleRow += (y == 20);
  }
  EXPECT_EQ(xs.size(), 10u);
  EXPECT_EQ(ys.size(), 10u);
  EXPECT_EQ(middleRow, 10);
  // A disc of even diameter can't be centred on a pixel. Taking the extremes from the drawn set
  // avoids assuming which side has the extra column or row.
  EXPECT_FALSE(lit.count({*xs.begin(), *ys.begin()}));  // the corner of its square is left out
  EXPECT_NEAR(double(lit.size()), 3.14159 * 25, 12);
  // Fractional centres round to the nearest pixel, halves to even.
  Picture q(40, 40);
  // 20.5 goes to the even 20 and 19.6 goes up to 20, so this must be the same disc as the one at
  // 20,20.
  q.Dot(20.5, 19.6, 10, kInk);
  EXPECT_EQ(Lit(q), lit);
  Picture one(5, 5);
  one.Dot(2, 2, 1, kInk);
  EXPECT_EQ(Lit(one).size(), 1u);
}

TEST(Boxes, CornersAreIncludedWhicheverWayTheyAreGiven) {
  Picture p(20, 20);
  p.FillBox(12, 9, 3, 2, kInk);
  // Both corners count: columns 3 to 12 are 10 and rows 2 to 9 are 8, although the lower right
  // corner was passed first.
  EXPECT_EQ(Lit(p).size(), 10u * 8u);
  EXPECT_EQ(p.GetPixel(3, 2), int64_t(kInk));
  EXPECT_EQ(p.GetPixel(12, 9), int64_t(kInk));
  EXPECT_EQ(p.GetPixel(13, 9), 0);

  Picture b(20, 20);
  b.Box(3, 2, 12, 9, kInk);
  // The top and bottom rows hold 10 pixels each. The sides add only the 6 rows between them, so
  // the corners are counted once.
  EXPECT_EQ(Lit(b).size(), 2u * 10u + 2u * 6u);
  EXPECT_EQ(b.GetPixel(12, 9), int64_t(kInk));
  EXPECT_EQ(b.GetPixel(5, 5), 0);
}

TEST(Pixels, OutsideReadsMinusOneAndWritesNothing) {
  Picture p(4, 3, RGB(1, 2, 3));
  EXPECT_EQ(p.GetPixel(-1, 0), -1);
  EXPECT_EQ(p.GetPixel(4, 0), -1);
  EXPECT_EQ(p.GetPixel(0, 3), -1);
  p.SetPixel(4, 0, kInk);
  p.SetPixel(-1, -1, kInk);
  // Checks the whole picture, not just the addresses written: in a picture 4 wide, column 4 of row
  // 0 computed without a bounds check would land on 0,1.
  EXPECT_TRUE(Lit(p).empty());
  EXPECT_EQ(p.GetPixel(3, 2), int64_t(RGB(1, 2, 3)));
  Picture empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.GetPixel(0, 0), -1);
  empty.Line(0, 0, 5, 5, 3, kInk);  // drawing on nothing is harmless
}

// A 4 x 4 source: key colour on the diagonal, distinct colours elsewhere.
Picture Sprite(plat::Rgb key) {
  Picture s(4, 4);
  // Red encodes the column and green the row, so a copy shifted by one pixel or with its axes
  // swapped shows wrong colours. Pixel 2,1, for example, is (21, 11, 7).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) s.SetPixel(x, y, x == y ? key : RGB(10 * x + 1, 10 * y + 1, 7));
  return s;
}

TEST(TransparentBlitTest, KeyPixelsLeaveTheDestination) {
  constexpr plat::Rgb key = RGB(255, 0, 128), bg = RGB(0, 50, 0);
  Picture src = Sprite(key), dst(10, 10, bg);
  dst.TransparentBlit(src, 3, 2, 0, 0, 4, 4, key);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst.GetPixel(3 + x, 2 + y), int64_t(x == y ? bg : RGB(10 * x + 1, 10 * y + 1, 7)));
  EXPECT_EQ(dst.GetPixel(2, 2), int64_t(bg));
  EXPECT_EQ(dst.GetPixel(7, 2), int64_t(bg));
}

// A sprite copied again and again (its rows' key margins then kept): every copy is exact, also
// after the sprite changes, with another key, cut by the clip, and from a part of it.
TEST(TransparentBlitTest, RepeatedCopiesFollowTheSprite) {
  constexpr plat::Rgb key = RGB(255, 0, 128), other = RGB(1, 2, 3);
  // One sprite serves all the steps below, so their order matters: the blue margin pixel set in
  // one step is still there in the next and is cleared in the one after. The pixel in colour
  // `other` is drawn under the first key and left out under the second.
  Picture sprite(9, 7, key);
  sprite.FillBox(3, 1, 5, 5, RGB(200, 10, 10));
  sprite.SetPixel(0, 6, other);
  struct Step {
    const char* what;
    std::function<void(Picture&)> change;
    plat::Rgb key;
    int dx, dy, sx, sy, sw, sh;
  };
  const Step steps[] = {
      {"first", [](Picture&) {}, key, 2, 3, 0, 0, 9, 7},
      {"again", [](Picture&) {}, key, 2, 3, 0, 0, 9, 7},
      {"and again, elsewhere", [](Picture&) {}, key, -4, 8, 0, 0, 9, 7},
      {"a pixel in the margin", [](Picture& p) { p.SetPixel(8, 2, RGB(0, 0, 255)); }, key, 2, 3, 0, 0, 9, 7},
      {"again after it", [](Picture&) {}, key, 2, 3, 0, 0, 9, 7},
      {"the margin cleared", [](Picture& p) { p.FillBox(6, 0, 8, 6, key); }, key, 1, 1, 0, 0, 9, 7},
      {"again after that", [](Picture&) {}, key, 1, 1, 0, 0, 9, 7},
      {"another key", [](Picture&) {}, other, 1, 1, 0, 0, 9, 7},
      {"the first key again", [](Picture&) {}, key, 1, 1, 0, 0, 9, 7},
      {"a part of it", [](Picture&) {}, key, 5, 5, 4, 2, 4, 4},
      {"off the edge", [](Picture&) {}, key, 10, -2, 0, 0, 9, 7},
  };
  for (const Step& s : steps) {
    s.change(sprite);
    // A fresh destination for each step, with a different colour at each position, so that a
    // wrongly written or moved pixel can't blend into the background.
    Picture dst(16, 14);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 16; ++x) dst.SetPixel(x, y, RGB(x * 9, y * 9, 50));
    const Picture before = dst.Clone();
    dst.TransparentBlit(sprite, s.dx, s.dy, s.sx, s.sy, s.sw, s.sh, s.key);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 16; ++x) {
        // Maps the destination back to the sprite. In the step that copies a part, destination 5,5
        // gives 5 - 5 + 4 = 4 and 5 - 5 + 2 = 2, the first pixel of that part.
        const int px = x - s.dx + s.sx, py = y - s.dy + s.sy;
        const bool inside = px >= s.sx && px < s.sx + s.sw && py >= s.sy && py < s.sy + s.sh;
        const int64_t v = inside ? sprite.GetPixel(px, py) : -1;
        // A -1 stands for outside the copied rectangle and is treated like the key: the old pixel
        // must remain.
        ASSERT_EQ(dst.GetPixel(x, y), v >= 0 && v != int64_t(s.key) ? v : before.GetPixel(x, y))
            << s.what << " at " << x << "," << y;
      }
  }
}

struct ClipCase {
  int dx, dy;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << "at " << c.dx << "," << c.dy; }

class BlitClip : public ::testing::TestWithParam<ClipCase> {};

// Off every edge: each destination pixel gets exactly what an unclipped copy would give.
TEST_P(BlitClip, ClipsAtEveryEdge) {
  auto c = GetParam();
  constexpr plat::Rgb key = RGB(255, 0, 128), bg = RGB(0, 50, 0);
  Picture src = Sprite(key), dst(6, 5, bg);
  dst.TransparentBlit(src, c.dx, c.dy, 0, 0, 4, 4, key);
  Picture opaque(6, 5, bg);
  opaque.Blit(src, c.dx, c.dy);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      int sx = x - c.dx, sy = y - c.dy;
      bool inside = sx >= 0 && sy >= 0 && sx < 4 && sy < 4;
      // The sprite's diagonal is the key, so sx == sy expects the background here, while the plain
      // copy below must write the key colour like any other.
      int64_t want = inside && sx != sy ? int64_t(RGB(10 * sx + 1, 10 * sy + 1, 7)) : int64_t(bg);
      EXPECT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
      EXPECT_EQ(opaque.GetPixel(x, y), inside ? int64_t(src.GetPixel(sx, sy)) : int64_t(bg));
    }
}

// The first four cases cross one edge each. At -3,-3 and 5,4 a single source pixel overlaps, and
// as it lies on the diagonal only the plain copy draws it. The last two miss the 6 x 5 picture
// entirely.
INSTANTIATE_TEST_SUITE_P(Edges, BlitClip,
                         ::testing::Values(ClipCase{-2, 1}, ClipCase{1, -3}, ClipCase{4, 1}, ClipCase{1, 3},
                                           ClipCase{-3, -3}, ClipCase{5, 4}, ClipCase{-4, 0}, ClipCase{6, 0}));

// The repeated copy against blitting every copy with the clip cut to the rectangle: offsets
// beyond the source's size or negative, rectangles off the edges, inside a narrowed clip.
TEST(BlitTest, TiledCopyIsEveryCopyClippedToTheRectangle) {
  Picture src(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src.SetPixel(x, y, RGB(x * 40, y * 80, 9));
  struct Case {
    int ox, oy, x, y, w, h;
    bool narrowClip;
  };
  for (Case c : {Case{0, 0, 0, 0, 12, 9, false}, Case{3, 2, 1, 1, 7, 6, false}, Case{-4, -7, 0, 0, 12, 9, false},
                 Case{13, 8, -3, -2, 9, 20, false}, Case{2, 1, 8, 5, 10, 10, false}, Case{1, 1, 0, 0, 12, 9, true},
                 Case{0, 0, 12, 0, 3, 3, false}, Case{4, 4, 2, 2, 0, 5, false}}) {
    Picture got(12, 9, RGB(1, 2, 3)), want(12, 9, RGB(1, 2, 3));
    if (c.narrowClip) got.SetClip(2, 3, 6, 4);
    got.BlitTiled(src, c.ox, c.oy, c.x, c.y, c.w, c.h);
    // The clip the copies keep to: the rectangle, cut to the clip.
    const int x0 = std::max(c.x, c.narrowClip ? 2 : 0), y0 = std::max(c.y, c.narrowClip ? 3 : 0);
    const int x1 = std::min(c.x + c.w, c.narrowClip ? 8 : 12), y1 = std::min(c.y + c.h, c.narrowClip ? 7 : 9);
    // A rectangle starting at column 12 of a 12-wide picture, or one of zero width, gives a clip
    // of zero width, so nothing may be drawn.
    want.SetClip(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    // The remainder of a negative number is negative in C++, hence the second step: -4 becomes (-4
    // + 5) % 5 = 1, and -7 becomes (-1 + 3) % 3 = 2.
    const int ox = ((c.ox % 5) + 5) % 5, oy = ((c.oy % 3) + 3) % 3;
    // Copies are laid out from the picture's origin, not from the rectangle's corner, so moving
    // the rectangle uncovers another part of the same pattern. With the largest offset, 4, the
    // copy for i = 3 starts at column 11 and still covers the right edge.
    for (int i = -1; i <= 12 / 5 + 1; ++i)
      for (int j = -1; j <= 9 / 3 + 1; ++j) want.Blit(src, i * 5 - ox, j * 3 - oy);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y)) << c.ox << "," << c.oy << " " << x << "," << y;
  }
}

TEST(BlitTest, SourceRectangleAndItsClipping) {
  Picture src = Sprite(RGB(255, 0, 128)), dst(10, 10);
  dst.Blit(src, 5, 5, 1, 2, 2, 2);
  EXPECT_EQ(dst.GetPixel(5, 5), src.GetPixel(1, 2));
  EXPECT_EQ(dst.GetPixel(6, 6), src.GetPixel(2, 3));
  EXPECT_EQ(dst.GetPixel(7, 5), 0);
  EXPECT_EQ(dst.GetPixel(5, 7), 0);
  // A source rectangle reaching outside the source copies only what exists.
  Picture d2(10, 10);
  // Source column -1 falls on destination column 0, which stays empty, and column 0 keeps its
  // place at 1. Cutting the rectangle must therefore move the destination too. Only source rows 2
  // and 3 exist, so destination row 2 is untouched.
  d2.Blit(src, 0, 0, -1, 2, 6, 6);
  EXPECT_EQ(d2.GetPixel(1, 0), src.GetPixel(0, 2));
  EXPECT_EQ(d2.GetPixel(0, 0), 0);
  EXPECT_EQ(d2.GetPixel(5, 0), 0);
  EXPECT_EQ(d2.GetPixel(1, 2), 0);
}

TEST(BlitTest, ScaledCopyRepeatsEachPixel) {
  Picture src = Sprite(RGB(255, 0, 128)), dst(12, 12);
  dst.BlitScaled(src, 0, 0, 3);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x / 3, y / 3));
}

TEST(ClipTest, DrawingStaysInsideTheClip) {
  Picture p(20, 20);
  p.SetClip(5, 5, 4, 3);
  p.FillBox(0, 0, 19, 19, kInk);
  p.Line(0, 6, 19, 6, 5, kInk);
  p.Dot(6, 6, 10, kInk);
  // The clip is 4 x 3, and the filled box alone already covers its 12 pixels; anything more would
  // have come from a shape that left it.
  EXPECT_EQ(Lit(p).size(), 12u);
  p.ResetClip();
  p.SetPixel(0, 0, kInk);
  EXPECT_EQ(p.GetPixel(0, 0), int64_t(kInk));
}

TEST(VersionTest, DrawingBumpsTheChangeCounter) {
  Picture p(5, 5);
  auto v = p.Version();
  p.SetPixel(1, 1, kInk);
  EXPECT_GT(p.Version(), v);
  v = p.Version();
  (void)p.GetPixel(1, 1);
  EXPECT_EQ(p.Version(), v);
}

// The presenter redraws only where a screen's canvas says it was drawn on, so every drawing
// call must report a rectangle that holds each pixel it changed and stays inside the clip.
TEST(DamageTest, EveryDrawingCallReportsWhereItDrew) {
  Picture sprite(12, 9, RGB(0, 90, 0));
  sprite.SetPixel(3, 3, RGB(1, 1, 1));
  const plat::Font& font = plat::Font::Get({"Arial", 10, false});
  // Most of these shapes run past the 40 x 30 picture or the clip, where a reported rectangle is
  // easiest to get wrong.
  struct Case {
    const char* name;
    std::function<void(Picture&)> draw;
  };
  const std::vector<Case> cases = {
      {"pixel", [](Picture& p) { p.SetPixel(7, 4, kInk); }},
      {"thin line", [](Picture& p) { p.Line(-5, 2, 30, 20, 1, kInk); }},
      {"wide line", [](Picture& p) { p.Line(3, 25, 35, 4, 9, kInk); }},
      {"circle", [](Picture& p) { p.Circle(38, 2, 6, kInk); }},
      {"dot", [](Picture& p) { p.Dot(10.4, 27.6, 7, kInk); }},
      {"filled box", [](Picture& p) { p.FillBox(30, 29, 12, 18, kInk); }},
      {"box", [](Picture& p) { p.Box(2, 2, 9, 50, kInk); }},
      {"blit", [&](Picture& p) { p.Blit(sprite, 33, -4); }},
      {"keyed blit", [&](Picture& p) { p.TransparentBlit(sprite, 5, 5, 2, 2, 8, 6, RGB(0, 90, 0)); }},
      {"scaled blit", [&](Picture& p) { p.BlitScaled(sprite, 20, 10, 3); }},
      {"text", [&](Picture& p) { p.Text(font, 4, 8, "Wg", kInk); }},
  };
  for (bool clipped : {false, true}) {
    for (const Case& c : cases) {
      Picture p(40, 30, RGB(0, 0, 50));
      if (clipped) p.SetClip(6, 5, 20, 15);
      (void)p.TakeDamage();
      // The damage was taken just before this because a new picture counts as damaged everywhere,
      // and that rectangle would hold any pixel and hide a wrong report.
      Picture before = p.Clone();
      c.draw(p);
      const Picture::Rect d = p.TakeDamage();
      int changed = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          if (p.GetPixel(x, y) == before.GetPixel(x, y)) continue;
          ++changed;
          // The rectangle may be larger than what changed. The keyed blit alters one pixel, 6,6,
          // because the rest of its source rectangle is the key colour.
          EXPECT_TRUE(x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h)
              << c.name << (clipped ? " (clipped)" : "") << ": " << x << "," << y << " outside the damage";
        }
      // Without the clip each case has to change something, or its check would prove nothing. With
      // the clip a shape may vanish: the circle starts at column 32, and the clip ends before 26.
      if (!clipped) {
        EXPECT_GT(changed, 0) << c.name;
      } else if (!d.Empty()) {
        EXPECT_TRUE(d.x >= 6 && d.y >= 5 && d.x + d.w <= 26 && d.y + d.h <= 20) << c.name;
      }
      EXPECT_TRUE(p.TakeDamage().Empty()) << c.name << ": taking the damage empties it";
    }
  }
}

TEST(DamageTest, UnionUntilTakenWholeOnTouchNothingWhenNothingShows) {
  Picture p(40, 30);
  EXPECT_EQ(p.TakeDamage().w, 40);  // a new picture is new everywhere
  p.SetPixel(2, 3, kInk);
  p.SetPixel(10, 20, kInk);
  Picture::Rect d = p.TakeDamage();
  // The smallest rectangle around both pixels: columns 2 to 10 are 9 and rows 3 to 20 are 18.
  EXPECT_EQ(std::vector<int>({d.x, d.y, d.w, d.h}), std::vector<int>({2, 3, 9, 18}));
  auto v = p.Version();
  p.Blit(Picture(5, 5), 100, 100);  // wholly outside: a call, but nothing drawn
  p.Line(1 << 30, 0, 1 << 30, 5, 1, kInk);
  EXPECT_GT(p.Version(), v);
  EXPECT_TRUE(p.TakeDamage().Empty());
  p.Touch();  // written through Pixels(): all of it
  d = p.TakeDamage();
  EXPECT_EQ(std::vector<int>({d.x, d.y, d.w, d.h}), std::vector<int>({0, 0, 40, 30}));
}

// Writes idx, row by row from the top, as a GIF with one image. giflib accepts only a power of two
// as the number of colours. The function returns void because ASSERT_NE needs that, and a failure
// there leaves this function only, not the calling test.
void WriteGif(const std::string& path, int w, int h, const std::vector<uint8_t>& idx,
              const std::vector<GifColorType>& colours) {
  int err = 0;
  ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
  ASSERT_NE(g, nullptr);
  EGifPutScreenDesc(g, w, h, 8, 0, map);
  EGifPutImageDesc(g, 0, 0, w, h, false, nullptr);
  std::vector<GifPixelType> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) row[size_t(x)] = idx[size_t(y * w + x)];
    EGifPutLine(g, row.data(), w);
  }
  EGifCloseFile(g, &err);
  // giflib keeps its own copy of the colour map, so closing the file doesn't free this one.
  GifFreeMapObject(map);
}

TEST(LoadTest, AGifWithAnotherNameLoadsByContent) {
  std::string path = TempPath("end2.dat");
  std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 128}, {12, 200, 34}, {255, 255, 255}};
  std::vector<uint8_t> idx = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
  WriteGif(path, 4, 3, idx, colours);
  Picture p;
  ASSERT_TRUE(p.Load(path));
  ASSERT_EQ(p.Width(), 4);
  ASSERT_EQ(p.Height(), 3);
  for (int i = 0; i < 12; ++i) {
    auto c = colours[idx[size_t(i)]];
    // Index i runs along the rows: 6 is column 2 of row 1, whose palette entry 1 is (255, 0, 128).
    EXPECT_EQ(p.GetPixel(i % 4, i / 4), int64_t(RGB(c.Red, c.Green, c.Blue))) << i;
  }
  std::remove(path.c_str());
}

TEST(LoadTest, FailureLeavesThePictureAsItWas) {
  std::string path = TempPath("broken.gif");
  {
    std::ofstream f(path, std::ios::binary);
    // The opening bytes are a genuine GIF signature, so recognising the type isn't enough: the
    // failure has to come from reading the rest, and the picture must survive that too.
    f << "GIF89a this is not really a picture";
  }
  Picture p(3, 2, RGB(9, 8, 7));
  EXPECT_FALSE(p.Load(path));
  EXPECT_FALSE(p.Load(TempPath("missing.jpg")));
  EXPECT_EQ(p.Width(), 3);
  EXPECT_EQ(p.GetPixel(2, 1), int64_t(RGB(9, 8, 7)));
  std::remove(path.c_str());
}

TEST(SaveBmpTest, RoundTripIs24BitAndExact) {
  std::string path = TempPath("tempfile.tmp");
  // Seven pixels of 3 bytes make 21, which BMP pads to 24 per row, so a mistake in the padding
  // would skew the rows read back.
  Picture p(7, 5, RGB(1, 2, 3));
  p.Line(0, 0, 6, 4, 1, RGB(250, 128, 5));
  // Pure blue shows up swapped channels, as BMP stores blue first.
  p.SetPixel(6, 0, RGB(0, 0, 255));
  ASSERT_TRUE(p.SaveBmp(path));
  auto bytes = plat::ReadFileBytes(path);
  // The size is checked first so that reading byte 28 stays within the data.
  ASSERT_TRUE(bytes && bytes->size() > 30);
  EXPECT_EQ((*bytes)[0], 'B');
  EXPECT_EQ((*bytes)[28], 24);  // bits per pixel
  Picture q;
  ASSERT_TRUE(q.Load(path));
  ASSERT_EQ(q.Width(), 7);
  ASSERT_EQ(q.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(q.GetPixel(x, y), p.GetPixel(x, y));
  EXPECT_FALSE(Picture().SaveBmp(path));
  EXPECT_FALSE(p.SaveBmp("/nonexistent-folder/x.bmp"));
  std::remove(path.c_str());
}

}  // namespace
