// Fonts by face name, text measuring and text drawing with a transparent background.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "display/font_impl.h"
#include "platform/files.h"
#include "display/picture_impl.h"

namespace plat {

namespace {

// The fonts, their caches of drawn strings and the TrueType library are shared by every thread
// that draws text (the editor's proof flies a world on a thread of its own while the window is
// drawn), so each use of them takes this lock.
std::recursive_mutex& FontLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Windows-1252's 0x80..0x9F block; 0 marks the five unused codes.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8SeqLen(const std::string& s, size_t i, uint32_t& cp) {
  auto b = uint8_t(s[i]);
  size_t n;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    cp = b & 0x07;
  } else
    return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto c = uint8_t(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

uint32_t Cp1252ToCodePoint(uint8_t b) {
  if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
  return b;
}

std::string EncodeUtf8(const std::vector<uint32_t>& codePoints) {
  std::string out;
  for (uint32_t cp : codePoints) AppendUtf8(out, cp);
  return out;
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    size_t n = Utf8SeqLen(text, i, cp);
    if (n == 0) {
      out.push_back(Cp1252ToCodePoint(uint8_t(text[i])));
      ++i;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

std::string SanitizeUtf8(const std::string& text) {
  bool valid = true;
  for (size_t i = 0; i < text.size() && valid;) {
    uint32_t cp;
    size_t n = Utf8SeqLen(text, i, cp);
    if (n == 0 || cp == 0) valid = false;
    i += n;
  }
  if (valid) return text;
  std::string out;
  for (uint32_t cp : DecodeUtf8(text))
    if (cp != 0) AppendUtf8(out, cp);
  return out;
}

int CodePointToCp1252(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] && kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

// --- Fonts ---

const TextMask& Font::Impl::Mask(const std::string& utf8) const {
  auto it = masks.find(utf8);
  if (it != masks.end()) return it->second;
  // The screens print a bounded set of strings; a runaway cache is simply started afresh.
  if (masks.size() > 4096) masks.clear();
  TextMask m;
  std::string text = SanitizeUtf8(utf8);
  if (ttf && !text.empty()) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(ttf, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (s) {
      SDL_Surface* argb =
          s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      if (argb) {
        m.w = argb->w;
        m.h = argb->h;
        m.alpha.resize(size_t(m.w) * m.h);
        for (int y = 0; y < m.h; ++y) {
          auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
          for (int x = 0; x < m.w; ++x) m.alpha[size_t(y) * m.w + x] = uint8_t(row[x] >> 24);
        }
        if (argb != s) SDL_FreeSurface(argb);
      }
      SDL_FreeSurface(s);
    }
  } else if (!text.empty()) {
    // No font file: an outlined box per character, so the text still takes its place.
    auto cps = DecodeUtf8(text);
    int cw = pixelSize / 2 + 1;
    m.w = int(cps.size()) * cw;
    m.h = lineHeight;
    m.alpha.assign(size_t(m.w) * m.h, 0);
    for (size_t i = 0; i < cps.size(); ++i) {
      if (cps[i] == ' ') continue;
      int x0 = int(i) * cw, x1 = x0 + cw - 2, y0 = lineHeight / 5, y1 = lineHeight - lineHeight / 5 - 1;
      for (int x = x0; x <= x1; ++x) m.alpha[size_t(y0) * m.w + x] = m.alpha[size_t(y1) * m.w + x] = 255;
      for (int y = y0; y <= y1; ++y) m.alpha[size_t(y) * m.w + x0] = m.alpha[size_t(y) * m.w + x1] = 255;
    }
  }
  m.from.assign(size_t(m.h), 0);
  m.to.assign(size_t(m.h), 0);
  for (int y = 0; y < m.h; ++y) {
    const uint8_t* a = m.alpha.data() + size_t(y) * m.w;
    int x0 = 0, x1 = m.w;
    while (x0 < x1 && a[x0] == 0) ++x0;
    while (x1 > x0 && a[x1 - 1] == 0) --x1;
    m.from[size_t(y)] = uint16_t(x0);
    m.to[size_t(y)] = uint16_t(x1);
  }
  return masks.emplace(utf8, std::move(m)).first->second;
}

int Font::Impl::Width(const std::string& utf8) const {
  if (utf8.empty()) return 0;
  auto it = masks.find(utf8);
  if (it != masks.end()) return it->second.w;
  std::string text = SanitizeUtf8(utf8);
  if (!ttf) return int(DecodeUtf8(text).size()) * (pixelSize / 2 + 1);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(ttf, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

int Font::LineHeight() const { return impl_->lineHeight; }
int Font::Ascent() const { return impl_->ascent; }
int Font::LayoutAscent() const { return impl_->layoutAscent; }
int Font::LayoutLineHeight() const { return impl_->layoutLineHeight; }
int Font::TextWidth(const std::string& utf8) const {
  std::lock_guard hold(FontLock());
  return impl_->Width(utf8);
}

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

// The files that stand in for a face, best first: Debian's packages, then older or other
// places of the same fonts, then a face that is nearly always there.
std::vector<std::string> FontFiles(const FontSpec& spec) {
  // Lato Black is heavy enough to stand in for Arial Black with or without bold.
  if (Lower(spec.face) == "arial black")
    return {"/usr/share/fonts/truetype/lato/Lato-Black.ttf", "/usr/share/fonts/truetype/lato/Lato-Heavy.ttf",
            "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
  const char* style = spec.bold ? "Bold" : "Regular";
  return {std::string("/usr/share/fonts/truetype/liberation2/LiberationSans-") + style + ".ttf",
          std::string("/usr/share/fonts/truetype/liberation/LiberationSans-") + style + ".ttf",
          spec.bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

std::unique_ptr<Font> OpenFont(const FontSpec& spec) {
  auto impl = std::make_unique<Font::Impl>();
  double points = std::clamp(spec.points, 1.0, 200.0);
  impl->pixelSize = std::max(1, int(std::lround(points * 96.0 / 72.0)));
  impl->lineHeight = std::max(1, int(std::lround(impl->pixelSize * 1.2)));
  if (TTF_WasInit() || TTF_Init() == 0) {
    // Quarter points at 24 dpi: the size in pixels is points * 96 / 72, fractions kept.
    // The font library opens the files itself: each is checked first, so a FIFO or a folder
    // in a font's place is named and passed over instead of waited on.
    const std::vector<std::string> files = FontFiles(spec);
    for (const std::string& file : files) {
      std::string why;
      if (!IsRegularFile(file, &why)) {
        TellFileProblem(file, why);
        continue;
      }
      impl->ttf = TTF_OpenFontDPI(file.c_str(), int(std::lround(points * 4)), 24, 24);
      if (impl->ttf) break;
      TellFileProblem(file, std::string("is not a font the game can read (") + TTF_GetError() + ")");
    }
    if (impl->ttf) impl->lineHeight = TTF_FontHeight(impl->ttf);
    static bool told = false;
    if (!impl->ttf && !told) {
      told = true;
      std::string tried;
      for (const std::string& file : files) tried += (tried.empty() ? "" : ", ") + file;
      std::fprintf(stderr,
                   "orvanto: none of the fonts for \"%s\" could be opened (%s); the texts show as boxes. "
                   "The Debian packages fonts-lato, fonts-liberation2 and fonts-dejavu-core bring them\n",
                   spec.face.c_str(), tried.c_str());
    }
  }
  impl->ascent = impl->ttf ? TTF_FontAscent(impl->ttf) : impl->lineHeight * 4 / 5;
  impl->layoutAscent = impl->ascent;
  impl->layoutLineHeight = impl->lineHeight;
  if (impl->ttf && Lower(spec.face) == "arial black") {
    // Arial Black: 2254 units above the baseline and 639 below, of 2048, with no extra gap.
    impl->layoutAscent = int(std::lround(points * 96.0 / 72.0 * 2254.0 / 2048.0));
    impl->layoutLineHeight = int(std::lround(points * 96.0 / 72.0 * (2254.0 + 639.0) / 2048.0));
  }
  return std::make_unique<Font>(std::move(impl));
}

}  // namespace

const Font& Font::Get(const FontSpec& spec) {
  // One font object per spec for the whole run: the screens hold references to them.
  std::lock_guard hold(FontLock());
  static std::map<std::tuple<std::string, double, bool>, std::unique_ptr<Font>> fonts;
  FontSpec s = spec;
  if (!(s.points >= 1.0 && s.points <= 200.0)) s.points = s.points > 200.0 ? 200.0 : 8.25;  // NaN too
  auto key = std::make_tuple(Lower(s.face), s.points, s.bold);
  auto it = fonts.find(key);
  if (it == fonts.end()) it = fonts.emplace(key, OpenFont(s)).first;
  return *it->second;
}

// --- Text on pictures ---

void Picture::Text(const Font& font, int x, int y, const std::string& text, Rgb c) {
  if (!impl_->surface || text.empty()) return;
  std::lock_guard hold(FontLock());  // the mask stays in the cache while it is drawn
  const TextMask& m = font.impl()->Mask(text);
  Mark(x, y, int64_t(x) + m.w, int64_t(y) + m.h);
  const Impl& d = *impl_;
  int x0 = std::max(x, d.clipX0), x1 = std::min(x + m.w, d.clipX1);
  int y0 = std::max(y, d.clipY0), y1 = std::min(y + m.h, d.clipY1);
  const uint16_t cr = (c >> 16) & 255, cg = (c >> 8) & 255, cb = c & 255;
  // (n + 127) / 255 for the blends below, exact for every n up to 255 * 255; everything fits
  // in 16 bits, so the compiler blends eight channels at a time.
  auto div255 = [](uint16_t n) { return uint16_t((n + 1 + (n >> 8)) >> 8); };
  auto mix = [&](uint16_t ink, uint32_t old, uint16_t al, uint16_t inv) {
    return uint32_t(div255(uint16_t(uint16_t(ink * al) + uint16_t(uint16_t(old & 255) * inv) + 127)));
  };
  for (int py = y0; py < y1; ++py) {
    const size_t r = size_t(py - y);
    const uint8_t* a = m.alpha.data() + r * m.w - x;
    uint32_t* row = d.Row(py);
    // Only the row's covered part; uncovered pixels keep their value, full coverage gives
    // the colour (the blend below comes to exactly that at 0 and 255 as well).
    const int from = std::max(x0, x + int(m.from[r])), to = std::min(x1, x + int(m.to[r]));
    int px = from;
#ifdef __SSE2__
    // Four pixels at a time, each channel in a 16-bit lane: the same sums and the same rounding.
    const __m128i zero = _mm_setzero_si128(), ink = _mm_set_epi16(0, short(cr), short(cg), short(cb), 0, short(cr),
                                                                  short(cg), short(cb));
    const __m128i k255 = _mm_set1_epi16(255), k127 = _mm_set1_epi16(127), k1 = _mm_set1_epi16(1);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; px + 4 <= to; px += 4) {
      uint32_t a4;
      std::memcpy(&a4, a + px, 4);
      if (a4 == 0) continue;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + px));
      __m128i al = _mm_cvtsi32_si128(int(a4));
      al = _mm_unpacklo_epi8(al, al);
      al = _mm_unpacklo_epi16(al, al);  // each pixel's coverage in its four bytes
      const __m128i none = _mm_cmpeq_epi8(al, zero);
      auto blend = [&](__m128i v16, __m128i a16) {
        const __m128i n = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(ink, a16),
                                                      _mm_mullo_epi16(v16, _mm_sub_epi16(k255, a16))),
                                        k127);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, k1), _mm_srli_epi16(n, 8)), 8);
      };
      const __m128i lo = blend(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(al, zero));
      const __m128i hi = blend(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(al, zero));
      const __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + px),
                       _mm_or_si128(_mm_and_si128(none, v), _mm_andnot_si128(none, out)));
    }
#endif
    for (; px < to; ++px) {
      const uint16_t al = a[px], inv = uint16_t(255 - al);
      const uint32_t v = row[px];
      const uint32_t blended = mix(cr, v >> 16, al, inv) << 16 | mix(cg, v >> 8, al, inv) << 8 | mix(cb, v, al, inv);
      row[px] = al == 0 ? v : blended;
    }
  }
}

}  // namespace plat
