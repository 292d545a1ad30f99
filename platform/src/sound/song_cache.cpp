#include "sound/song_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/files.h"

namespace plat {

namespace {

// Raised whenever what a file holds or how it is laid out changes.
constexpr uint32_t kFormatVersion = 1;
constexpr char kMagic[8] = {'O', 'R', 'V', 'S', 'O', 'N', 'G', '\0'};
constexpr size_t kWriteFrames = 16384;  // 64 kB written at a time
constexpr size_t kFirstWriteFrames = 2048;  // until the file holds kWriteFrames frames
constexpr int64_t kAheadEvery = 65536;  // frames
constexpr off_t kAheadBytes = 1 << 20;

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Add(uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = (unsigned char)(v >> (8 * i));
    Add(b, 8);
  }
  void Add(const std::string& s) {
    Add(uint64_t(s.size()));
    Add(s.data(), s.size());
  }
};

void Put64(unsigned char* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = (unsigned char)(v >> (8 * i));
}
uint64_t Get64(const unsigned char* at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | at[i];
  return v;
}

// The header: magic, format version (4 bytes), rate (4), key, frames, end frame, and a
// check sum of the bytes before it; little-endian.
void MakeHeader(unsigned char* h, uint64_t key, int rate, int64_t frames, int64_t endFrame) {
  std::memcpy(h, kMagic, 8);
  Put64(h + 8, uint64_t(kFormatVersion) | uint64_t(uint32_t(rate)) << 32);
  Put64(h + 16, key);
  Put64(h + 24, uint64_t(frames));
  Put64(h + 32, uint64_t(endFrame));
  Fnv sum;
  sum.Add(h, 40);
  Put64(h + 40, sum.h);
}

std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

uint64_t SongKey(const std::vector<char>& song, const std::string& soundFont, const std::string& settings, int rate) {
  Fnv f;
  f.Add(uint64_t(kFormatVersion));
  f.Add(uint64_t(song.size()));
  f.Add(song.data(), song.size());
  f.Add(soundFont);
  struct stat st {};
  if (::stat(soundFont.c_str(), &st) == 0) {
    f.Add(uint64_t(st.st_size));
    f.Add(uint64_t(st.st_mtim.tv_sec));
    f.Add(uint64_t(st.st_mtim.tv_nsec));
  }
  f.Add(settings);
  f.Add(uint64_t(rate));
  return f.h;
}

std::string SongCachePath(const std::string& folder, const std::string& songPath, uint64_t key) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
  return folder + "/" + BaseName(songPath) + "-" + hex + ".pcm";
}

std::string SongCacheFolder() {
  const std::string base = UserFolder("XDG_CACHE_HOME", ".cache");
  return base.empty() ? "" : base + "/orvanto/songs";
}

SongStream::~SongStream() { Close(); }

void SongStream::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  frames_ = endFrame_ = 0;
}

bool SongStream::Open(const std::string& path, uint64_t key, int rate) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char h[kSongHeaderBytes], want[kSongHeaderBytes];
  struct stat st {};
  if (::pread(fd, h, sizeof h, 0) != ssize_t(sizeof h) || ::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  const int64_t frames = int64_t(Get64(h + 24)), endFrame = int64_t(Get64(h + 32));
  MakeHeader(want, key, rate, frames, endFrame);
  if (std::memcmp(h, want, sizeof h) != 0 || frames < 0 || endFrame < 0 || endFrame > frames ||
      st.st_size != off_t(kSongHeaderBytes + frames * 4)) {
    ::close(fd);
    return false;
  }
  // Read ahead of the device by the kernel, in the background.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(fd, 0, kAheadBytes, POSIX_FADV_WILLNEED);
  fd_ = fd;
  frames_ = frames;
  endFrame_ = endFrame;
  return true;
}

bool SongStream::OpenPart(int fd) {
  Close();
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return false;
  frames_ = endFrame_ = std::numeric_limits<int64_t>::max();
  return true;
}

void SongStream::SetLength(int64_t frames, int64_t endFrame) {
  frames_ = frames;
  endFrame_ = endFrame;
}

void SongStream::Read(int64_t frame, int16_t* out, int frames) {
  int done = 0;
  // Every 256 kB (1.5 s) the next megabyte is asked for, so that the device's reads find it in
  // memory even on a slow disk.
  if (fd_ >= 0 && frame / kAheadEvery != (frame + frames) / kAheadEvery)
    ::posix_fadvise(fd_, off_t(kSongHeaderBytes + (frame + frames) * 4), kAheadBytes, POSIX_FADV_WILLNEED);
  if (fd_ >= 0 && frame >= 0 && frame < frames_) {
    const int want = int(std::min<int64_t>(frames, frames_ - frame));
    const ssize_t got = ::pread(fd_, out, size_t(want) * 4, off_t(kSongHeaderBytes + frame * 4));
    done = got > 0 ? int(got / 4) : 0;
  }
  std::memset(out + 2 * done, 0, size_t(frames - done) * 4);
}

SongWriter::SongWriter(std::string path, uint64_t key, int rate)
    : path_(std::move(path)), temp_(path_ + ".part" + std::to_string(::getpid())), key_(key), rate_(rate) {
  const std::string folder = path_.substr(0, path_.find_last_of('/'));
  if (!MakeFolders(folder)) return;
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  // The header is written last, when the length is known.
  const unsigned char none[kSongHeaderBytes] = {};
  if (::write(fd_, none, sizeof none) != ssize_t(sizeof none)) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
  }
  buffer_.reserve(2 * kWriteFrames);
}

SongWriter::~SongWriter() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
}

bool SongWriter::Flush() {
  const char* p = reinterpret_cast<const char*>(buffer_.data());
  size_t left = buffer_.size() * 2;
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  buffer_.clear();
  return true;
}

bool SongWriter::Add(const int16_t* stereo, int frames) {
  if (fd_ < 0) return false;
  buffer_.insert(buffer_.end(), stereo, stereo + 2 * frames);
  frames_ += frames;
  const size_t most = frames_ <= int64_t(kWriteFrames) ? kFirstWriteFrames : kWriteFrames;
  return buffer_.size() < 2 * most || Flush();
}

bool SongWriter::Finish(int64_t endFrame) {
  if (fd_ < 0 || !Flush()) return false;
  unsigned char h[kSongHeaderBytes];
  MakeHeader(h, key_, rate_, frames_, endFrame);
  const bool written = ::pwrite(fd_, h, sizeof h, 0) == ssize_t(sizeof h);
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!written || !closed || ::rename(temp_.c_str(), path_.c_str()) != 0) {
    ::unlink(temp_.c_str());
    return false;
  }
  // The renderings of this song's earlier bytes (or of another soundfont) go.
  const size_t slash = path_.find_last_of('/');
  const std::string folder = path_.substr(0, slash), mine = path_.substr(slash + 1);
  const std::string stem = mine.substr(0, mine.size() - std::strlen("0123456789abcdef.pcm"));
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != mine && name.size() == mine.size() && name.compare(0, stem.size(), stem) == 0 &&
          name.compare(name.size() - 4, 4, ".pcm") == 0)
        ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(d);
  }
  return true;
}

}  // namespace plat
