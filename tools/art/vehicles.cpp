// The vehicle frames "SH1 n.bmp" / "SH2 n.bmp", their collision masks "zwart.ini", and the
// small vehicle icons of the high-score table.
#include "art_parts.h"

#include <algorithm>
#include <stdexcept>

namespace art {

namespace {

bool FrameExists(int f) { return f >= 1 && f <= 72 && (f % 2 == 1 || f > 36); }

// One byte per pixel for columns 1..99 and rows 0..99, set where the pixel is not black.
void AppendMask(std::vector<uint8_t>& out, const imgio::Image& frame) {
  for (int x = 1; x < kFrameSize; ++x)
    for (int y = 0; y < kFrameSize; ++y) {
      bool set = frame.inside(x, y) && (frame.at(x, y) & 0xFFFFFFu) != 0;
      out.push_back(set ? 1 : 0);
    }
}

imgio::Image Icon(const std::string& svg) {
  std::string s = svg;
  const std::string box = "viewBox=\"-50 -50 100 100\"";
  auto at = s.find(box);
  if (at == std::string::npos) throw std::runtime_error("vehicle drawing has an unexpected view box");
  s.replace(at, box.size(), "viewBox=\"-27 -23 54 46\"");
  // The icon flies to the left, nose first: in the story the second hero's vehicle heads home
  // to the Earth on its left, and in the high-score table it reads as well either way.
  const auto open = s.find('>', at) + 1;
  const auto close = s.rfind("</svg>");
  if (close == std::string::npos || close < open) throw std::runtime_error("vehicle drawing is not closed");
  s.insert(close, "</g>");
  s.insert(open, "<g transform=\"scale(-1,1)\">");
  imgio::Image img = imgio::RenderSvg(s, 30, 26);
  // Cut hard like the frames: the icon is also drawn with black see-through, where a soft
  // edge would leave a dark fringe.
  for (auto& p : img.px) {
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if ((p >> 24) < 128) r = g = b = 0;
    else if (std::max({r, g, b}) < 8) r = g = b = 8;
    p = imgio::Rgb(r, g, b);
  }
  FillPinholes(img);
  return img;
}

}  // namespace

void MakeVehicles(const std::string& artDir, const std::string& gameDir) {
  const std::string drawings[2] = {ReadText(artDir + "/vad_eradavod.svg"), ReadText(artDir + "/vudori_riziriri.svg")};
  std::vector<uint8_t> mask;
  mask.reserve(54 * 99 * 100);
  for (int f = 1; f <= 72; ++f) {
    if (!FrameExists(f)) continue;
    const std::string& withFlame = drawings[f > 36 ? 1 : 0];
    double heading = ((f - 1) % 36 + 1) % 36 * 10.0;
    imgio::Image plain = VehicleFrame(WithoutFlame(withFlame), heading);
    // The flame only adds to the plain picture, so the vehicle sits on the same pixels in both.
    imgio::Image thrust = VehicleFrame(withFlame, heading);
    for (size_t i = 0; i < thrust.px.size(); ++i)
      if (plain.px[i] != imgio::Rgb(0, 0, 0)) thrust.px[i] = plain.px[i];
    const std::string n = std::to_string(f);
    imgio::SaveBmp(gameDir + "/SH1 " + n + ".bmp", plain);
    imgio::SaveBmp(gameDir + "/SH2 " + n + ".bmp", thrust);
    AppendMask(mask, plain);
  }
  imgio::SaveBytes(gameDir + "/zwart.ini", mask);

  // The high-score rows: hero 0 flies orvanto3, hero 1 orvanto1.
  imgio::SaveGif(gameDir + "/orvanto3.gif", Icon(WithoutFlame(drawings[0])), {imgio::Rgb(0, 0, 0)});
  imgio::SaveGif(gameDir + "/orvanto1.gif", Icon(WithoutFlame(drawings[1])), {imgio::Rgb(0, 0, 0)});
}

}  // namespace art
