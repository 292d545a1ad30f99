// The sharp scaler: tables per axis, then a pass across each needed source row and one down.
#include "display/scaler.h"

#include <algorithm>
#include <cstring>

namespace plat {

std::vector<SharpScaler::Tap> SharpTaps(int n, int m) {
  std::vector<SharpScaler::Tap> taps(size_t(std::max(0, m)), SharpScaler::Tap{0, 0});
  if (n <= 0 || m <= 0) return taps;
  if (m % n == 0) {
    for (int d = 0; d < m; ++d) taps[size_t(d)] = {d / (m / n), 0};
    return taps;
  }
  // Blown up by p (the next whole factor, 1 when shrinking) to n * p, then reduced to m with
  // linear weights. Destination pixel d samples the big picture at t = (d + 1/2) n p / m - 1/2;
  // big pixels j and j + 1 differ only where j + 1 starts a new source pixel. Exact in integers.
  const int64_t p = std::max<int64_t>(1, (int64_t(m) + n - 1) / n);
  const int64_t den = 2 * int64_t(m);
  for (int d = 0; d < m; ++d) {
    int64_t num = (2 * int64_t(d) + 1) * n * p - m;
    int64_t j = num < 0 ? 0 : num / den, frac = num < 0 ? 0 : num % den;
    int index = int(std::min<int64_t>(j / p, n - 1)), weight = 0;
    if ((j + 1) % p == 0 && index + 1 < n) weight = int((frac * 256 + den / 2) / den);
    if (weight >= 256) {
      ++index;
      weight = 0;
    }
    taps[size_t(d)] = {index, weight};
  }
  return taps;
}

void SharpScaler::Prepare(int lw, int lh, int vw, int vh) {
  if (Prepared(lw, lh, vw, vh)) return;
  lw_ = lw;
  lh_ = lh;
  xs_ = SharpTaps(lw, vw);
  ys_ = SharpTaps(lh, vh);
  colIndex_.resize(xs_.size());
  colBlends_.clear();
  for (size_t d = 0; d < xs_.size(); ++d) {
    colIndex_[d] = xs_[d].index;
    if (xs_[d].weight) colBlends_.push_back({int(d), xs_[d].index, xs_[d].weight});
  }
}

namespace {

// (256 - w) a + w b per channel, for w in 0..256.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

// The even blend (w = 128) of Mix, exactly: per channel (a + b) / 2 rounded down, without
// multiplications (halves, the common case, blend evenly; this loop vectorises).
inline uint32_t Half(uint32_t a, uint32_t b) { return ((a & b) + (((a ^ b) & 0xFEFEFEu) >> 1)) & 0xFFFFFFu; }

// The first destination pixel whose tap reaches source pixel `from` or later, and the first
// one past those that reach source pixels before `to`.
void Span(const std::vector<SharpScaler::Tap>& taps, int from, int to, int& d0, int& d1) {
  auto reach = [](const SharpScaler::Tap& t) { return t.index + (t.weight ? 1 : 0); };
  int m = int(taps.size());
  d0 = int(std::partition_point(taps.begin(), taps.end(), [&](const SharpScaler::Tap& t) { return reach(t) < from; }) -
           taps.begin());
  d1 = int(std::partition_point(taps.begin(), taps.end(), [&](const SharpScaler::Tap& t) { return t.index < to; }) -
           taps.begin());
  d0 = std::clamp(d0, 0, m);
  d1 = std::clamp(d1, d0, m);
}

}  // namespace

SharpScaler::Rect SharpScaler::Covering(int x, int y, int w, int h) const {
  Rect r;
  int x1, y1;
  Span(xs_, x, x + w, r.x, x1);
  Span(ys_, y, y + h, r.y, y1);
  r.w = x1 - r.x;
  r.h = y1 - r.y;
  return r;
}

void SharpScaler::Draw(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, Rect r) {
  r.x = std::max(0, r.x);
  r.y = std::max(0, r.y);
  r.w = std::min(r.w, int(xs_.size()) - r.x);
  r.h = std::min(r.h, int(ys_.size()) - r.y);
  if (r.w <= 0 || r.h <= 0) return;
  rowA_.resize(size_t(r.w));
  rowB_.resize(size_t(r.w));
  uint32_t* rows[2] = {rowA_.data(), rowB_.data()};
  int held[2] = {-1, -1};
  const int* xi = colIndex_.data() + r.x;
  const auto blendsBegin = std::lower_bound(colBlends_.begin(), colBlends_.end(), r.x,
                                            [](const Blend& b, int d) { return b.d < d; });
  const auto blendsEnd = std::lower_bound(blendsBegin, colBlends_.end(), r.x + r.w,
                                          [](const Blend& b, int d) { return b.d < d; });
  // Source row i scaled across into one of the two buffers, keeping the other one.
  auto across = [&](int i, int keep) -> const uint32_t* {
    for (int s = 0; s < 2; ++s)
      if (held[s] == i) return rows[s];
    int s = keep == 0 ? 1 : 0;
    const uint32_t* in = src + size_t(i) * size_t(srcPitch);
    uint32_t* out = rows[s];
    for (int d = 0; d < r.w; ++d) out[d] = in[xi[d]];
    uint32_t* at = out - r.x;
    for (auto b = blendsBegin; b != blendsEnd; ++b)
      at[b->d] = b->weight == 128 ? Half(in[b->index], in[b->index + 1])
                                  : Mix(in[b->index], in[b->index + 1], uint32_t(b->weight));
    held[s] = i;
    return out;
  };
  for (int dy = r.y; dy < r.y + r.h; ++dy) {
    const Tap t = ys_[size_t(dy)];
    uint32_t* out = dst + size_t(dy) * size_t(dstPitch) + r.x;
    const uint32_t* a = across(t.index, -1);
    if (!t.weight) {
      std::memcpy(out, a, size_t(r.w) * 4);
      continue;
    }
    const int keep = a == rows[0] ? 0 : 1;
    const uint32_t* b = across(t.index + 1, keep);
    if (t.weight == 128) {
      for (int d = 0; d < r.w; ++d) out[d] = Half(a[d], b[d]);
    } else {
      // Mix per byte: the same value per channel (each product fits 16 bits), and a loop the
      // compiler makes into 16-bit vector multiplies. The unused top byte mixes as well.
      const auto* pa = reinterpret_cast<const uint8_t*>(a);
      const auto* pb = reinterpret_cast<const uint8_t*>(b);
      auto* po = reinterpret_cast<uint8_t*>(out);
      const uint16_t w = uint16_t(t.weight), v = uint16_t(256 - t.weight);
      for (int i = 0; i < 4 * r.w; ++i) po[i] = uint8_t((pa[i] * v + pb[i] * w) >> 8);
    }
  }
}

}  // namespace plat
