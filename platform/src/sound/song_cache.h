#pragma once
// The songs rendered once: the synthesiser's output of a whole song, 16-bit stereo at the
// device's rate, kept in a file of the user's cache folder ($XDG_CACHE_HOME/orvanto/songs/)
// and streamed from there by later plays, so that a song costs the synthesiser only the
// first time it plays. A file belongs to one song's bytes, one soundfont file, the
// synthesiser's settings and one rate; a file of another key, a damaged header or a short
// file is not used (the song is rendered again).
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// What the rendering of a song depends on, as one number: the song's bytes, the soundfont
// (its path, size and change time), the synthesis settings, the rate and the file format.
uint64_t SongKey(const std::vector<char>& song, const std::string& soundFont, const std::string& settings, int rate);

// The cache file of a song: "<folder>/<song name without extension>-<key in hex>.pcm".
std::string SongCachePath(const std::string& folder, const std::string& songPath, uint64_t key);

// The cache folder of the game's songs ($XDG_CACHE_HOME/orvanto/songs, else
// ~/.cache/orvanto/songs); empty when there is no user folder. Not made here.
std::string SongCacheFolder();

// A rendering read back in small pieces; nothing of it is held in memory.
class SongStream {
 public:
  SongStream() = default;
  ~SongStream();
  SongStream(const SongStream&) = delete;
  SongStream& operator=(const SongStream&) = delete;

  // Opens the file when its header is whole and of this key and rate and its length matches.
  bool Open(const std::string& path, uint64_t key, int rate);
  // A rendering still being written, read through its own copy of `fd`: its length is not
  // known (Frames() and EndFrame() are the largest number) until SetLength gives it, and the
  // reader must not read past what the writer has written.
  bool OpenPart(int fd);
  void SetLength(int64_t frames, int64_t endFrame);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int64_t Frames() const { return frames_; }        // the stereo frames held, the tail included
  int64_t EndFrame() const { return endFrame_; }    // where the song's last event was played
  // Stereo frames from `frame` on into `out`; past the end (or on a failing read) silence.
  void Read(int64_t frame, int16_t* out, int frames);

 private:
  int fd_ = -1;
  int64_t frames_ = 0, endFrame_ = 0;
};

// Writes a rendering into a temporary file beside the cache file and puts it in place whole
// when it is done; a file that cannot be written leaves nothing behind.
class SongWriter {
 public:
  SongWriter(std::string path, uint64_t key, int rate);
  ~SongWriter();  // an unfinished file is removed
  SongWriter(const SongWriter&) = delete;
  SongWriter& operator=(const SongWriter&) = delete;

  bool Ok() const { return fd_ >= 0; }
  const std::string& TempPath() const { return temp_; }
  // Adds frames; they are written in pieces (small ones at the file's start, so that a
  // reader of the growing file gets its first frames soon).
  bool Add(const int16_t* stereo, int frames);
  int64_t Written() const { return frames_ - int64_t(buffer_.size() / 2); }  // in the file
  bool Flush();
  // Writes the header and renames the file into place; older renderings of the same song
  // name in the folder are removed.
  bool Finish(int64_t endFrame);

 private:
  std::string path_, temp_;
  uint64_t key_;
  int rate_;
  int fd_ = -1;
  int64_t frames_ = 0;
  std::vector<int16_t> buffer_;
};

inline constexpr int kSongHeaderBytes = 48;

}  // namespace plat
