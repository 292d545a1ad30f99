// Shooting: where a missile fired along a heading ends, turning to a heading that reaches a
// target (or flying to a place that has one), and the launchers worth shooting first.
#include <algorithm>
#include <cmath>

#include "game/form1.h"
#include "pilot/pilot.h"
#include "pilot/pilot_detail.h"
#include "shell/exact_math.h"

namespace pilot {

using namespace detail;

bool Pilot::FireHits(const Form1& g, double heading, int* hitCode, int* hitTile) const {
  return FireHitsFrom(g, {g.shipX, g.shipY}, heading, hitCode, hitTile);
}

bool Pilot::FireHitsFrom(const Form1& g, Vec from, double heading, int* hitCode, int* hitTile) const {
  // The missile exactly as the game flies it: float steps, the tile under each point.
  float x = float(from.x), y = float(from.y);
  const double v = g.missileSpeed;
  for (int s = 0; s < 400; ++s) {
    x = float(x + v * exact::Cos(heading));
    y = float(y - v * exact::Sin(heading));
    const int c = int(std::nearbyint(x)) / 45, r = int(std::nearbyint(y)) / 45;
    if (c < 0 || r < 0 || c > 39 || r > 39) break;
    const uint8_t k = g.tileMap[c][r];
    if (g.rivalX != kNoRival && std::hypot(x - g.rivalX, y - g.rivalY) < 20 && k != 6 && k != 7 && k != 12 && k != 13) {
      *hitCode = 100;
      *hitTile = -1;
      return true;
    }
    if (k < tile::kCodes && tile::kSolid[k]) {
      *hitCode = k;
      *hitTile = c * 40 + r;
      return true;
    }
  }
  *hitCode = -1;
  *hitTile = -1;
  return false;
}

// Hover and turn to a heading whose missile reaches `target` first; fire once it does. With
// no such heading from here, fly to a nearby spot that has one, no nearer to the target than
// `keepOut`. False when there is neither, or when `onlySafe` and every way to shoot it
// stands in a hatch's range.
bool Pilot::AimAt(const Form1& g, int target, double keepOut, Control* out, bool onlySafe) {
  const Vec v{g.shipVelX, g.shipVelY};
  const Vec p{g.shipX, g.shipY};
  int code, hit, best = 1000;
  for (int k = -18; k <= 18; ++k) {
    if (FireHits(g, g.shipAngle + k * h_.turnStep, &code, &hit) && hit == target && std::abs(k) < std::abs(best))
      best = k;
  }
  // A hatch in range keeps sending hunters while the vehicle hovers: shoot from outside its
  // range when such a place exists.
  const bool exposed = InHatchRange(g, p, 0);
  auto fireFromHere = [&]() {
    Control c = Steer(g.shipAngle, v, {0, 0}, h_);
    if (Len(v) < 1.2) {
      c.thrust = false;
      c.turn = best > 0 ? 1 : best < 0 ? -1 : 0;
    }
    // One missile at a time: the target may be gone before a second would arrive.
    if (best == 0 && frame_ - lastShot_ > 8) {
      c.fire = true;
      lastShot_ = frame_;
    }
    *out = c;
    return true;
  };
  if (best != 1000 && !exposed) return fireFromHere();

  // Places to shoot from are looked for now and then, per target; leaving a hatch's range may
  // take a longer way.
  SpotMemo& memo = spots_[target];
  if (frame_ - memo.frame > 60) {
    memo.frame = frame_;
    memo.found = false;
    const Vec centre{45.0 * (target / 40) + 23, 45.0 * (target % 40) + 23};
    const double lattice = std::fmod(g.shipAngle, h_.turnStep);
    double bestCost = 1e18;
    const int reach = onlySafe ? 16 : 10;
    const int cx = int(p.x) / kCell, cy = int(p.y) / kCell;
    for (int x = std::max(0, cx - reach); x <= std::min(kCells - 1, cx + reach); ++x)
      for (int y = std::max(0, cy - reach); y <= std::min(kCells - 1, cy + reach); ++y) {
        const Vec q{x * kCell + kCell / 2.0, y * kCell + kCell / 2.0};
        const double cost = Len(Sub(q, p)) + grid_.CellCost(x, y) * 5;
        if (grid_.Blocked(x, y) || grid_.Room(q) < 3 || Len(Sub(q, centre)) < keepOut || cost >= bestCost) continue;
        if (InHatchRange(g, q, 10)) continue;
        if (!grid_.Clear(p, q, 1.0)) continue;
        const double direct = HeadingOf(Sub(centre, q));
        const double k0 = std::round((direct - lattice) / h_.turnStep);
        for (double k = k0 - 2; k <= k0 + 2; ++k) {
          if (FireHitsFrom(g, q, lattice + k * h_.turnStep, &code, &hit) && hit == target) {
            bestCost = cost;
            memo.spot = q;
            memo.found = true;
            break;
          }
        }
      }
  }
  if (!memo.found) return best != 1000 && !onlySafe ? fireFromHere() : false;
  const Vec spot = memo.spot;
  const Vec to = Sub(spot, p);
  const double d = Len(to);
  const double speed = std::min(2.5, SafeSpeed(d));
  *out = Steer(g.shipAngle, v, d > 1 ? Vec{to.x / d * speed, to.y / d * speed} : Vec{0, 0}, h_);
  return true;
}

// Whether a launcher's shot from tile `home` towards `to` gets there: shots pass through
// turrets and leave their own tile freely, and end on any other solid tile.
namespace {
bool ShotReaches(const Form1& g, int home, Vec to) {
  const int hc = home / 40, hr = home % 40;
  const Vec from{45.0 * hc + 23, 45.0 * hr + 23};
  const double d = Len(Sub(to, from));
  for (double t = 12; t < d; t += 12) {
    const double x = from.x + (to.x - from.x) * t / d, y = from.y + (to.y - from.y) * t / d;
    const int c = TileIndexOf(x), r = TileIndexOf(y);
    if (c < 0 || r < 0 || c > 39 || r > 39) return false;
    if (c == hc && r == hr) continue;
    const uint8_t k = g.tileMap[c][r];
    if (k == tile::Hatch || k == tile::SpentHatch || k == tile::Launcher || k == tile::SpentLauncher) continue;
    if (k < tile::kCodes && tile::kSolid[k]) return false;
  }
  return true;
}
}  // namespace

// The launchers on the route ahead that would reach the vehicle with their shots, nearest
// along the route first, while the vehicle is still outside their range.
std::vector<int> Pilot::LaunchersAhead(const Form1& g) const {
  const Vec p{g.shipX, g.shipY};
  std::vector<int> found;
  double run = 0;
  for (size_t i = pathIndex_; i < path_.size() && run < 450; ++i) {
    if (i > pathIndex_) run += Len(Sub(path_[i], path_[i - 1]));
    const int c0 = TileIndexOf(path_[i].x), r0 = TileIndexOf(path_[i].y);
    for (int c = std::max(0, c0 - 4); c <= std::min(39, c0 + 4); ++c)
      for (int r = std::max(0, r0 - 4); r <= std::min(39, r0 + 4); ++r) {
        const uint8_t k = g.tileMap[c][r];
        if (k != tile::Launcher && k != tile::SpentLauncher) continue;
        const int t = c * 40 + r;
        const Vec centre{45.0 * c + 23, 45.0 * r + 23};
        if (Len(Sub(centre, path_[i])) < 160 && Len(Sub(centre, p)) > 152 &&
            std::find(found.begin(), found.end(), t) == found.end() && ShotReaches(g, t, path_[i]))
          found.push_back(t);
      }
  }
  return found;
}

}  // namespace pilot
