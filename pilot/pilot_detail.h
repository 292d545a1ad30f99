#pragma once
// Small helpers the autopilot's files share: headings in the vehicle's convention, vectors,
// and looks at the tile map.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "game/form1.h"
#include "pilot/nav_grid.h"
#include "shell/exact_math.h"

namespace pilot::detail {

using std::numbers::pi;

inline double Wrap(double a) {
  while (a > pi) a -= 2 * pi;
  while (a < -pi) a += 2 * pi;
  return a;
}
// A velocity's direction in the vehicle's heading convention (+cos on x, -sin on y).
inline double HeadingOf(Vec v) { return exact::Atan2(-v.y, v.x); }
inline Vec Along(double heading, double len) { return {len * exact::Cos(heading), -len * exact::Sin(heading)}; }
inline double Len(Vec v) { return std::hypot(v.x, v.y); }
inline Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }

// The game's own limit, so the prediction starts where the frame will.
inline Vec Limited(Vec v) {
  float x = float(v.x), y = float(v.y);
  Form1::LimitSpeed(x, y);
  return {x, y};
}

inline uint64_t HashMap(const Form1& g) {
  uint64_t h = 1469598103934665603ull;
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r) h = (h ^ g.tileMap[c][r]) * 1099511628211ull;
  return h;
}

inline std::vector<int> TilesOf(const Form1& g, uint8_t code) {
  std::vector<int> out;
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r)
      if (g.tileMap[c][r] == code) out.push_back(c * 40 + r);
  return out;
}

}  // namespace pilot::detail
