#pragma once
// Route finding over the tile map on a grid of 15-px cells (three to a tile): every cell
// knows how close the nearest wall and the nearest hazard are, and a route is the cheapest
// chain of cells under a cost that keeps the vehicle clear of walls and away from turrets,
// mines, stun emitters, magnets and sleeping ufos.
#include <cstdint>
#include <vector>

namespace pilot {

struct Vec {
  double x = 0, y = 0;
};

constexpr int kCell = 15;
constexpr int kCells = 40 * 45 / kCell;  // 120

// What the planner may treat as open ground.
struct RouteRules {
  bool throughDoors = false;      // doors open with a key
  bool throughBreakables = true;  // breakable walls are shot open
  double shipRadius = 20;         // the farthest opaque pixel of the vehicle from its centre
  double shipHalfWidth = 15;      // the farthest opaque pixel from its line of flight
  std::vector<Vec> sleepingUfos;  // ufos that wake when the vehicle comes near
  std::vector<int> closedDoors;   // doors (column*40+row) kept shut even when doors open
};

class NavGrid {
 public:
  // The tile map is (column, row).
  void Build(const uint8_t (&tileMap)[40][40], const RouteRules& rules);
  // The cheapest route from `from` to any cell whose tile is in `goalTiles` (column*40+row),
  // as cell centres from the start to the goal; empty when none is reachable.
  std::vector<Vec> Route(Vec from, const std::vector<int>& goalTiles, double* cost = nullptr) const;
  // The room around a point: distance to the nearest blocking tile, less the vehicle's radius.
  double Room(Vec p) const;
  // True when the vehicle can fly the straight line from a to b without coming near a wall.
  bool Clear(Vec a, Vec b, double margin) const;
  bool Blocked(int cx, int cy) const { return cost_[Index(cx, cy)] < 0; }
  double CellCost(int cx, int cy) const { return cost_[Index(cx, cy)]; }
  double WallDistance(int cx, int cy) const { return wall_[Index(cx, cy)]; }

 private:
  static int Index(int cx, int cy) { return cy * kCells + cx; }
  std::vector<float> wall_;  // distance from the cell centre to the nearest blocking tile
  std::vector<float> cost_;  // cost of one pixel through the cell; negative = impassable
  std::vector<uint8_t> tile_;
  double radius_ = 20;
  double halfWidth_ = 15;
};

// The tile of a map point, as the game finds it: nearest(x) div 45.
int TileIndexOf(double v);

}  // namespace pilot
