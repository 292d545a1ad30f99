// The computer-flown rival: it keeps near the middle of the map, dodges the player's missiles,
// faces the player and fires whenever it faces the player within 45 degrees.
#include <cmath>
#include <limits>
#include <numbers>

#include "game/form1.h"
#include "shell/exact_math.h"

namespace {

using std::numbers::pi;
constexpr float kMiddle = 922;  // the centre of tile (20, 20)

// A heading brought into [0, 2pi) the way the rival's steering does it: 4pi added, then 2pi
// taken off while it is 2pi or more, all in 32-bit floats.
float IntoOneTurn(float a) {
  if (!std::isfinite(a)) return 0;
  float c = float(double(a) + 4 * pi);
  if (c > 1e4f) c = float(std::fmod(double(c), 2 * pi));  // keeps an absurd value from looping for ever
  while (c >= 2 * pi) c = float(double(c) - 2 * pi);
  return c;
}

}  // namespace

bool Form1::TurnsClockwise(float current, float target) {
  float c = IntoOneTurn(current), t = IntoOneTurn(target);
  float g = float(std::fabs(double(c) - t));
  return g >= pi ? c < t : c > t;
}

// NaN when the point is the rival's own position: there is no heading, and the callers skip
// what would depend on it.
float Form1::HeadingTo(float px, float py) const {
  double dx = double(px) - rivalX, dy = double(py) - rivalY;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0 || !std::isfinite(d)) return std::numeric_limits<float>::quiet_NaN();
  // Straight along an axis: the screen's y grows downwards, headings grow counter-clockwise.
  if (rivalX == px) return float(rivalY < py ? -pi / 2 : pi / 2);
  if (rivalY == py) return float(rivalX < px ? 0.0 : pi);
  float a0 = float(ArcCos(float(std::fabs(dy) / d)) - pi / 2);
  if (rivalX > px && rivalY < py) return float(pi - a0);
  if (rivalX > px && rivalY > py) return float(a0 + pi);
  if (rivalX < px && rivalY > py) return -a0;
  return a0;
}

void Form1::StepRival() {
  if (rivalX == kNoRival) return;
  bool turnLeft = false, thrust = false, turnRight = false;

  // 1. Choose the controls. The clock adds a jitter of at most a pixel to the distances.
  const double j = exact::Cos(trans.sys.clock->Now());
  const double hx = rivalX - double(kMiddle) + j, hy = rivalY - double(kMiddle) + j;
  if (std::sqrt(hx * hx + hy * hy) > 200) {
    // Too far out: head back to the middle, thrusting once roughly pointed there.
    float target = HeadingTo(kMiddle, kMiddle);
    if (!std::isnan(target)) {
      (TurnsClockwise(rivalAngle, target) ? turnRight : turnLeft) = true;
      rivalAngle = IntoOneTurn(rivalAngle);
      target = IntoOneTurn(target);
      if (std::fabs(double(rivalAngle) - target) < pi / 2) thrust = true;
    }
  } else {
    // The nearest danger is the newest missile within eight missile steps.
    int threat = -1;
    for (int i = 0; i < kMissiles; ++i) {
      if (missileX[i] == -1) continue;
      double mx = missileX[i] - double(rivalX) + j, my = missileY[i] - double(rivalY) + j;
      if (std::sqrt(mx * mx + my * my) <= 8.0 * missileSpeed) threat = i;
    }
    if (threat >= 0) {
      float target = HeadingTo(missileX[threat], missileY[threat]);
      if (!std::isnan(target)) {
        int g = Nearest(std::fabs(double(rivalAngle) - target));
        if (g % 3 != 0)
          thrust = true;
        else
          (TurnsClockwise(rivalAngle, target) ? turnLeft : turnRight) = true;  // turn away
      }
    } else {
      float target = HeadingTo(shipX, shipY);
      if (!std::isnan(target)) (TurnsClockwise(rivalAngle, target) ? turnRight : turnLeft) = true;
    }
  }

  // 2. Fly like the player's vehicle, with the rival's handling; walls do not stop it.
  if (rivalTurnDivisor != 0) {
    if (turnLeft) rivalAngle = float(rivalAngle + pi / rivalTurnDivisor);
    if (turnRight) rivalAngle = float(rivalAngle - pi / rivalTurnDivisor);
  }
  if (rivalAngle > 2 * pi) rivalAngle = float(rivalAngle - 2 * pi);
  if (rivalAngle < 0) rivalAngle = float(rivalAngle + 2 * pi);
  LimitSpeed(rivalVelX, rivalVelY);
  if (thrust) {
    rivalVelX = float(rivalVelX + rivalThrustAccel * exact::Cos(double(rivalAngle)));
    rivalVelY = float(rivalVelY - rivalThrustAccel * exact::Sin(double(rivalAngle)));
  }
  rivalX = float(double(rivalX) + rivalVelX);
  rivalY = float(double(rivalY) + rivalVelY);

  // 3. Draw it with the other hero's frames.
  const int frame = 36 - 36 * hero + FrameNumber(rivalAngle);
  if (frame >= 1 && frame <= 72) {
    const plat::Picture& pic = thrust ? SH2[frame] : SH1[frame];
    if (!pic.Empty()) {
      int w = pic.Width(), h = pic.Height();
      trans.blitSource = {0, 0, float(w - 1), float(h - 1)};
      trans.TransparentBlit(Picture1.pic, pic, Nearest((ViewW() - w) / 2.0 - shipX + rivalX),
                            Nearest((ViewH() - h) / 2.0 - shipY + rivalY), plat::RGB(0, 0, 0));
    }
  }

  // 4. Fire whenever the player is within 45 degrees of the nose; the pool is the only reload.
  {
    float target = HeadingTo(shipX, shipY);
    rivalAngle = IntoOneTurn(rivalAngle);
    if (!std::isnan(target)) {
      target = IntoOneTurn(target);
      float gap = float(std::fabs(double(rivalAngle) - target));
      if (gap > pi) gap = float(2 * pi - gap);
      if (gap < pi / 4) {
        for (int i = 0; i < kRivalMissiles; ++i) {
          if (rivalMissileX[i] != -1) continue;
          rivalMissileX[i] = rivalX;
          rivalMissileY[i] = rivalY;
          rivalMissileAngle[i] = rivalAngle;
          break;
        }
      }
    }
  }

  // 5. Beaten: last, so a rival hit in this frame's missile step still had its turn.
  if (rivalHealth < 1 && InPlay(worldState)) {
    worldState = kStateCompleted;
    PlaySound(snd.sndWellDone, 100);
    rivalX = kNoRival;
  }
}
