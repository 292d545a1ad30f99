// The meter against signals whose loudness is known from the standard's own test signals.
#include <gtest/gtest.h>

#include <cmath>

#include "loudness.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

mix::Stereo Sine(double freq, double dbfs, double seconds, bool right = true) {
  mix::Stereo s;
  const size_t n = size_t(seconds * s.rate);
  const double a = std::pow(10.0, dbfs / 20);
  for (size_t i = 0; i < n; ++i) {
    const float v = float(a * std::sin(2 * kPi * freq * i / s.rate));
    s.l.push_back(v);
    s.r.push_back(right ? v : 0.0f);
  }
  return s;
}

void Append(mix::Stereo& a, const mix::Stereo& b) {
  a.l.insert(a.l.end(), b.l.begin(), b.l.end());
  a.r.insert(a.r.end(), b.r.begin(), b.r.end());
}

TEST(Loudness, StereoToneAtMinus23dBfsReadsMinus23Lufs) {
  // A 1 kHz tone in both channels reads its level in LUFS; in one channel 3 LU less.
  EXPECT_NEAR(mix::Integrated(Sine(1000, -23, 20)), -23.0, 0.1);
  EXPECT_NEAR(mix::Integrated(Sine(1000, -23, 20, false)), -26.0, 0.1);
  EXPECT_NEAR(mix::Integrated(Sine(1000, -33, 20)), -33.0, 0.1);
}

TEST(Loudness, HighTonesWeighMoreAndDeepOnesLess) {
  // The K-weighting's response (from the standard's 48 kHz filters): +0.70 dB at 1 kHz,
  // +3.97 dB at 4 kHz and -3.93 dB at 50 Hz.
  const double at1k = mix::Integrated(Sine(1000, -20, 5));
  EXPECT_NEAR(mix::Integrated(Sine(4000, -20, 5)) - at1k, 3.27, 0.1);
  EXPECT_NEAR(mix::Integrated(Sine(50, -20, 5)) - at1k, -4.63, 0.1);
}

TEST(Loudness, GatesLeaveSilenceAndFarQuieterPartsOut) {
  // The standard's case: 10 s at -36, 60 s at -23, 10 s at -36 dBFS reads -23 LUFS.
  mix::Stereo s = Sine(1000, -36, 10);
  Append(s, Sine(1000, -23, 60));
  Append(s, Sine(1000, -36, 10));
  EXPECT_NEAR(mix::Integrated(s), -23.0, 0.1);
  mix::Stereo quiet = Sine(1000, -23, 5);
  Append(quiet, Sine(1000, -200, 20));
  EXPECT_NEAR(mix::Integrated(quiet), -23.0, 0.2);  // the blocks across the edge count too
  EXPECT_EQ(mix::Integrated(Sine(1000, -200, 5)), mix::kSilence);
}

TEST(Loudness, LoudestWindowFollowsTheLoudPart) {
  mix::Stereo s = Sine(1000, -40, 3);
  Append(s, Sine(1000, -10, 0.5));
  Append(s, Sine(1000, -40, 3));
  EXPECT_NEAR(mix::MaxLoudness(s, 0.4), -10.0, 0.2);
  // A sound shorter than the window is measured over its own length.
  EXPECT_NEAR(mix::MaxLoudness(Sine(1000, -10, 0.05), 0.4), -10.0, 0.3);
}

TEST(Loudness, PeaksAndClipsAreCountedInSamples) {
  const std::vector<uint8_t> raw{0xff, 0x7f, 0x00, 0x00, 0x00, 0x40, 0x01, 0x80, 0x00, 0x80, 0x00, 0x00};
  const mix::Stereo s = mix::FromS16(raw, 44100);
  ASSERT_EQ(s.l.size(), 3u);
  EXPECT_EQ(mix::ClippedSamples(s), 3);  // 32767, -32767 and -32768; 16384 is 6 dB under
  EXPECT_NEAR(mix::PeakDb(mix::Slice(s, 1 / 44100.0, 2 / 44100.0)), 20 * std::log10(32767 / 32768.0), 1e-3);
  EXPECT_NEAR(mix::PeakDb(Sine(1000, -6, 0.1)), -6.0, 0.01);
}

TEST(Loudness, HighPassKeepsTheMiddleAndTakesTheBass) {
  struct Case {
    double freq, lost_min, lost_max;
  };
  const Case cases[] = {{60, 40, 60}, {125, 20, 26}, {250, 2, 4}, {1000, -0.1, 0.1}};
  for (const Case& c : cases) {
    const mix::Stereo s = Sine(c.freq, -20, 2);
    const double lost = mix::MaxLoudness(s, 1) - mix::MaxLoudness(mix::Slice(mix::HighPass(s, 250), 0.5, 2), 1);
    EXPECT_GE(lost, c.lost_min) << c.freq;
    EXPECT_LE(lost, c.lost_max) << c.freq;
  }
}

}  // namespace
