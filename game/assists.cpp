// The assists a player may turn on (shell/comfort.h): marks on the speed dial, arrows at the
// view's edge towards the rival and the bomb, and a bright outline around the shots. They only
// draw: every one is drawn with whole pixels in flat colours with a black edge, so it keeps
// hard edges at every scale, and nothing of a frame's rules reads what they drew.
#include <algorithm>
#include <cmath>

#include "game/form1.h"
#include "shell/exact_math.h"

namespace {

constexpr plat::Rgb kBlack = plat::RGB(0, 0, 0);

struct Point {
  double x, y;
};

// Fills the pixels whose centres lie inside the triangle.
void FillTriangle(plat::Picture& pic, Point a, Point b, Point c, plat::Rgb colour) {
  const double top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
  const Point edges[3][2] = {{a, b}, {b, c}, {c, a}};
  for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y) {
    const double cy = y + 0.5;
    double left = 1e9, right = -1e9;
    for (const auto& e : edges) {
      const Point p = e[0], q = e[1];
      if ((cy < p.y && cy < q.y) || (cy > p.y && cy > q.y) || p.y == q.y) continue;
      const double x = p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    const int x0 = int(std::ceil(left - 0.5)), x1 = int(std::floor(right - 0.5));
    if (x0 <= x1) pic.FillBox(x0, y, x1, y, colour);
  }
}

}  // namespace

// The exit takes a vehicle slower than 1.5; a wall hit faster than 5 hurts. Each of the two
// speeds gets a tick on the dial's rim where the needle points at it, outside the needle's
// reach: green for landing, red for hurting.
void Form1::DrawDialMarks(plat::Picture& pic, int cy) {
  struct Mark {
    double speed;
    plat::Rgb colour;
  };
  const Mark marks[] = {{kLandingSpeed, plat::RGB(0, 230, 0)}, {kHurtingSpeed, plat::RGB(255, 40, 40)}};
  for (const Mark& m : marks) {
    const double n = 0.75 * M_PI + m.speed * 1.5 * M_PI / 25, c = exact::Cos(n), s = exact::Sin(n);
    const int x1 = Nearest(50 + 34 * c), y1 = Nearest(cy + 34 * s), x2 = Nearest(50 + 49 * c), y2 = Nearest(cy + 49 * s);
    pic.Line(x1, y1, x2, y2, 5, kBlack);
    pic.Line(x1, y1, x2, y2, 3, m.colour);
  }
}

// An arrow on the view's edge pointing at a thing out of view (a point of the map): on the line
// from the view's centre to it, its tip 6 px inside the edge.
void Form1::DrawEdgeArrow(plat::Picture& pic, double mapX, double mapY, plat::Rgb colour) {
  const double W = ViewW(), H = ViewH(), dx = mapX - shipX, dy = mapY - shipY;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (!(d > 0)) return;
  const double ux = dx / d, uy = dy / d, px = -uy, py = ux;
  const double reach = std::min(ux != 0 ? (W / 2 - 6) / std::fabs(ux) : 1e9, uy != 0 ? (H / 2 - 6) / std::fabs(uy) : 1e9);
  const Point tip{W / 2 + ux * reach, H / 2 + uy * reach};
  // A slim head, 22 px long and 16 across, on a shaft 5 px wide and 10 long; the black one
  // under it is 2 px larger all round.
  auto arrow = [&](double grow, plat::Rgb c) {
    const Point t{tip.x + ux * grow * 2.5, tip.y + uy * grow * 2.5};
    const Point base{tip.x - ux * (22 + grow), tip.y - uy * (22 + grow)};
    const double half = 8 + grow;
    FillTriangle(pic, t, {base.x + px * half, base.y + py * half}, {base.x - px * half, base.y - py * half}, c);
    const Point end{tip.x - ux * (32 + grow), tip.y - uy * (32 + grow)};
    pic.Line(Nearest(base.x + ux), Nearest(base.y + uy), Nearest(end.x), Nearest(end.y), int(5 + 2 * grow), c);
  };
  arrow(2, kBlack);
  arrow(0, colour);
}

void Form1::DrawEdgeArrows(plat::Picture& pic) {
  const double W = ViewW(), H = ViewH();
  // The rival, while it flies: out of view once its centre is.
  if (rivalX != kNoRival) {
    const double x = rivalX - shipX + W / 2, y = rivalY - shipY + H / 2;
    if (x < 0 || y < 0 || x >= W || y >= H) DrawEdgeArrow(pic, rivalX, rivalY, plat::RGB(0, 230, 255));
  }
  // The nearest bomb while it counts down, when none of its tile shows.
  if (worldState < 0) return;
  double best = 1e18, bx = 0, by = 0;
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r) {
      if (tileMap[c][r] != tile::Bomb) continue;
      const double x = 45.0 * c + 23, y = 45.0 * r + 23;
      const double d = (x - shipX) * (x - shipX) + (y - shipY) * (y - shipY);
      if (d < best) best = d, bx = x, by = y;
    }
  if (best == 1e18) return;
  const double left = bx - 23 - shipX + W / 2, top = by - 23 - shipY + H / 2;
  if (left + 45 <= 0 || top + 45 <= 0 || left >= W || top >= H) DrawEdgeArrow(pic, bx, by, plat::RGB(255, 40, 40));
}
