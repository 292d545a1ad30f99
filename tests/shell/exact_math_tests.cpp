// The game's own sine, cosine and arctangent: close to the true values, and the same bits
// whatever the compiler and C library (the browser build's replays depend on it).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shell/exact_math.h"

namespace {

// Distance in units of the last place of the true value (long double's functions as the truth).
double Ulps(double got, long double truth) {
  const double t = double(truth);
  const double ulp = std::nextafter(std::fabs(t), INFINITY) - std::fabs(t);
  return double(std::fabs((long double)got - truth) / ulp);
}

TEST(ExactMath, WithinThreeUnitsInTheLastPlaceOverTheAnglesTheGameMeets) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> turn(-8, 8), clock(0, 86400), slope(-1e3, 1e3);
  double sin = 0, cos = 0, atan = 0;
  for (int i = 0; i < 200000; ++i) {
    const double a = i % 2 ? turn(random) : clock(random), s = slope(random) * (i % 3 ? 1e-3 : 1);
    sin = std::max(sin, Ulps(exact::Sin(a), sinl((long double)a)));
    cos = std::max(cos, Ulps(exact::Cos(a), cosl((long double)a)));
    atan = std::max(atan, Ulps(exact::Atan(s), atanl((long double)s)));
  }
  EXPECT_LT(sin, 3);
  EXPECT_LT(cos, 3);
  EXPECT_LT(atan, 3);
}

// Bits as both builds compute them (checked once with Emscripten). A compiler that fused a
// multiply and an add, or a constant rounded otherwise, changes a row.
TEST(ExactMath, TheSameBitsAsTheBrowserBuild) {
  struct Row { double x, sin, cos, atan; };
  const Row rows[] = {
      {0x1p-1, 0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1, 0x1.dac670561bb5p-2},
      {-0x1.0c152382d7365p+1, -0x1.bb67ae8584cacp-1, -0x1.ffffffffffffcp-2, -0x1.201634ac2828cp+0},
      {0x1.921fb6p+1, -0x1.777a5cf72cec6p-24, -0x1.fffffffffffdep-1, 0x1.433b8a54b916ep+0},
      {0x1.12e0be826d695p-30, 0x1.12e0be826d695p-30, 0x1p+0, 0x1.12e0be826d695p-30},
      {0x1.5194147ae147bp+15, 0x1.164a305cb7528p-1, 0x1.adc416750855ap-1, 0x1.921e30fed28d5p+0},
      {0x1.517ff5c28f5c3p+16, -0x1.ef0dd9b2b767fp-4, 0x1.fc3f23d25a1acp-1, 0x1.921ef315f7e6fp+0},
      {0x1.a827999fcef32p-2, 0x1.9c2120ce8a147p-2, 0x1.d4b3a66a78bd2p-1, 0x1.921fb54442d18p-2},
      {0x1.ep+2, 0x1.e041886fcae3p-1, 0x1.62f45e66f5c2fp-2, 0x1.7030cf9403197p+0},
      {-0x1.e848p+19, 0x1.6664b2568d867p-2, 0x1.df9df9906d32cp-1, -0x1.921fa47d4b30dp+0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(exact::Sin(r.x), r.sin) << r.x;
    EXPECT_EQ(exact::Cos(r.x), r.cos) << r.x;
    EXPECT_EQ(exact::Atan(r.x), r.atan) << r.x;
  }
}

TEST(ExactMath, EdgesAndQuadrants) {
  EXPECT_TRUE(std::isnan(exact::Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(exact::Cos(NAN)));
  EXPECT_TRUE(std::isnan(exact::Atan(NAN)));
  EXPECT_EQ(exact::Sin(0.0), 0.0);
  EXPECT_EQ(exact::Cos(0.0), 1.0);
  EXPECT_NEAR(exact::Atan(double(INFINITY)), M_PI / 2, 1e-15);
  EXPECT_NEAR(exact::Atan(-1e300), -M_PI / 2, 1e-15);
  const double pts[][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {2, 0}, {-2, 0}, {0, 0}};
  for (const auto& p : pts) EXPECT_NEAR(exact::Atan2(p[0], p[1]), std::atan2(p[0], p[1]), 1e-15) << p[0] << "," << p[1];
  // A float angle stays a float, rounded from the double result.
  EXPECT_EQ(exact::Cos(0.3f), float(exact::Cos(double(0.3f))));
}

}  // namespace
