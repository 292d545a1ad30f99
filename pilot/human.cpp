#include "pilot/human.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/form1.h"
#include "pilot/pilot_detail.h"
#include "shell/exact_math.h"

namespace pilot {

using namespace detail;

constexpr double kMiddle = 922;  // the centre of tile (20, 20), which the rival keeps near

HumanParams HumanParams::For(Skill skill) {
  HumanParams p;
  if (skill == Skill::Novice) {
    p.reactionSeconds = 0.28;
    p.minHoldFrames = 2;  // 0.08 s, the shortest tap of a key
    p.maxPressesPerSecond = 5;
    p.aimNoiseDegrees = 6;
    p.speedNoise = 0.20;
    p.cruise = 0.8;  // about 80 px/s where the autopilot flies 100
    p.gentleSpeed = 4.0;
  } else {
    p.reactionSeconds = 0.24;
    p.minHoldFrames = 2;  // 0.08 s
    p.maxPressesPerSecond = 7;
    p.aimNoiseDegrees = 3;
    p.speedNoise = 0.08;
    p.cruise = 1.0;
    p.gentleSpeed = 4.8;
  }
  return p;
}

// What the player can take from one frame on the screen (and the HUD).
struct HumanPilot::Frame {
  float shipX, shipY, shipVelX, shipVelY, shipAngle;
  int16_t health, shieldTime, stunTime, keys, score, worldState;
  float hitTileX, hitTileY;
  uint8_t tileMap[40][40];
  float rivalX, rivalY, rivalAngle, rivalVelX, rivalVelY;
  int16_t rivalHealth;
  float missileX[kMissiles], missileY[kMissiles], missileAngle[kMissiles];
  float rivalMissileX[kRivalMissiles], rivalMissileY[kRivalMissiles], rivalMissileAngle[kRivalMissiles];
  float hunterX[kHunters], hunterY[kHunters];
  float shotX[kShots], shotY[kShots], shotAngle[kShots];
  float ufoX[kUfos], ufoY[kUfos];
  uint8_t ufoState[kUfos];

  explicit Frame(const Form1& g) {
    shipX = g.shipX, shipY = g.shipY, shipVelX = g.shipVelX, shipVelY = g.shipVelY, shipAngle = g.shipAngle;
    health = g.health, shieldTime = g.shieldTime, stunTime = g.stunTime, keys = g.keys, score = g.score;
    worldState = g.worldState;
    hitTileX = g.hitTileX, hitTileY = g.hitTileY;
    std::memcpy(tileMap, g.tileMap, sizeof tileMap);
    rivalX = g.rivalX, rivalY = g.rivalY, rivalAngle = g.rivalAngle, rivalVelX = g.rivalVelX;
    rivalVelY = g.rivalVelY, rivalHealth = g.rivalHealth;
    std::memcpy(missileX, g.missileX, sizeof missileX);
    std::memcpy(missileY, g.missileY, sizeof missileY);
    std::memcpy(missileAngle, g.missileAngle, sizeof missileAngle);
    std::memcpy(rivalMissileX, g.rivalMissileX, sizeof rivalMissileX);
    std::memcpy(rivalMissileY, g.rivalMissileY, sizeof rivalMissileY);
    std::memcpy(rivalMissileAngle, g.rivalMissileAngle, sizeof rivalMissileAngle);
    std::memcpy(hunterX, g.hunterX, sizeof hunterX);
    std::memcpy(hunterY, g.hunterY, sizeof hunterY);
    std::memcpy(shotX, g.shotX, sizeof shotX);
    std::memcpy(shotY, g.shotY, sizeof shotY);
    std::memcpy(shotAngle, g.shotAngle, sizeof shotAngle);
    std::memcpy(ufoX, g.ufoX, sizeof ufoX);
    std::memcpy(ufoY, g.ufoY, sizeof ufoY);
    std::memcpy(ufoState, g.ufoState, sizeof ufoState);
  }
};

HumanPilot::HumanPilot(const HumanParams& params, uint64_t seed)
    : p_(params), rng_(seed), clockRng_(seed ^ 0x5eed5eedULL) {
  delay_ = std::max(0, int(std::lround(p_.reactionSeconds / 0.04)));
  Tuning t;
  t.cruise = p_.cruise;
  t.turretRange = p_.closeTiles * 45;
  t.shieldLead = p_.shieldLead;
  brain_.SetTuning(t);
  for (int& f : lastChange_) f = -1000;
}

HumanPilot::~HumanPilot() = default;

std::string HumanPilot::Status() const {
  return brain_.Status() + " target " + std::to_string(exploreTarget_ / 40) + "," + std::to_string(exploreTarget_ % 40) +
         " want " + std::to_string(lastWant_.turn) + (lastWant_.thrust ? " up" : "") + (lastWant_.fire ? " fire" : "");
}

void HumanPilot::Start(const Form1& g) {
  started_ = true;
  mind_ = std::make_unique<Form1>(g.trans);
  Form1& m = *mind_;
  // What the player knows from the start: the hero's handling and the look of the vehicle.
  m.hero = g.hero;
  m.thrustAccel = g.thrustAccel, m.turnDivisor = g.turnDivisor, m.missileSpeed = g.missileSpeed;
  m.armourFactor = g.armourFactor;
  m.rivalThrustAccel = g.rivalThrustAccel, m.rivalTurnDivisor = g.rivalTurnDivisor;
  m.rivalMissileSpeed = g.rivalMissileSpeed, m.rivalArmourFactor = g.rivalArmourFactor;
  m.worldNumber = g.worldNumber;
  m.ufoCount = g.ufoCount;
  // The vehicle's size comes from its real pictures, which the picture in the mind lacks.
  brain_.Prepare(g);
  for (int i = 0; i < kUfos; ++i) ufoX_[i] = -10000, ufoY_[i] = -10000, ufoState_[i] = 126;
}

// The tiles and things inside the map view of a frame go into memory.
void HumanPilot::Look(const Frame& f) {
  const int w = p_.viewW > 0 ? p_.viewW : mind_->ViewW();
  const int h = p_.viewH > 0 ? p_.viewH : mind_->ViewH();
  const double left = f.shipX - w / 2.0, top = f.shipY - h / 2.0;
  const int c0 = std::max(0, int(std::floor(left / 45))), c1 = std::min(39, int(std::floor((left + w) / 45)));
  const int r0 = std::max(0, int(std::floor(top / 45))), r1 = std::min(39, int(std::floor((top + h) / 45)));
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r) {
      seen_[c][r] = true;
      memory_[c][r] = f.tileMap[c][r];
    }
  auto inView = [&](float x, float y) { return x >= left && x < left + w && y >= top && y < top + h; };
  if (f.rivalX != kNoRival && inView(f.rivalX, f.rivalY)) {
    // The point of each swing nearest the middle, once the swing has gone by, is where the
    // player waits for the next one.
    const double dm = std::hypot(f.rivalX - kMiddle, f.rivalY - kMiddle);
    if (dm < 250) {
      if (dm < passNearest_) passNearest_ = dm, passPoint_ = {f.rivalX, f.rivalY};
    } else if (passNearest_ < 1e9) {
      station_ = passPoint_;
      passNearest_ = 1e18;
    }
    rivalSeen_ = true;
    rememberedRival_[0] = f.rivalX, rememberedRival_[1] = f.rivalY, rememberedRival_[2] = f.rivalAngle;
    rememberedRival_[3] = f.rivalVelX, rememberedRival_[4] = f.rivalVelY;
  }
  for (int i = 0; i < kUfos && i < mind_->ufoCount; ++i)
    if (inView(f.ufoX[i], f.ufoY[i]) || (ufoSeen_[i] && f.ufoState[i] != 126)) {
      // A ufo that woke up is known to follow the vehicle's track from then on.
      ufoSeen_[i] = true;
      ufoX_[i] = f.ufoX[i], ufoY_[i] = f.ufoY[i], ufoState_[i] = f.ufoState[i];
    }

  // The picture the route finder works on: remembered tiles, the rest taken to be open.
  Form1& m = *mind_;
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r) m.tileMap[c][r] = seen_[c][r] ? memory_[c][r] : 0;
  m.health = f.health, m.stunTime = f.stunTime, m.keys = f.keys;
  // The bubble shows whether the shield is on; how long it has left the player only judges,
  // from the 20 seconds the help gives it and the time since it came on.
  // (Only the duel's tactics hang on it; elsewhere the shield's state is taken as shown.)
  if (f.shieldTime == 20 && lastSeenShield_ != 20) {
    shieldSeenAt_ = frame_;
    std::normal_distribution<double> judge(1, p_.timingNoise);
    shieldJudged_ = 20 * std::clamp(judge(clockRng_), 0.5, 1.5);
  }
  lastSeenShield_ = f.shieldTime;
  if (f.shieldTime < 0 || shieldSeenAt_ < 0 || f.rivalX == kNoRival)
    m.shieldTime = f.shieldTime;
  else
    m.shieldTime = int16_t(std::max(0.0, std::floor(shieldJudged_ - (frame_ - shieldSeenAt_) * 0.04)));
  m.score = f.score, m.worldState = f.worldState;
  m.hitTileX = f.hitTileX, m.hitTileY = f.hitTileY;
  m.rivalHealth = f.rivalHealth;
  if (f.rivalX == kNoRival) {
    m.rivalX = kNoRival;
  } else if (rivalSeen_) {
    // Where it was seen, carried on along its drift for the reaction time, as the eye leads
    // a moving target.
    m.rivalX = float(rememberedRival_[0] + rememberedRival_[3] * delay_);
    m.rivalY = float(rememberedRival_[1] + rememberedRival_[4] * delay_);
    m.rivalAngle = rememberedRival_[2];
    m.rivalVelX = rememberedRival_[3], m.rivalVelY = rememberedRival_[4];
  } else {
    // Not seen yet: the help says it keeps near the middle of the world.
    m.rivalX = 922, m.rivalY = 922, m.rivalAngle = float(3 * pi / 2), m.rivalVelX = m.rivalVelY = 0;
  }
  for (int i = 0; i < kMissiles; ++i)
    m.missileX[i] = f.missileX[i], m.missileY[i] = f.missileY[i], m.missileAngle[i] = f.missileAngle[i];
  for (int i = 0; i < kRivalMissiles; ++i) {
    const bool shown = f.rivalMissileX[i] > -1 && inView(f.rivalMissileX[i], f.rivalMissileY[i]);
    const double run = m.rivalMissileSpeed * delay_;
    m.rivalMissileX[i] = shown ? float(f.rivalMissileX[i] + run * exact::Cos(f.rivalMissileAngle[i])) : -1;
    m.rivalMissileY[i] = float(f.rivalMissileY[i] - run * exact::Sin(f.rivalMissileAngle[i]));
    m.rivalMissileAngle[i] = f.rivalMissileAngle[i];
  }
  for (int i = 0; i < kHunters; ++i) {
    const bool shown = f.hunterX[i] > -1 && inView(f.hunterX[i], f.hunterY[i]);
    m.hunterX[i] = shown ? f.hunterX[i] : -1, m.hunterY[i] = f.hunterY[i];
  }
  for (int i = 0; i < kShots; ++i) {
    const bool shown = f.shotX[i] > -1 && inView(f.shotX[i], f.shotY[i]);
    m.shotX[i] = shown ? f.shotX[i] : -1, m.shotY[i] = f.shotY[i], m.shotAngle[i] = f.shotAngle[i];
  }
  for (int i = 0; i < kUfos; ++i) m.ufoX[i] = ufoX_[i], m.ufoY[i] = ufoY_[i], m.ufoState[i] = ufoState_[i];
}

// The vehicle as the player pictures it now: where it was a reaction time ago, carried on
// with the keys pressed since (walls and magnets are not foreseen), judged with the current
// misjudgements of heading and speed.
void HumanPilot::Predict(const Frame& f) {
  Form1& m = *mind_;
  float x = f.shipX, y = f.shipY, vx = f.shipVelX, vy = f.shipVelY, a = f.shipAngle;
  const size_t n = std::min<size_t>(applied_.size(), size_t(delay_));
  const bool stuck = frames_.size() > size_t(delay_) + 1 &&
                     frames_[frames_.size() - 2 - delay_].shipX == f.shipX &&
                     frames_[frames_.size() - 2 - delay_].shipY == f.shipY;
  if (f.stunTime < 1 && !stuck && f.health > 0) {
    for (size_t i = applied_.size() - n; i < applied_.size(); ++i) {
      a = float(a + applied_[i].turn * pi / m.turnDivisor);
      Form1::LimitSpeed(vx, vy);
      if (applied_[i].thrust) {
        vx = float(vx + m.thrustAccel * exact::Cos(a));
        vy = float(vy - m.thrustAccel * exact::Sin(a));
      }
      // A wall seen ahead turns the drift back, as the player expects of a bounce.
      auto solid = [&](double px, double py) {
        const int c = TileIndexOf(px), r = TileIndexOf(py);
        if (c < 0 || r < 0 || c > 39 || r > 39) return true;
        const uint8_t k = m.tileMap[c][r];
        return k < tile::kCodes && tile::kSolid[k] && k != tile::Door;
      };
      const double reach = 18;
      if (solid(x + vx + (vx > 0 ? reach : -reach), y)) vx = -vx;
      if (solid(x, y + vy + (vy > 0 ? reach : -reach))) vy = -vy;
      x += vx, y += vy;
    }
  }
  const double s = 1 + speedError_;
  const double ca = exact::Cos(driftError_), sa = exact::Sin(driftError_);
  m.shipX = x, m.shipY = y;
  m.shipVelX = float(s * (ca * vx - sa * vy));
  m.shipVelY = float(s * (sa * vx + ca * vy));
  m.shipAngle = float(a + aimError_);
}

// Unseen tiles next to open seen ones: the edge of what the player knows.
void HumanPilot::ChooseExploreGoals() {
  // A player heads for a place and keeps to it until there, rather than after every new
  // corner that comes into view.
  if (exploreTarget_ >= 0) {
    const int c = exploreTarget_ / 40, r = exploreTarget_ % 40;
    const uint8_t k = memory_[c][r];
    const bool wall = seen_[c][r] && k < tile::kCodes && tile::kSolid[k];
    const double d = std::hypot(45.0 * c + 22 - mind_->shipX, 45.0 * r + 22 - mind_->shipY);
    if (!wall && d > 70) {
      brain_.SetExploreGoals({exploreTarget_});
      return;
    }
  }
  exploreTarget_ = -1;
  std::vector<int> edge;
  for (int c = 1; c < 39; ++c)
    for (int r = 1; r < 39; ++r) {
      if (seen_[c][r]) continue;
      const int nb[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
      for (const auto& q : nb) {
        const uint8_t k = memory_[q[0]][q[1]];
        if (seen_[q[0]][q[1]] && (k >= tile::kCodes || !tile::kSolid[k])) {
          edge.push_back(c * 40 + r);
          break;
        }
      }
    }
  brain_.SetExploreGoals(edge);
}

InputRecord HumanPilot::Fingers(const Form1& g, const Control& want) {
  InputRecord rec;
  while (!changes_.empty() && changes_.front() <= frame_ - 25) changes_.pop_front();
  // The rate limit is on presses: letting go of a key is never held back by it.
  auto change = [&](int code, bool down) {
    if (frame_ - lastChange_[code] < p_.minHoldFrames) return false;
    if (down && int(changes_.size()) >= p_.maxPressesPerSecond) return false;
    lastChange_[code] = frame_;
    if (down) changes_.push_back(frame_);
    rec.events.push_back({down, code});
    return true;
  };
  // Releasing comes before pressing, so that one finger moves from Left to Right.
  const bool left = want.turn > 0, right = want.turn < 0;
  if (g.arrowKeyDown[kLeft] && !left) change(kLeft, false);
  if (g.arrowKeyDown[kRight] && !right) change(kRight, false);
  if (g.arrowKeyDown[kUp] != want.thrust) change(kUp, want.thrust);
  if (!g.arrowKeyDown[kLeft] && left && !g.arrowKeyDown[kRight]) change(kLeft, true);
  if (!g.arrowKeyDown[kRight] && right && !g.arrowKeyDown[kLeft]) change(kRight, true);
  if (spaceDown_) {
    if (change(kSpace, false)) spaceDown_ = false;
  } else if (want.fire && change(kSpace, true)) {
    spaceDown_ = true;
  }
  return rec;
}

InputRecord HumanPilot::Step(const Form1& g) {
  if (!started_) Start(g);
  frames_.emplace_back(g);
  while (frames_.size() > size_t(delay_) + 2) frames_.pop_front();
  const Frame& seen = frames_.size() > size_t(delay_) ? frames_[frames_.size() - 1 - delay_] : frames_.front();

  const int every = std::max(1, int(std::lround(p_.noiseSeconds / 0.04)));
  if (frame_ % every == 0) {
    std::normal_distribution<double> aim(0, p_.aimNoiseDegrees * pi / 180), speed(0, p_.speedNoise);
    aimError_ = aim(rng_);
    driftError_ = aim(rng_);
    speedError_ = std::clamp(speed(rng_), -0.5, 0.5);
  }
  Look(seen);
  Predict(seen);
  ChooseExploreGoals();
  Control want = brain_.Decide(*mind_);
  // The help says a gentle bump does no harm and a hard one hurts: the player keeps the
  // speed it judges to be gentle, and gives no thrust that would go past it.
  if (want.thrust) {
    const Form1& m = *mind_;
    const double vx = m.shipVelX + m.thrustAccel * exact::Cos(m.shipAngle);
    const double vy = m.shipVelY - m.thrustAccel * exact::Sin(m.shipAngle);
    if (std::hypot(vx, vy) > p_.gentleSpeed && std::hypot(vx, vy) > std::hypot(m.shipVelX, m.shipVelY))
      want.thrust = false;
  }
  // Under a shield a player waits where the rival swings through the middle, its nose on the
  // rival, and fires as it comes: a missile that meets it head-on leaves it little room to dodge.
  if (p_.waitPx > 0 && rivalSeen_ && mind_->rivalX != kNoRival && mind_->shieldTime >= p_.closeInShield &&
      brain_.Status().rfind("duel: fight", 0) == 0) {
    const Form1& m = *mind_;
    Handling h;
    h.turnStep = pi / m.turnDivisor, h.thrust = m.thrustAccel, h.missileSpeed = m.missileSpeed;
    const Vec toWait{station_.x - m.shipX, station_.y - m.shipY};
    const double dw = Len(toWait);
    if (dw > p_.waitPx || Len({m.shipVelX, m.shipVelY}) > 1.5) {
      const double speed = std::min(p_.gentleSpeed * 0.9, dw / 40);
      const double n = std::max(dw, 1.0);
      want = Pilot::Steer(m.shipAngle, {m.shipVelX, m.shipVelY}, {toWait.x / n * speed, toWait.y / n * speed}, h);
    } else {
      const double off = Wrap(HeadingOf({m.rivalX - m.shipX, m.rivalY - m.shipY}) - m.shipAngle);
      want.turn = off > h.turnStep / 2 ? 1 : off < -h.turnStep / 2 ? -1 : 0;
      want.thrust = false;
    }
  }
  // In a duel a player presses Space whenever the nose is roughly on the rival, not only
  // when the shot is sure to meet it.
  {
    const Form1& m = *mind_;
    if (m.rivalX != kNoRival && m.worldState < kStateBombDefused) {
      const Vec to{m.rivalX - m.shipX, m.rivalY - m.shipY};
      const double off = std::fabs(Wrap(HeadingOf(to) - m.shipAngle));
      if (Len(to) < 450 && off < std::max(pi / m.turnDivisor / 2, p_.sprayDegrees * pi / 180)) want.fire = true;
    }
  }
  lastWant_ = want;
  if (brain_.Goal() == "explore") {
    exploreTarget_ = brain_.RouteEnd();
  }
  InputRecord rec = Fingers(g, want);

  // The keys that will be down in this frame, for carrying the vehicle on in the mind.
  bool down[40];
  std::memcpy(down, g.arrowKeyDown, sizeof down);
  for (const KeyEvent& e : rec.events)
    if (e.code >= kLeft && e.code <= kRight) down[e.code] = e.down;
  Applied now;
  now.turn = (down[kLeft] ? 1 : 0) - (down[kRight] ? 1 : 0);
  now.thrust = down[kUp];
  applied_.push_back(now);
  while (applied_.size() > size_t(delay_) + 1) applied_.pop_front();
  ++frame_;
  return rec;
}

InputRecord FireSpam::Step(const Form1& g) {
  InputRecord rec;
  ++frame_;
  if (g.rivalX == kNoRival) return rec;
  const double target = HeadingOf({g.rivalX - g.shipX, g.rivalY - g.shipY});
  const double off = Wrap(target - g.shipAngle);
  const double step = pi / g.turnDivisor;
  const bool left = off > step / 2, right = off < -step / 2;
  if (frame_ - lastTurnChange_ >= 2) {
    bool changed = false;
    if (g.arrowKeyDown[kLeft] != left) rec.events.push_back({left, kLeft}), changed = true;
    if (g.arrowKeyDown[kRight] != right) rec.events.push_back({right, kRight}), changed = true;
    if (changed) lastTurnChange_ = frame_;
  }
  if (g.arrowKeyDown[kUp]) rec.events.push_back({false, kUp});
  // Down two frames, up two frames: six presses a second, the fastest a finger keeps up.
  if (frame_ - lastSpace_ >= 2) {
    spaceDown_ = !spaceDown_;
    rec.events.push_back({spaceDown_, kSpace});
    lastSpace_ = frame_;
  }
  return rec;
}

}  // namespace pilot
