#pragma once
// Fonts by the face names the game uses. "Arial Black" is served by Lato Black, "Arial" and
// "MS Sans Serif" by Liberation Sans. Sizes are points at 96 dpi.
#include <memory>
#include <string>

namespace plat {

struct FontSpec {
  std::string face = "Arial Black";
  double points = 8.25;
  bool bold = false;
  bool operator==(const FontSpec&) const = default;
};

class Font {
 public:
  // Cached: the same spec gives the same font. Never null; a missing font file gives a
  // built-in fallback that still measures and draws (as boxes) so the game goes on.
  static const Font& Get(const FontSpec& spec);
  int LineHeight() const;
  // From the top of a line to its baseline, in the face that draws it.
  int Ascent() const;
  // The same in the face the game's layout was made for. Arial Black reaches 1.10 of its size
  // above the baseline (its 2254 of 2048 units), Lato Black 0.80: drawn at a line's top, Lato
  // would sit high in every box sized for Arial Black. Liberation Sans has Arial's metrics.
  int LayoutAscent() const;
  // The distance from one line to the next in that face: Arial Black's lines are 1.41 of its
  // size apart (2893 of 2048 units), Lato Black's 1.0, so a paragraph set for Arial Black is
  // crowded in Lato Black. Other faces keep their own.
  int LayoutLineHeight() const;
  int TextWidth(const std::string& utf8) const;
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  ~Font();
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
