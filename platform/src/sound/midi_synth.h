#pragma once
// The songs' synthesiser: FluidSynth with the soundfont, driven by the MCI verbs and rendered
// by whoever pulls the samples (the sound device's thread). Nothing here touches SDL, so it
// renders the same with no device at all.
//
// With a cache folder, a song is synthesised only once: its first play renders it whole, on a
// thread of its own and many times faster than it plays, into the cache (song_cache.h), and
// plays from that rendering as it is written; every later play streams the finished file. So
// one synthesiser is alive at a time, and every play gives the same samples. A folder that
// cannot be written leaves the songs synthesised live, as with no folder. FluidSynth itself is
// loaded only when a song must be synthesised (fluid_api.h).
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

#include "sound/song_cache.h"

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
  // When it is made, the cache folder is tidied (TidySongCache) and kept under `cacheLimit`.
  MidiSynth(std::string soundFont, int sampleRate, std::string cacheFolder = "",
            int64_t cacheLimit = kSongCacheLimitBytes);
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
  // song that plays now comes from its finished cache file, or from its rendering as it is
  // made; the blocks played silent because that rendering was behind (none is expected).
  bool WaitRendered(double seconds);
  bool Streaming();
  bool FromRendering();
  int64_t LateBlocks();

  // The settings the rendering depends on, as the cache keys them.
  static std::string SynthesisSettings();

 private:
  struct Song {
    std::vector<char> bytes;
    std::string path;  // the cache file ("" with no cache)
    uint64_t key = 0;
    bool tried = false;  // a rendering into the cache was made or attempted
  };
  // A song's rendering into the cache, shared by the thread that makes it and the player
  // that may play it as it grows: `written` frames of it are in the file, in its first
  // `bytes` bytes. Should the file stop taking them (a full disk), the rest of the song is
  // kept in `spill` as it is synthesised, a little ahead of the player: the song plays on
  // with no gap, from the file and then from there.
  struct Rendering {
    std::string alias;
    uint64_t key = 0;
    std::vector<char> bytes;
    std::unique_ptr<SongWriter> out;  // the renderer's
    int readFd = -1;                  // the growing file, for the player
    std::atomic<int64_t> written{0}, bytesWritten{0};
    std::atomic<bool> cancel{false};  // another song's first play needs the renderer
    bool spilling = false;            // m_ guards these four
    std::deque<int16_t> spill;        // stereo frames from spillFrom on
    int64_t spillFrom = 0, spillEnd = 0;
    ~Rendering();
  };

  void Load();         // the loading thread
  void StartLive();    // a fresh start of current_ by the live synthesiser; m_ held, loaded
  void Renderings();   // the cache's rendering thread
  bool RenderInto(Rendering& job, int64_t* endFrame);
  std::shared_ptr<Rendering> Renders(const std::string& alias, uint64_t key);  // m_ held
  // A new rendering of the song into its cache file; null when the file cannot be made.
  std::shared_ptr<Rendering> Begin(const std::string& alias, Song& song, std::unique_ptr<SongWriter> out);  // m_ held
  void StreamInto(int16_t* stereo, int frames);  // m_ held
  // The cache file of the song that plays when a page of it failed its check sum (to be
  // removed, and the song rendered again at its next play), else ""; m_ held.
  std::string TakeDamaged();
  void Drop(const std::string& alias);  // Close's work; m_ held

  const std::string soundFont_, cacheFolder_;
  const int rate_;
  const int64_t cacheLimit_;
  std::mutex m_;
  std::condition_variable ready_;
  std::thread loader_, renderer_;
  bool loading_ = false, loaded_ = false;
  std::unique_ptr<SongEngine> live_;
  std::map<std::string, Song> songs_;
  std::string current_;   // the alias that was played last (its player may be pending)
  bool paused_ = false;   // stopped by "stop", as opposed to finished

  // The song played from its rendering: the finished file, or the one being made (feed_).
  std::unique_ptr<SongStream> stream_;
  bool streaming_ = false;
  bool streamDamaged_ = false;  // a page of the finished file played failed its check sum
  std::shared_ptr<Rendering> feed_;
  int64_t late_ = 0;
  int64_t pos_ = 0;      // the next frame of the song
  int64_t stopAt_ = 0;   // where "stop" paused it; the fade-out reads on from there
  int fadeOut_ = 0, fadeIn_ = 0;  // frames left of either
  std::vector<int16_t> block_;

  std::deque<std::shared_ptr<Rendering>> jobs_;
  std::shared_ptr<Rendering> active_;  // the one being made
  bool rendering_ = false;
  std::atomic<bool> quit_{false};
  std::condition_variable rendered_;
  std::condition_variable spillRoom_;  // the player has taken frames of a spilled rendering
};

}  // namespace plat
