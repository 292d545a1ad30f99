// Pictures and their drawing primitives. Everything is done on the pixels directly: the rules
// (end points included, rings that tile a disc, flat-ended wide lines) are easier to keep
// exact here than through a renderer, and the loops are short.
#include <SDL_image.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/picture_impl.h"
#include "platform/files.h"

namespace plat {

namespace {

// No picture of the game comes near this; a damaged or hostile file that claims more is
// refused before it is decoded, instead of taking gigabytes and overflowing the row offsets.
constexpr int64_t kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = int64_t(4096) * 4096;

bool SizeAllowed(int64_t w, int64_t h) { return w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels; }

// The kind ('G' GIF, 'B' BMP, 'J' JPEG) and the size a picture's header claims (for a GIF the
// largest of the screen and the first image). False for other formats, whose decoders the game
// does not need (a damaged PNG can send the decoder into an endless loop), and for headers
// that are cut short.
bool HeaderSize(const Bytes& b, int64_t& w, int64_t& h, char& kind) {
  const size_t n = b.size();
  auto le16 = [&](size_t i) { return int64_t(b[i] | (b[i + 1] << 8)); };
  auto be16 = [&](size_t i) { return int64_t((b[i] << 8) | b[i + 1]); };
  auto le32 = [&](size_t i) { return int64_t(int32_t(uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 3]) << 24)); };
  // The decoder takes a file for a GIF only by its full signature; anything else that starts
  // with "GIF" it hands to another decoder.
  if (n >= 13 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0)) {
    kind = 'G';
    w = le16(6);
    h = le16(8);
    // As the decoder does: skip extensions (a label, then sub-blocks up to an empty one) and
    // any stray byte, up to the first image.
    for (size_t pos = 13 + ((b[10] & 0x80) ? size_t(3) << ((b[10] & 7) + 1) : 0); pos < n && b[pos] != ';';) {
      if (b[pos] == '!') {
        pos += 2;
        while (pos < n && b[pos] != 0) pos += size_t(b[pos]) + 1;
        ++pos;
      } else if (b[pos] == ',') {
        if (pos + 9 <= n) {
          w = std::max(w, le16(pos + 5));
          h = std::max(h, le16(pos + 7));
        }
        break;
      } else {
        ++pos;
      }
    }
    return true;
  }
  if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
    kind = 'B';
    if (le32(14) == 12) {  // the old OS/2 header with 16-bit sizes
      w = le16(18);
      h = le16(20);
    } else {
      w = std::abs(le32(18));
      h = std::abs(le32(22));
    }
    return true;
  }
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    kind = 'J';
    for (size_t pos = 2; pos + 9 <= n;) {
      if (b[pos] != 0xFF) return false;
      const uint8_t marker = b[pos + 1];
      if (marker == 0xFF) { ++pos; continue; }  // fill byte
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        h = be16(pos + 5);
        w = be16(pos + 7);
        return true;
      }
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { pos += 2; continue; }
      pos += 2 + size_t(be16(pos + 2));
    }
  }
  return false;
}

// SDL_image's GIF decoder (2.6) can corrupt memory on a damaged LZW stream, so a GIF goes to
// it only when giflib reads the whole file without error.
bool GifIsSound(const Bytes& b) {
  struct Source {
    const Bytes& bytes;
    size_t pos;
  } source{b, 0};
  auto read = [](GifFileType* gif, GifByteType* out, int n) -> int {
    auto* s = static_cast<Source*>(gif->UserData);
    size_t k = std::min(size_t(std::max(n, 0)), s->bytes.size() - s->pos);
    std::memcpy(out, s->bytes.data() + s->pos, k);
    s->pos += k;
    return int(k);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace

SDL_Surface* NewXrgbSurface(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
}

Picture::Picture() : impl_(std::make_unique<Impl>()) {}
Picture::Picture(int w, int h, Rgb fill) : Picture() { Resize(w, h, fill); }
Picture::~Picture() = default;
Picture::Picture(Picture&& o) noexcept : impl_(std::move(o.impl_)), version_(o.version_) {
  o.impl_ = std::make_unique<Impl>();
  MarkAll();
  o.MarkAll();
}
Picture& Picture::operator=(Picture&& o) noexcept {
  if (this != &o) {
    impl_ = std::move(o.impl_);
    o.impl_ = std::make_unique<Impl>();
    // Both sides changed their look; keep the counters moving forward.
    version_ = std::max(version_, o.version_);
    MarkAll();
    o.MarkAll();
  }
  return *this;
}

Picture Picture::Clone() const {
  Picture p;
  if (impl_->surface) {
    p.Resize(Width(), Height());
    for (int y = 0; y < Height(); ++y) std::memcpy(p.impl_->Row(y), impl_->Row(y), size_t(Width()) * 4);
  }
  return p;
}

int Picture::Width() const { return impl_->W(); }
int Picture::Height() const { return impl_->H(); }
bool Picture::Empty() const { return impl_->surface == nullptr; }

void Picture::Resize(int w, int h, Rgb fill) {
  if (impl_->surface) {
    SDL_FreeSurface(impl_->surface);
    impl_->surface = nullptr;
  }
  impl_->surface = NewXrgbSurface(w, h);
  impl_->ResetClip();
  MarkAll();
  if (impl_->surface) Clear(fill);
}

void Picture::Reset() { Resize(0, 0); }

bool Picture::Load(const std::string& path) {
  auto bytes = ReadFileOrTell(path);
  if (!bytes || bytes->empty()) return false;
  // Only the formats the game's pictures come in, and only of a size a screen could show.
  int64_t w = 0, h = 0;
  char kind = 0;
  if (!HeaderSize(*bytes, w, h, kind) || !SizeAllowed(w, h)) return false;
  if (kind == 'G' && !GifIsSound(*bytes)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
  if (!rw) return false;
  // The decoder the content asks for, whatever the file's name, so a GIF named "end2.dat"
  // loads; never another one (SDL_image would try its SVG reader on a JPEG it does not like).
  SDL_Surface* loaded = kind == 'G' ? IMG_LoadGIF_RW(rw) : kind == 'J' ? IMG_LoadJPG_RW(rw) : IMG_LoadBMP_RW(rw);
  SDL_RWclose(rw);
  if (!loaded) return false;
  if (!SizeAllowed(loaded->w, loaded->h)) {  // a header that said less than the picture holds
    SDL_FreeSurface(loaded);
    return false;
  }
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (!conv) return false;
  if (impl_->surface) SDL_FreeSurface(impl_->surface);
  impl_->surface = conv;
  // The unused byte is not guaranteed to be zero after conversion; pixel values are 0x00RRGGBB.
  for (int y = 0; y < conv->h; ++y) {
    uint32_t* row = impl_->Row(y);
    for (int x = 0; x < conv->w; ++x) row[x] &= 0xFFFFFFu;
  }
  impl_->ResetClip();
  MarkAll();
  return true;
}

bool Picture::SaveBmp(const std::string& path) const {
  if (!impl_->surface) return false;
  // An XRGB surface has no alpha mask, so SDL writes it as a 24-bit bitmap.
  return SDL_SaveBMP(impl_->surface, path.c_str()) == 0;
}

void Picture::SetClip(int x, int y, int w, int h) {
  impl_->clipX0 = std::clamp(x, 0, Width());
  impl_->clipY0 = std::clamp(y, 0, Height());
  impl_->clipX1 = std::clamp(x + std::max(w, 0), impl_->clipX0, Width());
  impl_->clipY1 = std::clamp(y + std::max(h, 0), impl_->clipY0, Height());
}

void Picture::ResetClip() { impl_->ResetClip(); }

void Picture::Clear(Rgb c) {
  if (!impl_->surface) return;
  c &= 0xFFFFFFu;
  for (int y = 0; y < Height(); ++y) std::fill_n(impl_->Row(y), Width(), c);
  MarkAll();
}

int64_t Picture::GetPixel(int x, int y) const {
  if (!impl_->surface || x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
  return int64_t(impl_->Row(y)[x] & 0xFFFFFFu);
}

namespace {

// A horizontal run [x0, x1] on row y, cut to the clip rectangle.
inline void Span(Picture::Impl& p, int y, int x0, int x1, Rgb c) {
  if (y < p.clipY0 || y >= p.clipY1) return;
  x0 = std::max(x0, p.clipX0);
  x1 = std::min(x1, p.clipX1 - 1);
  if (x0 > x1) return;
  std::fill(p.Row(y) + x0, p.Row(y) + x1 + 1, c);
}

inline void Plot(Picture::Impl& p, int x, int y, Rgb c) {
  if (x >= p.clipX0 && x < p.clipX1 && y >= p.clipY0 && y < p.clipY1) p.Row(y)[x] = c;
}

// The x values on one row for which lo <= a*x + b <= hi, as [from, to] (empty when from > to).
inline void SolveRange(double a, double b, double lo, double hi, double& from, double& to) {
  if (std::fabs(a) < 1e-12) {
    if (b >= lo && b <= hi) {
      from = -1e18;
      to = 1e18;
    } else {
      from = 1;
      to = 0;
    }
    return;
  }
  double p = (lo - b) / a, q = (hi - b) / a;
  from = std::min(p, q);
  to = std::max(p, q);
}

}  // namespace

void Picture::SetPixel(int x, int y, Rgb c) {
  if (!impl_->surface) return;
  Plot(*impl_, x, y, c & 0xFFFFFFu);
  Mark(x, y, int64_t(x) + 1, int64_t(y) + 1);
}

void Picture::Line(int x1, int y1, int x2, int y2, int width, Rgb c) {
  if (!impl_->surface) return;
  c &= 0xFFFFFFu;
  Impl& p = *impl_;
  width = std::clamp(width, 1, 10);
  // Far-off coordinates would overflow the arithmetic below; nothing of such a line shows.
  constexpr int kFar = 1 << 24;
  if (std::abs(x1) > kFar || std::abs(y1) > kFar || std::abs(x2) > kFar || std::abs(y2) > kFar) {
    ++version_;  // a call, though nothing of it shows
    return;
  }
  Mark(int64_t(std::min(x1, x2)) - width, int64_t(std::min(y1, y2)) - width, int64_t(std::max(x1, x2)) + width + 1,
       int64_t(std::max(y1, y2)) + width + 1);
  if (std::max(x1, x2) + width < p.clipX0 || std::min(x1, x2) - width >= p.clipX1 ||
      std::max(y1, y2) + width < p.clipY0 || std::min(y1, y2) - width >= p.clipY1)
    return;
  if (width == 1) {
    // Bresenham, both end points drawn.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Plot(p, x1, y1, c);
      if (x1 == x2 && y1 == y2) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
    return;
  }
  // Wide line: the pixels whose centres lie in the rectangle that runs from end to end
  // (flat ends) and spans width/2 either side of the ideal line, half-open across so a
  // width-w line is exactly w pixels thick. The ends are put in one order first so that a
  // line and its reverse cover the same pixels.
  if (x2 < x1 || (x2 == x1 && y2 < y1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const double half = width / 2.0, eps = 1e-7;
  const double ddx = x2 - x1, ddy = y2 - y1, len = std::sqrt(ddx * ddx + ddy * ddy);
  if (len == 0) {
    int x0 = x1 - width / 2, y0 = y1 - width / 2;
    for (int y = y0; y < y0 + width; ++y) Span(p, y, x0, x0 + width - 1, c);
    return;
  }
  const double ux = ddx / len, uy = ddy / len;
  int yTop = std::max(std::min(y1, y2) - width, p.clipY0), yBottom = std::min(std::max(y1, y2) + width, p.clipY1 - 1);
  for (int y = yTop; y <= yBottom; ++y) {
    double ry = y - y1;
    // along = (x - x1)*ux + ry*uy, across = -(x - x1)*uy + ry*ux
    double a0, a1, c0, c1;
    SolveRange(ux, ry * uy - x1 * ux, -eps, len + eps, a0, a1);
    SolveRange(-uy, ry * ux + x1 * uy, -half - eps, half - eps, c0, c1);
    double from = std::max(a0, c0), to = std::min(a1, c1);
    if (from > to) continue;
    int xs = int(std::ceil(from)), xe = int(std::floor(to));
    // Keep the strict upper edge of the across range strict.
    if (xe >= xs) Span(p, y, xs, xe, c);
  }
}

void Picture::Circle(int cx, int cy, int r, Rgb c, int width) {
  if (!impl_->surface || r < 0 || r > (1 << 15)) return;
  width = std::clamp(width, 1, 10);
  const int rIn = std::max(0, r - (width - 1) / 2);
  r += width / 2;  // from here on r is the outer edge of the pen
  Mark(int64_t(cx) - r, int64_t(cy) - r, int64_t(cx) + r + 1, int64_t(cy) + r + 1);
  c &= 0xFFFFFFu;
  Impl& p = *impl_;
  // rIn <= round(d) <= r  <=>  (2 rIn - 1)^2 <= 4 d^2 < (2r + 1)^2; d^2 is whole, so no ties occur.
  const int64_t lo = rIn == 0 ? 0 : int64_t(2 * rIn - 1) * (2 * rIn - 1), hi = int64_t(2 * r + 1) * (2 * r + 1);
  auto isqrt = [](int64_t v) {  // largest x with x*x <= v, v >= 0
    auto x = int64_t(std::sqrt(double(v)));
    while (x * x > v) --x;
    while ((x + 1) * (x + 1) <= v) ++x;
    return x;
  };
  for (int dy = std::max(-r, p.clipY0 - cy); dy <= std::min(r, p.clipY1 - 1 - cy); ++dy) {
    int64_t ry = 4 * int64_t(dy) * dy;
    if (ry >= hi) continue;
    // Widest dx with 4 dx^2 < hi - ry, narrowest with 4 dx^2 >= lo - ry.
    int64_t outer = isqrt((hi - ry - 1) / 4);
    int64_t inner = 0;
    if (lo - ry > 0) {
      inner = isqrt((lo - ry) / 4);
      if (4 * inner * inner < lo - ry) ++inner;
    }
    if (inner > outer) continue;
    if (inner == 0) {
      Span(p, cy + dy, cx - int(outer), cx + int(outer), c);
    } else {
      Span(p, cy + dy, cx - int(outer), cx - int(inner), c);
      Span(p, cy + dy, cx + int(inner), cx + int(outer), c);
    }
  }
}

void Picture::Dot(double cx, double cy, int diameter, Rgb c) {
  if (!impl_->surface) return;
  c &= 0xFFFFFFu;
  // Far-off centres show nothing (and would overflow the conversion).
  if (!(std::fabs(cx) < 1e9 && std::fabs(cy) < 1e9)) {
    ++version_;
    return;
  }
  int px = int(std::nearbyint(cx)), py = int(std::nearbyint(cy));
  if (diameter <= 1) {
    Mark(px, py, int64_t(px) + 1, int64_t(py) + 1);
    Plot(*impl_, px, py, c);
    return;
  }
  // A disc in a diameter-sized square whose middle is the rounded centre.
  int x0 = px - diameter / 2, y0 = py - diameter / 2;
  Mark(x0, y0, int64_t(x0) + diameter, int64_t(y0) + diameter);
  double mx = x0 + (diameter - 1) / 2.0, my = y0 + (diameter - 1) / 2.0, rr = diameter * diameter / 4.0;
  for (int y = std::max(y0, impl_->clipY0); y < std::min(y0 + diameter, impl_->clipY1); ++y) {
    double ry = (y - my) * (y - my);
    if (ry > rr) continue;
    double w = std::sqrt(rr - ry);
    int xs = int(std::ceil(mx - w - 1e-9)), xe = int(std::floor(mx + w + 1e-9));
    Span(*impl_, y, std::max(xs, x0), std::min(xe, x0 + diameter - 1), c);
  }
}

void Picture::FillBox(int x1, int y1, int x2, int y2, Rgb c) {
  if (!impl_->surface) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  Mark(x1, y1, int64_t(x2) + 1, int64_t(y2) + 1);
  for (int y = std::max(y1, impl_->clipY0); y <= std::min(y2, impl_->clipY1 - 1); ++y)
    Span(*impl_, y, x1, x2, c & 0xFFFFFFu);
}

void Picture::Box(int x1, int y1, int x2, int y2, Rgb c) {
  if (!impl_->surface) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  Mark(x1, y1, int64_t(x2) + 1, int64_t(y2) + 1);
  c &= 0xFFFFFFu;
  Span(*impl_, y1, x1, x2, c);
  Span(*impl_, y2, x1, x2, c);
  for (int y = std::max(y1 + 1, impl_->clipY0); y < std::min(y2, impl_->clipY1); ++y) {
    Plot(*impl_, x1, y, c);
    Plot(*impl_, x2, y, c);
  }
}

namespace {

// Cuts a copy of (sx, sy, w, h) from src to (dx, dy) on dst to both pictures; false when
// nothing is left.
bool ClipCopy(const Picture::Impl& dst, const Picture::Impl& src, int& dx, int& dy, int& sx, int& sy, int& w, int& h) {
  if (!dst.surface || !src.surface || w <= 0 || h <= 0) return false;
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  w = std::min(w, src.W() - sx);
  h = std::min(h, src.H() - sy);
  if (dx < dst.clipX0) {
    int k = dst.clipX0 - dx;
    sx += k;
    w -= k;
    dx = dst.clipX0;
  }
  if (dy < dst.clipY0) {
    int k = dst.clipY0 - dy;
    sy += k;
    h -= k;
    dy = dst.clipY0;
  }
  w = std::min(w, dst.clipX1 - dx);
  h = std::min(h, dst.clipY1 - dy);
  return w > 0 && h > 0;
}

}  // namespace

void Picture::Blit(const Picture& src, int dx, int dy) { Blit(src, dx, dy, 0, 0, src.Width(), src.Height()); }

void Picture::Blit(const Picture& src, int dx, int dy, int sx, int sy, int sw, int sh) {
  if (!ClipCopy(*impl_, *src.impl_, dx, dy, sx, sy, sw, sh)) {
    ++version_;
    return;
  }
  Mark(dx, dy, dx + sw, dy + sh);
  // memmove: a picture may be copied onto itself.
  if (&src == this && dy > sy) {
    for (int y = sh - 1; y >= 0; --y)
      std::memmove(impl_->Row(dy + y) + dx, src.impl_->Row(sy + y) + sx, size_t(sw) * 4);
  } else {
    for (int y = 0; y < sh; ++y) std::memmove(impl_->Row(dy + y) + dx, src.impl_->Row(sy + y) + sx, size_t(sw) * 4);
  }
}

void Picture::BlitTiled(const Picture& src, int ox, int oy, int x, int y, int w, int h) {
  const Impl& d = *impl_;
  const int sw = src.Width(), sh = src.Height();
  const int x0 = std::max(x, d.clipX0), y0 = std::max(y, d.clipY0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + w, d.clipX1)), y1 = int(std::min<int64_t>(int64_t(y) + h, d.clipY1));
  if (!d.surface || sw <= 0 || sh <= 0 || x0 >= x1 || y0 >= y1 || &src == this) {
    ++version_;
    return;
  }
  Mark(x0, y0, x1, y1);
  auto wrap = [](int64_t v, int n) { return int(((v % n) + n) % n); };
  const int sx0 = wrap(int64_t(x0) + ox, sw);
  for (int py = y0, sy = wrap(int64_t(y0) + oy, sh); py < y1; ++py, sy = sy + 1 == sh ? 0 : sy + 1) {
    const uint32_t* s = src.impl_->Row(sy);
    uint32_t* out = d.Row(py) + x0;
    for (int left = x1 - x0, sx = sx0; left > 0; sx = 0) {
      const int n = std::min(left, sw - sx);
      std::memcpy(out, s + sx, size_t(n) * 4);
      out += n;
      left -= n;
    }
  }
}

void Picture::TransparentBlit(const Picture& src, int dx, int dy, int sx, int sy, int sw, int sh, Rgb key) {
  if (!ClipCopy(*impl_, *src.impl_, dx, dy, sx, sy, sw, sh)) {
    ++version_;
    return;
  }
  Mark(dx, dy, dx + sw, dy + sh);
  key &= 0xFFFFFFu;
  // A sprite copied again and again skips the key's margins of each row (not a copy within
  // one picture, which changes its own source).
  Impl::KeyRows& k = src.impl_->keyRows;
  bool margins = &src != this && k.built && k.version == src.version_ && k.key == key;
  if (!margins && &src != this) {
    if (k.seen == src.version_) {
      const Impl& s = *src.impl_;
      k.from.assign(size_t(s.H()), 0);
      k.to.assign(size_t(s.H()), 0);
      for (int y = 0; y < s.H(); ++y) {
        const uint32_t* row = s.Row(y);
        int x0 = 0, x1 = s.W();
        while (x0 < x1 && (row[x0] & 0xFFFFFFu) == key) ++x0;
        while (x1 > x0 && (row[x1 - 1] & 0xFFFFFFu) == key) --x1;
        k.from[size_t(y)] = uint16_t(x0);
        k.to[size_t(y)] = uint16_t(x1);
      }
      k.version = src.version_;
      k.key = key;
      k.built = margins = true;
    }
    k.seen = src.version_;
  }
  for (int y = 0; y < sh; ++y) {
    const uint32_t* s = src.impl_->Row(sy + y);
    uint32_t* d = impl_->Row(dy + y) + dx;
    int x0 = sx, x1 = sx + sw;
    if (margins) {
      x0 = std::max(x0, int(k.from[size_t(sy + y)]));
      x1 = std::min(x1, int(k.to[size_t(sy + y)]));
    }
    for (int x = x0; x < x1; ++x) {
      uint32_t v = s[x] & 0xFFFFFFu;
      d[x - sx] = v == key ? d[x - sx] : v;
    }
  }
}

void Picture::BlitScaled(const Picture& src, int dx, int dy, int factor) {
  if (factor <= 1) {
    Blit(src, dx, dy);
    return;
  }
  if (!impl_->surface || !src.impl_->surface) {
    ++version_;
    return;
  }
  const Impl& d = *impl_;
  int yStart = std::max(dy, d.clipY0), yEnd = std::min(dy + src.Height() * factor, d.clipY1);
  int xStart = std::max(dx, d.clipX0), xEnd = std::min(dx + src.Width() * factor, d.clipX1);
  Mark(xStart, yStart, xEnd, yEnd);
  for (int y = yStart; y < yEnd; ++y) {
    const uint32_t* s = src.impl_->Row((y - dy) / factor);
    uint32_t* row = d.Row(y);
    for (int x = xStart; x < xEnd; ++x) row[x] = s[(x - dx) / factor];
  }
}

// Whoever takes the pixels for writing changes the picture.
uint32_t* Picture::Pixels() {
  MarkAll();
  return impl_->surface ? impl_->Row(0) : nullptr;
}
const uint32_t* Picture::Pixels() const { return impl_->surface ? impl_->Row(0) : nullptr; }
int Picture::PitchPixels() const { return impl_->surface ? impl_->surface->pitch / 4 : 0; }

void Picture::Mark(int64_t x0_, int64_t y0_, int64_t x1_, int64_t y1_) {
  ++version_;
  const Impl& p = *impl_;
  const int x0 = int(std::max<int64_t>(x0_, p.clipX0)), y0 = int(std::max<int64_t>(y0_, p.clipY0));
  const int x1 = int(std::min<int64_t>(x1_, p.clipX1)), y1 = int(std::min<int64_t>(y1_, p.clipY1));
  if (x0 >= x1 || y0 >= y1) return;
  if (damageX0_ >= damageX1_) {
    damageX0_ = x0, damageY0_ = y0, damageX1_ = x1, damageY1_ = y1;
    return;
  }
  damageX0_ = std::min(damageX0_, x0);
  damageY0_ = std::min(damageY0_, y0);
  damageX1_ = std::max(damageX1_, x1);
  damageY1_ = std::max(damageY1_, y1);
}

void Picture::MarkAll() {
  ++version_;
  damageX0_ = damageY0_ = 0;
  damageX1_ = Width();
  damageY1_ = Height();
}

Picture::Rect Picture::TakeDamage() {
  Rect r{damageX0_, damageY0_, damageX1_ - damageX0_, damageY1_ - damageY0_};
  damageX0_ = damageY0_ = damageX1_ = damageY1_ = 0;
  if (r.Empty()) return Rect{};
  return r;
}

}  // namespace plat
