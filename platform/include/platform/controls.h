#pragma once
// The visual elements the screens are built of, with the properties the game uses.
// Elements are plain objects owned by their screen; a container draws its visible children
// in the order they were added (later ones on top).
#include <functional>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/picture.h"

namespace plat {

class Element {
 public:
  virtual ~Element() = default;
  double left = 0, top = 0;  // inside the parent, pixels (positions may be fractional)
  int width = 0, height = 0;
  bool visible = true;
  int tag = -1;  // the owner's index (CMD(i), Topper(i)); -1 when unused
  std::string name;
  Element* parent = nullptr;
  std::vector<Element*> children;

  void Add(Element* child);
  // Screen position of the top-left corner (sum of the parents' positions), rounded.
  int ScreenLeft() const;
  int ScreenTop() const;
  bool Shown() const;  // this and all parents visible
  // Draws this element and its children with its top-left at (ox, oy) on target.
  virtual void Draw(Picture& target, int ox, int oy) const;
  // Topmost visible element under (x, y) in this element's coordinates (itself or a child).
  const Element* HitTest(int x, int y) const;
  // Offset of the children's origin from this element's top-left (a picture box's border).
  virtual int ClientInset() const { return 0; }
  // The size the element takes on the screen (an image without a size takes its picture's).
  virtual int ShownWidth() const { return width; }
  virtual int ShownHeight() const { return height; }
  // Bumped when a property that changes the look is set through a setter.
  uint64_t version = 0;
  void Changed() { ++version; }
  // A fingerprint of everything that shows: this element's version, visibility, place and
  // size, and its visible children's fingerprints. It changes whenever the look may have
  // changed, also when fields were set directly; equal values mean "nothing to redraw".
  virtual uint64_t DeepVersion() const;
  // True when Draw sets every pixel of the element's box.
  virtual bool Opaque() const { return false; }

 protected:
  // Draws the visible children with this element's client area clipped.
  void DrawChildren(Picture& target, int ox, int oy) const;
  // Runs `paint` (what lies under the children: a colour, a picture) clipped to all but the
  // place of the largest visible opaque child, which covers that part anyway.
  void PaintUnderChildren(Picture& target, int ox, int oy, const std::function<void()>& paint) const;
  uint64_t ChildrenVersion() const;
};

enum class Align { Left, Center, Right };

// Text: a single CR ("\r") breaks a line; word wrap fits the width.
class Label : public Element {
 public:
  std::string caption;
  FontSpec font;
  Rgb foreColor = RGB(255, 255, 255);
  Rgb backColor = RGB(0, 0, 0);
  bool transparent = true;  // no background
  Align align = Align::Left;
  bool wordWrap = true;
  bool border = false;  // single-line border
  // Lines set as far apart as in the face the layout names (Font::LayoutLineHeight) rather
  // than in the face that draws them.
  bool layoutLines = false;
  void SetCaption(const std::string& text) {
    if (text != caption) {
      caption = text;
      Changed();
    }
  }
  void SetColors(Rgb fore, Rgb back) {
    if (fore != foreColor || back != backColor) {
      foreColor = fore;
      backColor = back;
      Changed();
    }
  }
  void Draw(Picture& target, int ox, int oy) const override;
  uint64_t DeepVersion() const override;
  // The wrapped lines as they are drawn.
  std::vector<std::string> Lines() const;

 private:
  const std::vector<std::string>& CachedLines() const;
  mutable std::string cacheKey_;
  mutable std::vector<std::string> lines_;
};

// A retained surface with a print position, a font, a draw width and colours.
class PictureBox : public Element {
 public:
  Picture pic;          // the drawing area, width x height minus the border
  int borderStyle = 0;  // 0 none, 1 single line, 2 sunken 3-D border of 2 px
  Rgb backColor = RGB(0, 0, 0);
  Rgb foreColor = RGB(0, 0, 0);
  int drawWidth = 1;
  FontSpec font;
  double currentX = 0, currentY = 0;

  // Sets the outer size; the drawing area is cleared to backColor.
  void SetSize(int w, int h);
  int ScaleWidth() const { return pic.Width(); }
  int ScaleHeight() const { return pic.Height(); }
  int BorderWidth() const { return borderStyle == 2 ? 2 : (borderStyle == 1 ? 1 : 0); }
  void Cls() {
    pic.Clear(backColor);
    currentX = currentY = 0;
  }
  // Prints at the print position in foreColor with a transparent background; the position
  // moves to the start of the next line.
  void Print(const std::string& text);
  void Draw(Picture& target, int ox, int oy) const override;
  uint64_t DeepVersion() const override;
  int ClientInset() const override { return BorderWidth(); }
  bool Opaque() const override {
    const int b = BorderWidth();
    return !pic.Empty() && pic.Width() >= width - 2 * b && pic.Height() >= height - 2 * b;
  }
};

// A picture element without a border (the picture is not owned when `source` is set).
// A zero width or height shows the picture at its own size.
class ImageBox : public Element {
 public:
  Picture pic;
  const Picture* source = nullptr;  // shown instead of pic when set
  int ShownWidth() const override { return width > 0 && height > 0 ? width : (source ? *source : pic).Width(); }
  int ShownHeight() const override { return width > 0 && height > 0 ? height : (source ? *source : pic).Height(); }
  void Draw(Picture& target, int ox, int oy) const override;
  uint64_t DeepVersion() const override;
};

}  // namespace plat
