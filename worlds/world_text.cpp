#include "world_text.h"

#include <platform/files.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace worlds {

namespace {

// Indexed by tile code, so its order must follow the codes. Breakable walls (6) and doors (16) are
// solid here, which is why the validator's Passable tests those two before it asks IsSolidCode.
constexpr bool kSolid[kCodes] = {false, true, false, true,  true,  false, true,  true,  true, false,
                                 false, false, true, true,  true,  false, true,  true,  false};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  // A blank string must leave here, since substr would throw on a start of npos.
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

void Fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
}

bool ParseColour(const std::string& v, uint32_t& out) {
  if (v.size() != 7 || v[0] != '#') return false;
  uint32_t c = 0;
  auto [p, ec] = std::from_chars(v.data() + 1, v.data() + 7, c, 16);
  // from_chars stops quietly at the first character that is not a hex digit, so "#12G456" parses
  // as 0x12 without an error; only the end pointer shows that digits were left over.
  if (ec != std::errc() || p != v.data() + 7) return false;
  out = c;
  return true;
}

bool ParseState(const std::string& v, int16_t& out) {
  // Parsed as int so that 40000 is refused by the range test and cannot wrap to a negative state.
  // The end pointer test refuses text such as "60s".
  int n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || p != v.data() + v.size() || n < -32768 || n > 32767) return false;
  out = int16_t(n);
  return true;
}

}  // namespace

int CodeOfChar(char c) {
  for (int k = 0; k < kCodes; ++k)
    if (kTileChars[k] == c) return k;
  return -1;
}

char CharOfCode(uint8_t code) { return code < kCodes ? kTileChars[code] : '?'; }

bool IsSolidCode(uint8_t code) { return code < kCodes && kSolid[code]; }

std::string LegendComment() {
  return "; Legend: . empty  # wall  S start  h hatch  R strong rival  + repair  % breakable wall\n"
         ";         B bomb  M magnet  o shield  * score item  E exit  L launcher  r rival\n"
         ";         z stun emitter  k key  D door  x mine  U ufo\n";
}

// Works in two phases: header lines in any order until "map:", then exactly 40 rows. A header key
// given twice keeps its last value.
std::optional<World> ParseText(const std::string& text, std::string* error) {
  World w;
  bool haveState = false, haveColour = false, haveBackground = false, inMap = false;
  int rows = 0, lineNo = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the carriage return of a Windows line end, which would make a map row 41
    // characters long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inMap) {
      if (rows == kSize) {
        // Only comments and blank lines may follow the map.
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        Fail(error, lineNo, "text after the 40 map rows");
        return std::nullopt;
      }
      // Rows are measured untrimmed, so a trailing space is an error, and so is a blank or comment
      // line between rows.
      if (line.size() != size_t(kSize)) {
        Fail(error, lineNo, "map row " + std::to_string(rows) + " has " + std::to_string(line.size()) +
                                " characters, not 40");
        return std::nullopt;
      }
      for (int x = 0; x < kSize; ++x) {
        int code = CodeOfChar(line[x]);
        if (code < 0) {
          Fail(error, lineNo, std::string("unknown tile character '") + line[x] + "' at column " + std::to_string(x));
          return std::nullopt;
        }
        w.at(x, rows) = uint8_t(code);
      }
      ++rows;
      continue;
    }
    std::string t = Trim(line);
    // Tested before comments are skipped, so a prefix that itself starts with ';' is still
    // recognised. The prefix is trimmed because t has lost its trailing blanks too.
    if (t.rfind(Trim(kProvenPrefix), 0) == 0) {
      w.proven = Trim(t.substr(Trim(kProvenPrefix).size()));
      continue;
    }
    if (t.empty() || t[0] == ';') continue;
    size_t colon = t.find(':');
    if (colon == std::string::npos) {
      Fail(error, lineNo, "expected 'key: value'");
      return std::nullopt;
    }
    // Only the first colon splits the line, so "title: Gate: North" keeps "Gate: North" as its
    // value.
    std::string key = Trim(t.substr(0, colon)), value = Trim(t.substr(colon + 1));
    if (key == "title") {
      w.title = value;
    } else if (key == "state") {
      if (!ParseState(value, w.state)) {
        Fail(error, lineNo, "state must be a whole number from -32768 to 32767");
        return std::nullopt;
      }
      haveState = true;
    } else if (key == "colour") {
      if (!ParseColour(value, w.colour)) {
        Fail(error, lineNo, "colour must be #RRGGBB");
        return std::nullopt;
      }
      haveColour = true;
    } else if (key == "background") {
      if (value.empty() || value.size() > 255) {
        Fail(error, lineNo, "background needs a file name of 1 to 255 characters");
        return std::nullopt;
      }
      w.background = value;
      haveBackground = true;
    } else if (key == "narrow") {
      w.narrow = value.empty() ? "yes" : value;
    } else if (key == "map") {
      inMap = true;
    } else {
      Fail(error, lineNo, "unknown header key '" + key + "'");
      return std::nullopt;
    }
  }
  // Title, narrow and proven may be left out; these three may not.
  if (!haveState || !haveColour || !haveBackground) {
    Fail(error, lineNo, "the header needs state, colour and background");
    return std::nullopt;
  }
  if (rows != kSize) {
    Fail(error, lineNo, "the map has " + std::to_string(rows) + " rows, not 40");
    return std::nullopt;
  }
  return w;
}

std::string ToText(const World& w) {
  std::string s = LegendComment();
  if (!w.proven.empty()) s += kProvenPrefix + w.proven + "\n";
  if (!w.title.empty()) s += "title: " + w.title + "\n";
  s += "state: " + std::to_string(w.state) + "\n";
  char colour[16];
  // The mask keeps the number to six digits, the only length ParseColour accepts.
  std::snprintf(colour, sizeof colour, "#%06X", unsigned(w.colour & 0xFFFFFFu));
  s += std::string("colour: ") + colour + "\n";
  s += "background: " + w.background + "\n";
  if (!w.narrow.empty()) s += "narrow: " + w.narrow + "\n";
  // The map has to come last, because ParseText reads everything after this line as rows.
  s += "map:\n";
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) s += CharOfCode(w.at(x, y));
    s += '\n';
  }
  return s;
}

// The order of these writes is the file format; ReadBinary must read the same fields in the same
// order and widths.
std::vector<uint8_t> Compile(const World& w) {
  // The length is stored in one byte, so 256 would be written as 0 and the name lost to the
  // reader.
  if (w.background.size() > 255) throw std::invalid_argument("background name longer than 255 bytes");
  plat::Writer out;
  out.Chars("WLD");
  for (uint8_t code : w.map) out.U8(code);
  out.I16(w.state);
  out.I32(int32_t(RgbToFileColour(w.colour)));
  out.U8(uint8_t(w.background.size()));
  out.Chars(w.background);
  return out.bytes;
}

std::optional<World> ReadBinary(const std::vector<uint8_t>& bytes, std::string* error) {
  auto fail = [&](const char* what) -> std::optional<World> {
    if (error) *error = what;
    return std::nullopt;
  };
  plat::Reader in(bytes);
  std::string magic;
  if (!in.Chars(3, magic) || magic != "WLD") return fail("not a world file (no \"WLD\" at the start)");
  World w;
  // Codes above 18 are let through here; Validate reports them with their tile.
  for (uint8_t& code : w.map)
    if (!in.U8(code)) return fail("the tile map is cut short");
  int32_t colour = 0;
  uint8_t n = 0;
  if (!in.I16(w.state) || !in.I32(colour) || !in.U8(n)) return fail("the world values are cut short");
  if (!in.Chars(n, w.background)) return fail("the background name runs past the end of the file");
  w.colour = FileColourToRgb(uint32_t(colour));
  return w;
}

std::optional<World> ReadWorld(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() >= 3 && bytes[0] == 'W' && bytes[1] == 'L' && bytes[2] == 'D') return ReadBinary(bytes, error);
  // A text editor's UTF-8 byte-order mark before the first line is not part of the world.
  const size_t bom = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  return ParseText(std::string(bytes.begin() + long(bom), bytes.end()), error);
}

}  // namespace worlds
