#include "shell/exact_math.h"

#include <cmath>
#include <limits>

namespace exact {
namespace {

// pi/2 in three parts: the first two have 33 significant bits, so k times either is exact for
// every k below 2^20 (angles up to about 1.6 million radians), and the reduction keeps its
// accuracy there.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLow = 0x1.1a62633145c07p-54;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kQuarterPiLow = 0x1.1a62633145c07p-55;
constexpr double kTanEighthPi = 0.41421356237309503;

// Taylor series on [-pi/4, pi/4]; the first term left out is below 1e-24 there.
double SinKernel(double r) {
  const double z = r * r;
  double p = 1.0 / 51090942171709440000.0;
  p = p * -z + 1.0 / 121645100408832000.0;
  p = p * -z + 1.0 / 355687428096000.0;
  p = p * -z + 1.0 / 1307674368000.0;
  p = p * -z + 1.0 / 6227020800.0;
  p = p * -z + 1.0 / 39916800.0;
  p = p * -z + 1.0 / 362880.0;
  p = p * -z + 1.0 / 5040.0;
  p = p * -z + 1.0 / 120.0;
  p = p * -z + 1.0 / 6.0;
  return r - r * z * p;
}

double CosKernel(double r) {
  const double z = r * r;
  double q = 1.0 / 1124000727777607680000.0;
  q = q * -z + 1.0 / 2432902008176640000.0;
  q = q * -z + 1.0 / 6402373705728000.0;
  q = q * -z + 1.0 / 20922789888000.0;
  q = q * -z + 1.0 / 87178291200.0;
  q = q * -z + 1.0 / 479001600.0;
  q = q * -z + 1.0 / 3628800.0;
  q = q * -z + 1.0 / 40320.0;
  q = q * -z + 1.0 / 720.0;
  q = q * -z + 1.0 / 24.0;
  return 1.0 - (0.5 * z - z * z * q);
}

// x brought to r in [-pi/4, pi/4] with x = r + n pi/2; returns n mod 4.
int Reduce(double x, double& r) {
  const double k = std::floor(x * kTwoOverPi + 0.5);
  r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  return int(std::fmod(k, 4.0) + 4) & 3;
}

// The arctangent's series on [-tan(pi/8), tan(pi/8)], where its 22nd term is below 1e-18.
double AtanKernel(double t) {
  const double z = t * t;
  double p = 1.0 / 45.0;
  for (int n = 43; n >= 1; n -= 2) p = p * -z + 1.0 / n;
  return t * p;
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  double r = 0;
  switch (Reduce(x, r)) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  double r = 0;
  switch (Reduce(x, r)) {
    case 0: return CosKernel(r);
    case 1: return -SinKernel(r);
    case 2: return -CosKernel(r);
    default: return SinKernel(r);
  }
}

double Atan(double x) {
  if (std::isnan(x)) return x;
  const bool negative = x < 0;
  double a = std::fabs(x), result = 0;
  if (a > 1) {
    // atan a = pi/2 - atan(1/a)
    const double t = 1.0 / a;
    result = t > kTanEighthPi ? kHalfPi - (kQuarterPi + (AtanKernel((t - 1.0) / (t + 1.0)) - kQuarterPiLow)) + kHalfPiLow
                              : kHalfPi - (AtanKernel(t) - kHalfPiLow);
  } else if (a > kTanEighthPi) {
    result = kQuarterPi + (AtanKernel((a - 1.0) / (a + 1.0)) + kQuarterPiLow);
  } else {
    result = AtanKernel(a);
  }
  return negative ? -result : result;
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0) return y == 0 ? (std::signbit(x) ? (std::signbit(y) ? -2 * kHalfPi : 2 * kHalfPi) : y)
                            : (y > 0 ? kHalfPi : -kHalfPi);
  const double a = Atan(y / x);
  if (x > 0) return a;
  return y < 0 ? a - 2 * kHalfPi : a + 2 * kHalfPi;
}

}  // namespace exact
