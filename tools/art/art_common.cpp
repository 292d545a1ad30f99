#include "art_parts.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace art {

std::string WithoutFlame(const std::string& svg) {
  const std::string open = "<!--flame-->", close = "<!--/flame-->";
  auto a = svg.find(open), b = svg.find(close);
  if (a == std::string::npos || b == std::string::npos || b < a) throw std::runtime_error("drawing has no flame part");
  return svg.substr(0, a) + svg.substr(b + close.size());
}

std::string Turned(const std::string& svg, double degrees) {
  auto start = svg.find("<svg");
  auto open = start == std::string::npos ? start : svg.find('>', start);
  auto close = svg.rfind("</svg>");
  if (open == std::string::npos || close == std::string::npos) throw std::runtime_error("not an SVG drawing");
  // SVG turns clockwise for positive angles with y down; the game counts counter-clockwise.
  char g[64];
  std::snprintf(g, sizeof g, "<g transform=\"rotate(%.3f)\">", -degrees);
  return svg.substr(0, open + 1) + g + svg.substr(open + 1, close - open - 1) + "</g>" + svg.substr(close);
}

imgio::Image VehicleFrame(const std::string& svg, double degrees) {
  imgio::Image img = imgio::RenderSvg(Turned(svg, degrees), kFrameSize, kFrameSize);
  for (auto& p : img.px) {
    if ((p >> 24) < 128) { p = imgio::Rgb(0, 0, 0); continue; }
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (std::max({r, g, b}) < 8) r = g = b = 8;
    p = imgio::Rgb(r, g, b);
  }
  // Column 0 never takes part in the collision test, so keep it empty in the picture too.
  for (int y = 0; y < img.h; ++y) img.at(0, y) = imgio::Rgb(0, 0, 0);
  FillPinholes(img);
  return img;
}

void FillPinholes(imgio::Image& img) {
  // Black that cannot reach the border is a pinhole left by the hard alpha cut between two
  // parts; it would show the map through the vehicle. Give it the outline colour.
  const uint32_t black = imgio::Rgb(0, 0, 0);
  std::vector<uint8_t> outside(img.px.size(), 0);
  std::vector<int> todo;
  auto push = [&](int x, int y) {
    if (!img.inside(x, y)) return;
    size_t i = size_t(y) * img.w + x;
    if (outside[i] || img.px[i] != black) return;
    outside[i] = 1;
    todo.push_back(int(i));
  };
  for (int x = 0; x < img.w; ++x) { push(x, 0); push(x, img.h - 1); }
  for (int y = 0; y < img.h; ++y) { push(0, y); push(img.w - 1, y); }
  while (!todo.empty()) {
    int i = todo.back(), x = i % img.w, y = i / img.w;
    todo.pop_back();
    push(x + 1, y); push(x - 1, y); push(x, y + 1); push(x, y - 1);
  }
  for (size_t i = 0; i < img.px.size(); ++i)
    if (img.px[i] == black && !outside[i]) img.px[i] = imgio::Rgb(28, 28, 36);
}

void PaintOver(imgio::Image& dst, const imgio::Image& src, int x0, int y0) {
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      if (!dst.inside(x0 + x, y0 + y)) continue;
      uint32_t s = src.at(x, y), a = s >> 24;
      if (a == 0) continue;
      uint32_t& d = dst.at(x0 + x, y0 + y);
      auto mix = [&](int sh) { return (((s >> sh) & 255) * a + ((d >> sh) & 255) * (255 - a) + 127) / 255; };
      uint32_t da = d >> 24, oa = a + da * (255 - a) / 255;
      d = (oa << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
    }
}

imgio::Image KeyedGif(const std::string& svgPath, int w, int h, const std::string& out) {
  imgio::Image img = imgio::RenderSvg(ReadText(svgPath), w, h);
  imgio::Flatten(img, kKey);
  imgio::SaveGif(out, img, {kKey});
  return img;
}

}  // namespace art
