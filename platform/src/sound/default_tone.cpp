#include "sound/default_tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

std::vector<int16_t> DefaultToneSamples() {
  const int n = kDefaultToneRate * 15 / 100;
  std::vector<int16_t> s(size_t(n), 0);
  const double attack = 0.004 * kDefaultToneRate;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kDefaultToneRate;
    const double in = std::min(1.0, i / attack);
    const double out = double(n - 1 - i) / (n - 1);  // reaches 0 at the last sample
    const double env = in * out * std::exp(-18.0 * t);
    const double w = 2 * std::numbers::pi * t;
    const double v = 0.75 * std::sin(w * 880) + 0.25 * std::sin(w * 1320);
    s[size_t(i)] = int16_t(std::lround(9000 * env * v));
  }
  return s;
}

std::vector<uint8_t> DefaultToneWave() {
  const std::vector<int16_t> samples = DefaultToneSamples();
  std::vector<uint8_t> f;
  f.reserve(44 + samples.size() * 2);
  auto text = [&](const char* t) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(t[i]));
  };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    f.push_back(uint8_t(v));
    f.push_back(uint8_t(v >> 8));
  };
  const uint32_t bytes = uint32_t(samples.size() * 2);
  text("RIFF");
  u32(36 + bytes);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kDefaultToneRate);
  u32(kDefaultToneRate * 2);
  u16(2);
  u16(16);
  text("data");
  u32(bytes);
  for (int16_t v : samples) u16(uint16_t(v));
  return f;
}

}  // namespace plat
