#include "pilot/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "game/tiles.h"

namespace pilot {
namespace {

double DistToTile(double x, double y, int c, int r) {
  double left = 45.0 * c, top = 45.0 * r;
  double dx = std::max({left - x, 0.0, x - (left + 45)});
  double dy = std::max({top - y, 0.0, y - (top + 45)});
  return std::sqrt(dx * dx + dy * dy);
}

double Centre(int cell) { return cell * kCell + kCell / 2.0; }

}  // namespace

int TileIndexOf(double v) { return int(std::nearbyint(v)) / 45; }

void NavGrid::Build(const uint8_t (&tileMap)[40][40], const RouteRules& rules) {
  radius_ = rules.shipRadius;
  halfWidth_ = rules.shipHalfWidth;
  wall_.assign(kCells * kCells, 1e9f);
  cost_.assign(kCells * kCells, 1.0f);
  tile_.assign(40 * 40, 0);
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r) tile_[c * 40 + r] = tileMap[c][r];

  std::vector<uint8_t> blocks(40 * 40, 0);
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r) {
      const uint8_t k = tileMap[c][r];
      bool b = k < tile::kCodes ? tile::kSolid[k] : false;
      if (k == tile::Door)
        b = !rules.throughDoors ||
            std::find(rules.closedDoors.begin(), rules.closedDoors.end(), c * 40 + r) != rules.closedDoors.end();
      if (k == tile::Breakable) b = !rules.throughBreakables;
      blocks[c * 40 + r] = b;
    }
  // Turrets and magnets reach far but are few: list their centres once.
  std::vector<Vec> turrets, magnets;
  for (int c = 0; c < 40; ++c)
    for (int rr = 0; rr < 40; ++rr) {
      const uint8_t k = tileMap[c][rr];
      const Vec centre{45.0 * c + 23, 45.0 * rr + 23};
      if (k == tile::Launcher || k == tile::SpentLauncher || k == tile::Hatch || k == tile::SpentHatch)
        turrets.push_back(centre);
      if (k == tile::Magnet) magnets.push_back(centre);
    }
  const double r = radius_;
  for (int cy = 0; cy < kCells; ++cy) {
    for (int cx = 0; cx < kCells; ++cx) {
      const double x = Centre(cx), y = Centre(cy);
      const int tc = cx / 3, tr = cy / 3;
      // Two tiles round the cell give every wall or hazard nearer than 97 px, which is all the
      // costs look at.
      double wall = 97.5, danger = 97.5, turret = 1e9, magnet = 0;
      for (int c = std::max(0, tc - 2); c <= std::min(39, tc + 2); ++c) {
        for (int rr = std::max(0, tr - 2); rr <= std::min(39, tr + 2); ++rr) {
          const uint8_t k = tileMap[c][rr];
          if (k == tile::Empty) continue;
          const double d = DistToTile(x, y, c, rr);
          if (blocks[c * 40 + rr]) wall = std::min(wall, d);
          if (k == tile::Mine || k == tile::StunEmitter) danger = std::min(danger, d);
        }
      }
      for (const Vec& t : turrets) turret = std::min(turret, std::hypot(x - t.x, y - t.y));
      for (const Vec& m : magnets) {
        const double dc = std::hypot(x - m.x, y - m.y);
        if (dc < 300) magnet += 30 / std::max(dc, 30.0);
      }
      const int i = Index(cx, cy);
      wall_[i] = float(wall);
      const uint8_t here = tileMap[tc][tr];
      // Flying nose first the vehicle needs its half width; turning round, its full reach.
      if (blocks[tc * 40 + tr] || wall < halfWidth_ + 0.5) {
        cost_[i] = -1;
        continue;
      }
      double pen = 0;
      // Narrow places are passable but dear; the middle of a corridor is preferred.
      if (wall < r + 3) pen += 10 + 30 * (r + 3 - wall) / std::max(1.0, r + 3 - halfWidth_);
      pen += 4.0 * std::max(0.0, r + 30 - wall) / 30;
      if (danger < r + 6) pen += 200;
      pen += 25.0 * std::max(0.0, r + 45 - danger) / 45;
      if (turret < 170) pen += 3.0 + 3.0 * (170 - turret) / 170;
      pen += 12 * magnet;
      for (const Vec& u : rules.sleepingUfos) {
        const double d = std::hypot(x - u.x, y - u.y);
        if (d < 100) pen += 60;
      }
      if (here == tile::Door) pen += 30;
      if (here == tile::Breakable) pen += 60;  // stopping to shoot costs more than a short detour
      cost_[i] = float(1 + pen);
    }
  }
}

std::vector<Vec> NavGrid::Route(Vec from, const std::vector<int>& goalTiles, double* total) const {
  std::vector<Vec> out;
  if (cost_.empty() || goalTiles.empty()) return out;
  std::vector<uint8_t> goal(kCells * kCells, 0);
  for (int t : goalTiles) {
    const int c = t / 40, r = t % 40;
    // The middle cell of the tile: landing and pick-ups need the centre.
    goal[Index(c * 3 + 1, r * 3 + 1)] = 1;
  }
  const int sx = std::clamp(int(from.x) / kCell, 0, kCells - 1), sy = std::clamp(int(from.y) / kCell, 0, kCells - 1);
  std::vector<float> dist(kCells * kCells, std::numeric_limits<float>::infinity());
  std::vector<int> prev(kCells * kCells, -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[Index(sx, sy)] = 0;
  open.push({0.0f, Index(sx, sy)});
  int reached = -1;
  static const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!open.empty()) {
    auto [d, i] = open.top();
    open.pop();
    if (d > dist[i]) continue;
    if (goal[i]) {
      reached = i;
      break;
    }
    const int cx = i % kCells, cy = i / kCells;
    const bool fromBlocked = cost_[i] < 0;
    for (int k = 0; k < 8; ++k) {
      const int nx = cx + dx[k], ny = cy + dy[k];
      if (nx < 0 || ny < 0 || nx >= kCells || ny >= kCells) continue;
      const int j = Index(nx, ny);
      double c = cost_[j];
      if (c < 0) {
        // A goal in a tight spot, or the vehicle itself pressed against a wall, may still be
        // entered or left; a cell inside a wall never.
        const uint8_t t = tile_[(nx / 3) * 40 + ny / 3];
        const bool inWall = t < tile::kCodes && tile::kSolid[t] && t != tile::Door && t != tile::Breakable;
        // Only the first steps out of a tight spot may be tight; a route never squeezes on.
        const bool nearStart = std::abs(nx - sx) <= 2 && std::abs(ny - sy) <= 2;
        if (inWall || !(goal[j] || (fromBlocked && nearStart))) continue;
        c = 500;
      }
      if (k >= 4) {
        // No corner cutting past a wall cell.
        if (cost_[Index(cx + dx[k], cy)] < 0 && !fromBlocked) continue;
        if (cost_[Index(cx, cy + dy[k])] < 0 && !fromBlocked) continue;
      }
      const double step = (k < 4 ? 1.0 : std::sqrt(2.0)) * kCell;
      const float nd = float(d + step * (c + std::max(0.0, double(cost_[i]))) / 2);
      if (nd < dist[j]) {
        dist[j] = nd;
        prev[j] = i;
        open.push({nd, j});
      }
    }
  }
  if (reached < 0) return out;
  if (total) *total = dist[reached];
  for (int i = reached; i >= 0; i = prev[i]) out.push_back({Centre(i % kCells), Centre(i / kCells)});
  std::reverse(out.begin(), out.end());
  return out;
}

double NavGrid::Room(Vec p) const {
  const int cx = std::clamp(int(p.x) / kCell, 0, kCells - 1), cy = std::clamp(int(p.y) / kCell, 0, kCells - 1);
  return wall_[Index(cx, cy)] - radius_;
}

bool NavGrid::Clear(Vec a, Vec b, double margin) const {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const int n = std::max(1, int(len / 5));
  for (int s = 1; s <= n; ++s) {
    const double t = double(s) / n;
    const Vec p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    const int cx = std::clamp(int(p.x) / kCell, 0, kCells - 1), cy = std::clamp(int(p.y) / kCell, 0, kCells - 1);
    const int i = Index(cx, cy);
    if (cost_[i] < 0 || cost_[i] > 30) return false;
    if (wall_[i] - halfWidth_ < margin) return false;
  }
  return true;
}

}  // namespace pilot
