// The songs' synthesiser, rendered without a device: what "play", "stop" and "close" do to
// the samples, and the rate doubling that follows the synthesiser.
#include "sound/midi_synth.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <random>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <functional>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using plat::MidiSynth;

constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A one-track standard MIDI file: `notes` piano notes of 60, each held one second, 480 ticks
// to the beat at 120 beats a minute (so 960 ticks a second).
std::string WriteSong(const std::string& name, int notes, int key = 60) {
  std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
  std::vector<unsigned char> t;
  auto delta = [&](unsigned v) {
    unsigned char b[4];
    int n = 0;
    b[n++] = v & 0x7f;
    while (v >>= 7) b[n++] = 0x80 | (v & 0x7f);
    while (n) t.push_back(b[--n]);
  };
  for (int i = 0; i < notes; ++i) {
    delta(0);
    t.insert(t.end(), {0x90, (unsigned char)key, 100});
    delta(960);
    t.insert(t.end(), {0x80, (unsigned char)key, 0});
  }
  delta(0);
  t.insert(t.end(), {0xff, 0x2f, 0x00});
  std::ofstream f(path, std::ios::binary);
  const unsigned char head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0, 'M', 'T', 'r', 'k'};
  f.write(reinterpret_cast<const char*>(head), sizeof head);
  const unsigned len = unsigned(t.size());
  const unsigned char l[] = {(unsigned char)(len >> 24), (unsigned char)(len >> 16), (unsigned char)(len >> 8),
                             (unsigned char)len};
  f.write(reinterpret_cast<const char*>(l), 4);
  f.write(reinterpret_cast<const char*>(t.data()), std::streamsize(t.size()));
  return path;
}

// A standard MIDI file of the given tracks' event bytes (delta times included); `extra` is a
// chunk of another kind put before the tracks.
std::vector<char> Smf(const std::vector<std::vector<unsigned char>>& tracks, bool extra = false) {
  std::vector<unsigned char> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, (unsigned char)tracks.size(), 0x01, 0xe0};
  auto chunk = [&](const char* kind, const std::vector<unsigned char>& body) {
    f.insert(f.end(), kind, kind + 4);
    const size_t n = body.size();
    f.insert(f.end(), {(unsigned char)(n >> 24), (unsigned char)(n >> 16), (unsigned char)(n >> 8), (unsigned char)n});
    f.insert(f.end(), body.begin(), body.end());
  };
  if (extra) chunk("XFIH", {0xc0, 0x05, 0xc0, 0x06});
  for (const auto& t : tracks) chunk("MTrk", t);
  return std::vector<char>(f.begin(), f.end());
}

TEST(SongPrograms, FindsTheInstrumentsASongSelects) {
  const struct {
    const char* what;
    std::vector<char> song;
    std::vector<int> programs;
  } cases[] = {
      {"one program change", Smf({{0, 0xc0, 40, 0, 0xff, 0x2f, 0}}), {40}},
      {"the drum channel is of bank 128", Smf({{0, 0xc9, 0, 0, 0xc1, 3}}), {128 * 128, 3}},
      {"a bank select before it", Smf({{0, 0xb1, 0, 1, 0, 0xc1, 5, 0, 0xc2, 5}}), {128 + 5, 5}},
      {"running status, each once", Smf({{0, 0xc0, 10, 0, 11, 0, 10, 0, 0x90, 60, 100, 0x81, 0x00, 60, 0}}), {10, 11}},
      {"meta and system exclusive events are passed over",
       Smf({{0, 0xff, 0x03, 3, 0xc0, 1, 2, 0, 0xf0, 2, 0xc0, 7, 0, 0xc0, 9}}), {9}},
      {"every track, other chunks passed over", Smf({{0, 0xc0, 1}, {0, 0xc5, 2}}, true), {1, 2}},
      {"a cut-off file gives what was read", Smf({{0, 0xc0, 1, 0, 0xc1, 2, 0, 0xc2}}), {1, 2}},
      {"no song at all", std::vector<char>{'M', 'T', 'r', 'k', 0x7f, 0, 0, 0, 0x00, 0x45}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::SongPrograms(c.song), c.programs) << c.what;
}

// The loudest sample of `seconds` of stereo output.
int Peak(MidiSynth& s, double seconds, int rate = 44100) {
  std::vector<int16_t> buf(2 * 1024);
  int peak = 0;
  for (int done = 0; done < int(seconds * rate); done += 1024) {
    s.Render(buf.data(), 1024, 2);
    for (int16_t v : buf) peak = std::max(peak, std::abs(int(v)));
  }
  return peak;
}

struct SynthFixture : ::testing::Test {
  void SetUp() override {
    if (!std::ifstream(kFont)) GTEST_SKIP() << "no soundfont at " << kFont;
    song = WriteSong("notes.mid", 20);
  }
  void TearDown() override { std::remove(song.c_str()); }
  std::string song;
};

TEST_F(SynthFixture, PlayStopAndResume) {
  MidiSynth s(kFont, 44100);
  ASSERT_TRUE(s.Open("orvmid1", song));
  EXPECT_EQ(Peak(s, 0.2), 0) << "opened, not played";
  s.Play("orvmid1");
  ASSERT_TRUE(s.WaitReady(10));
  EXPECT_GT(Peak(s, 0.5), 300);
  s.Stop("orvmid1");
  Peak(s, 1.5);  // the released note dies away
  EXPECT_EQ(Peak(s, 0.3), 0) << "stopped";
  EXPECT_FALSE(s.Sounding());
  s.Play("orvmid1");  // goes on where it stopped
  EXPECT_TRUE(s.Sounding());
  EXPECT_GT(Peak(s, 0.5), 300);
  s.Close("orvmid1");
  Peak(s, 0.1);
  EXPECT_EQ(Peak(s, 0.3), 0) << "closed";
  s.Play("orvmid1");  // the alias is gone
  EXPECT_EQ(Peak(s, 0.3), 0);
}

TEST_F(SynthFixture, OpenRefusesTakenAliasesAndNonSongs) {
  MidiSynth s(kFont, 44100);
  std::string junk = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_junk.mid";
  std::ofstream(junk) << "RIFF this is no song at all";
  EXPECT_TRUE(s.Open("orvmid1", song));
  EXPECT_FALSE(s.Open("orvmid1", song)) << "the alias is taken";
  EXPECT_FALSE(s.Open("orvmid2", junk));
  EXPECT_FALSE(s.Open("orvmid3", song + ".missing"));
  s.Play("orvmid2");
  s.Play("orvmid3");
  EXPECT_FALSE(s.WaitReady(0.05) && s.Sounding());
  std::remove(junk.c_str());
}

TEST_F(SynthFixture, AFinishedSongStartsAfreshAndAnotherReplacesIt) {
  std::string shortSong = WriteSong("short.mid", 1);
  MidiSynth s(kFont, 44100);
  ASSERT_TRUE(s.Open("a", shortSong));
  ASSERT_TRUE(s.Open("b", song));
  s.Play("a");
  ASSERT_TRUE(s.WaitReady(10));
  Peak(s, 6);  // one second of note, its release, and the synthesiser's wait at the end
  EXPECT_FALSE(s.Sounding());
  EXPECT_EQ(Peak(s, 0.3), 0);
  s.Stop("a");  // a finished song is not paused: the next play starts it again
  s.Play("a");
  EXPECT_GT(Peak(s, 0.5), 300);
  s.Play("b");
  EXPECT_TRUE(s.Sounding());
  s.Stop("a");  // not the one that plays: nothing happens
  EXPECT_TRUE(s.Sounding());
  std::remove(shortSong.c_str());
}

// The soundfont's samples are read per instrument: a song of another instrument than the
// piano that every channel starts with sounds from its first note.
TEST_F(SynthFixture, ASongsOwnInstrumentSounds) {
  std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_strings.mid";
  auto bytes = Smf({{0, 0xc0, 48, 0, 0x90, 64, 100, 0x87, 0x40, 0x80, 64, 0, 0, 0xff, 0x2f, 0}});
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  MidiSynth s(kFont, 44100);
  ASSERT_TRUE(s.Open("a", path));
  s.Play("a");
  ASSERT_TRUE(s.WaitReady(10));
  EXPECT_GT(Peak(s, 0.5), 300);
  std::remove(path.c_str());
}

// The synthesiser runs at half the device's rate and the doubling filter fills the samples
// between: a held 440 Hz note must come out as 440 Hz at the device's rate, with no image
// of it near 22050 - 440 Hz.
TEST_F(SynthFixture, DoubledRateKeepsThePitch) {
  std::string a4 = WriteSong("a4.mid", 3, 69);
  MidiSynth s(kFont, 44100);
  ASSERT_TRUE(s.Open("a", a4));
  s.Play("a");
  ASSERT_TRUE(s.WaitReady(10));
  Peak(s, 0.3);  // past the attack
  std::vector<int16_t> buf(2 * 8192);
  s.Render(buf.data(), 8192, 2);
  auto power = [&](double f) {  // one DFT bin of the left side
    double re = 0, im = 0;
    for (int i = 0; i < 8192; ++i) {
      re += buf[size_t(2 * i)] * std::cos(2 * M_PI * f * i / 44100);
      im += buf[size_t(2 * i)] * std::sin(2 * M_PI * f * i / 44100);
    }
    return re * re + im * im;
  };
  const double tone = power(440), image = power(22050 - 440), off = power(620);
  EXPECT_GT(tone, 100 * off) << "the note is not at 440 Hz";
  EXPECT_GT(tone, 1000 * image) << "the doubling leaves an image of the note";
  std::remove(a4.c_str());
}

}  // namespace

namespace {

// Every frame of a song until it has ended and rests, pulled as the device pulls it but much
// faster than it plays: a block that finds the song's rendering behind must be silent and
// lose nothing (the song waits for it), and is left out here.
std::vector<int16_t> Pull(MidiSynth& s, double seconds) {
  std::vector<int16_t> all, buf(2 * 1024);
  for (int done = 0; done < int(seconds * 44100);) {
    const int64_t late = s.LateBlocks();
    s.Render(buf.data(), 1024, 2);
    if (s.LateBlocks() != late) {
      EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](int16_t v) { return v == 0; })) << "a late block sounds";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    all.insert(all.end(), buf.begin(), buf.end());
    done += 1024;
  }
  return all;
}

// How far the kept rendering is from the synthesiser's own samples: the difference's energy
// against the song's, in dB (the codec's noise lies under the music, where it is not heard).
double DifferenceDb(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double diff = 0, sig = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    diff += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    sig += double(b[i]) * b[i];
  }
  return 10 * std::log10((diff + 1) / (sig + 1));
}

// The energy of each block of 1024 frames.
std::vector<double> BlockEnergy(const std::vector<int16_t>& s) {
  std::vector<double> e;
  for (size_t at = 0; at + 2048 <= s.size(); at += 2048) {
    double sum = 0;
    for (size_t i = at; i < at + 2048; ++i) sum += double(s[i]) * s[i];
    e.push_back(sum / 2048);
  }
  return e;
}

// The whole song synthesised live, with no cache.
std::vector<int16_t> LiveRendering(const std::string& song, double seconds) {
  MidiSynth s(kFont, 44100);
  s.Open("a", song);
  s.Play("a");
  s.WaitReady(10);
  return Pull(s, seconds);
}

struct CacheFixture : SynthFixture {
  void SetUp() override {
    SynthFixture::SetUp();
    if (IsSkipped()) return;
    folder = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_songs";
    std::filesystem::remove_all(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    SynthFixture::TearDown();
  }
  // Plays the song once with the cache (rendering it) and returns its cache files.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    if (std::filesystem::is_directory(folder))
      for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().string());
    return names;
  }
  std::string folder;
};

// A song's first play plays its rendering as it is made, and every later play streams the
// finished file: the same samples each time, and the live synthesiser's but for the codec's
// noise well under them.
TEST_F(CacheFixture, TheRenderingSoundsAsTheLiveSong) {
  const std::vector<int16_t> live = LiveRendering(song, 24);
  std::vector<int16_t> first;
  {
    MidiSynth s(kFont, 44100, folder);
    ASSERT_TRUE(s.Open("a", song));
    s.Play("a");
    EXPECT_TRUE(s.FromRendering());
    ASSERT_TRUE(s.WaitReady(10));
    first = Pull(s, 2);
    EXPECT_TRUE(s.Sounding());
    ASSERT_TRUE(s.WaitRendered(60));
    EXPECT_TRUE(Files().size() == 1u && Files()[0].find(".tmp-") == std::string::npos);
    const std::vector<int16_t> rest = Pull(s, 22);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_LT(DifferenceDb(first, live), -20) << "the first play differs from the live song";
    EXPECT_FALSE(s.Sounding()) << "the song has ended";
  }
  ASSERT_EQ(Files().size(), 1u);
  // The file holds about a ninth of the song's 16-bit samples.
  EXPECT_LT(std::filesystem::file_size(Files()[0]), 24 * 44100 * 4 / 6);
  MidiSynth s(kFont, 44100, folder);
  ASSERT_TRUE(s.Open("a", song));
  s.Play("a");
  EXPECT_TRUE(s.Streaming());
  EXPECT_TRUE(s.Sounding());
  const std::vector<int16_t> later = Pull(s, 24);
  first.resize(later.size());
  EXPECT_TRUE(later == first) << "a later play differs from the first";
  EXPECT_FALSE(s.Sounding()) << "the song has ended";
  s.Play("a");  // a finished song starts afresh
  EXPECT_TRUE(s.Sounding());
}

// A cache file is used only when it is whole and of this song, soundfont and settings;
// otherwise the song plays live and is rendered again. A folder that cannot be written
// leaves the song live.
TEST_F(CacheFixture, OnlyAWholeFileOfTheSameSongIsUsed) {
  const struct {
    const char* what;
    std::function<void(const std::string& file)> harm;
    bool streams, rendersAgain;
  } cases[] = {
      {"whole", [](const std::string&) {}, true, false},
      {"a damaged header",
       [](const std::string& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(30);
         io.put('\x5a');
       },
       false, true},
      {"cut short", [](const std::string& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) - 4); },
       false, true},
      {"only a header", [](const std::string& f) { std::filesystem::resize_file(f, plat::kSongHeaderBytes); }, false,
       true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder);
    {
      MidiSynth s(kFont, 44100, folder);
      s.Open("a", song);
      s.Play("a");
      ASSERT_TRUE(s.WaitRendered(60)) << c.what;
    }
    ASSERT_EQ(Files().size(), 1u) << c.what;
    const std::string file = Files()[0];
    c.harm(file);
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", song);
    s.Play("a");
    EXPECT_EQ(s.Streaming(), c.streams) << c.what;
    EXPECT_EQ(s.FromRendering(), !c.streams) << c.what;
    ASSERT_TRUE(s.WaitRendered(60));
    ASSERT_EQ(Files().size(), 1u) << c.what;
    EXPECT_EQ(std::filesystem::file_size(file) > size_t(plat::kSongHeaderBytes) + 44100 * 4, true) << c.what;
    EXPECT_GT(Peak(s, 0.5), 300) << c.what;
  }
}

TEST_F(CacheFixture, AnotherSongOrSoundfontIsRenderedAnew) {
  {
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", song);
    s.Play("a");
    ASSERT_TRUE(s.WaitRendered(60));
  }
  const std::vector<std::string> before = Files();
  ASSERT_EQ(before.size(), 1u);
  // The player replaces the song with another of the same name: its rendering replaces the old.
  std::string other = WriteSong("notes.mid", 19, 62);
  {
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", other);
    s.Play("a");
    EXPECT_FALSE(s.Streaming());
    ASSERT_TRUE(s.WaitRendered(60));
  }
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_NE(Files()[0], before[0]);
  // The same song with another soundfont file: keyed apart.
  const std::string font = folder + "/../" + std::to_string(getpid()) + "_font.sf2";
  std::filesystem::copy_file(kFont, font, std::filesystem::copy_options::overwrite_existing);
  EXPECT_NE(plat::SongKey({'M'}, kFont, "x", 44100), plat::SongKey({'M'}, font, "x", 44100));
  EXPECT_NE(plat::SongKey({'M'}, kFont, "x", 44100), plat::SongKey({'M'}, kFont, "y", 44100));
  EXPECT_NE(plat::SongKey({'M'}, kFont, "x", 44100), plat::SongKey({'M'}, kFont, "x", 48000));
  MidiSynth s(font, 44100, folder);
  s.Open("a", other);
  s.Play("a");
  EXPECT_FALSE(s.Streaming());
  std::filesystem::remove(font);
}

TEST_F(CacheFixture, AFolderThatCannotBeWrittenLeavesTheSongLive) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/file") << "not a folder";
  MidiSynth s(kFont, 44100, folder + "/file/songs");
  s.Open("a", song);
  s.Play("a");
  ASSERT_TRUE(s.WaitReady(10));
  ASSERT_TRUE(s.WaitRendered(60));
  EXPECT_FALSE(s.Streaming() || s.FromRendering());
  EXPECT_GT(Peak(s, 1), 300);
  EXPECT_EQ(Files().size(), 1u) << "nothing but the file";
}

// The program ending in the middle of a rendering leaves no part of it behind.
TEST_F(CacheFixture, AnEndDuringTheRenderingLeavesNothing) {
  const std::string longSong = WriteSong("long.mid", 600);
  {
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", longSong);
    s.Play("a");
    Pull(s, 0.2);
  }
  EXPECT_TRUE(Files().empty());
  std::remove(longSong.c_str());
}

// Stopping a song played from its rendering (the finished file, or the one being made on its
// first play) fades it out; playing it again goes on from where it stopped.
TEST_F(CacheFixture, StopAndResumeOfARendering) {
  std::vector<std::vector<int16_t>> afters;
  for (const bool firstPlay : {true, false}) {
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", song);
    s.Play("a");
    ASSERT_EQ(s.FromRendering(), firstPlay);
    ASSERT_TRUE(s.WaitReady(10));
    Pull(s, 1);
    s.Stop("a");
    EXPECT_FALSE(s.Sounding());
    Pull(s, 0.15);  // the fade
    EXPECT_EQ(Peak(s, 0.3), 0) << "stopped";
    s.Play("a");
    afters.push_back(Pull(s, 1));
    ASSERT_TRUE(s.WaitRendered(60));
  }
  // After the short fade-in, the song from the frame where it stopped.
  MidiSynth s(kFont, 44100, folder);
  s.Open("a", song);
  s.Play("a");
  ASSERT_TRUE(s.Streaming());
  const std::vector<int16_t> whole = Pull(s, 3);
  const size_t from = 2 * 1024 * size_t((44100 + 1023) / 1024), skip = 2 * 441;
  for (const auto& after : afters) {
    ASSERT_GT(whole.size(), from + after.size());
    EXPECT_TRUE(std::equal(after.begin() + long(skip), after.end(), whole.begin() + long(from + skip)));
  }
}

// One song is rendered at a time: another song's first play takes the renderer from a song
// that no longer plays, whose unfinished file goes; that song is rendered at its next play.
TEST_F(CacheFixture, AnotherFirstPlayTakesTheRenderer) {
  const std::string longSong = WriteSong("long.mid", 600);
  const std::vector<int16_t> live = LiveRendering(song, 24);
  MidiSynth s(kFont, 44100, folder);
  s.Open("long", longSong);
  s.Open("a", song);
  s.Play("long");
  ASSERT_TRUE(s.WaitReady(10));
  Pull(s, 0.5);
  s.Play("a");
  ASSERT_TRUE(s.FromRendering());
  ASSERT_TRUE(s.WaitReady(10));
  EXPECT_LT(DifferenceDb(Pull(s, 24), live), -20);
  ASSERT_TRUE(s.WaitRendered(60));
  ASSERT_EQ(Files().size(), 1u) << "the song's file alone";
  s.Play("long");
  EXPECT_TRUE(s.FromRendering()) << "rendered again";
  std::remove(longSong.c_str());
}

// Hostile caches. A rendering with damaged pages is never heard: each block of it is no louder
// than the same block of the whole file (the damaged ones are silent), and the song is rendered
// again at its next play.
TEST_F(CacheFixture, DamagedPagesAreNeverHeardAndTheSongIsRenderedAgain) {
  const struct {
    const char* what;
    double from, to;  // the share of the file's bytes overwritten
    bool random;      // random bytes, else each byte's lowest bit flipped
  } cases[] = {
      {"random bytes over the middle third", 1 / 3.0, 2 / 3.0, true},
      {"one bit of a few bytes of the middle", 0.5, 0.5001, false},
      {"random bytes over the end", 0.8, 1.0, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder);
    std::vector<int16_t> whole;
    {
      MidiSynth s(kFont, 44100, folder);
      s.Open("a", song);
      s.Play("a");
      ASSERT_TRUE(s.WaitRendered(60)) << c.what;
      MidiSynth again(kFont, 44100, folder);
      again.Open("a", song);
      again.Play("a");
      ASSERT_TRUE(again.Streaming());
      whole = Pull(again, 24);
    }
    ASSERT_EQ(Files().size(), 1u);
    const std::string file = Files()[0];
    {
      const auto size = std::filesystem::file_size(file);
      std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
      std::mt19937 random(7);
      for (auto at = std::max<uintmax_t>(size_t(plat::kSongHeaderBytes), uintmax_t(size * c.from));
           at < std::min<uintmax_t>(size, uintmax_t(size * c.to) + 1); ++at) {
        io.seekg(std::streamoff(at));
        const int old = io.get();
        io.seekp(std::streamoff(at));
        io.put(char(c.random ? random() : (old ^ 1)));
      }
    }
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", song);
    s.Play("a");
    ASSERT_TRUE(s.Streaming()) << c.what << ": the header is whole";
    const std::vector<double> heard = BlockEnergy(Pull(s, 24)), clean = BlockEnergy(whole);
    ASSERT_EQ(heard.size(), clean.size());
    int silent = 0, louder = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
      silent += heard[i] == 0 && clean[i] > 0;
      louder += heard[i] > clean[i] * 1.2 + 100;  // (within 0.8 dB: a page's first samples after a gap)
    }
    EXPECT_EQ(louder, 0) << c.what;
    EXPECT_GT(silent, 0) << c.what << ": the damaged pages are silent";
    // The next play renders it again, into a whole file.
    s.Stop("a");
    s.Close("a");
    s.Open("a", song);
    s.Play("a");
    EXPECT_TRUE(s.FromRendering()) << c.what;
    ASSERT_TRUE(s.WaitRendered(60));
    MidiSynth after(kFont, 44100, folder);
    after.Open("a", song);
    after.Play("a");
    ASSERT_TRUE(after.Streaming()) << c.what;
    EXPECT_TRUE(Pull(after, 24) == whole) << c.what;
  }
}

// A cache folder that fills up in the middle of a first play (here a file size limit): the
// song plays on to its end with no gap, the same as the live synthesiser, and no file is left.
TEST_F(CacheFixture, AFullCacheFolderKeepsTheMusicPlaying) {
  const std::string longSong = WriteSong("full.mid", 30);
  const std::vector<int16_t> live = LiveRendering(longSong, 34);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto play = [&](rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", longSong);
    s.Play("a");
    s.WaitReady(10);
    const std::vector<int16_t> heard = Pull(s, 34);
    const std::vector<double> e = BlockEnergy(heard), want = BlockEnergy(live);
    int gaps = 0;
    for (size_t i = 0; i < std::min(e.size(), want.size()); ++i) gaps += e[i] == 0 && want[i] > 0;
    s.WaitRendered(60);
    const bool left = std::filesystem::exists(folder) && !std::filesystem::is_empty(folder);
    std::fprintf(stderr, "gaps %d difference %.1f dB late %lld left %d\n", gaps, DifferenceDb(heard, live),
                 static_cast<long long>(s.LateBlocks()), left);
    // (Blocks found late here are those pulled faster than a device pulls them.)
    return gaps == 0 && DifferenceDb(heard, live) < -20 && !left ? 0 : 1;
  };
  // Full before the stream's headers (the song plays live), within its first frames, and
  // four seconds in.
  for (const rlim_t bytes : {rlim_t(4 << 10), rlim_t(5 << 10), rlim_t(64 << 10)})
    EXPECT_EXIT(std::exit(play(bytes)), ::testing::ExitedWithCode(0), "gaps 0") << bytes;
  // Leaving such a song in the middle (closing it, or playing another) ends its rendering.
  for (const bool close : {true, false}) {
    auto leave = [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{64 << 10, 64 << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
      MidiSynth s(kFont, 44100, folder);
      s.Open("a", longSong);
      s.Open("b", song);
      s.Play("a");
      s.WaitReady(10);
      Pull(s, 8);  // past the four seconds the file took
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the renderer waits ahead
      if (close) s.Close("a");
      else s.Play("b");
      if (!close) Pull(s, 1);
      const bool ended = close ? s.WaitRendered(30) : (s.Close("b"), s.WaitRendered(30));
      std::fprintf(stderr, "ended %d\n", ended);
      return ended ? 0 : 1;
    };
    EXPECT_EXIT(std::exit(leave()), ::testing::ExitedWithCode(0), "ended 1") << close;
  }
  std::remove(longSong.c_str());
}

// A kill -9 in the middle of a first rendering leaves its temporary file; the next start
// removes it, with those of the older form whose process is gone and the older uncompressed
// renderings, and keeps what belongs to a program that still runs.
TEST_F(CacheFixture, AKillDuringTheRenderingLeavesNothingAfterTheNextStart) {
  const std::string longSong = WriteSong("long.mid", 600);
  const pid_t child = fork();
  if (child == 0) {
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", longSong);
    s.Play("a");
    for (;;) pause();
  }
  ASSERT_GT(child, 0);
  auto temporaries = [&] {
    int n = 0;
    for (const std::string& f : Files()) n += f.find(".tmp-" + std::to_string(child) + "-") != std::string::npos;
    return n;
  };
  for (int i = 0; i < 1000 && temporaries() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well into the rendering
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_EQ(temporaries(), 1) << "the kill left the rendering's temporary file";
  std::ofstream(folder + "/old-0123456789abcdef.pcm") << "an uncompressed rendering";
  std::ofstream(folder + "/old-0123456789abcdef.pcm.part" + std::to_string(child)) << "a dead program's part";
  const std::string running = folder + "/old-0123456789abcdef.pcm.part" + std::to_string(getpid());
  std::ofstream(running) << "a running program's part";
  { MidiSynth s(kFont, 44100, folder); }
  EXPECT_EQ(Files(), std::vector<std::string>{running});
  std::remove(longSong.c_str());
}

// A FIFO (or a folder) in place of a cached song is refused at once: "play" returns, the song
// plays from a new rendering, which replaces it.
TEST_F(CacheFixture, AFifoInPlaceOfACachedSongIsRefusedAtOnce) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
      {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder);
    {
      MidiSynth s(kFont, 44100, folder);
      s.Open("a", song);
      s.Play("a");
      ASSERT_TRUE(s.WaitRendered(60));
    }
    ASSERT_EQ(Files().size(), 1u);
    const std::string file = Files()[0];
    std::filesystem::remove(file);
    c.make(file);
    MidiSynth s(kFont, 44100, folder);
    s.Open("a", song);
    auto played = std::async(std::launch::async, [&] { s.Play("a"); });
    ASSERT_EQ(played.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.what << " blocks play";
    EXPECT_TRUE(s.FromRendering()) << c.what;
    ASSERT_TRUE(s.WaitReady(10));
    EXPECT_GT(Peak(s, 0.5), 300) << c.what;
    ASSERT_TRUE(s.WaitRendered(60));
    if (std::filesystem::is_directory(file)) continue;  // (a folder is not replaced by a rename)
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << c.what << " is replaced by the rendering";
  }
}

// The cache keeps under its limit: a new rendering makes room by removing the one played
// longest ago, never itself.
TEST_F(CacheFixture, TheCacheKeepsUnderItsLimitOldestPlayFirst) {
  const std::string b = WriteSong("b.mid", 20, 64), c = WriteSong("c.mid", 20, 67);
  auto render = [&](const std::string& path, int64_t limit) {
    MidiSynth s(kFont, 44100, folder, limit);
    s.Open("x", path);
    s.Play("x");
    ASSERT_TRUE(s.WaitRendered(60));
  };
  render(song, 64 << 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  render(b, 64 << 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  render(song, 64 << 20);  // played again: now b is the one played longest ago
  ASSERT_EQ(Files().size(), 2u);
  const auto one = std::filesystem::file_size(Files()[0]);
  render(c, int64_t(one * 5 / 2));  // room for two
  std::vector<std::string> names;
  for (const std::string& f : Files()) names.push_back(f.substr(f.find_last_of('/') + 1, f.find('-', f.find_last_of('/')) - f.find_last_of('/') - 1));
  std::sort(names.begin(), names.end());
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(names, (std::vector<std::string>{pid + "_c", pid + "_notes"}));
  std::remove(b.c_str());
  std::remove(c.c_str());
}

}  // namespace

namespace {

// Without the synthesiser's library the songs are silent, which one line says, and nothing
// else changes.
TEST_F(SynthFixture, AMissingLibraryLeavesTheMusicSilent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ORVANTO_FLUIDSYNTH", "libfluidsynth-missing.so.3", 1);
        MidiSynth s(kFont, 44100);
        s.Open("a", song);
        s.Play("a");
        const bool ready = s.WaitReady(10);
        std::exit(ready && Peak(s, 0.5) == 0 && !s.Sounding() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "orvanto: no music: libfluidsynth-missing.so.3");
}

}  // namespace
