#pragma once
// Image writers for the data makers: real GIF (giflib), JPEG (SDL2_image), BMP (SDL),
// and SVG rasterisation (librsvg). Pixels are 0xAARRGGBB.
#include <cstdint>
#include <string>
#include <vector>

namespace imgio {

constexpr uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xAARRGGBB, row by row
  Image() = default;
  Image(int width, int height, uint32_t fill = 0xFF000000u) : w(width), h(height), px(size_t(width) * height, fill) {}
  uint32_t& at(int x, int y) { return px[size_t(y) * w + x]; }
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// The whole of a text file (an SVG drawing, a page, a list). Throws when it cannot be read.
std::string ReadText(const std::string& path);

// Renders an SVG document to w x h pixels (the document is scaled to fit). Throws on a bad document.
Image RenderSvg(const std::string& svg, int w, int h);

// Makes every pixel opaque. Pixels with alpha below `threshold` become `key`; the others keep
// their own colour, un-premultiplied and not blended with anything, so a keyed picture has
// no fringe of the key colour. If `avoid` is set, opaque pixels that happen to equal the key
// are nudged by one step of blue so the key appears only where the picture is see-through.
void Flatten(Image& img, uint32_t key, int threshold = 128, bool avoid = true);

// Composites over an opaque background colour (for pictures painted whole).
void FlattenOver(Image& img, uint32_t background);

// Writes files; throw std::runtime_error on failure. GIF keeps every colour of `keep`
// exactly and never maps another colour onto one of them.
void SaveGif(const std::string& path, const Image& img, const std::vector<uint32_t>& keep = {});
void SaveJpg(const std::string& path, const Image& img, int quality = 92);
void SaveBmp(const std::string& path, const Image& img);
// PNG with its alpha (the desktop icon).
void SavePng(const std::string& path, const Image& img);

// Rotates `src` about its centre by `degrees` counter-clockwise (screen y down) into a
// w x h canvas, nearest-neighbour sampling; pixels outside stay `fill`.
Image Rotate(const Image& src, double degrees, int w, int h, uint32_t fill);

// Writes bytes to a file (build output), throwing on failure.
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace imgio
