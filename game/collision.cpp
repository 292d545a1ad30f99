// The vehicle against the tile map: the pixel-exact test, the bounce, doors and pick-ups,
// magnets, the safe tile and the exit.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/form1.h"
#include "shell/exact_math.h"

namespace {

using std::numbers::pi;

// Beyond the edge of the map counts as wall.
bool SolidAt(const Form1& f, float c, float r) {
  if (!(c >= 0 && c <= 39 && r >= 0 && r <= 39)) return true;
  return f.IsSolidTile(int(c), int(r));
}

bool IsPickUp(uint8_t code) {
  return code == tile::Repair || code == tile::Shield || code == tile::ScoreItem || code == tile::Key;
}

}  // namespace

bool Form1::CheckShipCollision() {
  int k = FrameNumber(shipAngle);
  int f = 36 * hero + k;
  if (f < 1 || f > 72 || collisionMask.size() < size_t(73) * 100 * 100) return false;
  // The picture without flame gives the size, also while thrusting. The mask has 100 x 100 flags.
  const plat::Picture& frame = SH1[f];
  int sw = frame.Empty() ? 0 : std::min(frame.Width(), 100);
  int sh = frame.Empty() ? 0 : std::min(frame.Height(), 100);
  if (sw <= 0 || sh <= 0) return false;

  // The opaque pixels of this frame, in the order the scan visits them.
  OpaquePixels& opaque = opaquePixels[size_t(f)];
  if (!opaque.built || opaque.w != sw || opaque.h != sh) {
    opaque.pixels.clear();
    opaque.x0 = opaque.y0 = 255;
    opaque.x1 = opaque.y1 = 0;
    for (int px = 0; px < sw; ++px)
      for (int py = 0; py < sh; ++py)
        if (Mask(f, px, py)) {
          opaque.pixels.push_back(uint16_t(px * 256 + py));
          opaque.x0 = std::min(opaque.x0, px), opaque.x1 = std::max(opaque.x1, px);
          opaque.y0 = std::min(opaque.y0, py), opaque.y1 = std::max(opaque.y1, py);
        }
    opaque.built = true;
    opaque.w = sw;
    opaque.h = sh;
  }

  if (opaque.pixels.empty()) return false;
  const int w = ViewW(), h = ViewH();
  const int c0 = Nearest(shipX) / 45, r0 = Nearest(shipY) / 45;
  const double baseX = (w - sw) / 2.0, baseY = (h - sh) / 2.0;
  // The box around the opaque pixels, as the scan places them: a tile that does not reach into
  // it holds none of them, and is left out of the scan.
  const float minX = float(baseX + opaque.x0), maxX = float(baseX + opaque.x1);
  const float minY = float(baseY + opaque.y0), maxY = float(baseY + opaque.y1);

  // The 3 x 3 tiles around the vehicle, in scan order; only walls and pick-ups matter.
  struct Near {
    int c, r;
    uint8_t code;
    bool solid;
    float left, top, right, bottom;
  };
  Near nearTiles[9];
  int count = 0;
  for (int c = c0 - 1; c <= c0 + 1; ++c) {
    for (int r = r0 - 1; r <= r0 + 1; ++r) {
      if (c < 0 || c > 39 || r < 0 || r > 39) continue;
      uint8_t code = tileMap[c][r];
      bool solid = IsSolidTile(c, r);
      if (!solid && !IsPickUp(code)) continue;
      Near& n = nearTiles[count];
      n.c = c;
      n.r = r;
      n.code = code;
      n.solid = solid;
      n.left = float(45.0 * c - shipX + w / 2.0);
      n.top = float(45.0 * r - shipY + h / 2.0);
      n.right = float(double(n.left) + 45.0);
      n.bottom = float(double(n.top) + 45.0);
      if (n.left < maxX && minX < n.right && n.top < maxY && minY < n.bottom) ++count;
    }
  }
  if (count == 0) return false;

  for (uint16_t p : opaque.pixels) {
    const float vx = float(baseX + (p >> 8));
    const float vy = float(baseY + (p & 255));
    for (int i = 0; i < count; ++i) {
      Near& n = nearTiles[i];
      if (!(n.left < vx && vx < n.right && n.top < vy && vy < n.bottom)) continue;
      if (n.solid) {
        hitTileX = float(n.c);
        hitTileY = float(n.r);
        if (n.code == tile::Door && keys > 0) {
          // A key opens the door and the vehicle passes straight through this frame.
          keys -= 1;
          tileMap[n.c][n.r] = tile::Empty;
          PlaySound(snd.sndDoor, 100);
          return false;
        }
        if (n.code == tile::Mine) BurstAt(n.c, n.r);
        return true;
      }
      if (n.code == tile::Empty) continue;  // collected earlier in this scan
      // Only the visible part of a pick-up collects it.
      const plat::Picture& pic = Temper[n.code - 1];
      int64_t colour = pic.GetPixel(Nearest(double(vx) - n.left), Nearest(double(vy) - n.top));
      if (colour < 0 || plat::Rgb(colour) == keyColour) continue;
      switch (n.code) {
        case tile::Repair:
          health = Saturate16(health + 20);  // capped at 100 once the frame is over
          PlaySound(snd.sndRepair, 100);
          break;
        case tile::Shield:
          shieldTime = 20;
          PlaySound(snd.sndShield, 100);
          break;
        case tile::ScoreItem:
          score = Saturate16(score + 1);
          PlaySound(snd.sndPick, 100);
          break;
        case tile::Key:
          keys = Saturate16(keys + 1);
          PlaySound(snd.sndPick, 100);
          break;
      }
      tileMap[n.c][n.r] = tile::Empty;
      n.code = tile::Empty;
    }
  }
  return false;
}

void Form1::CollisionResponse() {
  PlaySound(snd.sndBump, 100);
  if (hitTileX != safeTileX || hitTileY != safeTileY) {
    double speed = std::sqrt(double(shipVelX) * shipVelX + double(shipVelY) * shipVelY);
    if (speed > 5 && shieldTime < 0) health = Saturate16(Nearest(health - double(armourFactor) * speed / 3));
  } else {
    // Stuck inside the tile it last stood on: step back twice.
    shipX = float(double(shipX) - shipVelX);
    shipY = float(double(shipY) - shipVelY);
  }
  shipX = float(double(shipX) - shipVelX);
  shipY = float(double(shipY) - shipVelY);
  // Undo this frame's turn, so the vehicle cannot turn itself into the wall.
  if (arrowKeyDown[37]) shipAngle = float(shipAngle - pi / turnDivisor);
  if (arrowKeyDown[39]) shipAngle = float(shipAngle + pi / turnDivisor);

  const bool crossX = hitTileX != safeTileX, crossY = hitTileY != safeTileY;
  if (crossX) shipVelX = -shipVelX;
  if (crossY) shipVelY = -shipVelY;
  if (crossX && crossY) {
    // A corner: the neighbours tell whether the wall runs across or along.
    bool a = SolidAt(*this, hitTileX, safeTileY);
    bool b = SolidAt(*this, safeTileX, hitTileY);
    if (b && !a) shipVelX = -shipVelX;
    if (a && !b) shipVelY = -shipVelY;
  }

  if (getTile(int(hitTileX), int(hitTileY)) == tile::StunEmitter) {
    if (stunTime > 0) {
      shipX = float(double(shipX) - shipVelX);
      shipY = float(double(shipY) - shipVelY);
    }
    stunTime = 3;
    PlaySound(snd.sndLaser, 100);
  }
}

void Form1::UpdateSafeTile() {
  int c = Nearest(shipX) / 45, r = Nearest(shipY) / 45;
  if (c < 0 || c > 39 || r < 0 || r > 39 || !IsSolidTile(c, r)) {
    safeTileX = float(c);
    safeTileY = float(r);
  }
}

void Form1::MagnetPull(int c, int r, float a) {
  double dx = 45.0 * c + 23 - shipX, dy = 45.0 * r + 23 - shipY;
  double d = std::sqrt(dx * dx + dy * dy);
  // A vehicle exactly on the centre feels no pull (there is no direction to pull in).
  if (d < 300 && d > 0) {
    shipVelX = float(shipVelX + exact::Cos(a + pi) * 30 / d);
    shipVelY = float(shipVelY + exact::Sin(a + pi) * 30 / d);
    LimitSpeed(shipVelX, shipVelY);
  }
}

void Form1::ExitTest() {
  double speed = std::sqrt(double(shipVelX) * shipVelX + double(shipVelY) * shipVelY);
  if (!(speed < 1.5) || worldState < kStateBombDefused) return;
  if (safeTileX < 0 || safeTileX > 39 || safeTileY < 0 || safeTileY > 39) return;
  if (tileMap[int(safeTileX)][int(safeTileY)] != tile::Exit) return;
  worldState = kStateCompleted;
  PlaySound(snd.sndWellDone, 100);
}
