// The duel with the rival: fought under a shield from the middle of the map, firing whenever
// a missile would meet the rival, and stepping off the line of its missiles when unshielded.
#include <algorithm>
#include <cmath>

#include "game/form1.h"
#include "pilot/pilot.h"
#include "pilot/pilot_detail.h"
#include "shell/exact_math.h"

namespace pilot {

using namespace detail;

// Whether a missile fired now along `heading` meets the rival, which is taken to keep its
// velocity: the missile moves before the rival in each frame, so at step s the rival has
// moved s - 1 times.
bool Pilot::HitsRival(const Form1& g, double heading) const {
  float x = g.shipX, y = g.shipY;
  const double v = g.missileSpeed;
  for (int s = 1; s < 120; ++s) {
    x = float(x + v * exact::Cos(heading));
    y = float(y - v * exact::Sin(heading));
    const int c = int(std::nearbyint(x)) / 45, r = int(std::nearbyint(y)) / 45;
    if (c < 0 || r < 0 || c > 39 || r > 39) return false;
    const uint8_t k = g.tileMap[c][r];
    if (k == tile::Breakable || k == tile::Bomb || k == tile::Launcher || k == tile::SpentLauncher) return false;
    const double rx = g.rivalX + (s - 1) * double(g.rivalVelX), ry = g.rivalY + (s - 1) * double(g.rivalVelY);
    if (std::hypot(x - rx, y - ry) < 17) return true;
    if (k < tile::kCodes && tile::kSolid[k]) return false;
  }
  return false;
}

// A rival missile (or the rival's own line of fire, when it faces the vehicle closely enough
// to shoot) that would pass within reach: answer a velocity that steps off its line.
bool Pilot::Dodge(const Form1& g, Vec* want) const {
  const Vec p{g.shipX, g.shipY};
  const Vec v{g.shipVelX, g.shipVelY};
  Vec push{0, 0};
  bool threat = false;
  auto consider = [&](Vec m, double angle, double speed) {
    const Vec u = Along(angle, 1);
    double closest = 1e18;
    for (int t = 1; t <= 30; ++t) {
      const Vec a{p.x + v.x * t, p.y + v.y * t};
      const Vec b{m.x + u.x * speed * t, m.y + u.y * speed * t};
      closest = std::min(closest, Len(Sub(a, b)));
    }
    if (closest > 34) return;
    // Step off the line, on the side the vehicle already is.
    Vec n{-u.y, u.x};
    const Vec rel = Sub(p, m);
    if (n.x * rel.x + n.y * rel.y < 0) n = {-n.x, -n.y};
    push = {push.x + n.x, push.y + n.y};
    threat = true;
  };
  for (int i = 0; i < kRivalMissiles; ++i)
    if (g.rivalMissileX[i] > -1)
      consider({g.rivalMissileX[i], g.rivalMissileY[i]}, g.rivalMissileAngle[i], g.rivalMissileSpeed);
  const Vec toShip = Sub(p, {g.rivalX, g.rivalY});
  if (std::fabs(Wrap(HeadingOf(toShip) - g.rivalAngle)) < pi / 4)
    consider({g.rivalX, g.rivalY}, g.rivalAngle, g.rivalMissileSpeed);
  if (!threat) return false;
  const double n = Len(push);
  if (n < 1e-9) return false;
  Vec w{v.x + push.x / n * 4, v.y + push.y / n * 4};
  const double ws = Len(w);
  if (ws > 4.8) w = {w.x / ws * 4.8, w.y / ws * 4.8};
  *want = w;
  return true;
}

Control Pilot::Duel(const Form1& g) {
  const Vec p{g.shipX, g.shipY};
  const Vec v{g.shipVelX, g.shipVelY};
  Control c;
  if (g.shieldTime < 2) {
    Vec away;
    if (Dodge(g, &away)) {
      status_ = "duel: dodge";
      c = Steer(g.shipAngle, v, away, h_);
      if (HitsRival(g, g.shipAngle)) c.fire = true;
      return c;
    }
  }

  // The rival fires whenever it faces the vehicle, so the fight is fought under a shield;
  // a repair comes first when the hull is low and no shield is left.
  const bool shielded = g.shieldTime >= tuning_.shieldLead;
  std::vector<int> wanted;
  if (!shielded) wanted = TilesOf(g, tile::Shield);
  if (!shielded && wanted.empty() && g.health < 60) wanted = TilesOf(g, tile::Repair);
  if (!wanted.empty()) {
    if (path_.empty() || sinceReplan_ >= 25 || HashMap(g) != mapHash_) {
      sinceReplan_ = 0;
      mapHash_ = HashMap(g);
      RouteRules rules;
      rules.shipRadius = h_.radius;
      rules.shipHalfWidth = h_.halfWidth;
      grid_.Build(g.tileMap, rules);
      path_ = grid_.Route(p, wanted);
      pathIndex_ = 0;
      stopAtEnd_ = false;
    }
    if (!path_.empty()) {
      status_ = "duel: pick-up";
      double stop;
      c = Steer(g.shipAngle, v, FollowPath(g, &stop), h_);
      if (HitsRival(g, g.shipAngle)) c.fire = true;
      return c;
    }
  }
  path_.clear();
  status_ = "duel: fight";

  // Hold the middle of the map, where the rival keeps coming back to, and fire whenever a
  // missile would meet it.
  const Vec station{922, 922};
  const Vec to = Sub(station, p);
  const double d = Len(to);
  Vec want{0, 0};
  if (d > 10) {
    const double speed = std::min(3.5, SafeSpeed(d));
    want = {to.x / d * speed, to.y / d * speed};
  }
  c = Steer(g.shipAngle, v, want, h_);
  if (Len(Sub(want, v)) < 0.8) {
    // Settled: turn to the heading that leads the rival best.
    int best = 0;
    double bestMiss = 1e18;
    const Vec rv{g.rivalVelX, g.rivalVelY};
    for (int k = -9; k <= 9; ++k) {
      const double a = g.shipAngle + k * h_.turnStep;
      // Closest approach of a missile along a to the rival's straight flight.
      double miss = 1e18;
      for (int s = 1; s < 80; ++s) {
        const Vec m{p.x + s * g.missileSpeed * exact::Cos(a), p.y - s * g.missileSpeed * exact::Sin(a)};
        const Vec r{g.rivalX + (s - 1) * rv.x, g.rivalY + (s - 1) * rv.y};
        miss = std::min(miss, Len(Sub(m, r)));
      }
      miss += std::abs(k) * 2.0;
      if (miss < bestMiss) bestMiss = miss, best = k;
    }
    c.thrust = false;
    c.turn = best > 0 ? 1 : best < 0 ? -1 : 0;
  }
  if (HitsRival(g, g.shipAngle)) c.fire = true;
  return c;
}

}  // namespace pilot
