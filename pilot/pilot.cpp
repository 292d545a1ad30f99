#include "pilot/pilot.h"

#include <algorithm>
#include <cmath>

#include "game/form1.h"
#include "pilot/pilot_detail.h"
#include "shell/exact_math.h"

namespace pilot {

using namespace detail;

void Pilot::Init(const Form1& game) {
  h_.turnStep = pi / game.turnDivisor;
  h_.thrust = game.thrustAccel;
  h_.missileSpeed = game.missileSpeed;
  // The vehicle's reach: its farthest opaque pixel over all headings, as the collision test
  // lays the frame over the map (centre at half the picture's size).
  double reach = 0, half = 0;
  const int hero = game.hero == 1 ? 1 : 0;
  for (int k = 1; k <= 36; ++k) {
    const int f = 36 * hero + k;
    const plat::Picture& pic = game.SH1[f];
    if (pic.Empty() || game.collisionMask.size() < size_t(73) * 100 * 100) continue;
    const int sw = std::min(pic.Width(), 100), sh = std::min(pic.Height(), 100);
    const double a = k * pi / 18;  // the heading this frame shows
    for (int px = 0; px < sw; ++px)
      for (int py = 0; py < sh; ++py)
        if (game.Mask(f, px, py)) {
          const double dx = px - sw / 2.0, dy = py - sh / 2.0;
          reach = std::max(reach, std::hypot(dx, dy));
          half = std::max(half, std::fabs(dx * exact::Sin(a) + dy * exact::Cos(a)));
        }
  }
  h_.radius = reach > 0 ? reach : 20;
  h_.halfWidth = half > 0 ? half : 15;
  ready_ = true;
}

Control Pilot::Steer(double heading, Vec velocity, Vec wanted, const Handling& h) {
  Control c;
  const Vec error = Sub(wanted, Limited(velocity));
  const double size = Len(error);
  if (size < 0.3 * h.thrust) return c;
  // A small error is no reason to spin round after it: keep the nose along the flight.
  if (size < 0.6 * h.thrust && Len(wanted) > 1) {
    const double off = Wrap(HeadingOf(wanted) - heading);
    if (std::fabs(off) > h.turnStep / 2) c.turn = off > 0 ? 1 : -1;
    return c;
  }
  const double want = HeadingOf(error);
  const double off = Wrap(want - heading);
  if (std::fabs(off) > h.turnStep / 2) c.turn = off > 0 ? 1 : -1;
  const double after = heading + c.turn * h.turnStep;
  const Vec push = Along(after, h.thrust);
  const double left = Len(Sub(error, push));
  c.thrust = std::fabs(Wrap(want - after)) < 0.7 && left < size && size > 0.3 * h.thrust;
  return c;
}

double Pilot::SafeSpeed(double d) const {
  // Braking means turning round first (at worst half a circle) and then thrusting.
  const double a = h_.thrust, t = pi / h_.turnStep * 0.6;
  if (d <= 0) return 0;
  return a * (-t + std::sqrt(t * t + 2 * d / a));
}

void Pilot::Plan(const Form1& g) {
  sinceReplan_ = 0;
  mapHash_ = HashMap(g);
  RouteRules rules;
  rules.shipRadius = h_.radius;
  rules.shipHalfWidth = h_.halfWidth;
  for (int i = 0; i < g.ufoCount && i < kUfos; ++i)
    if (g.ufoState[i] == 126) rules.sleepingUfos.push_back({g.ufoX[i], g.ufoY[i]});
  const Vec at{g.shipX, g.shipY};
  path_.clear();
  pathIndex_ = 0;
  breakTile_ = -1;

  const std::vector<int> exits = TilesOf(g, tile::Exit);
  // The unknown parts of the map: their edge when it can be reached, else a key for the
  // doors that shut them off.
  auto explore = [&]() {
    RouteRules open = rules;
    open.throughDoors = g.keys > 0;
    grid_.Build(g.tileMap, open);
    path_ = grid_.Route(at, explore_);
    pathIndex_ = 0;
    stopAtEnd_ = false;
    goal_ = "explore";
    if (!path_.empty()) return;
    const std::vector<int> keys = TilesOf(g, tile::Key);
    if (!keys.empty()) {
      path_ = grid_.Route(at, keys);
      goal_ = "key";
      if (!path_.empty()) return;
    }
  };
  if (exits.empty()) {
    if (!explore_.empty()) explore();
    const std::vector<int> walls = Brushed(g, path_, tile::Breakable);
    if (!walls.empty()) breakTile_ = walls.front();
    return;
  }
  rules.throughDoors = true;
  grid_.Build(g.tileMap, rules);
  std::vector<Vec> toExit = grid_.Route(at, exits);

  // Ufos on the trail drain health whenever the vehicle slows: a shield close by is worth a
  // detour.
  if (Chased(g) && g.shieldTime < 3 && !TilesOf(g, tile::Shield).empty()) {
    double cost = 0;
    RouteRules keyless = rules;
    keyless.throughDoors = g.keys > 0;
    grid_.Build(g.tileMap, keyless);
    std::vector<Vec> toShield = grid_.Route(at, TilesOf(g, tile::Shield), &cost);
    if (!toShield.empty() && cost < 4000) {
      path_ = toShield;
      stopAtEnd_ = false;
      goal_ = "shield";
      return;
    }
    grid_.Build(g.tileMap, rules);
  }
  // Doors on the way to the exit need keys first; a door two tiles high needs only one key
  // when the route keeps to the middle of one of its tiles, and doors already opened may
  // give another way round.
  double cost = 0;
  const std::vector<int> doors = Brushed(g, toExit, tile::Door);
  if (int(doors.size()) <= g.keys) {
    path_ = toExit;
    stopAtEnd_ = true;
    goal_ = "exit";
  } else {
    for (size_t skip = 0; skip < doors.size() && path_.empty() && g.keys > 0; ++skip) {
      RouteRules one = rules;
      for (size_t i = 0; i < doors.size(); ++i)
        if (i != skip) one.closedDoors.push_back(doors[i]);
      grid_.Build(g.tileMap, one);
      std::vector<Vec> r = grid_.Route(at, exits);
      if (!r.empty() && int(Brushed(g, r, tile::Door).size()) <= g.keys) path_ = r;
    }
    if (path_.empty()) {
      RouteRules shut = rules;
      shut.throughDoors = false;
      grid_.Build(g.tileMap, shut);
      path_ = grid_.Route(at, exits, &cost);
      if (!path_.empty() && !TilesOf(g, tile::Key).empty() && cost > 3000) path_.clear();
    }
    stopAtEnd_ = true;
    goal_ = "exit";
    if (path_.empty()) {
      const std::vector<int> keys = TilesOf(g, tile::Key);
      rules.throughDoors = g.keys > 0;
      grid_.Build(g.tileMap, rules);
      path_ = grid_.Route(at, keys);
      stopAtEnd_ = false;
      goal_ = "key";
    }
    if (path_.empty() && !explore_.empty()) explore();
    if (path_.empty()) {
      rules.throughDoors = true;
      grid_.Build(g.tileMap, rules);
      path_ = toExit;
      stopAtEnd_ = true;
      goal_ = "exit";
    }
  }
  const std::vector<int> walls = Brushed(g, path_, tile::Breakable);
  if (!walls.empty()) breakTile_ = walls.front();
}

// Whether a hatch would release a hunter at the vehicle standing at q.
bool Pilot::InHatchRange(const Form1& g, Vec q, double margin) const {
  const int c0 = TileIndexOf(q.x), r0 = TileIndexOf(q.y);
  for (int c = std::max(0, c0 - 4); c <= std::min(39, c0 + 4); ++c)
    for (int r = std::max(0, r0 - 4); r <= std::min(39, r0 + 4); ++r) {
      const uint8_t k = g.tileMap[c][r];
      if ((k == tile::Hatch || k == tile::SpentHatch) && Len(Sub({45.0 * c + 23, 45.0 * r + 23}, q)) < tuning_.turretRange + margin)
        return true;
    }
  return false;
}

// Ufos awake (they never sleep again) and the shield off.
bool Pilot::Chased(const Form1& g) const {
  if (g.shieldTime >= 2) return false;
  for (int i = 0; i < g.ufoCount && i < kUfos; ++i)
    if (g.ufoState[i] != 126) return true;
  return false;
}

// The tiles of one code that the vehicle's body would touch along a route, in route order: a
// door two tiles high takes two keys, and a gap at the seam of two breakable walls two shots.
std::vector<int> Pilot::Brushed(const Form1& g, const std::vector<Vec>& route, uint8_t code) const {
  std::vector<int> found;
  for (const Vec& p : route) {
    const int c0 = TileIndexOf(p.x), r0 = TileIndexOf(p.y);
    for (int c = std::max(0, c0 - 1); c <= std::min(39, c0 + 1); ++c)
      for (int r = std::max(0, r0 - 1); r <= std::min(39, r0 + 1); ++r) {
        if (g.tileMap[c][r] != code) continue;
        const double dx = std::max({45.0 * c - p.x, 0.0, p.x - 45.0 * c - 45});
        const double dy = std::max({45.0 * r - p.y, 0.0, p.y - 45.0 * r - 45});
        if (std::hypot(dx, dy) < h_.halfWidth + 2 && std::find(found.begin(), found.end(), c * 40 + r) == found.end())
          found.push_back(c * 40 + r);
      }
  }
  return found;
}

Vec Pilot::FollowPath(const Form1& g, double* stopDistance) {
  const Vec p{g.shipX, g.shipY};
  // Progress along the route: the nearest of the next few points.
  size_t best = pathIndex_;
  double bestD = 1e18;
  for (size_t i = pathIndex_; i < std::min(path_.size(), pathIndex_ + 40); ++i) {
    const double d = Len(Sub(path_[i], p));
    if (d < bestD) bestD = d, best = i;
  }
  pathIndex_ = best;
  // Aim at the farthest point ahead that can be reached in a straight line.
  // A comfortable line first (room for the nose as the vehicle turns), else any line.
  size_t target = std::min(pathIndex_ + 1, path_.size() - 1);
  for (double margin : {h_.radius - h_.halfWidth, 1.0}) {
    bool found = false;
    double run = 0;
    for (size_t j = pathIndex_ + 1; j < path_.size(); ++j) {
      run += Len(Sub(path_[j], path_[j - 1]));
      if (run > 200) break;
      if (grid_.Clear(p, path_[j], margin)) target = j, found = true;
    }
    if (found) break;
  }
  double rest = Len(Sub(path_[pathIndex_], p));
  for (size_t j = pathIndex_ + 1; j < path_.size(); ++j) rest += Len(Sub(path_[j], path_[j - 1]));
  *stopDistance = rest;

  const Vec to = Sub(path_[target], p);
  const double dist = Len(to);
  // Chased by ufos the vehicle must keep ahead of its own trail.
  const bool chased = Chased(g);
  const double cruise = (chased ? 4.6 : (g.hero == 1 ? 3.8 : 4.3)) * tuning_.cruise;
  double speed = cruise;
  if (stopAtEnd_) speed = std::min(speed, SafeSpeed(rest));
  // Slow down before a bend: the turn at the target point.
  if (target + 1 < path_.size()) {
    const size_t next = std::min(path_.size() - 1, target + 6);
    const Vec on = Sub(path_[next], path_[target]);
    if (Len(on) > 1 && dist > 1) {
      const double bend = std::fabs(Wrap(HeadingOf(on) - HeadingOf(to)));
      const double atBend = cruise * (1 - (chased ? 0.35 : 0.55) * bend / pi);
      speed = std::min(speed, std::sqrt(atBend * atBend + 2 * 0.25 * h_.thrust * dist));
    }
  }
  if (grid_.Room(p) < 8) speed = std::min(speed, chased ? 4.2 : 3.0);
  if (dist < 1e-6) return {0, 0};
  const Vec v{g.shipVelX, g.shipVelY};
  const double now = Len(v);
  if (chased && now > 2 && rest > 90 && grid_.Room(p) > 20) {
    // Braking lets the ufos on the trail catch up: where there is room, swing round at speed
    // instead.
    const double off = Wrap(HeadingOf(to) - HeadingOf(v));
    if (std::fabs(off) > pi / 3) {
      const double a = HeadingOf(v) + (off > 0 ? 0.35 : -0.35);
      return Along(a, std::max(3.8, std::min(now, 4.6)));
    }
  }
  return {to.x / dist * speed, to.y / dist * speed};
}

Control Pilot::Travel(const Form1& g) {
  if (path_.empty() || HashMap(g) != mapHash_ || sinceReplan_ >= 25) Plan(g);
  const Vec v{g.shipVelX, g.shipVelY};
  const Vec p{g.shipX, g.shipY};
  Control c;
  if (path_.empty()) return c;

  // A breakable wall close ahead on the route: stop short of it and shoot it open.
  if (breakTile_ >= 0) {
    const Vec wall{45.0 * (breakTile_ / 40) + 22.5, 45.0 * (breakTile_ % 40) + 22.5};
    if (Len(Sub(wall, p)) < 120) {
      status_ = "breach";
      // Any breakable wall of the same barrier opens the way; prefer one that can be shot
      // from outside a hatch's range.
      std::vector<int> barrier;
      for (int t : TilesOf(g, tile::Breakable))
        if (std::abs(t / 40 - breakTile_ / 40) <= 3 && std::abs(t % 40 - breakTile_ % 40) <= 3) barrier.push_back(t);
      std::sort(barrier.begin(), barrier.end(), [&](int a, int b) {
        auto far = [&](int t) { return std::abs(t / 40 - breakTile_ / 40) + std::abs(t % 40 - breakTile_ % 40); };
        return far(a) < far(b);
      });
      for (int t : barrier)
        if (AimAt(g, t, 40, &c, true)) return c;
      if (AimAt(g, breakTile_, 40, &c)) return c;
      c = Steer(g.shipAngle, v, {0, 0}, h_);
      if (Len(v) < 0.6) {
        // No line from here: edge nearer along the route.
        double stop;
        Vec want = FollowPath(g, &stop);
        const double s = Len(want);
        if (s > 1.0) want = {want.x / s, want.y / s};
        c = Steer(g.shipAngle, v, want, h_);
      }
      return c;
    }
  }

  // A launcher that will have the vehicle in range further along the route is shot from
  // outside its range first, when a line to it exists.
  for (int l : LaunchersAhead(g)) {
    status_ = "turret";
    if (AimAt(g, l, 160, &c)) return c;
  }

  // Pressed against a wall and going nowhere: back off into open space first.
  if (unstick_ > 0) {
    --unstick_;
    status_ = "unstick";
    const Vec to = Sub(freeSpot_, p);
    const double d = Len(to);
    if (d < 6) unstick_ = 0;
    return Steer(g.shipAngle, v, d > 3 ? Vec{to.x / d * 1.5, to.y / d * 1.5} : Vec{0, 0}, h_);
  }
  if (frame_ % 40 == 0) {
    if (Len(Sub(p, lastSpot_)) < 12 && !path_.empty()) {
      // The open cell nearest to where the vehicle is stuck.
      double best = -1;
      const int cx = int(p.x) / kCell, cy = int(p.y) / kCell;
      for (int x = std::max(0, cx - 4); x <= std::min(kCells - 1, cx + 4); ++x)
        for (int y = std::max(0, cy - 4); y <= std::min(kCells - 1, cy + 4); ++y) {
          const Vec q{x * kCell + kCell / 2.0, y * kCell + kCell / 2.0};
          const double score = grid_.WallDistance(x, y) - 0.3 * Len(Sub(q, p));
          if (!grid_.Blocked(x, y) && Len(Sub(q, p)) > 25 && score > best) best = score, freeSpot_ = q;
        }
      if (best > -1) unstick_ = 30;
      sinceReplan_ = 1000;
    }
    lastSpot_ = p;
  }

  double stop = 0;
  const Vec want = FollowPath(g, &stop);
  c = Steer(g.shipAngle, v, want, h_);
  status_ = goal_ + " " + std::to_string(int(stop));

  // A clear shot at the bomb, or at a breakable wall on the route, is taken on the way.
  int code, hit;
  if (FireHits(g, g.shipAngle, &code, &hit)) {
    if (code == tile::Bomb && g.worldState > 0) c.fire = true;
    if (code == tile::Breakable && hit == breakTile_) c.fire = true;
  }
  return c;
}

int Pilot::RouteEnd() const {
  if (path_.empty()) return -1;
  return TileIndexOf(path_.back().x) * 40 + TileIndexOf(path_.back().y);
}

InputRecord Pilot::Step(const Form1& g) {
  const Control c = Decide(g);
  // Keys change only where the game's own key state differs, as a player's fingers would.
  InputRecord rec;
  auto set = [&](int code, bool down) {
    if (g.arrowKeyDown[code] != down) rec.events.push_back({down, code});
  };
  set(kLeft, c.turn > 0);
  set(kRight, c.turn < 0);
  set(kUp, c.thrust);
  if (c.fire) {
    rec.events.push_back({true, kSpace});
    rec.events.push_back({false, kSpace});
  }
  return rec;
}

Control Pilot::Decide(const Form1& g) {
  if (!ready_) Init(g);
  ++frame_;
  ++sinceReplan_;
  const bool exitOpen = g.worldState >= kStateBombDefused && !TilesOf(g, tile::Exit).empty();
  Control c = (g.rivalX != kNoRival && !exitOpen) ? Duel(g) : Travel(g);

  // In contact with a wall the game puts the vehicle back every frame and undoes its turn, so
  // it sits still. Only a turn that frees the nose is kept: turn the nose away from the tile
  // hit (the other way if that keeps failing) and thrust once it points away.
  const bool still = g.shipX == lastX_ && g.shipY == lastY_;
  const bool moving = std::hypot(g.shipVelX, g.shipVelY) > 0.05;
  contact_ = (still && moving && g.stunTime < 1 && g.health > 0) ? contact_ + 1 : 0;
  lastX_ = g.shipX;
  lastY_ = g.shipY;
  if (contact_ >= 2) {
    const Vec wall{45.0 * g.hitTileX + 22.5, 45.0 * g.hitTileY + 22.5};
    const double toWall = HeadingOf(Sub(wall, {g.shipX, g.shipY}));
    const double off = Wrap(g.shipAngle - toWall);
    c.turn = off >= 0 ? 1 : -1;
    if ((contact_ / 5) % 2 == 1) c.turn = -c.turn;
    // Thrust only to leave the wall, and never so that the vehicle grinds along it faster:
    // every frame of contact above speed 5 costs health.
    const Vec vel{g.shipVelX, g.shipVelY};
    const double after = Len({vel.x + Along(g.shipAngle, h_.thrust).x, vel.y + Along(g.shipAngle, h_.thrust).y});
    c.thrust = std::fabs(off) > 1.9 && (after < 4.0 || after < Len(vel));
    c.fire = false;
    status_ = "contact";
  }
  return c;
}

}  // namespace pilot
