#include <algorithm>
#include <cmath>

#include "game/form1.h"
#include "platform/font.h"
#include "shell/exact_math.h"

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
  return float(exact::Atan(-double(v) / std::sqrt(1 - double(v) * v)) + 2 * exact::Atan(1.0));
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

// The parts of the view that no solid tile of the map pass covers whole, as rectangles. A
// solid tile is copied opaque, 45 x 45 from its image, so whatever lay under it before does
// not show; the map pass changes no tile before it is drawn (a launcher or a hatch turns into
// its spent form only after its own copy).
const std::vector<Form1::ViewRect>& Form1::UncoveredView(int c0, int c1, int r0, int r1) {
  const int W = ViewW(), H = ViewH();
  const double halfW = W / 2.0, halfH = H / 2.0;
  uncovered.clear();
  covered.clear();
  for (int c = c0 < 0 ? 0 : c0; c <= c1 && c <= 39; ++c) {
    for (int r = r0 < 0 ? 0 : r0; r <= r1 && r <= 39; ++r) {
      const uint8_t k = tileMap[c][r];
      if (k == tile::Empty || k >= tile::kCodes || !IsSolidTile(c, r)) continue;
      const plat::Picture& img = Temper[k - 1];
      if (img.Width() < 45 || img.Height() < 45) continue;
      const int x = Nearest(45.0 * c - shipX + halfW), y = Nearest(45.0 * r - shipY + halfH);
      const int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + 45, W), y1 = std::min(y + 45, H);
      if (x0 < x1 && y0 < y1) covered.push_back({x0, y0, x1 - x0, y1 - y0});
    }
  }
  // Bands of rows between the tiles' top and bottom edges; in each band the covered spans
  // are the same on every row, and the background fills the gaps between them.
  std::vector<int>& edges = bandEdges;
  edges.assign({0, H});
  for (const ViewRect& r : covered) {
    edges.push_back(r.y);
    edges.push_back(r.y + r.h);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<int, int>>& spans = bandSpans;
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    const int ya = edges[e], yb = edges[e + 1];
    spans.clear();
    for (const ViewRect& r : covered)
      if (r.y <= ya && r.y + r.h >= yb) spans.emplace_back(r.x, r.x + r.w);
    std::sort(spans.begin(), spans.end());
    int x = 0;
    for (const auto& [sa, sb] : spans) {
      if (sa > x) uncovered.push_back({x, ya, sa - x, yb - ya});
      x = std::max(x, sb);
    }
    if (x < W) uncovered.push_back({x, ya, W - x, yb - ya});
  }
  return uncovered;
}

void Form1::DrawMapPass() {
  plat::Picture& pic = Picture1.pic;
  const int W = ViewW(), H = ViewH();
  const double halfW = W / 2.0, halfH = H / 2.0;

  const int c0 = Nearest(shipX - halfW) / 45, c1 = Nearest(halfW + shipX) / 45;
  const int r0 = Nearest(shipY - halfH) / 45, r1 = Nearest(halfH + shipY) / 45;

  if (BG.Empty()) {
    pic.Clear(Picture1.backColor);  // no background picture: the view shows its own colour
  } else {
    // The background moves at half the speed of the map and always covers the view: the
    // picture repeated, one copy at (-ox, -oy). It is left out under the solid tiles, which
    // cover it whole.
    const int ox = Nearest(shipX / 2.0) % BG.Width(), oy = Nearest(shipY / 2.0) % BG.Height();
    for (const ViewRect& r : UncoveredView(c0, c1, r0, r1)) pic.BlitTiled(BG, ox, oy, r.x, r.y, r.w, r.h);
  }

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
      const double ua = exact::Cos(a), va = exact::Sin(a);                        // u(a)
      const double up = exact::Cos(a + M_PI / 2), vp = exact::Sin(a + M_PI / 2);  // u(p)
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
