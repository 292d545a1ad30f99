#pragma once
// The songs' synthesiser: one FluidSynth instance with one copy of the soundfont for every
// song, driven by the MCI verbs and rendered by whoever pulls the samples (the sound
// device's thread). Nothing here touches SDL, so it renders the same with no device at all.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace plat {

// The music's level: the gain of the synthesiser's output before it is mixed with the
// effects (FluidSynth's own default is 0.2). At this gain the songs, whose channel volumes the
// composer sets, play at -20 LUFS, 4 LU and more under every effect (tools/mix measures it).
inline constexpr float kMusicSynthGain = 1.24f;

// The instruments a standard MIDI file selects, as bank * 128 + program, in the order of
// their first use: program changes on channel 10 are of the drum bank (128), on the others of
// the bank the bank-select controller gave. An unreadable file gives what was read before.
std::vector<int> SongPrograms(const std::vector<char>& bytes);

class MidiSynth {
 public:
  // `sampleRate` is the device's; from 44.1 kHz up the songs are synthesised at half of it
  // and doubled (see Render).
  MidiSynth(std::string soundFont, int sampleRate);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // "open": keeps the file's bytes under the alias; false (and nothing kept) when the alias
  // is taken or the file is not a standard MIDI file.
  bool Open(const std::string& alias, const std::string& path);
  // "play": a stopped song goes on where it stopped; a finished or another one starts afresh.
  // The soundfont is read on the first play, on a thread of its own: until it is in, the
  // music is silent and the song waits at its start.
  void Play(const std::string& alias);
  void Stop(const std::string& alias);  // pauses; the notes that sound are released
  void Close(const std::string& alias);

  // Interleaved 16-bit samples for `frames` frames of `channels` (1 or 2) channels, written
  // over `out`. Silence when no song plays.
  void Render(int16_t* out, int frames, int channels);

  // For the tests: whether a song's notes are being rendered, and waiting for the soundfont.
  bool Sounding();
  bool WaitReady(double seconds);

 private:
  void Load();             // the loading thread
  void StartCurrent();     // a fresh player for current_; m_ held, synth_ ready
  void Pin();              // holds the current song's instruments in memory; m_ held
  void DropPlayer();       // m_ held
  void Synthesise();       // one block into out_, at the device rate; m_ held

  static constexpr int kHalfTaps = 8;  // the doubling filter's taps on each side

  const std::string soundFont_;
  const int rate_;   // the device's
  const bool half_;  // synthesised at rate_ / 2
  std::mutex m_;
  std::condition_variable ready_;
  std::thread loader_;
  bool loading_ = false, loaded_ = false;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  _fluid_player_t* player_ = nullptr;
  int soundFontId_ = -1;
  std::vector<int> pinned_;  // the instruments held, as SongPrograms gives them
  std::map<std::string, std::vector<char>> songs_;
  std::string current_;   // the alias that was played last (its player may be pending)
  bool paused_ = false;   // stopped by "stop", as opposed to finished
  std::vector<float> left_, right_;
  std::vector<float> out_;      // interleaved stereo at the device rate, not yet handed out
  size_t outPos_ = 0;
  float history_[2][2 * kHalfTaps] = {};  // the last half-rate samples, per side
};

}  // namespace plat
