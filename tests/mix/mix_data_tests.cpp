// The made sounds and songs measured as the game plays them: the songs through the game's own
// synthesiser and TimGM6mb at its gain, the effects at volume 100. The songs sit at -20 LUFS; their loud
// moments reach about -18, and every effect has to carry 4 LU above that.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "loudness.h"
#include "song_render.h"

namespace {

std::string InGame(const std::string& name) { return std::string(GAME_FOLDER) + "/" + name; }

class Effect : public testing::TestWithParam<const char*> {};

TEST_P(Effect, CarriesOverTheMusicAlsoOnSmallSpeakersAndLeavesHeadroom) {
  mix::Stereo s;
  ASSERT_TRUE(mix::ReadWave(InGame(GetParam()), s));
  ASSERT_GT(s.l.size(), 100u);
  const double loud = mix::MaxLoudness(s, 0.4);
  EXPECT_GE(loud, -14.0) << "lost under the music";
  EXPECT_LE(loud, -9.0) << "far louder than the other effects";
  // Small speakers play nothing under 250 Hz: a thump without a crack vanishes there.
  EXPECT_LE(loud - mix::MaxLoudness(mix::HighPass(s, 250), 0.4), 6.0);
  // The music's peaks come on top: an effect keeps 3 dB clear of full scale.
  EXPECT_LE(mix::PeakDb(s), -3.0 + 0.05);
}

INSTANTIATE_TEST_SUITE_P(Sounds, Effect, testing::ValuesIn(mix::kEffectFiles), [](const auto& info) {
  std::string name = info.param;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

class Song : public testing::TestWithParam<const char*> {};

TEST_P(Song, SitsAtTheGameLevelEvenlyWithTheTuneOnTop) {
  const std::string path = InGame(GetParam());
  const mix::Stereo s = mix::RenderSong(path, -1);
  ASSERT_GT(s.Seconds(), 60);
  const double lufs = mix::Integrated(s);
  EXPECT_NEAR(lufs, -20.0, 1.0);
  EXPECT_EQ(mix::ClippedSamples(s), 0);
  // Its rare peaks (the drums on a full chord) keep 2 dB clear; the mixer sums the music and
  // the effects with 6 dB of headroom, and the limiter catches what a pile-up brings over.
  EXPECT_LE(mix::PeakDb(s), -2.0);
  // No section falls away from the song, and none climbs faster than a crescendo.
  const auto sections = mix::SongSections(mix::ReadFile(InGame(GetParam())));
  ASSERT_GE(sections.size(), 4u);
  for (size_t i = 0; i < sections.size(); ++i) {
    const double end = i + 1 < sections.size() ? sections[i + 1].first : s.Seconds();
    EXPECT_GE(mix::Integrated(mix::Slice(s, sections[i].first, end)) - lufs, -6.0) << sections[i].second;
  }
  const std::vector<double> st = mix::WindowLoudness(s, 3.0, 0.1);
  for (size_t i = 30; i + 10 < st.size(); ++i) {
    if (st[i] <= lufs - 20) continue;  // the silence before the first notes
    ASSERT_LE(st[i + 10] - st[i], 3.0) << "at " << i / 10.0 << " s";
  }
  // Each part alone: the melody (channel 1) is the loudest, and every other within 12 LU of it.
  const double melody = mix::Integrated(mix::RenderSong(path, 0));
  for (int channel : {1, 2, 3, 9}) {
    const double part = mix::Integrated(mix::RenderSong(path, channel));
    if (part <= mix::kSilence) continue;  // a part the song does not have
    EXPECT_LT(part, melody) << "channel " << channel + 1;
    EXPECT_GE(part, melody - 12.0) << "channel " << channel + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, Song, testing::ValuesIn(mix::kSongFiles), [](const auto& info) {
  std::string name = info.param;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
