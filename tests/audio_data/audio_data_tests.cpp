// Checks the made wave sounds and songs in the game folder: they load, they are in range, and
// the songs last as long as the music rotation expects.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A file that can't be opened gives an empty vector, not an error. ParseWave then returns false
// and ParseSong throws at their size checks, so a missing file still fails its test.
std::vector<uint8_t> ReadAll(const std::string& name) {
  std::ifstream in(std::string(GAME_FOLDER) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number, as RIFF stores them, by starting at the last byte. The bytes 44 AC
// 00 00 give 0xAC44, or 44100. Reading past the end throws std::out_of_range through at().
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

// The big-endian counterpart, for MIDI files: the bytes 01 E0 give 480.
uint32_t Be(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

// --- Waves -----------------------------------------------------------------------------------

struct PcmWave {
  // channels stays 0 until a "fmt " chunk has been read, and ParseWave relies on that to spot a
  // missing one.
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Reads a RIFF WAVE the way a strict player would: every chunk size must fit the file.
bool ParseWave(const std::vector<uint8_t>& b, PcmWave& w) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  // The RIFF size leaves out its own 8-byte header, so a file of 1044 bytes must say 1036. A cut
  // file or extra bytes at the end fail here.
  if (Le(b, 4, 4) + 8 != b.size()) return false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Le(b, at + 4, 4);
    if (at + 8 + size > b.size()) return false;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (Le(b, at + 8, 2) != 1) return false;  // PCM only
      // Offsets count from the chunk's 8-byte header: format tag at 8, channels at 10, rate at 12
      // and bits per sample at 22.
      w.channels = static_cast<int>(Le(b, at + 10, 2));
      w.rate = static_cast<int>(Le(b, at + 12, 4));
      w.bits = static_cast<int>(Le(b, at + 22, 2));
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // Samples are read as 16-bit pairs whatever w.bits says; the test checks the bit depth
      // separately. An odd last byte is dropped.
      for (size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(static_cast<int16_t>(Le(b, at + 8 + i, 2)));
      // The data chunk ends the walk, so "fmt " must come before it. Otherwise channels is still 0
      // and the file is refused.
      return w.channels > 0;
    }
    // Chunks start on even offsets: one of size 5 takes 8 + 5 + 1 = 14 bytes. Without the pad byte
    // the next header would be read one byte early.
    at += 8 + size + (size & 1);
  }
  return false;
}

struct WaveCase {
  const char* file;
  double min_seconds, max_seconds;
  double max_peak;  // 3 dB under full scale: the music's peaks come on top
};

// Each row becomes one WaveFile test, and the mixer test loads the same list. easter.egg has to be
// a wave too, despite its extension.
const WaveCase kWaves[] = {
    {"chicken.wav", 0.6, 2.0, 0.71},  {"bomb.wav", 1.5, 2.6, 0.71},     {"rocket.wav", 0.2, 0.6, 0.71},
    {"ufo.wav", 0.1, 0.5, 0.71},      {"baf.wav", 0.1, 0.5, 0.71},      {"laser.wav", 0.2, 0.8, 0.71},
    {"welldone.wav", 1.0, 2.0, 0.71}, {"damage.wav", 1.0, 2.5, 0.71},   {"door.wav", 0.4, 1.5, 0.71},
    {"repair.wav", 0.5, 1.5, 0.71},   {"shield.wav", 0.6, 2.0, 0.71},   {"pick.wav", 0.08, 0.4, 0.71},
    {"peep.wav", 0.05, 0.3, 0.71},    {"click.wav", 0.01, 0.1, 0.71},   {"zarvell1.wav", 0.6, 3.5, 0.71},
    {"zarvell2.wav", 0.6, 3.5, 0.71}, {"quillon1.wav", 0.6, 3.5, 0.71}, {"quillon2.wav", 0.6, 3.5, 0.71},
    {"easter.egg", 2.0, 8.0, 0.71},
};

// GoogleTest finds this overload by the parameter's type and shows the file name instead of the
// struct's raw bytes.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.file; }

class WaveFile : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveFile, IsAudibleUnclippedPcmOfSensibleLength) {
  const WaveCase& c = GetParam();
  PcmWave w;
  ASSERT_TRUE(ParseWave(ReadAll(c.file), w)) << c.file;
  EXPECT_EQ(w.bits, 16);
  EXPECT_TRUE(w.channels == 1 || w.channels == 2);
  EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;
  // Stereo samples are interleaved, so the count is divided by the channels as well: 88200 samples
  // at 44100 Hz in stereo last one second.
  const double seconds = static_cast<double>(w.samples.size()) / (w.rate * w.channels);
  EXPECT_GE(seconds, c.min_seconds);
  EXPECT_LE(seconds, c.max_seconds);
  int peak = 0, clipped = 0;
  for (int16_t s : w.samples) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Both ends of the range count as clipped, -32767 as well as -32768, and a single such sample
    // fails the file.
    if (s >= 32767 || s <= -32767) ++clipped;
  }
  EXPECT_EQ(clipped, 0);
  // With a limit of 0.71 the highest peak that passes is 23265, as 0.71 * 32768 is 23265.28.
  EXPECT_LE(peak / 32768.0, c.max_peak);
  // How loud a sound is heard is measured in the mix suite; a steady tone levelled with the
  // others peaks lowest.
  EXPECT_GE(peak / 32768.0, 0.15) << "too quiet to hear in the mix";
}

// GoogleTest allows no dots or dashes in test names, so "easter.egg" becomes "easter_egg". Names
// must stay unique: two files differing only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Sounds, WaveFile, testing::ValuesIn(kWaves), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST(WaveFiles, AllLoadThroughTheMixer) {
  // Must come before SDL_Init, which picks the driver. The last argument 0 keeps a driver already
  // set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed, also when run by hand
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
  for (const WaveCase& c : kWaves) {
    // Needs the device opened above, because the mixer converts each wave to the device's format
    // while loading.
    Mix_Chunk* chunk = Mix_LoadWAV((std::string(GAME_FOLDER) + "/" + c.file).c_str());
    // A file that fails to load doesn't end the test, so the remaining files are still tried and
    // the mixer is closed.
    EXPECT_NE(chunk, nullptr) << c.file << ": " << Mix_GetError();
    if (chunk) Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  SDL_Quit();
}

// --- Songs -----------------------------------------------------------------------------------

struct SongSummary {
  int format = -1, tracks = 0;
  double seconds = 0;
  // Numbered 1 to 16 as musicians count them, one more than in the file, so drums are on 10.
  std::set<int> note_channels;
  bool balanced = true;  // every note that starts also stops
};

// Each byte carries seven bits, and a set high bit means another follows: 81 48 gives 1 * 128 + 72
// = 200. Moves at past the number; a fourth byte that still asks for more throws.
uint32_t VarLen(const std::vector<uint8_t>& b, size_t& at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = b.at(at++);
    v = (v << 7) | (c & 0x7f);
    if (!(c & 0x80)) return v;
  }
  throw std::runtime_error("variable-length number too long");
}

// Walks every event of the file; throws on anything malformed.
SongSummary ParseSong(const std::vector<uint8_t>& b) {
  SongSummary s;
  if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) != 0 || Be(b, 4, 4) != 6)
    throw std::runtime_error("no MThd header");
  s.format = static_cast<int>(Be(b, 8, 2));
  const uint32_t declared = Be(b, 10, 2);
  const uint32_t division = Be(b, 12, 2);
  // With the high bit clear, division is ticks per quarter note, which the sum of seconds below
  // depends on.
  if (division & 0x8000) throw std::runtime_error("SMPTE timing");
  // Microseconds per quarter note by tick, shared by all tracks because a tempo change in one
  // applies to the whole song. Until a file sets its own tempo, the MIDI default of 500000 holds.
  std::map<uint32_t, uint32_t> tempo{{0, 500000}};
  uint32_t end_tick = 0;
  size_t at = 14;
  while (at < b.size()) {
    if (std::memcmp(b.data() + at, "MTrk", 4) != 0) throw std::runtime_error("chunk is not MTrk");
    const size_t end = at + 8 + Be(b, at + 4, 4);
    if (end > b.size()) throw std::runtime_error("track runs past the file");
    ++s.tracks;
    // Counted per track, so a note has to stop in the track that started it.
    std::map<int, int> sounding;  // channel * 128 + key -> count
    uint32_t tick = 0;
    uint8_t status = 0;
    bool ended = false;
    for (at += 8; at < end && !ended;) {
      tick += VarLen(b, at);
      uint8_t first = b.at(at);
      if (first & 0x80) {
        status = first;
        ++at;
      } else if (status < 0x80 || status >= 0xf0) {
        throw std::runtime_error("data byte without status");
      }
      if (status == 0xff) {
        const uint8_t type = b.at(at++);
        const uint32_t len = VarLen(b, at);
        if (type == 0x51 && len == 3) tempo[tick] = Be(b, at, 3);
        if (type == 0x2f) ended = true;
        // Skips the body by its length, so meta events of other types need no handling.
        at += len;
        status = 0;
      } else if (status == 0xf0 || status == 0xf7) {
        at += VarLen(b, at);
        status = 0;
      } else {
        const int kind = status & 0xf0, ch = status & 0x0f;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        // A wrong count here would shift every event after it.
        const int data_bytes = kind == 0xc0 || kind == 0xd0 ? 1 : 2;
        const int key = b.at(at), vel = data_bytes == 2 ? b.at(at + 1) : 0;
        if (kind == 0x90 && vel > 0) {
          s.note_channels.insert(ch + 1);
          // Note on with velocity 0 means note off, hence the test on vel. A stop without a start
          // leaves -1, which also counts as unbalanced.
          ++sounding[ch * 128 + key];
        } else if (kind == 0x80 || (kind == 0x90 && vel == 0)) {
          --sounding[ch * 128 + key];
        }
        at += data_bytes;
      }
    }
    // End of Track must be the last event and finish exactly where the chunk's length says.
    if (!ended || at != end) throw std::runtime_error("track without a proper End of Track");
    for (const auto& [note, count] : sounding)
      if (count != 0) s.balanced = false;
    end_tick = std::max(end_tick, tick);
  }
  if (static_cast<uint32_t>(s.tracks) != declared) throw std::runtime_error("track count mismatch");
  // Seconds from the tempo map, up to the last End of Track.
  uint32_t prev_tick = 0, us = 500000;
  // Adds each stretch at the tempo in force before the change. With 480 ticks per quarter, a tempo
  // of 500000 that turns to 250000 at tick 960 and an end at 1920 give 1 + 0.5 = 1.5 seconds.
  // Changes at or after the end add nothing.
  for (const auto& [t, value] : tempo) {
    if (t >= end_tick) break;
    s.seconds += (t - prev_tick) * (us / 1e6) / division;
    prev_tick = t;
    us = value;
  }
  s.seconds += (end_tick - prev_tick) * (us / 1e6) / division;
  return s;
}

struct SongCase {
  const char* file;
  double seconds;  // how long the music rotation lets it play
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.file; }

class SongFile : public testing::TestWithParam<SongCase> {};

TEST_P(SongFile, IsAValidMultiTrackSongOfTheRotationLength) {
  const SongCase& c = GetParam();
  SongSummary s;
  // Also catches the out_of_range that at() throws when an event runs past the file.
  ASSERT_NO_THROW(s = ParseSong(ReadAll(c.file))) << c.file;
  EXPECT_EQ(s.format, 1);
  EXPECT_GE(s.tracks, 4);
  // Five seconds either way: a song listed at 179 may last from 174 to 184.
  EXPECT_NEAR(s.seconds, c.seconds, 5.0);
  EXPECT_TRUE(s.note_channels.count(10)) << "no drums on channel 10";
  EXPECT_GE(s.note_channels.size(), 4u) << "melody, harmony, bass and drums expected";
  EXPECT_TRUE(s.balanced) << "a note is left hanging";
}

const SongCase kSongs[] = {
    {"tarquel-the_sinister_maze.mid", 179},
    {"tarquel-jaywalkin.mid", 119},
    {"tarquel-the_chaos_warrior.mid", 200},
    {"tarquel-the_great_river_race.mid", 285},
};

INSTANTIATE_TEST_SUITE_P(Songs, SongFile, testing::ValuesIn(kSongs), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
