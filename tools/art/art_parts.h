#pragma once
// The parts of the art maker and the few helpers they share.
#include "imgio.h"

#include <string>
#include <vector>

namespace art {

constexpr uint32_t kKey = imgio::Rgb(255, 0, 128);       // see-through colour of tiles, icons, overlays
constexpr uint32_t kBlastBack = imgio::Rgb(192, 192, 255);  // background of the blast frames
constexpr int kFrameSize = 100;                           // vehicle frames are 100 x 100

using imgio::ReadText;

// The drawing without the part between <!--flame--> and <!--/flame-->.
std::string WithoutFlame(const std::string& svg);

// The drawing turned `degrees` counter-clockwise on screen about the centre of its view box.
std::string Turned(const std::string& svg, double degrees);

// A vehicle frame: rendered, alpha cut hard at one half onto black, and no pixel left pure
// black inside the vehicle (black is the frame's see-through colour).
imgio::Image VehicleFrame(const std::string& svg, double degrees);

// Gives black pixels that are enclosed by the picture (not joined to its border) a dark grey.
void FillPinholes(imgio::Image& img);

// Paints `src` over `dst` with its alpha, top-left at (x, y).
void PaintOver(imgio::Image& dst, const imgio::Image& src, int x, int y);

// Renders an SVG file to w x h, keys it with the tile key colour and writes a GIF.
imgio::Image KeyedGif(const std::string& svgPath, int w, int h, const std::string& out);

void MakeVehicles(const std::string& artDir, const std::string& gameDir);
void MakeTiles(const std::string& artDir, const std::string& gameDir);
void MakeHud(const std::string& artDir, const std::string& gameDir);
void MakeFrontEnd(const std::string& artDir, const std::string& gameDir);
void MakeHelp(const std::string& artDir, const std::string& helpDir, const std::string& gameDir);

}  // namespace art
