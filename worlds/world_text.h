#pragma once
// Worlds as text and as the game's binary world file.
//
// The text form, one world per file:
//
//   ; comment lines start with ';' (the legend lives here)
//   title: The First Hop
//   state: -100            bomb seconds (1 and above) or a no-bomb value
//   colour: #3080FF        the world colour
//   background: space01.jpg
//   narrow: why            optional: this world tests skill with narrow passages
//   ; proven: ...          the autopilot's winning times with both heroes (the editor writes it)
//   map:
//   ########################################   40 lines of 40 tile characters
//
// The binary form: "WLD", 1600 tile bytes (byte 3 + 40*y + x is column x, row y), int16
// state, int32 colour as 0x00BBGGRR, uint8 name length, the background name. Little-endian.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace worlds {

constexpr int kSize = 40;
constexpr int kTiles = kSize * kSize;
constexpr int kCodes = 19;  // tile codes 0..18
constexpr size_t kHeaderBytes = 3 + kTiles + 2 + 4 + 1;

// The character that stands for each tile code in the text form.
constexpr char kTileChars[kCodes + 1] = ".#Sh" "R+%B" "Mo*E" "LrzkD" "xU";

// Code of a tile character, or -1 when the character is not in the legend.
int CodeOfChar(char c);
char CharOfCode(uint8_t code);  // '?' for a code outside 0..18

// Codes that block the vehicle.
bool IsSolidCode(uint8_t code);

struct World {
  std::string title;
  int16_t state = -100;
  uint32_t colour = 0xFFFFFF;  // 0xRRGGBB as written in the text
  std::string background;
  std::string narrow;  // non-empty: narrow passages are a deliberate test of skill
  std::string proven;  // non-empty: the autopilot won with both heroes; the par times (text only)
  std::array<uint8_t, kTiles> map{};

  uint8_t at(int x, int y) const { return map[size_t(y) * kSize + x]; }
  uint8_t& at(int x, int y) { return map[size_t(y) * kSize + x]; }
  bool operator==(const World&) const = default;
};

// The legend block that ToText writes and the world sources carry.
std::string LegendComment();

// Parses the text form. On failure returns nullopt and, if given, writes a message with
// the line number into `error`.
std::optional<World> ParseText(const std::string& text, std::string* error = nullptr);
std::string ToText(const World& world);

// 0xRRGGBB <-> 0x00BBGGRR as stored in the file.
constexpr uint32_t RgbToFileColour(uint32_t rgb) {
  return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}
constexpr uint32_t FileColourToRgb(uint32_t c) { return RgbToFileColour(c & 0xFFFFFFu); }

// The binary world file. Compile throws std::invalid_argument for a background name longer
// than 255 bytes.
std::vector<uint8_t> Compile(const World& world);

// Reads the binary world file; the title and the narrow note are not stored there and come
// back empty. Refuses (nullopt, with a message) a wrong magic, a file shorter than its
// fixed part and a name that runs past the end. Tile codes are taken as they are: the
// validator judges them.
std::optional<World> ReadBinary(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Either form, told apart by the content: a file that starts with "WLD" is binary.
std::optional<World> ReadWorld(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// The comment that carries the proof: "; proven: " and the times.
constexpr const char* kProvenPrefix = "; proven: ";

}  // namespace worlds
