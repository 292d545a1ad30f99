// The four projectile pools: the player's and the rival's missiles, hunters from hatches and
// shots from launchers and mine bursts. Each takes the lowest free slot of its pool, moves,
// is drawn as a short line, meets the tile under it and the vehicles, and ends in a blast.
#include <cmath>
#include <numbers>

#include "game/form1.h"
#include "shell/exact_math.h"

namespace {

using std::numbers::pi;
constexpr int kLineWidth = 5;  // the map view's own line width

// The tile under a map point; a point up to 44.5 px beyond the left or top edge still
// rounds into column or row 0.
struct TileAt {
  int c, r;
  bool onMap;
};
TileAt TileOf(float x, float y) {
  int c = Nearest(x) / 45, r = Nearest(y) / 45;
  return {c, r, c >= 0 && c <= 39 && r >= 0 && r <= 39};
}

// A home column/row stored as a float, as a tile index (-1 when it names no tile).
int HomeIndex(float v) { return (v >= 0 && v <= 39) ? int(v) : -1; }

double Distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

template <size_t N>
int FreeSlot(const float (&xs)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (xs[i] == -1) return int(i);
  return -1;
}

bool PassesThrough(uint8_t code) {
  return code == tile::Hatch || code == tile::SpentHatch || code == tile::Launcher || code == tile::SpentLauncher;
}

// A projectile that reaches the bomb takes it out. The ending states keep their value, so a
// late missile cannot undo a won world or bring a destroyed vehicle back.
void DefuseBomb(Form1& f, int c, int r) {
  f.tileMap[c][r] = tile::Empty;
  if (InPlay(f.worldState)) f.worldState = kStateBombDefused;
}

// A short line through the point (x, y) along the screen direction (dx, dy).
void DrawTrace(Form1& f, float x, float y, double dx, double dy, double ahead, double behind, int width,
               plat::Rgb colour) {
  double cx = x - double(f.shipX) + f.ViewW() / 2.0, cy = y - double(f.shipY) + f.ViewH() / 2.0;
  f.Picture1.drawWidth = width;
  f.Picture1.pic.Line(Nearest(cx - behind * dx), Nearest(cy - behind * dy), Nearest(cx + ahead * dx),
                      Nearest(cy + ahead * dy), f.Picture1.drawWidth, colour);
  f.Picture1.drawWidth = kLineWidth;
}

// The player's and the rival's missiles fly alike; only their target differs.
void StepMissilePool(Form1& f, float* xs, float* ys, const float* angles, int slots, float speed, bool rivals) {
  for (int i = 0; i < slots; ++i) {
    if (xs[i] == -1) continue;  // free; a projectile just beyond the left edge still flies
    double a = angles[i];
    xs[i] = float(xs[i] + speed * exact::Cos(a));
    ys[i] = float(ys[i] - speed * exact::Sin(a));
    DrawTrace(f, xs[i], ys[i], exact::Cos(a), -exact::Sin(a), 5, 5, 3, plat::RGB(190, 190, 190));

    TileAt t = TileOf(xs[i], ys[i]);
    bool explode = true;
    if (t.onMap) {
      uint8_t code = f.tileMap[t.c][t.r];
      if (code == tile::Breakable || code == tile::Launcher || code == tile::SpentLauncher) {
        f.tileMap[t.c][t.r] = tile::Empty;
      } else if (code == tile::Bomb) {
        DefuseBomb(f, t.c, t.r);
      } else if (!rivals && f.rivalX != kNoRival && Distance(xs[i], ys[i], f.rivalX, f.rivalY) < 20) {
        f.rivalHealth = Saturate16(Nearest(f.rivalHealth - double(f.rivalArmourFactor) * 10));
      } else if (rivals && Distance(xs[i], ys[i], f.shipX, f.shipY) < 20) {
        if (f.shieldTime < 0) f.health = Saturate16(Nearest(f.health - double(f.armourFactor) * 10));
      } else {
        explode = f.IsSolidTile(t.c, t.r);
      }
    }
    if (explode) {
      f.ExplodeProjectile(xs[i], ys[i]);
      xs[i] = -1;
    }
  }
}

}  // namespace

void Form1::FireMissile() {
  if (!fireReady) return;
  int slot = FreeSlot(missileX);
  if (slot < 0) return;  // every missile in flight: the key stays ready
  missileX[slot] = shipX;
  missileY[slot] = shipY;
  missileAngle[slot] = shipAngle;
  fireReady = false;
}

void Form1::LaunchTests(int c, int r) {
  if (c < 0 || c > 39 || r < 0 || r > 39) return;
  const uint8_t code = tileMap[c][r];
  if (code != tile::Launcher && code != tile::Hatch) return;
  const float cx = float(45 * c + 23), cy = float(45 * r + 23);
  if (!(Distance(cx, cy, shipX, shipY) < 150)) return;
  if (code == tile::Launcher) {
    int slot = FreeSlot(shotX);
    if (slot < 0) return;
    tileMap[c][r] = tile::SpentLauncher;
    shotX[slot] = cx;
    shotY[slot] = cy;
    shotHomeX[slot] = float(c);
    shotHomeY[slot] = float(r);
    shotAngle[slot] = AimAtShip(cx, cy);
  } else {
    int slot = FreeSlot(hunterX);
    if (slot < 0) return;
    tileMap[c][r] = tile::SpentHatch;
    hunterX[slot] = cx;
    hunterY[slot] = cy;
    hunterHomeX[slot] = float(c);
    hunterHomeY[slot] = float(r);
  }
}

void Form1::BurstAt(int column, int row) {
  for (int k = 0; k < 8; ++k) {
    int slot = FreeSlot(shotX);
    if (slot < 0) continue;
    shotX[slot] = float(45 * column + 23);
    shotY[slot] = float(45 * row + 23);
    shotHomeX[slot] = float(column);
    shotHomeY[slot] = float(row);
    shotAngle[slot] = float(k * pi / 4);
  }
}

void Form1::ExplodeProjectile(float x, float y) {
  const plat::Picture& blast = Temper[1];
  if (!blast.Empty()) {
    int w = blast.Width(), h = blast.Height();
    int left = Nearest(ViewW() / 2.0 - shipX + x - w / 2.0);
    int top = Nearest(ViewH() / 2.0 - shipY + y - h / 2.0);
    trans.blitSource = {0, 0, float(w - 1), float(h - 1)};
    trans.TransparentBlit(Picture1.pic, blast, left, top, plat::RGB(0, 0, 0));
  }
  // The blast sounds fainter the farther away it is, but always at least faintly.
  PlaySound(snd.sndRocket[0], Nearest(100 - Distance(x, y, shipX, shipY) / 4));
  TileAt t = TileOf(x, y);
  if (t.onMap && tileMap[t.c][t.r] == tile::Mine) BurstAt(t.c, t.r);
}

void Form1::StepRivalMissiles() {
  if (rivalX == kNoRival) return;  // the rival's missiles stop once it is gone
  StepMissilePool(*this, rivalMissileX, rivalMissileY, rivalMissileAngle, kRivalMissiles, rivalMissileSpeed, true);
}

void Form1::StepMissiles() {
  StepMissilePool(*this, missileX, missileY, missileAngle, kMissiles, missileSpeed, false);
}

// Hunters and shots hurt by a base amount plus a whole random 0..5, scaled by the armour.
static void TakeRandomHit(Form1& f, double base) {
  int r = int(6 * f.trans.sys.random->Next());
  f.health = Saturate16(Nearest(f.health - (base + r) * f.armourFactor));
}

void Form1::StepHunters() {
  for (int i = 0; i < kHunters; ++i) {
    if (hunterX[i] == -1) continue;
    float a = AimAtShip(hunterX[i], hunterY[i]);
    if (std::isfinite(a)) {  // a hunter exactly on the vehicle has no direction to go
      hunterX[i] = float(hunterX[i] + 4 * exact::Cos(double(a)));
      hunterY[i] = float(hunterY[i] + 4 * exact::Sin(double(a)));
    } else {
      a = 0;
    }
    DrawTrace(*this, hunterX[i], hunterY[i], exact::Cos(double(a)), exact::Sin(double(a)), 5, 8, kLineWidth,
              plat::RGB(90, 90, 90));

    TileAt t = TileOf(hunterX[i], hunterY[i]);
    bool explode = true;
    if (t.onMap) {
      uint8_t code = tileMap[t.c][t.r];
      if (code == tile::Breakable) {
        tileMap[t.c][t.r] = tile::Empty;
      } else if (code == tile::Bomb) {
        DefuseBomb(*this, t.c, t.r);
      } else if (!IsSolidTile(t.c, t.r) || PassesThrough(code)) {
        // A hunter that meets a wall ends there; only in the open does it reach the vehicle.
        if (Distance(hunterX[i], hunterY[i], shipX, shipY) >= 20) {
          explode = false;
        } else if (shieldTime < 0) {
          TakeRandomHit(*this, 15);
        }
      }
    }
    if (explode) {
      ExplodeProjectile(hunterX[i], hunterY[i]);
      hunterX[i] = -1;
      int hc = HomeIndex(hunterHomeX[i]), hr = HomeIndex(hunterHomeY[i]);
      if (hc >= 0 && hr >= 0 && tileMap[hc][hr] == tile::SpentHatch) tileMap[hc][hr] = tile::Hatch;
    }
  }
}

void Form1::StepShots() {
  for (int i = 0; i < kShots; ++i) {
    if (shotX[i] == -1) continue;
    double a = shotAngle[i];
    shotX[i] = float(shotX[i] + 25 * exact::Cos(a));
    shotY[i] = float(shotY[i] + 25 * exact::Sin(a));
    // The bright shots assist rings the grey core with a 2-px yellow edge, a black one outside it.
    if (trans.comfort.assists.brightShots) {
      DrawTrace(*this, shotX[i], shotY[i], exact::Cos(a), exact::Sin(a), 11, 11, 8, plat::RGB(0, 0, 0));
      DrawTrace(*this, shotX[i], shotY[i], exact::Cos(a), exact::Sin(a), 10, 10, 6, plat::RGB(255, 255, 0));
    }
    DrawTrace(*this, shotX[i], shotY[i], exact::Cos(a), exact::Sin(a), 8, 8, 2, plat::RGB(150, 150, 150));

    TileAt t = TileOf(shotX[i], shotY[i]);
    bool fliesOn = false;
    if (t.onMap) {
      uint8_t code = tileMap[t.c][t.r];
      if (code == tile::Breakable) {
        tileMap[t.c][t.r] = tile::Empty;
      } else if (code == tile::Bomb) {
        DefuseBomb(*this, t.c, t.r);
      } else if (Distance(shotX[i], shotY[i], shipX, shipY) < 20) {
        if (shieldTime < 0) TakeRandomHit(*this, 10);
      } else {
        fliesOn = !IsSolidTile(t.c, t.r) || PassesThrough(code);
      }
    }
    if (fliesOn) continue;
    // A shot never ends inside the tile that fired it: launchers and mines are solid.
    if (t.onMap && t.c == HomeIndex(shotHomeX[i]) && t.r == HomeIndex(shotHomeY[i])) continue;
    ExplodeProjectile(shotX[i], shotY[i]);
    shotX[i] = -1;
    int hc = HomeIndex(shotHomeX[i]), hr = HomeIndex(shotHomeY[i]);
    if (hc >= 0 && hr >= 0 && tileMap[hc][hr] == tile::SpentLauncher) tileMap[hc][hr] = tile::Launcher;
  }
}
