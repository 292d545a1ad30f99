// The final mix: the limiter that guards it, and how the effect component gives out voices.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sound/limiter.h"
#include "platform/system.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const int kCeiling = int(32768 * std::pow(10.0, -1.2 / 20));  // 28430

// Interleaved stereo: a 1 kHz tone of the given amplitudes, left and right.
std::vector<int16_t> Tone(double seconds, int left, int right) {
  const int n = int(seconds * 44100);
  std::vector<int16_t> s;
  for (int i = 0; i < n; ++i) {
    const double v = std::sin(2 * kPi * 1000 * i / 44100.0);
    s.push_back(int16_t(std::lround(left * v)));
    s.push_back(int16_t(std::lround(right * v)));
  }
  return s;
}

// Runs the limiter over the signal in blocks of 1024 frames, as the mixer hands them over.
std::vector<int16_t> Limited(plat::Limiter& l, std::vector<int16_t> s) {
  for (size_t at = 0; at < s.size(); at += 2048)
    l.Run(s.data() + at, int(std::min<size_t>(2048, s.size() - at) / 2));
  return s;
}

TEST(Limiter, LeavesAQuietMixAsItIsOnlyLate) {
  plat::Limiter l(2, 44100);
  const std::vector<int16_t> in = Tone(0.5, 20000, -12000);
  const std::vector<int16_t> out = Limited(l, in);
  const size_t lag = 2 * (plat::Limiter::kLookahead - 1);
  for (size_t i = lag; i < in.size(); ++i) ASSERT_EQ(out[i], in[i - lag]) << i;
  EXPECT_EQ(l.FramesLimited(), 0);
  EXPECT_EQ(l.Engagements(), 0);
}

TEST(Limiter, HoldsPeaksUnderTheCeilingOnBothSidesAndLetsGoAfterwards) {
  plat::Limiter l(2, 44100);
  std::vector<int16_t> in = Tone(0.2, 32000, 16000);  // the left side 0.2 dB under full scale
  const size_t loud = in.size();
  const std::vector<int16_t> after = Tone(0.6, 8000, 8000);
  in.insert(in.end(), after.begin(), after.end());
  const std::vector<int16_t> out = Limited(l, in);
  const size_t lag = 2 * (plat::Limiter::kLookahead - 1);
  double left = 0, right = 0;
  for (size_t i = lag; i < loud; i += 2) {
    ASSERT_LE(std::abs(out[i]), kCeiling + 1) << i;
    left = std::max(left, double(std::abs(out[i])));
    right = std::max(right, double(std::abs(out[i + 1])));
  }
  EXPECT_NEAR(left / right, 2.0, 0.01);  // both sides come down together: the picture holds
  EXPECT_NEAR(l.DeepestDb(), 20 * std::log10(double(kCeiling) / 32000), 0.05);
  EXPECT_EQ(l.Engagements(), 1);  // one loud passage, caught once
  // 0.4 s after the loud part the quiet one comes out whole again.
  const size_t back = loud + lag + 2 * 44100 * 4 / 10;
  for (size_t i = back; i < out.size(); ++i) ASSERT_NEAR(out[i], in[i - lag], 2) << i;
}

TEST(Limiter, MakesUpTheMixersHeadroomAndHoldsWhatWouldHaveOverflowed) {
  // The mixer sums its sources at half level; the limiter doubles them back.
  plat::Limiter l(2, 44100, plat::Limiter::kCeilingDb, 2.0);
  std::vector<int16_t> in = Tone(0.3, 10000, -6000);
  const size_t quiet = in.size();
  const std::vector<int16_t> loud = Tone(0.3, 24000, 12000);  // twice that is +3.3 dBFS
  in.insert(in.end(), loud.begin(), loud.end());
  const std::vector<int16_t> out = Limited(l, in);
  const size_t lag = 2 * (plat::Limiter::kLookahead - 1);
  for (size_t i = lag; i < quiet; ++i) ASSERT_EQ(out[i], 2 * in[i - lag]) << i;
  for (size_t i = quiet; i < out.size(); ++i) ASSERT_LE(std::abs(out[i]), kCeiling + 1) << i;
  EXPECT_EQ(l.Engagements(), 1);
  EXPECT_NEAR(l.DeepestDb(), 20 * std::log10(kCeiling / 48000.0), 0.05);
  EXPECT_EQ(l.FramesClipped(), 0);
}

TEST(Limiter, ANoisyClippedMixNeverComesOutAtFullScale) {
  plat::Limiter l(2, 44100);
  std::vector<int16_t> in;
  uint32_t x = 1;
  for (int i = 0; i < 44100; ++i) {
    x = x * 1664525u + 1013904223u;
    const int16_t v = (x >> 16) & 1 ? 32767 : int16_t((x >> 16) - 32768);
    in.push_back(v);
    in.push_back(int16_t(-v));
  }
  for (int16_t v : Limited(l, in)) ASSERT_LE(std::abs(int(v)), kCeiling + 1);
  EXPECT_GT(l.FramesLimited(), 40000);
  EXPECT_GT(l.FramesClipped(), 20000);  // and it tells that the sum had overflowed
}

TEST(EffectVoices, AHandleAskedForAgainWhileItSoundsStaysOneVoice) {
  const std::string wav = testing::TempDir() + "/voices.wav";
  {
    // One second of a quiet tone, 16-bit mono at 22050 Hz.
    std::ofstream f(wav, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t n = 22050;
    f << "RIFF";
    u32(36 + 2 * n);
    f << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    f << "data";
    u32(2 * n);
    for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t(3000 * std::sin(2 * kPi * 440 * i / 22050.0))));
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::Audio a = plat::MakeAudio(false);
  if (a.effects->Init() != 1) GTEST_SKIP() << "no audio device, not even the dummy one";
  int32_t ufo = a.effects->Load(wav);
  ASSERT_GT(ufo, 0);
  std::vector<int32_t> rockets;
  for (int i = 0; i < 3; ++i) rockets.push_back(a.effects->Duplicate(ufo));
  // A second of contact asks for the sound 25 times: one voice sounds.
  for (int i = 0; i < 25; ++i) a.effects->Play(ufo, 0);
  EXPECT_EQ(Mix_Playing(-1), 1);
  // Duplicated handles are voices of their own, and each of them stays one too.
  for (int32_t& r : rockets) a.effects->Play(r, 0);
  for (int32_t& r : rockets) a.effects->Play(r, 0);
  EXPECT_EQ(Mix_Playing(-1), 4);
  std::remove(wav.c_str());
}

}  // namespace
