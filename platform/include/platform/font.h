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
  int TextWidth(const std::string& utf8) const;
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  ~Font();
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
