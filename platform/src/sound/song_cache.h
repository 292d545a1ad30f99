#pragma once
// The songs rendered once: the synthesiser's output of a whole song at the device's rate,
// compressed with Ogg Vorbis (a thirteenth of its 16-bit samples, with no difference a
// listener hears: tools/mix's `orvanto_mix codec` measures it) and kept in a file of the user's
// cache folder ($XDG_CACHE_HOME/orvanto/songs/), streamed from there by later plays, so that a
// song costs the synthesiser only the first time it plays.
//
// A file belongs to one song's bytes, one soundfont file, the synthesiser's settings and one
// rate; a file of another key, a damaged header or a short file is not used (the song is
// rendered again). Every Ogg page (a few hundred milliseconds of music) carries a CRC32 that is
// checked as it is read: a page that fails it is never played (its samples are silent) and the
// stream is marked damaged, so that the song is rendered again.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct VorbisApi;

// The cache's own size limit: when a new rendering would make the folder's renderings take
// more, the ones played longest ago go first (the four songs of the game take about 15 MB).
inline constexpr int64_t kSongCacheLimitBytes = int64_t(64) << 20;

// The Vorbis quality the songs are kept at (libvorbis's scale; about 105 kbit/s for these
// songs, 10.9 MB for the four): the octave bands of every song's first minute stay within
// 0.35 dB of the synthesiser's own samples up to 16 kHz, its loudness within 0.05 LU. Higher
// qualities measure no closer (0.6: 15 MB, 0.27 dB).
inline constexpr float kSongQuality = 0.4f;

// What the rendering of a song depends on, as one number: the song's bytes, the soundfont
// (its path, size and change time), the synthesis settings, the rate and the file format.
uint64_t SongKey(const std::vector<char>& song, const std::string& soundFont, const std::string& settings, int rate);

// The cache file of a song: "<folder>/<song name without extension>-<key in hex>.song".
std::string SongCachePath(const std::string& folder, const std::string& songPath, uint64_t key);

// The cache folder of the game's songs ($XDG_CACHE_HOME/orvanto/songs, else
// ~/.cache/orvanto/songs); empty when there is no user folder. Not made here.
std::string SongCacheFolder();

// What the game does with the cache folder when it starts: the temporary files of renderings
// whose program was killed go (and those of the older `.pcm.partPID` form), renderings of the
// older uncompressed form (`.pcm`) go, and the folder is brought under `limitBytes`.
// Returns how many files went.
int TidySongCache(const std::string& folder, int64_t limitBytes);

// Removes the folder's renderings played longest ago (by their change time, which every play
// renews) until they take at most `limitBytes`; `keep` is never removed.
int LimitSongCache(const std::string& folder, int64_t limitBytes, const std::string& keep = "");

// 16-bit stereo into Ogg Vorbis pages, each handed to `sink` whole as it is made.
class VorbisEncoder {
 public:
  // `sink` returns false when the page could not be written: the encoder then stops.
  using Sink = std::function<bool(const unsigned char* head, long headBytes, const unsigned char* body, long bodyBytes,
                                  int64_t granule)>;
  VorbisEncoder(const VorbisApi& v, int rate, float quality, Sink sink);
  ~VorbisEncoder();
  VorbisEncoder(const VorbisEncoder&) = delete;
  VorbisEncoder& operator=(const VorbisEncoder&) = delete;

  bool Ok() const { return ok_; }
  // Adds frames; with `flushPages` every page is handed out at once, small as it may be (so
  // that a reader of a growing file gets its first frames soon).
  bool Add(const int16_t* stereo, int frames, bool flushPages);
  bool End();  // the last pages, the end of the stream marked

 private:
  bool Drain(bool flushPages);
  struct State;
  std::unique_ptr<State> s_;
  Sink sink_;
  bool ok_ = false;
};

// A rendering read back as it plays, decoded a page at a time: the decoded samples from a
// little before the place read (0.37 s at 44.1 kHz) to the end of the page read last are held,
// nothing more of the song.
class SongStream {
 public:
  SongStream();
  ~SongStream();
  SongStream(const SongStream&) = delete;
  SongStream& operator=(const SongStream&) = delete;

  // Opens the file when it is a regular file whose header is whole and of this key and rate,
  // its length matches and its stream's first pages are sound. `why` says why a file that is
  // there was refused when it is not a regular file (a FIFO, a folder, ...). The file's change
  // time is renewed: it has just been played.
  bool Open(const std::string& path, uint64_t key, int rate, std::string* why = nullptr);
  // A rendering still being written, read through its own copy of `fd`: its length is not
  // known (Frames() and EndFrame() are the largest number) until SetLength gives it, and the
  // reader reads no byte past what SetAvailable allows (the pages written whole).
  bool OpenPart(int fd);
  void SetAvailable(int64_t bytes) { available_ = bytes; }
  void SetLength(int64_t frames, int64_t endFrame);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int64_t Frames() const { return frames_; }        // the stereo frames held, the tail included
  int64_t EndFrame() const { return endFrame_; }    // where the song's last event was played
  // Stereo frames from `frame` on into `out`; past the end, on a failing read or where a page
  // failed its check sum, silence.
  void Read(int64_t frame, int16_t* out, int frames);
  // A page failed its check sum (or pages are missing): the file must be rendered again.
  bool Damaged() const { return damaged_; }

 private:
  struct Decoder;
  bool Start();          // a fresh decoder at the stream's start
  bool Pump();           // decodes one more page; false when there is none (yet)
  void Place(int64_t granule, bool eos);
  int fd_ = -1;
  int64_t frames_ = 0, endFrame_ = 0;
  int64_t bytes_ = 0;         // the stream's bytes in the file (after the header)
  int64_t available_ = 0;     // of them, the ones that may be read
  int64_t readAt_ = 0;        // the next byte to hand to the decoder
  bool damaged_ = false;
  std::unique_ptr<Decoder> d_;
  // Decoded stereo frames from bufStart_ on; the page being decoded is collected in page_.
  std::vector<int16_t> buf_, page_;
  int64_t bufStart_ = 0;
};

// Writes a rendering into a temporary file beside the cache file (TARGET.tmp-PID-XXXXXX) and
// puts it in place whole when it is done; a file that cannot be written leaves nothing behind.
class SongWriter {
 public:
  SongWriter(std::string path, uint64_t key, int rate, float quality = kSongQuality);
  ~SongWriter();  // an unfinished file is removed
  SongWriter(const SongWriter&) = delete;
  SongWriter& operator=(const SongWriter&) = delete;

  bool Ok() const { return fd_ >= 0; }
  const std::string& TempPath() const { return temp_; }
  // Adds frames; the pages are written as the encoder makes them (small ones at the start).
  // False once a write has failed (a full disk): nothing more is written.
  bool Add(const int16_t* stereo, int frames);
  int64_t Written() const { return writtenFrames_; }  // frames a reader can decode from the file
  int64_t WrittenBytes() const { return writtenBytes_; }  // the stream's bytes in the file
  // The frames added that the file does not hold (from Written() on), once a write failed.
  std::vector<int16_t> Unwritten() const { return {pending_.begin(), pending_.end()}; }
  // Ends the stream, writes the header and renames the file into place; older renderings of
  // the same song name in the folder are removed, and the folder is kept under `limitBytes`.
  // False when the stream could not be ended (Unwritten() then has the frames the file lacks)
  // or the file not put in place.
  bool Finish(int64_t endFrame, int64_t limitBytes = kSongCacheLimitBytes);

 private:
  bool Page(const unsigned char* head, long headBytes, const unsigned char* body, long bodyBytes, int64_t granule);
  std::string path_, temp_;
  uint64_t key_;
  int rate_;
  int fd_ = -1;
  int64_t frames_ = 0, writtenFrames_ = 0, writtenBytes_ = 0;
  std::deque<int16_t> pending_;  // the frames from writtenFrames_ on, until a page holds them
  std::unique_ptr<VorbisEncoder> enc_;
};

inline constexpr int kSongHeaderBytes = 56;

}  // namespace plat
