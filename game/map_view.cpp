#include <cmath>

#include "game/form1.h"
#include "platform/font.h"

void Form1::BlitKeyed(plat::Picture& dst, const plat::Picture& src, int x, int y, plat::Rgb key) {
  if (src.Empty()) return;
  trans.blitSource.x2 = float(src.Width() - 1);
  trans.blitSource.y2 = float(src.Height() - 1);
  trans.TransparentBlit(dst, src, x, y, key);
}

void Form1::SetViewFont(double points, bool bold) {
  Picture1.font.face = "Arial Black";
  Picture1.font.points = points;
  Picture1.font.bold = bold;
}

void Form1::PrintOutlined(const std::string& text) {
  const plat::Font& font = plat::Font::Get(Picture1.font);
  plat::Picture& pic = Picture1.pic;
  const double px = Picture1.currentX, py = Picture1.currentY;
  pic.Text(font, Nearest(px - 1), Nearest(py - 1), text, plat::RGB(0, 0, 0));
  pic.Text(font, Nearest(px + 1), Nearest(py + 1), text, plat::RGB(0, 0, 0));
  pic.Text(font, Nearest(px), Nearest(py), text, plat::RGB(255, 255, 255));
  // Like Print, the position moves to the start of the next line.
  Picture1.currentX = 0;
  Picture1.currentY = py + font.LineHeight();
}

float Form1::ArcCos(float v) {
  if (v == 1) return 0;
  if (v == -1) return 3.1415927f;
  if (v == 0) return 1.5707964f;
  if (v < -1 || v > 1 || std::isnan(v)) return 0;
  return float(std::atan(-double(v) / std::sqrt(1 - double(v) * v)) + 2 * std::atan(1.0));
}

float Form1::AimAtShip(float x, float y) const {
  const double dx = double(x) - shipX, dy = double(y) - shipY;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) return 0;  // on the vehicle itself: any direction will do
  // a0 is the elevation of the line of sight above the horizontal, 0..pi/2.
  const double a0 = M_PI / 2 - ArcCos(float(std::fabs(dy) / d));
  if (x > shipX) return float(y < shipY ? M_PI - a0 : a0 + M_PI);
  return float(y > shipY ? -a0 : a0);
}

int Form1::FrameNumber(float angle) {
  int k = Nearest(double(angle) * 18 / M_PI);
  for (int pass = 0; pass < 2; ++pass) {
    if (k < 1) k += 36;
    if (k > 36) k -= 36;
  }
  // A heading far outside -4pi..4pi still picks an existing frame.
  if (k < 1 || k > 36) k = ((k - 1) % 36 + 36) % 36 + 1;
  return k;
}

void Form1::DrawMapPass() {
  plat::Picture& pic = Picture1.pic;
  const int W = ViewW(), H = ViewH();
  const double halfW = W / 2.0, halfH = H / 2.0;

  if (BG.Empty()) {
    pic.Clear(Picture1.backColor);  // no background picture: the view shows its own colour
  } else {
    // The background moves at half the speed of the map and always covers the view.
    const int BW = BG.Width(), BH = BG.Height();
    const int nx = W / BW + 1, ny = H / BH + 1;
    const int ox = Nearest(shipX / 2.0) % BW, oy = Nearest(shipY / 2.0) % BH;
    for (int i = -1; i <= nx; ++i)
      for (int j = -1; j <= ny; ++j) pic.Blit(BG, i * BW - ox, j * BH - oy);
  }

  const int c0 = Nearest(shipX - halfW) / 45, c1 = Nearest(halfW + shipX) / 45;
  const int r0 = Nearest(shipY - halfH) / 45, r1 = Nearest(halfH + shipY) / 45;
  const plat::Rgb world = plat::FromBgr(worldColour);
  const plat::Rgb grey = plat::RGB(64, 64, 64), darkRed = plat::RGB(64, 0, 0);
  for (int c = c0 < 0 ? 0 : c0; c <= c1 && c <= 39; ++c) {
    for (int r = r0 < 0 ? 0 : r0; r <= r1 && r <= 39; ++r) {
      const uint8_t k = tileMap[c][r];
      if (k == tile::Empty || k >= tile::kCodes) continue;
      const int x = Nearest(45.0 * c - shipX + halfW), y = Nearest(45.0 * r - shipY + halfH);
      const plat::Picture& img = Temper[k - 1];
      if (IsSolidTile(c, r)) {
        if (!img.Empty()) pic.Blit(img, x, y, 0, 0, 45, 45);
      } else {
        BlitKeyed(pic, img, x, y, keyColour);
      }
      if (!tile::IsTurret(k)) {
        LaunchTests(c, r);
        continue;
      }
      const float a = AimAtShip(float(45 * c + 23), float(45 * r + 23));
      const double cx = 45.0 * c - shipX + halfW + 23, cy = 45.0 * r - shipY + halfH + 23;
      const double ua = std::cos(a), va = std::sin(a);                        // u(a)
      const double up = std::cos(a + M_PI / 2), vp = std::sin(a + M_PI / 2);  // u(p)
      auto line = [&](double x1, double y1, double x2, double y2, int width, plat::Rgb colour) {
        pic.Line(Nearest(x1), Nearest(y1), Nearest(x2), Nearest(y2), width, colour);
      };
      if (k == tile::Magnet) {
        // A two-pronged claw: the bar across, then the prongs with dark red tips.
        const double lx = cx - 10 * up, ly = cy - 10 * vp, rx = cx + 10 * up, ry = cy + 10 * vp;
        line(lx, ly, rx, ry, 5, grey);
        line(lx, ly, lx + 20 * ua, ly + 20 * va, 5, grey);
        line(rx, ry, rx + 20 * ua, ry + 20 * va, 5, grey);
        line(lx + 15 * ua, ly + 15 * va, lx + 20 * ua, ly + 20 * va, 5, darkRed);
        line(rx + 15 * ua, ry + 15 * va, rx + 20 * ua, ry + 20 * va, 5, darkRed);
      } else if (k == tile::StunEmitter) {
        line(cx, cy, cx + 20 * ua, cy + 20 * va, 2, world);
        for (int s = 0; s <= 18; s += 6) {
          const double half = (20 - s) / 2.0, bx = cx + s * ua, by = cy + s * va;
          line(bx - half * up, by - half * vp, bx + half * up, by + half * vp, 2, world);
        }
      } else {
        line(cx - 10 * ua, cy - 10 * va, cx + 20 * ua, cy + 20 * va, 5, world);
      }
      if (k == tile::Magnet) MagnetPull(c, r, a);
      LaunchTests(c, r);
    }
  }
}

void Form1::DrawShip() {
  plat::Picture& pic = Picture1.pic;
  const int W = ViewW(), H = ViewH();
  if (stunTime > 0) BlitKeyed(pic, pctFrozen, Nearest(W / 2.0 - 28), Nearest(H / 2.0 - 28), keyColour);
  const int f = 36 * (hero == 1 ? 1 : 0) + FrameNumber(shipAngle);
  const plat::Picture& ship = arrowKeyDown[38] ? SH2[f] : SH1[f];
  BlitKeyed(pic, ship, Nearest((W - ship.Width()) / 2.0), Nearest((H - ship.Height()) / 2.0), plat::RGB(0, 0, 0));
  if (shieldTime >= 0) BlitKeyed(pic, pctShield, Nearest(W / 2.0 - 28), Nearest(H / 2.0 - 28), keyColour);
}
