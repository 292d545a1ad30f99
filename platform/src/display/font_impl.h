#pragma once
// The inside of a Font: the TrueType face (or none: the box fallback) and the coverage masks of
// the strings drawn with it, kept because the screens print the same texts every frame.
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/font.h"

namespace plat {

struct TextMask {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;  // w * h coverage values, 0..255
  // Each row's covered part: the columns [from, to) outside which its coverage is 0.
  std::vector<uint16_t> from, to;
};

struct Font::Impl {
  TTF_Font* ttf = nullptr;  // null: built-in box fallback
  int pixelSize = 11;
  int lineHeight = 13;
  int ascent = 10;        // top of a line to its baseline, in this face
  int layoutAscent = 10;  // the same in the face the game names (see Font::LayoutAscent)
  int layoutLineHeight = 12;  // and the line height there (see Font::LayoutLineHeight)
  mutable std::unordered_map<std::string, TextMask> masks;

  ~Impl() {
    if (ttf) TTF_CloseFont(ttf);
  }
  const TextMask& Mask(const std::string& utf8) const;
  int Width(const std::string& utf8) const;
};

// Text that is not valid UTF-8 is taken as Windows-1252 (the game's own files) and converted.
std::string SanitizeUtf8(const std::string& text);
// One Windows-1252 character code for a Unicode code point, or -1 when it has none.
int CodePointToCp1252(uint32_t cp);
// The Unicode code point of a Windows-1252 character code.
uint32_t Cp1252ToCodePoint(uint8_t code);
std::string EncodeUtf8(const std::vector<uint32_t>& codePoints);
// The code points of a UTF-8 text (invalid bytes are taken as Windows-1252).
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace plat
