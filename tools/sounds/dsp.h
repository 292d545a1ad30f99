#pragma once
// Small building blocks for synthesising the game's effects: noise, oscillators, filters and
// level helpers. Everything is deterministic so the same build gives the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dsp {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

// xorshift32: tiny, fast and the same everywhere.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [-1, 1).
  double White() { return Next() / 2147483648.0 - 1.0; }
  // Uniform in [0, 1).
  double Unit() { return Next() / 4294967296.0; }
  // Integrated white noise kept from drifting: the deep rumble of explosions.
  double Brown() {
    brown_ = (brown_ + 0.02 * White()) * 0.998;
    return brown_ * 3.5;
  }

 private:
  uint32_t state_;
  double brown_ = 0;
};

// A phase accumulator; the caller gives the frequency of every sample so glides are free.
class Phase {
 public:
  double Step(double freq, double rate) {
    phase_ += freq / rate;
    phase_ -= std::floor(phase_);
    return phase_;
  }
  double Sine(double freq, double rate) { return std::sin(kTwoPi * Step(freq, rate)); }
  // Saw and square are band-limited with polyBLEP so high notes do not alias into whistles.
  double Saw(double freq, double rate) {
    const double p = Step(freq, rate);
    return 2 * p - 1 - Blep(p, freq / rate);
  }
  double Square(double freq, double rate, double duty = 0.5) {
    const double p = Step(freq, rate);
    const double dt = freq / rate;
    double v = p < duty ? 1.0 : -1.0;
    v += Blep(p, dt);
    v -= Blep(std::fmod(p + 1 - duty, 1.0), dt);
    return v;
  }
  double Triangle(double freq, double rate) {
    const double p = Step(freq, rate);
    return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
  }

 private:
  // Polynomial correction of the step at a wrap, spread over one sample either side.
  static double Blep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
      t = (t - 1) / dt;
      return t * t + t + t + 1;
    }
    return 0;
  }
  double phase_ = 0;
};

// RBJ biquad whose coefficients may be changed every sample for sweeps.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  void Set(Kind kind, double freq, double q, double rate) {
    freq = std::clamp(freq, 10.0, rate * 0.45);
    const double w = kTwoPi * freq / rate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case Kind::LowPass:
        b0 = (1 - cw) / 2;
        b1 = 1 - cw;
        b2 = b0;
        break;
      case Kind::HighPass:
        b0 = (1 + cw) / 2;
        b1 = -(1 + cw);
        b2 = b0;
        break;
      case Kind::BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
    }
    const double a0 = 1 + alpha;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * cw / a0;
    a2_ = (1 - alpha) / a0;
  }
  double Run(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

inline size_t Samples(double seconds, double rate) { return static_cast<size_t>(std::lround(seconds * rate)); }

// Exponential decay with time constant tau, after a linear attack.
inline double AttackDecay(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// Adds src into dst from sample offset, growing dst as needed.
inline void MixInto(Buffer& dst, const Buffer& src, size_t offset, double gain = 1.0) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += static_cast<float>(src[i] * gain);
}

// Short linear fades so no effect starts or stops with a click.
inline void Fade(Buffer& b, double in_s, double out_s, double rate) {
  const size_t fi = std::min(b.size(), Samples(in_s, rate));
  const size_t fo = std::min(b.size(), Samples(out_s, rate));
  for (size_t i = 0; i < fi; ++i) b[i] *= static_cast<float>(i) / fi;
  for (size_t i = 0; i < fo; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / fo;
}

inline double Peak(const Buffer& b) {
  double p = 0;
  for (float s : b) p = std::max(p, static_cast<double>(std::fabs(s)));
  return p;
}

// Scales the buffer so its peak sits at the given level in dBFS.
inline void Normalise(Buffer& b, double peak_db) {
  const double p = Peak(b);
  if (p <= 0) return;
  const double g = std::pow(10.0, peak_db / 20.0) / p;
  for (float& s : b) s = static_cast<float>(s * g);
}

// Holds every peak under the ceiling (linear) with a smooth gain: each sample's gain is the
// lowest any sample within a millisecond needs, eased back over 30 ms and averaged, so loud
// moments are pressed down without the crackle of clipping.
inline void Limit(Buffer& b, double ceiling, double rate) {
  const size_t n = b.size(), reach = Samples(0.001, rate);
  std::vector<double> need(n), held(n);
  for (size_t i = 0; i < n; ++i) need[i] = std::fabs(b[i]) > ceiling ? ceiling / std::fabs(b[i]) : 1.0;
  const double release = std::exp(-1.0 / (0.03 * rate));
  double last = 1;
  for (size_t i = 0; i < n; ++i) {
    double lowest = 1;
    for (size_t j = i > reach ? i - reach : 0; j <= std::min(n - 1, i + reach); ++j) lowest = std::min(lowest, need[j]);
    last = std::min(lowest, 1 - (1 - last) * release);
    held[i] = last;
  }
  for (size_t i = 0; i < n; ++i) {
    double sum = 0;
    size_t count = 0;
    for (size_t j = i > reach ? i - reach : 0; j <= std::min(n - 1, i + reach); ++j) sum += held[j], ++count;
    b[i] = static_cast<float>(b[i] * sum / count);
  }
}

// Removes any DC offset, which would otherwise waste headroom and thump on start.
inline void RemoveDc(Buffer& b) {
  double x1 = 0, y1 = 0;
  for (float& s : b) {
    const double y = s - x1 + 0.9995 * y1;
    x1 = s;
    y1 = y;
    s = static_cast<float>(y);
  }
}

}  // namespace dsp
