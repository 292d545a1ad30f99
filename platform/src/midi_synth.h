#pragma once
// The songs' synthesiser: FluidSynth with the soundfont, driven by the MCI verbs and rendered
// by whoever pulls the samples (the sound device's thread). Nothing here touches SDL, so it
// renders the same with no device at all.
//
// With a cache folder, a song is synthesised live only until it has been rendered once: its
// first play also renders it whole, ahead of time on a thread of its own, into the cache
// (song_cache.h), and every later play streams that file. The rendering is sample for sample
// what a fresh synthesiser gives, so a song that plays live as its synthesiser's first goes on
// from the file at the same sample once its rendering is done, and the live synthesiser is
// let go. FluidSynth itself is loaded only when a song must be synthesised (fluid_api.h).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "song_cache.h"

namespace plat {

// The music's level: the gain of the synthesiser's output before it is mixed with the
// effects (FluidSynth's own default is 0.2). At this gain the songs, whose channel volumes the
// composer sets, play at -20 LUFS, 4 LU and more under every effect (tools/mix measures it).
inline constexpr float kMusicSynthGain = 1.24f;

// The instruments a standard MIDI file selects, as bank * 128 + program, in the order of
// their first use: program changes on channel 10 are of the drum bank (128), on the others of
// the bank the bank-select controller gave. An unreadable file gives what was read before.
std::vector<int> SongPrograms(const std::vector<char>& bytes);

class SongEngine;

class MidiSynth {
 public:
  // `sampleRate` is the device's; from 44.1 kHz up the songs are synthesised at half of it
  // and doubled (see SongEngine). `cacheFolder` empty: every play is synthesised live.
  MidiSynth(std::string soundFont, int sampleRate, std::string cacheFolder = "");
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // "open": keeps the file's bytes under the alias; false (and nothing kept) when the alias
  // is taken or the file is not a standard MIDI file.
  bool Open(const std::string& alias, const std::string& path);
  // "play": a stopped song goes on where it stopped; a finished or another one starts afresh.
  // A song synthesised live waits silent at its start until the soundfont is read (on a
  // thread of its own, on the first such play).
  void Play(const std::string& alias);
  void Stop(const std::string& alias);  // pauses; the notes that sound are released
  void Close(const std::string& alias);

  // Interleaved 16-bit samples for `frames` frames of `channels` (1 or 2) channels, written
  // over `out`. Silence when no song plays.
  void Render(int16_t* out, int frames, int channels);

  // For the tests: whether a song's notes are being rendered, and waiting for the soundfont.
  bool Sounding();
  bool WaitReady(double seconds);
  // For the tests and tools: waits until no rendering into the cache is pending; whether the
  // song that plays now comes from its cache file.
  bool WaitRendered(double seconds);
  bool Streaming();

  // The settings the rendering depends on, as the cache keys them.
  static std::string SynthesisSettings();

 private:
  struct Song {
    std::vector<char> bytes;
    std::string path;  // the cache file ("" with no cache)
    uint64_t key = 0;
    bool tried = false;  // a rendering into the cache was made or attempted
  };
  struct Job {
    std::string alias, cachePath;
    uint64_t key;
    std::vector<char> bytes;
  };

  void Load();         // the loading thread
  void StartLive();    // a fresh start of current_ by the live synthesiser; m_ held, loaded
  void Renderings();   // the cache's rendering thread
  bool RenderInto(const Job& job);
  void StreamInto(int16_t* stereo, int frames);  // m_ held

  const std::string soundFont_, cacheFolder_;
  const int rate_;
  std::mutex m_;
  std::condition_variable ready_;
  std::thread loader_, renderer_;
  bool loading_ = false, loaded_ = false;
  std::unique_ptr<SongEngine> live_;
  std::map<std::string, Song> songs_;
  std::string current_;   // the alias that was played last (its player may be pending)
  bool paused_ = false;   // stopped by "stop", as opposed to finished

  // The live song since its start: frames handed out, and whether they are the song's own
  // from its start unbroken (no stop, and the synthesiser's first song), so that its
  // rendering can take over at that frame.
  int64_t liveFrames_ = 0;
  bool liveUnbroken_ = false;

  // The song played from its rendering.
  SongStream stream_;
  bool streaming_ = false;
  int64_t pos_ = 0;      // the next frame of the song
  int64_t stopAt_ = 0;   // where "stop" paused it; the fade-out reads on from there
  int fadeOut_ = 0, fadeIn_ = 0;  // frames left of either
  std::vector<int16_t> block_;

  std::deque<Job> jobs_;
  bool rendering_ = false;
  std::atomic<bool> quit_{false};
  std::condition_variable rendered_;
};

}  // namespace plat
