#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/form1.h"
#include "shell/exact_math.h"

namespace {
// Rebuilds a status text only when the value or the language it shows has changed.
template <class Make>
const std::string& Cached(Form1::HudText& cache, int key, int16_t language, Make make) {
  if (cache.key != key || cache.language != language) {
    cache.key = key;
    cache.language = language;
    cache.text = make();
  }
  return cache.text;
}
}  // namespace

void Form1::DrawHud() {
  plat::Picture& pic = Picture1.pic;
  const int H = ViewH();
  const int16_t lang = trans.language;
  const Assists& assists = trans.comfort.assists;
  if (assists.rivalArrow) DrawEdgeArrows(pic);  // under the instruments

  // Status lines: bomb, score, keys.
  BlitKeyed(pic, pctBomb, 4, 8, keyColour);
  const int bh = pctBomb.Height();
  SetViewFont(10, false);
  Picture1.foreColor = plat::RGB(255, 255, 255);
  int bombKey = worldState >= 0 ? int(worldState) : worldState == kStateBombDefused ? -1 : worldState >= kStateBombFailed ? -2 : -3;
  const std::string& bombText = Cached(hudBomb, bombKey, lang, [&]() -> std::string {
    if (bombKey >= 0) return std::to_string(bombKey) + trans.PickText(" seconden over ", " seconds left ");
    if (bombKey == -1) return trans.PickText("bom gedeactiveerd", "bomb deactivated");
    if (bombKey == -2) return trans.PickText("bom geëxplodeerd", "bomb exploded");
    return std::string();
  });
  if (!bombText.empty()) {
    Picture1.currentX = 47;
    Picture1.currentY = bh / 2.0 + 3;
    PrintOutlined(bombText);
  }

  BlitKeyed(pic, pctTile9, 4, bh + 16, keyColour);
  Picture1.currentX = 47;
  Picture1.currentY = bh + 11 + pctTile9.Height() / 2.0;
  PrintOutlined(
      Cached(hudScore, score, lang, [&] { return std::to_string(score) + trans.PickText(" punten ", " points "); }));

  BlitKeyed(pic, pctTile14, 4, bh + 69, keyColour);
  Picture1.currentX = 47;
  Picture1.currentY = bh + 64 + pctTile14.Height() / 2.0;
  PrintOutlined(
      Cached(hudKeys, keys, lang, [&] { return std::to_string(keys) + trans.PickText(" sleutels ", " keys "); }));

  // Speed dial: a disc shading from a pulsing grey to the world colour, and the needle.
  const double t = trans.sys.clock ? trans.sys.clock->Now() : 0;
  const double p = exact::Cos(t) * 127.5 + 127.5;
  const int R = worldColour & 255, G = (worldColour >> 8) & 255, B = (worldColour >> 16) & 255;
  const int cy = H - 51;
  plat::Rgb ring[51];
  for (int i = 1; i <= 50; ++i) {
    const double rest = (51 - i) * p;
    ring[i] = plat::RGB(Nearest((rest + R * i) / 51), Nearest((rest + G * i) / 51), Nearest((rest + B * i) / 51));
  }
  FillRings(pic, 50, cy, ring);
  if (assists.dialMarks) DrawDialMarks(pic, cy);
  const double s = std::sqrt(double(shipVelX) * shipVelX + double(shipVelY) * shipVelY);
  const double n = 0.75 * M_PI + s * 1.5 * M_PI / 25;
  const int g = Nearest(p);
  pic.Line(50, cy, Nearest(50 + 30 * exact::Cos(n)), Nearest(cy + 30 * exact::Sin(n)), Picture1.drawWidth,
           plat::RGB(g, g, g));

  DestructionTest();

  DrawHealthPanel(Picture3, health, shownHealth);
  DrawHealthPanel(Picture4, rivalX != kNoRival ? rivalHealth : kBlankPanel, shownRivalHealth);
}

// The 50 circles of radius 1..50, drawn with the map view's 5-px pen, in one pass. The pen
// covers the distances that round to i - 2 .. i + 2 (the rule of Picture::Circle), so the disc
// reaches radius 52, and a pixel at rounded distance k keeps the colour of the last ring over
// it, ring min(k + 2, 50). The result is the same as drawing every circle, at a fraction of
// the cost.
void Form1::FillRings(plat::Picture& pic, int cx, int cy, const plat::Rgb (&ring)[51]) {
  constexpr int kReach = 50 + kDialPen / 2;  // 52
  constexpr int kSide = 2 * kReach + 1;
  struct Table {
    std::array<uint8_t, kSide * kSide> ring{};  // 0: outside the dial
    std::array<int8_t, kSide> half{};           // the dial covers dx = -half .. half on each row
  };
  static const Table table = [] {
    Table t;
    for (int dy = -kReach; dy <= kReach; ++dy)
      for (int dx = -kReach; dx <= kReach; ++dx) {
        // round(d) = k  <=>  (2k - 1)^2 <= 4 d^2 < (2k + 1)^2; d^2 is whole, so no ties.
        const int d4 = 4 * (dx * dx + dy * dy);
        int k = 0;
        while (k <= kReach && !(d4 < (2 * k + 1) * (2 * k + 1))) ++k;
        const int i = k > kReach ? 0 : std::min(k + kDialPen / 2, 50);
        t.ring[size_t((dy + kReach) * kSide + dx + kReach)] = uint8_t(i);
        // A disc: the inside of each row is one run, symmetric about the centre.
        if (i != 0 && dx >= 0) t.half[size_t(dy + kReach)] = int8_t(dx);
      }
    return t;
  }();
  if (pic.Empty()) return;
  uint32_t* px = pic.Pixels();
  const int pitch = pic.PitchPixels(), w = pic.Width(), h = pic.Height();
  // The dial is the same above and below its middle row: each row is made once and copied
  // to both places.
  for (int dy = 0; dy <= kReach; ++dy) {
    const int above = cy - dy, below = cy + dy;
    const bool showAbove = above >= 0 && above < h, showBelow = dy > 0 && below >= 0 && below < h;
    if (!showAbove && !showBelow) continue;
    const uint8_t* t = &table.ring[size_t((dy + kReach) * kSide + kReach)];  // t[dx] for dx = -half .. half
    const int half = table.half[size_t(dy + kReach)];
    const int x0 = std::max(cx - half, 0), x1 = std::min(cx + half, w - 1);
    if (x0 > x1) continue;
    uint32_t* first = px + size_t(showAbove ? above : below) * size_t(pitch);
    for (int x = x0; x <= x1; ++x) first[x] = ring[t[x - cx]];
    if (showAbove && showBelow)
      std::memcpy(px + size_t(below) * size_t(pitch) + x0, first + x0, size_t(x1 - x0 + 1) * 4);
  }
  pic.Touch();
}

void Form1::DrawHealthPanel(plat::PictureBox& panel, int value, PanelShown& shown) {
  if (shown.drawn && shown.value == value && shown.version == panel.pic.Version() &&
      shown.art == pctHealth.Version() && shown.back == panel.backColor)
    return;
  if (value == kBlankPanel || pctHealth.Empty()) {
    panel.pic.Clear(panel.backColor);
  } else {
    // The bar covers the whole panel: nothing of a clear would be left.
    const int w = pctHealth.Width(), h = pctHealth.Height();
    if (panel.ScaleWidth() != w || panel.ScaleHeight() != h) panel.SetSize(w, h);
    panel.pic.Blit(pctHealth, 0, 0);
    // The missing health covers the bar from the top.
    panel.pic.FillBox(0, 0, w - 1, Nearest(h * (100.0 - value) / 100), plat::RGB(0, 0, 0));
  }
  shown = PanelShown{true, value, panel.pic.Version(), pctHealth.Version(), panel.backColor};
}
