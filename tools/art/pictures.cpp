// Tiles, overlays, instruments, the blast frames and the front end's pictures.
#include "art_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace art {

namespace {

// A small fixed generator, so every build draws the same blast.
struct Lcg {
  uint32_t s;
  double Next() { s = s * 1664525u + 1013904223u; return (s >> 8) / double(1u << 24); }
};

std::string Hex(int r, int g, int b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
  return buf;
}

// Blast frame k of 1..7: a fireball that swells, then breaks into smoke and embers.
std::string BlastSvg(int k) {
  const double t = (k - 1) / 6.0;
  Lcg rnd{uint32_t(977 * k + 13)};
  std::string s = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-50 -50 100 100' width='100' height='100'><defs>"
                  "<radialGradient id='fire'><stop offset='0' stop-color='#fffbe8'/><stop offset='0.3' stop-color='#ffe45a'/>"
                  "<stop offset='0.65' stop-color='#ff8c1a'/><stop offset='1' stop-color='#c8320a'/></radialGradient>"
                  "<radialGradient id='smoke'><stop offset='0' stop-color='#8a7060'/><stop offset='1' stop-color='#3c2e28'/></radialGradient>"
                  "</defs>";
  const double radius = 22 + 24 * std::sqrt(t);
  // Flying debris: short bright streaks that travel outward frame by frame.
  for (int i = 0; i < 12; ++i) {
    double a = i * 0.5236 + rnd.Next() * 0.4, d0 = radius * (0.7 + 0.3 * rnd.Next()), d1 = std::min(47.0, d0 + 6 + 4 * t);
    char buf[200];
    std::snprintf(buf, sizeof buf, "<line x1='%.1f' y1='%.1f' x2='%.1f' y2='%.1f' stroke='%s' stroke-width='2.2' stroke-linecap='round'/>",
                  d0 * std::cos(a), d0 * std::sin(a), d1 * std::cos(a), d1 * std::sin(a),
                  t < 0.6 ? "#ffe070" : "#ff7020");
    s += buf;
  }
  // Smoke puffs take over from the fire as the blast grows old.
  const int smoke = int(t * 14);
  for (int i = 0; i < smoke; ++i) {
    double a = rnd.Next() * 6.2832, d = radius * (0.35 + 0.55 * rnd.Next()), r = 5 + 7 * rnd.Next();
    char buf[160];
    std::snprintf(buf, sizeof buf, "<circle cx='%.1f' cy='%.1f' r='%.1f' fill='url(#smoke)'/>", d * std::cos(a), d * std::sin(a), r);
    s += buf;
  }
  // The fire: lobes around a core, thinning out at the end so the background shows through.
  const int lobes = t < 0.7 ? 14 : int(14 * (1.0 - t) / 0.3) + 3;
  const double fireR = radius * (t < 0.7 ? 1.0 : 0.8);
  for (int i = 0; i < lobes; ++i) {
    double a = rnd.Next() * 6.2832, d = fireR * (0.2 + 0.5 * rnd.Next()), r = fireR * (0.25 + 0.25 * rnd.Next());
    char buf[160];
    std::snprintf(buf, sizeof buf, "<circle cx='%.1f' cy='%.1f' r='%.1f' fill='url(#fire)'/>", d * std::cos(a), d * std::sin(a), r);
    s += buf;
  }
  if (t < 0.8) {
    int heat = int(255 * (1.0 - t));
    char buf[160];
    std::snprintf(buf, sizeof buf, "<circle r='%.1f' fill='%s'/>", fireR * 0.35 * (1.0 - 0.5 * t), Hex(255, 200 + heat / 5, heat).c_str());
    s += buf;
  }
  s += "</svg>";
  return s;
}

// The health bar: green at the top (the last of the health to go), red at the bottom, in
// ten segments of 41 pixels.
imgio::Image HealthBar() {
  imgio::Image img(47, 410, imgio::Rgb(0, 0, 0));
  for (int y = 0; y < img.h; ++y) {
    double v = y / 409.0;  // 0 top .. 1 bottom
    double r = v < 0.5 ? 60 + 390 * v : 255, g = v < 0.5 ? 220 + 30 * v : 235 - 330 * (v - 0.5), b = 40;
    bool gap = y % 41 >= 38;
    for (int x = 0; x < img.w; ++x) {
      if (gap || x < 3 || x > 43) continue;
      double shade = 0.75 + 0.35 * std::sin((x - 3) / 40.0 * 3.1416);  // a rounded tube
      if (x > 10 && x < 16) shade += 0.25;                              // a highlight
      auto c = [&](double ch) { return std::clamp(int(ch * shade), 0, 255); };
      img.at(x, y) = imgio::Rgb(c(r), c(g), c(b));
    }
  }
  return img;
}

}  // namespace

void MakeTiles(const std::string& artDir, const std::string& gameDir) {
  // The burst of a missile uses tile1 with black see-through (the start marker itself is
  // never drawn: it becomes an empty tile when a world loads), so it is a fireball on black.
  imgio::Image burst = imgio::RenderSvg(ReadText(artDir + "/tile1.svg"), 45, 45);
  for (auto& p : burst.px) {
    if ((p >> 24) < 128) { p = imgio::Rgb(0, 0, 0); continue; }
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (std::max({r, g, b}) < 8) r = g = b = 8;
    p = imgio::Rgb(r, g, b);
  }
  imgio::SaveGif(gameDir + "/tile1.gif", burst, {imgio::Rgb(0, 0, 0)});

  for (const char* name : {"tile4", "tile8", "tile9", "tile14", "tile17", "door"})
    KeyedGif(artDir + "/" + name + ".svg", 45, 45, gameDir + "/" + name + ".gif");

  // The bomb is a solid tile, drawn opaque.
  imgio::Image bomb = imgio::RenderSvg(ReadText(artDir + "/tile6.svg"), 45, 45);
  imgio::FlattenOver(bomb, imgio::Rgb(24, 24, 32));
  imgio::SaveGif(gameDir + "/tile6.gif", bomb);
}

void MakeHud(const std::string& artDir, const std::string& gameDir) {
  KeyedGif(artDir + "/bomb.svg", 40, 36, gameDir + "/bomb.gif");
  KeyedGif(artDir + "/frozen.svg", 56, 56, gameDir + "/frozen.gif");
  KeyedGif(artDir + "/shield.svg", 56, 56, gameDir + "/shield.gif");
  imgio::SaveJpg(gameDir + "/health.jpg", HealthBar(), 95);
  for (int k = 1; k <= 7; ++k) {
    imgio::Image img = imgio::RenderSvg(BlastSvg(k), 100, 100);
    imgio::Flatten(img, kBlastBack);
    imgio::SaveGif(gameDir + "/explo " + std::to_string(k) + ".gif", img, {kBlastBack});
  }
}

void MakeFrontEnd(const std::string& artDir, const std::string& gameDir) {
  KeyedGif(artDir + "/pointer.svg", 32, 32, gameDir + "/pointer.gif");

  for (const char* name : {"tab1", "tab2"}) {
    imgio::Image tab = imgio::RenderSvg(ReadText(artDir + "/" + name + ".svg"), 195, 31);
    imgio::FlattenOver(tab, imgio::Rgb(0, 0, 0));
    imgio::SaveGif(gameDir + "/" + name + ".gif", tab);
  }
  const std::pair<const char*, const char*> portraits[] = {{"zarvell.svg", "Zarvell.gif"}, {"quillon.svg", "Quillon.gif"}};
  for (auto [svg, out] : portraits) {
    imgio::Image photo = imgio::RenderSvg(ReadText(artDir + "/" + svg), 224, 268);
    imgio::FlattenOver(photo, imgio::Rgb(0, 0, 0));
    imgio::SaveGif(gameDir + "/" + out, photo);
  }

  // The logo, with the two vehicles racing past below the faces, clear of the buttons.
  imgio::Image logo = imgio::RenderSvg(ReadText(artDir + "/logo.svg"), 462, 557);
  std::string tank = ReadText(artDir + "/vudori_riziriri.svg");
  PaintOver(logo, imgio::RenderSvg(Turned(ReadText(artDir + "/vad_eradavod.svg"), 60), 100, 100), 12, 330);
  PaintOver(logo, imgio::RenderSvg(Turned(tank, 120), 100, 100), 350, 400);
  imgio::FlattenOver(logo, imgio::Rgb(0, 0, 0));
  imgio::SaveJpg(gameDir + "/logo.jpg", logo, 94);

  // The desktop icon: the first hero's vehicle climbing away, with transparency kept, drawn
  // from the one turned drawing at 64, 128 and 256 pixels and kept as that drawing for the
  // scalable size.
  const std::string icon = Turned(ReadText(artDir + "/vad_eradavod.svg"), 45);
  imgio::SavePng(gameDir + "/orvanto-icon.png", imgio::RenderSvg(icon, 64, 64));
  for (int size : {128, 256})
    imgio::SavePng(gameDir + "/orvanto-icon-" + std::to_string(size) + ".png", imgio::RenderSvg(icon, size, size));
  imgio::SaveBytes(gameDir + "/orvanto-icon.svg", std::vector<uint8_t>(icon.begin(), icon.end()));
}

}  // namespace art
