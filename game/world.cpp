#include <cmath>

#include "game/form1.h"
#include "platform/files.h"
#include "platform/font.h"

namespace {
constexpr size_t kMapBytes = 40 * 40;
// "WLD", the map, the world state, the colour and the name length: what a world needs.
constexpr size_t kFixedBytes = 3 + kMapBytes + 2 + 4 + 1;
}  // namespace

bool Form1::LaadWereld(const std::string& Wereld) {
  shipAngle = float(M_PI / 2);
  shipVelX = shipVelY = 0;
  arrowKeyDown[37] = arrowKeyDown[38] = arrowKeyDown[39] = false;
  shipX = shipY = 23.0f;
  ufoCount = 0;

  auto bytes = plat::ReadFileOrTell(Wereld, 1u << 20);
  if (!bytes || bytes->size() < kFixedBytes) return false;
  plat::Reader in(*bytes);
  std::string magic;
  if (!in.Chars(3, magic) || magic != "WLD") return false;

  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      uint8_t code = 0;
      in.U8(code);
      if (code >= tile::kCodes) code = tile::Empty;  // not a tile: every table is indexed by it
      tileMap[x][y] = code;
      float cx = float(45 * x + 22), cy = float(45 * y + 22);
      if (code == tile::Start) {
        tileMap[x][y] = tile::Empty;
        shipX = cx;
        shipY = cy;
      } else if (code == tile::Ufo) {
        tileMap[x][y] = tile::Empty;
        if (ufoCount < kUfos) {  // the pool has ten places; further ones are left out
          ufoX[ufoCount] = cx;
          ufoY[ufoCount] = cy;
          ufoState[ufoCount] = 126;
          ++ufoCount;
        }
      } else if (code == tile::RivalStrong || code == tile::RivalNormal) {
        tileMap[x][y] = tile::Empty;
        rivalHealth = 100;
        rivalX = cx;
        rivalY = cy;
        rivalAngle = 4.712389f;
        rivalVelX = rivalVelY = 0;
        // The rival flies the other hero's ship; from tile 4 with the strong handling.
        const Handling& h = code == tile::RivalStrong ? kStrongRival : kHeroHandling[hero == 1 ? 0 : 1];
        rivalThrustAccel = h.thrustAccel;
        rivalTurnDivisor = h.turnDivisor;
        rivalMissileSpeed = h.missileSpeed;
        rivalArmourFactor = h.armourFactor;
      }
    }
  }

  int16_t state = 0;
  in.I16(state);
  // Below the last value in play lie only the end states; a world cannot start in one of them.
  worldState = InPlay(state) ? state : kStateLastInPlay;
  in.I32(worldColour);
  uint8_t n = 0;
  in.U8(n);
  backgroundFile.clear();
  BG.Reset();
  const bool named = in.Chars(n, backgroundFile);
  if (const std::string inside = plat::NameInsideFolder(backgroundFile); named && !inside.empty()) {
    if (!BG.Load(trans.appFolder + inside) &&
        (trans.worldPictureFolder.empty() || !BG.Load(trans.worldPictureFolder + inside)))
      BG.Reset();
  }

  blastLoaded = false;
  DrawTileImages();
  health = 100;
  fireReady = true;
  for (int i = 0; i < kTrail; ++i) trailX[i] = shipX, trailY[i] = shipY;
  return true;
}

uint8_t Form1::getTile(int errX, int errY) const {
  // Outside the map reads as wall, so callers may probe past the border.
  if (errX < 0 || errX > 39 || errY < 0 || errY > 39) return tile::Wall;
  return tileMap[errX][errY];
}

void Form1::setTile(int errX, int errY, uint8_t errT) {
  if (errX < 0 || errX > 39 || errY < 0 || errY > 39) return;
  tileMap[errX][errY] = errT;
}

bool Form1::IsSolidTile(int x, int y) const {
  uint8_t k = getTile(x, y);
  return k < tile::kCodes && tile::kSolid[k];
}

void Form1::DrawTileImages() {
  // Components masked to bytes: a colour value with its high byte set must not overflow the shades.
  const int R = worldColour & 255, G = (worldColour >> 8) & 255, B = (worldColour >> 16) & 255;
  const plat::Rgb world = plat::RGB(R, G, B), black = plat::RGB(0, 0, 0), white = plat::RGB(255, 255, 255);
  const plat::Rgb grey = plat::RGB(64, 64, 64);
  // Sized only once; later worlds paint over the same pictures.
  for (int i : {0, 2, 3, 5, 7, 10, 11, 12, 13, 15, 16})
    if (Temper[i].Empty()) Temper[i].Resize(45, 45, black);

  auto frame = [](plat::Picture& p, plat::Rgb topLeft, plat::Rgb bottomRight) {
    p.Line(0, 0, 44, 0, 1, topLeft);
    p.Line(0, 0, 0, 44, 1, topLeft);
    p.Line(0, 44, 44, 44, 1, bottomRight);
    p.Line(44, 0, 44, 44, 1, bottomRight);
  };
  auto knob = [](plat::Picture& p, plat::Rgb c) {
    for (int r = 0; r <= 7; ++r) p.Circle(22, 22, r, c);
    p.Circle(22, 22, 8, plat::RGB(0, 0, 0));
  };

  plat::Picture& wall = Temper[0];
  // Diagonals x + y = p cover the 45 by 45 tile from corner to corner, ending at 44 + 44 = 88.
  for (int p = 0; p <= 88; ++p) wall.Line(0, p, p, 0, 1, plat::RGB(WallShade(R, p), WallShade(G, p), WallShade(B, p)));
  frame(wall, world, black);

  // Later tiles copy earlier ones, so the wall must be finished, frame included, before this.
  Temper[2].Blit(wall, 0, 0);
  knob(Temper[2], world);
  Temper[3].Blit(Temper[2], 0, 0);

  plat::Picture& breakable = Temper[5];
  for (int p = 0; p <= 88; ++p)
    breakable.Line(0, p, p, 0, 1, plat::RGB(BreakableShade(R, p), BreakableShade(G, p), BreakableShade(B, p)));
  frame(breakable, white, world);

  plat::Picture& magnet = Temper[7];
  for (int p = 0; p <= 88; ++p)
    magnet.Line(0, p, p, 0, 1, plat::RGB(MagnetShade(R, p), MagnetShade(G, p), MagnetShade(B, p)));
  frame(magnet, world, grey);
  knob(magnet, plat::RGB(84, 84, 84));

  plat::Picture& exitTile = Temper[10];
  exitTile.FillBox(0, 0, 44, 44, black);
  for (int p = 0; p <= 4; ++p) exitTile.Box(p, p, 44 - p, 44 - p, world);
  exitTile.Text(plat::Font::Get(plat::FontSpec{"MS Sans Serif", 10, true}), 6, 15, "EXIT", world);

  Temper[11].Blit(breakable, 0, 0);
  knob(Temper[11], world);
  Temper[12].Blit(Temper[11], 0, 0);
  Temper[13].Blit(Temper[2], 0, 0);

  Temper[15].Blit(wall, 0, 0);
  // If the door picture fails to load, this tile keeps the plain wall look.
  if (EchtTemp.Load(trans.appFolder + "door.gif")) BlitKeyed(Temper[15], EchtTemp, 0, 0, keyColour);

  plat::Picture& mine = Temper[16];
  const int w = mine.Width(), h = mine.Height();
  mine.FillBox(1, 1, w - 1, h - 1, black);
  mine.Line(0, 0, 0, h - 1, 1, world);
  mine.Line(0, 0, w - 1, 0, 1, world);
  // Fades outwards from the full colour: a red of 200 is 200 at p = 1, 100 at p = 11 and 10 at p =
  // 20.
  for (int p = 1; p <= 20; ++p)
    mine.Circle(22, 22, p,
                plat::RGB(Nearest((21 - p) * R / 20.0), Nearest((21 - p) * G / 20.0), Nearest((21 - p) * B / 20.0)));
}
