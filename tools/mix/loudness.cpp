#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mix {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The K-weighting of BS.1770: a high shelf of about +4 dB above 1.5 kHz (the head), then a
// high-pass near 40 Hz. The standard gives both stages as coefficients at 48 kHz.
constexpr double kKRate = 48000;
constexpr double kKShelf[5] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                               0.73248077421585};  // b0 b1 b2 a1 a2
constexpr double kKHighPass[5] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

// A stage given at 48 kHz, moved to `rate`: both rates' bilinear transforms share one analogue
// filter, so z^-1 at 48 kHz is (p + q w) / (q + p w) with w the z^-1 at `rate`, r = rate / 48k,
// p = 1 - r and q = 1 + r. Each quadratic in z^-1 becomes one in w after multiplying by
// (q + p w)^2.
Biquad AtRate(const double (&c)[5], double rate) {
  const double r = rate / kKRate, p = 1 - r, q = 1 + r;
  // c0 + c1 u + c2 u^2 with u = (p + q w) / (q + p w), times (q + p w)^2, as coefficients of w.
  auto quadratic = [&](double c0, double c1, double c2, double out[3]) {
    out[0] = c0 * q * q + c1 * p * q + c2 * p * p;
    out[1] = 2 * c0 * p * q + c1 * (p * p + q * q) + 2 * c2 * p * q;
    out[2] = c0 * p * p + c1 * p * q + c2 * q * q;
  };
  double b[3], a[3];
  quadratic(c[0], c[1], c[2], b);
  quadratic(1, c[3], c[4], a);
  Biquad f;
  f.b0 = b[0] / a[0];
  f.b1 = b[1] / a[0];
  f.b2 = b[2] / a[0];
  f.a1 = a[1] / a[0];
  f.a2 = a[2] / a[0];
  return f;
}

// A plain second-order high-pass (the laptop speaker's 250 Hz), unity gain in the pass band.
Biquad HighPassStage(double rate, double f0, double q) {
  const double k = std::tan(kPi * f0 / rate);
  const double a0 = 1 + k / q + k * k;
  Biquad f;
  f.b0 = 1 / a0;
  f.b1 = -2 / a0;
  f.b2 = 1 / a0;
  f.a1 = 2 * (k * k - 1) / a0;
  f.a2 = (1 - k / q + k * k) / a0;
  return f;
}

// Running sum of the K-weighted power of both channels, so any window is two look-ups.
std::vector<double> PowerSums(const Stereo& s) {
  std::vector<double> sum(s.l.size() + 1, 0.0);
  Biquad sl = AtRate(kKShelf, s.rate), sr = sl;
  Biquad hl = AtRate(kKHighPass, s.rate), hr = hl;
  for (size_t i = 0; i < s.l.size(); ++i) {
    const double l = hl.Run(sl.Run(s.l[i])), r = hr.Run(sr.Run(s.r[i]));
    sum[i + 1] = sum[i] + l * l + r * r;
  }
  return sum;
}

double ToLufs(double mean_power) { return mean_power > 1e-20 ? -0.691 + 10 * std::log10(mean_power) : kSilence; }

}  // namespace

Stereo FromS16(const std::vector<uint8_t>& bytes, double rate) {
  Stereo s;
  s.rate = rate;
  const size_t frames = bytes.size() / 4;
  s.l.resize(frames);
  s.r.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    s.l[i] = int16_t(bytes[4 * i] | bytes[4 * i + 1] << 8) / 32768.0f;
    s.r[i] = int16_t(bytes[4 * i + 2] | bytes[4 * i + 3] << 8) / 32768.0f;
  }
  return s;
}

Stereo FromMono(const std::vector<float>& mono, double rate) {
  Stereo s;
  s.rate = rate;
  s.l = mono;
  s.r = mono;
  return s;
}

double PeakDb(const Stereo& s) {
  double p = 0;
  for (float v : s.l) p = std::max(p, double(std::fabs(v)));
  for (float v : s.r) p = std::max(p, double(std::fabs(v)));
  return p > 0 ? 20 * std::log10(p) : kSilence;
}

long ClippedSamples(const Stereo& s) {
  long n = 0;
  const float full = 32767.0f / 32768.0f;
  for (float v : s.l) n += std::fabs(v) >= full;
  for (float v : s.r) n += std::fabs(v) >= full;
  return n;
}

std::vector<double> WindowLoudness(const Stereo& s, double window, double hop) {
  const std::vector<double> sum = PowerSums(s);
  const size_t len = size_t(std::lround(window * s.rate)), step = std::max<size_t>(1, size_t(std::lround(hop * s.rate)));
  std::vector<double> out;
  for (size_t at = 0; at + len <= s.l.size(); at += step) out.push_back(ToLufs((sum[at + len] - sum[at]) / len));
  return out;
}

double Integrated(const Stereo& s) {
  const std::vector<double> sum = PowerSums(s);
  const size_t len = size_t(std::lround(0.4 * s.rate)), step = size_t(std::lround(0.1 * s.rate));
  std::vector<double> power;
  for (size_t at = 0; at + len <= s.l.size(); at += step) power.push_back((sum[at + len] - sum[at]) / len);
  auto gated_mean = [&](double gate) {
    double total = 0;
    long n = 0;
    for (double p : power)
      if (ToLufs(p) > gate) total += p, ++n;
    return n ? total / n : 0.0;
  };
  const double absolute = gated_mean(-70);
  if (absolute <= 0) return kSilence;
  return ToLufs(gated_mean(ToLufs(absolute) - 10));
}

double MaxLoudness(const Stereo& s, double window) {
  window = std::min(window, s.Seconds());
  double best = kSilence;
  for (double v : WindowLoudness(s, window, 0.01)) best = std::max(best, v);
  return best;
}

Stereo Slice(const Stereo& s, double t0, double t1) {
  const size_t a = std::min(s.l.size(), size_t(std::max(0.0, t0) * s.rate));
  const size_t b = std::clamp(size_t(std::max(0.0, t1) * s.rate), a, s.l.size());
  Stereo out;
  out.rate = s.rate;
  out.l.assign(s.l.begin() + long(a), s.l.begin() + long(b));
  out.r.assign(s.r.begin() + long(a), s.r.begin() + long(b));
  return out;
}

Stereo HighPass(const Stereo& s, double corner) {
  // Two stages with the Butterworth Q values make a flat fourth-order response.
  Stereo out = s;
  for (double q : {0.5411961, 1.3065630}) {
    Biquad fl = HighPassStage(s.rate, corner, q), fr = fl;
    for (float& v : out.l) v = float(fl.Run(v));
    for (float& v : out.r) v = float(fr.Run(v));
  }
  return out;
}

double Percentile(std::vector<double> values, double p, double floor) {
  values.erase(std::remove_if(values.begin(), values.end(), [&](double v) { return v <= floor; }), values.end());
  if (values.empty()) return kSilence;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5))];
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ReadWave(const std::string& path, Stereo& s) {
  const std::vector<uint8_t> b = ReadFile(path);
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
  int channels = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | uint32_t(b[at + 7]) << 24;
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 16 <= b.size()) {
      channels = b[at + 10];
      s.rate = b[at + 12] | b[at + 13] << 8 | b[at + 14] << 16;
    } else if (std::memcmp(&b[at], "data", 4) == 0 && channels > 0) {
      const size_t n = std::min<size_t>(size, b.size() - at - 8) / 2;
      s.l.clear();
      s.r.clear();
      for (size_t i = 0; i + channels <= n; i += channels) {
        const float l = int16_t(b[at + 8 + 2 * i] | b[at + 9 + 2 * i] << 8) / 32768.0f;
        const float r = channels > 1 ? int16_t(b[at + 10 + 2 * i] | b[at + 11 + 2 * i] << 8) / 32768.0f : l;
        s.l.push_back(l);
        s.r.push_back(r);
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace mix
