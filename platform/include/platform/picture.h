#pragma once
// Retained drawing surfaces. A Picture is a block of 32-bit pixels (0x00RRGGBB) that keeps
// what is drawn on it. Coordinates are pixels, y down. No SDL type leaks out of here.
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

using Rgb = uint32_t;  // 0x00RRGGBB
constexpr Rgb RGB(int r, int g, int b) {
  return (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
// The world files and the game's colour values use 0x00BBGGRR.
constexpr Rgb FromBgr(int32_t bgr) { return RGB(bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255); }
constexpr int Red(Rgb c) { return int((c >> 16) & 255); }
constexpr int Green(Rgb c) { return int((c >> 8) & 255); }
constexpr int Blue(Rgb c) { return int(c & 255); }

class Font;

class Picture {
 public:
  Picture();
  Picture(int w, int h, Rgb fill = 0);
  ~Picture();
  Picture(Picture&&) noexcept;
  Picture& operator=(Picture&&) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Picture Clone() const;

  int Width() const;
  int Height() const;
  bool Empty() const;  // no pixels (0 x 0)

  // New size; every pixel set to `fill`.
  void Resize(int w, int h, Rgb fill = 0);
  void Reset();  // back to 0 x 0

  // Loads GIF, JPEG or BMP by content, whatever the name. On failure returns false and the
  // picture is left as it was.
  bool Load(const std::string& path);
  // Writes a 24-bit Windows bitmap. False on failure.
  bool SaveBmp(const std::string& path) const;

  void Clear(Rgb c);
  // Colour at (x, y), or -1 when outside the picture.
  int64_t GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgb c);  // ignored outside

  // Straight line from (x1, y1) to (x2, y2), both end points included. Width 1..10; wider
  // lines are centred on the ideal line with flat ends.
  void Line(int x1, int y1, int x2, int y2, int width, Rgb c);
  // Circle outline of radius r (r = 0 is one pixel): the pixels whose distance from the centre
  // rounds to r, so that rings of radius 0..n tile a disc exactly. A wider pen (1..10) widens
  // the ring around that: width 5 takes the distances that round to r - 2 .. r + 2.
  void Circle(int cx, int cy, int r, Rgb c, int width = 1);
  // Filled disc of the given diameter centred on (cx, cy) (a "dot" of that size).
  void Dot(double cx, double cy, int diameter, Rgb c);
  // Boxes between two corners, both included.
  void FillBox(int x1, int y1, int x2, int y2, Rgb c);
  void Box(int x1, int y1, int x2, int y2, Rgb c);

  // Opaque copy of the source rectangle (sx, sy, sw, sh) to (dx, dy); clipped on both sides.
  void Blit(const Picture& src, int dx, int dy);
  void Blit(const Picture& src, int dx, int dy, int sx, int sy, int sw, int sh);
  // Fills the rectangle (x, y, w, h) with `src` repeated in both directions, one copy's
  // top-left corner at (-ox, -oy): the pixel (px, py) takes src's pixel ((px + ox) mod width,
  // (py + oy) mod height). The same as blitting src at every (i * width - ox, j * height - oy)
  // with the clip cut to the rectangle.
  void BlitTiled(const Picture& src, int ox, int oy, int x, int y, int w, int h);
  // Colour-key copy: destination pixels whose source pixel is `key` stay as they were.
  void TransparentBlit(const Picture& src, int dx, int dy, int sx, int sy, int sw, int sh, Rgb key);
  // Copy scaled by a whole factor (nearest neighbour), used to present at 2x, 3x.
  void BlitScaled(const Picture& src, int dx, int dy, int factor);

  // Text with a transparent background, top-left of the line box at (x, y). UTF-8.
  void Text(const Font& font, int x, int y, const std::string& text, Rgb c);

  // Drawing keeps inside this rectangle (cut to the picture); containers clip their children
  // with it. ResetClip opens the whole picture again. Resize resets it as well.
  void SetClip(int x, int y, int w, int h);
  void ResetClip();

  // Raw pixels for fast loops: Width() * Height() values, row pitch = PitchPixels().
  uint32_t* Pixels();
  const uint32_t* Pixels() const;
  int PitchPixels() const;

  // Change counter: bumped by every drawing call; lets the presenter skip unchanged screens.
  uint64_t Version() const { return version_; }
  // For whoever wrote through Pixels() afterwards: the whole picture counts as drawn on.
  void Touch() { MarkAll(); }

  // The rectangle drawn on since the last TakeDamage, cut to the picture, so that the
  // presenter redraws only where a screen's own drawing changed. Taking it empties it.
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
  };
  Rect TakeDamage();

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  // Every drawing call: a new version, and its rectangle [x0, x1) x [y0, y1) cut to the clip.
  void Mark(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  void MarkAll();

  std::unique_ptr<Impl> impl_;
  uint64_t version_ = 0;
  int damageX0_ = 0, damageY0_ = 0, damageX1_ = 0, damageY1_ = 0;  // empty when x0 >= x1
};

}  // namespace plat
