// Ufos sleep until the vehicle comes near, wait nine frames, then ride the vehicle's own track
// ten frames behind it, draining health on contact. Nothing destroys them.
#include <algorithm>
#include <cmath>

#include "game/form1.h"

namespace {

constexpr uint8_t kAsleep = 126, kFollowing = 10;

double DistanceToShip(const Form1& f, float x, float y) {
  double dx = double(x) - f.shipX, dy = double(y) - f.shipY;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void Form1::StepUfos() {
  const int count = std::min<int>(ufoCount, kUfos);
  const plat::Picture& pic = Temper[17];
  for (int i = 1; i <= count; ++i) {
    const int s = i - 1;
    if (ufoState[s] == kAsleep) {
      if (DistanceToShip(*this, ufoX[s], ufoY[s]) < 70) ufoState[s] = 1;  // wakes; moves from the next frame
    } else if (ufoState[s] >= kFollowing) {
      // Each follower sits 2 px further down and right along the same track.
      ufoX[s] = float(double(trailX[kTrail - 1]) + 2 * i);
      ufoY[s] = float(double(trailY[kTrail - 1]) + 2 * i);
    } else {
      ufoState[s] += 1;
    }

    if (!pic.Empty()) {
      trans.blitSource = {0, 0, float(pic.Width() - 1), float(pic.Height() - 1)};
      trans.TransparentBlit(Picture1.pic, pic, Nearest(double(ufoX[s]) - 22 - shipX + ViewW() / 2.0),
                            Nearest(double(ufoY[s]) - 22 - shipY + ViewH() / 2.0), keyColour);
    }

    if (DistanceToShip(*this, ufoX[s], ufoY[s]) < 30) {
      PlaySound(snd.sndUfo, 100);
      if (shieldTime < 0) {
        int32_t h = Nearest(health - 2.0 * armourFactor);
        health = int16_t(std::clamp<int32_t>(h, -32768, 32767));
      }
    }
  }
}

void Form1::PushTrail() {
  for (int k = kTrail - 1; k > 0; --k) {
    trailX[k] = trailX[k - 1];
    trailY[k] = trailY[k - 1];
  }
  trailX[0] = shipX;
  trailY[0] = shipY;
}
