/*
 * Both directions share one table for bytes 0x80 to 0x9F and handle the rest by value, working
 * through a string one character at a time.
 */
#include "frontend/text_code.h"

#include <cstdint>

namespace {

// 0x80..0x9F; the five bytes Windows leaves undefined map to the C1 code points of the same
// value, so that any byte survives a round trip.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here, because no code point from a single byte or kHigh exceeds 0xFFFF;
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// 0x80 to 0x9F must go through the table: 0x20AC gives 0x80, while code point 0x80 itself is not
// listed and gives '?'.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return '?';
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Plain char may be signed, which would make high bytes negative and break the range test and
    // index.
    uint8_t b = uint8_t(ch);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
  }
  return out;
}

std::string Utf8ToCp1252(const std::string& utf8) {
  std::string out;
  size_t i = 0, n = utf8.size();
  while (i < n) {
    uint8_t b = uint8_t(utf8[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) { out += '?'; ++i; continue; }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (uint8_t(utf8[j]) & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (uint8_t(utf8[j]) & 0x3F);
    }
    // Reading resumes at the byte that broke the sequence, so E2 82 41 gives "?A".
    if (!ok) { out += '?'; i = j > i + 1 ? j : i + 1; continue; }
    out += char(ByteOf(c));
    i = j;
  }
  return out;
}
