#include "sound/song_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/files.h"
#include "sound/vorbis_api.h"

namespace plat {

namespace {

// Raised whenever what a file holds or how it is laid out changes.
constexpr uint32_t kFormatVersion = 2;
constexpr char kMagic[8] = {'O', 'R', 'V', 'S', 'O', 'N', 'G', '\0'};
constexpr const char* kExtension = ".song";
constexpr int64_t kFlushedFrames = 16384;  // every page handed out at once until then
constexpr int kStreamSerial = 0x4f52564f;  // the same bytes for the same samples
constexpr int64_t kAheadEvery = 65536;     // frames
constexpr off_t kAheadBytes = 256 << 10;
// The decoded frames kept before the place read: a stopped song fades out over 0.12 s and
// goes on from where it stopped, so it reads back that far (0.12 s and a device's block, at
// up to 96 kHz). What lies before them is let go kDropFrames at a time.
constexpr int64_t kHistoryFrames = 16384, kDropFrames = 4096;
constexpr long kReadPiece = 16384;                // bytes read at a time
constexpr int64_t kMostReadPerBlock = 512 << 10;  // bytes searched for a page in one block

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

// The header: magic, format version (4 bytes), rate (4), key, frames, end frame, the Ogg
// stream's bytes that follow, and a check sum of the bytes before it; little-endian.
void MakeHeader(unsigned char* h, uint64_t key, int rate, int64_t frames, int64_t endFrame, int64_t bytes) {
  std::memcpy(h, kMagic, 8);
  Put64(h + 8, uint64_t(kFormatVersion) | uint64_t(uint32_t(rate)) << 32);
  Put64(h + 16, key);
  Put64(h + 24, uint64_t(frames));
  Put64(h + 32, uint64_t(endFrame));
  Put64(h + 40, uint64_t(bytes));
  Fnv sum;
  sum.Add(h, 48);
  Put64(h + 48, sum.h);
}

std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// "NAME-<16 hex digits>EXT": a rendering's file name (of this format or an older one).
bool IsRenderingName(const std::string& name, const std::string& ext) {
  if (name.size() < 18 + ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return false;
  const size_t at = name.size() - ext.size() - 17;
  if (name[at] != '-') return false;
  for (size_t i = at + 1; i < at + 17; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool WriteAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

}  // namespace

uint64_t SongKey(const std::vector<char>& song, const std::string& soundFont, const std::string& settings, int rate) {
  Fnv f;
  f.Add(uint64_t(kFormatVersion));
  f.Add(uint64_t(std::lrint(kSongQuality * 1000)));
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
  return folder + "/" + BaseName(songPath) + "-" + hex + kExtension;
}

std::string SongCacheFolder() {
  const std::string base = UserFolder("XDG_CACHE_HOME", ".cache");
  return base.empty() ? "" : base + "/orvanto/songs";
}

int LimitSongCache(const std::string& folder, int64_t limitBytes, const std::string& keep) {
  struct Entry {
    std::string path;
    int64_t bytes;
    timespec changed;
  };
  std::vector<Entry> files;
  int64_t total = 0;
  for (const std::string& name : FolderNames(folder)) {
    if (!IsRenderingName(name, kExtension)) continue;
    struct stat st {};
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({path, int64_t(st.st_size), st.st_mtim});
    total += int64_t(st.st_size);
  }
  std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
    return a.changed.tv_sec != b.changed.tv_sec ? a.changed.tv_sec < b.changed.tv_sec
                                                : a.changed.tv_nsec < b.changed.tv_nsec;
  });
  int removed = 0;
  for (const Entry& e : files) {
    if (total <= limitBytes) break;
    if (e.path == keep || !RemoveFile(e.path)) continue;
    total -= e.bytes;
    ++removed;
  }
  return removed;
}

int TidySongCache(const std::string& folder, int64_t limitBytes) {
  if (folder.empty()) return 0;
  int removed = RemoveStaleTemporaries(folder);
  for (const std::string& name : FolderNames(folder)) {
    bool old = IsRenderingName(name, ".pcm");  // the uncompressed renderings of before
    if (const size_t at = name.rfind(".pcm.part"); at != std::string::npos && at > 0) {
      const std::string pid = name.substr(at + 9);
      old = !pid.empty() && pid.size() < 10 && std::all_of(pid.begin(), pid.end(), ::isdigit) &&
            ProcessIsGone(std::stol(pid));
    }
    if (old && RemoveFile(folder + "/" + name)) ++removed;
  }
  return removed + LimitSongCache(folder, limitBytes);
}

// ---- The encoder

struct VorbisEncoder::State {
  explicit State(const VorbisApi& api) : v(api) {}
  ~State() {
    if (stream) v.stream_clear(&os);
    if (dsp) {
      v.block_clear(&block);
      v.dsp_clear(&vd);
    }
    v.comment_clear(&vc);
    v.info_clear(&vi);
  }
  const VorbisApi& v;
  vorbis_info vi{};
  vorbis_comment vc{};
  vorbis_dsp_state vd{};
  vorbis_block block{};
  ogg_stream_state os{};
  bool dsp = false, stream = false;
};

VorbisEncoder::VorbisEncoder(const VorbisApi& v, int rate, float quality, Sink sink)
    : s_(std::make_unique<State>(v)), sink_(std::move(sink)) {
  State& s = *s_;
  v.info_init(&s.vi);
  v.comment_init(&s.vc);
  if (v.encode_init_vbr(&s.vi, 2, rate, quality) != 0) return;
  v.comment_add_tag(&s.vc, "ENCODER", "orvanto");
  if (v.analysis_init(&s.vd, &s.vi) != 0) return;
  v.block_init(&s.vd, &s.block);
  s.dsp = true;
  v.stream_init(&s.os, kStreamSerial);
  s.stream = true;
  ogg_packet id, comments, books;
  if (v.analysis_headerout(&s.vd, &s.vc, &id, &comments, &books) != 0) return;
  v.stream_packetin(&s.os, &id);
  v.stream_packetin(&s.os, &comments);
  v.stream_packetin(&s.os, &books);
  ok_ = true;
  // The headers on pages of their own: the first samples' page follows them.
  ok_ = Drain(true);
}

VorbisEncoder::~VorbisEncoder() = default;

bool VorbisEncoder::Drain(bool flushPages) {
  State& s = *s_;
  const VorbisApi& v = s.v;
  while (v.analysis_blockout(&s.vd, &s.block) == 1) {
    v.analysis(&s.block, nullptr);
    v.bitrate_addblock(&s.block);
    ogg_packet op;
    while (v.bitrate_flushpacket(&s.vd, &op) == 1) v.stream_packetin(&s.os, &op);
  }
  ogg_page og;
  while (ok_ && (flushPages ? v.stream_flush(&s.os, &og) : v.stream_pageout(&s.os, &og)) != 0)
    ok_ = sink_(og.header, og.header_len, og.body, og.body_len, v.page_granulepos(&og));
  return ok_;
}

bool VorbisEncoder::Add(const int16_t* stereo, int frames, bool flushPages) {
  if (!ok_) return false;
  if (frames > 0) {
    float** in = s_->v.analysis_buffer(&s_->vd, frames);
    for (int i = 0; i < frames; ++i) {
      in[0][i] = float(stereo[2 * i]) / 32768.0f;
      in[1][i] = float(stereo[2 * i + 1]) / 32768.0f;
    }
    s_->v.analysis_wrote(&s_->vd, frames);
  }
  return Drain(flushPages);
}

bool VorbisEncoder::End() {
  if (!ok_) return false;
  s_->v.analysis_wrote(&s_->vd, 0);
  return Drain(true);
}

// ---- The stream

struct SongStream::Decoder {
  explicit Decoder(const VorbisApi& api) : v(api) {
    v.sync_init(&oy);
    v.info_init(&vi);
    v.comment_init(&vc);
  }
  ~Decoder() {
    if (dsp) {
      v.block_clear(&block);
      v.dsp_clear(&vd);
    }
    if (stream) v.stream_clear(&os);
    v.comment_clear(&vc);
    v.info_clear(&vi);
    v.sync_clear(&oy);
  }
  const VorbisApi& v;
  ogg_sync_state oy{};
  ogg_stream_state os{};
  vorbis_info vi{};
  vorbis_comment vc{};
  vorbis_dsp_state vd{};
  vorbis_block block{};
  int headers = 0;
  bool stream = false, dsp = false;
};

SongStream::SongStream() = default;
SongStream::~SongStream() { Close(); }

void SongStream::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  frames_ = endFrame_ = bytes_ = available_ = readAt_ = 0;
  damaged_ = false;
  d_.reset();
  buf_.clear();
  page_.clear();
  bufStart_ = 0;
}

bool SongStream::Start() {
  const VorbisApi* v = Vorbis();
  if (!v) return false;
  d_ = std::make_unique<Decoder>(*v);
  readAt_ = 0;
  buf_.clear();
  page_.clear();
  bufStart_ = 0;
  return true;
}

bool SongStream::Open(const std::string& path, uint64_t key, int rate, std::string* why) {
  Close();
  const int fd = OpenForReading(path, why);
  if (fd < 0) return false;
  unsigned char h[kSongHeaderBytes], want[kSongHeaderBytes];
  struct stat st {};
  if (::pread(fd, h, sizeof h, 0) != ssize_t(sizeof h) || ::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  const int64_t frames = int64_t(Get64(h + 24)), endFrame = int64_t(Get64(h + 32)), bytes = int64_t(Get64(h + 40));
  MakeHeader(want, key, rate, frames, endFrame, bytes);
  if (std::memcmp(h, want, sizeof h) != 0 || frames < 0 || endFrame < 0 || endFrame > frames || bytes <= 0 ||
      st.st_size != off_t(kSongHeaderBytes) + off_t(bytes)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  frames_ = frames;
  endFrame_ = endFrame;
  bytes_ = available_ = bytes;
  // The stream's headers must be sound; the samples' pages are checked as they play.
  if (!Start()) {
    Close();
    return false;
  }
  while (d_->headers < 3 && Pump()) {
  }
  if (d_->headers < 3 || damaged_) {
    Close();
    return false;
  }
  // Read ahead of the device by the kernel, in the background; the file has just been played.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(fd, 0, kAheadBytes, POSIX_FADV_WILLNEED);
  ::futimens(fd, nullptr);
  buf_.reserve(size_t(2 * (kHistoryFrames + kDropFrames + 16384)));
  return true;
}

bool SongStream::OpenPart(int fd) {
  Close();
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return false;
  frames_ = endFrame_ = bytes_ = std::numeric_limits<int64_t>::max();
  available_ = 0;
  if (!Start()) {
    Close();
    return false;
  }
  return true;
}

void SongStream::SetLength(int64_t frames, int64_t endFrame) {
  frames_ = frames;
  endFrame_ = endFrame;
}

bool SongStream::Pump() {
  Decoder& d = *d_;
  const VorbisApi& v = d.v;
  ogg_page og;
  for (int64_t searched = 0;;) {
    const int r = v.sync_pageout(&d.oy, &og);
    if (r == 1) break;
    if (r < 0) {  // bytes that are no page, or a page that fails its check sum
      damaged_ = true;
      continue;
    }
    const int64_t limit = std::min(available_, bytes_);
    if (readAt_ >= limit || searched >= kMostReadPerBlock) return false;
    const long want = long(std::min<int64_t>(kReadPiece, limit - readAt_));
    char* into = v.sync_buffer(&d.oy, want);
    const ssize_t got = into ? ::pread(fd_, into, size_t(want), off_t(kSongHeaderBytes + readAt_)) : -1;
    if (got <= 0) return false;
    v.sync_wrote(&d.oy, long(got));
    readAt_ += got;
    searched += got;
    if (frames_ != std::numeric_limits<int64_t>::max() && readAt_ / kAheadEvery != (readAt_ - got) / kAheadEvery)
      ::posix_fadvise(fd_, off_t(kSongHeaderBytes + readAt_), kAheadBytes, POSIX_FADV_WILLNEED);
  }
  if (!d.stream) {
    v.stream_init(&d.os, v.page_serialno(&og));
    d.stream = true;
  }
  if (v.stream_pagein(&d.os, &og) != 0) {  // a page of no stream of ours
    damaged_ = true;
    return true;
  }
  ogg_packet op;
  for (int r; (r = v.stream_packetout(&d.os, &op)) != 0;) {
    if (r < 0) {  // pages are missing: the samples between go silent (see Place)
      damaged_ = true;
      if (d.dsp) v.synthesis_restart(&d.vd);
      continue;
    }
    if (d.headers < 3) {
      if (v.synthesis_headerin(&d.vi, &d.vc, &op) != 0) {
        damaged_ = true;
        return false;
      }
      if (++d.headers == 3) {
        if (d.vi.channels != 2 || v.synthesis_init(&d.vd, &d.vi) != 0) {
          damaged_ = true;
          d.headers = 0;
          return false;
        }
        v.block_init(&d.vd, &d.block);
        d.dsp = true;
      }
      continue;
    }
    if (v.synthesis(&d.block, &op) != 0 || v.synthesis_blockin(&d.vd, &d.block) != 0) {
      damaged_ = true;
      v.synthesis_restart(&d.vd);
      continue;
    }
    float** pcm = nullptr;
    for (int n; (n = v.synthesis_pcmout(&d.vd, &pcm)) > 0;) {
      const size_t at = page_.size();
      page_.resize(at + size_t(2 * n));
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
          page_[at + size_t(2 * i + c)] = int16_t(std::lrint(std::clamp(pcm[c][i] * 32768.0f, -32768.0f, 32767.0f)));
      v.synthesis_read(&d.vd, n);
    }
  }
  if (const int64_t granule = v.page_granulepos(&og); d.headers == 3 && granule >= 0) Place(granule, v.page_eos(&og));
  return true;
}

// The samples decoded up to the end of a page go where the page says they end: after missing
// pages the frames between are silent, and the last page cuts the stream to its length.
void SongStream::Place(int64_t granule, bool eos) {
  const int64_t done = bufStart_ + int64_t(buf_.size() / 2), got = int64_t(page_.size() / 2);
  if (eos) {
    page_.resize(size_t(2 * std::clamp<int64_t>(granule - done, 0, got)));
  } else if (done + got < granule && granule - got - done <= std::min<int64_t>(frames_, int64_t(1) << 28)) {
    buf_.resize(buf_.size() + size_t(2 * (granule - got - done)), 0);
  }
  buf_.insert(buf_.end(), page_.begin(), page_.end());
  page_.clear();
}

void SongStream::Read(int64_t frame, int16_t* out, int frames) {
  std::memset(out, 0, size_t(frames) * 4);
  if (fd_ < 0 || frame < 0 || frames <= 0) return;
  if (frame < bufStart_ && !Start()) return;  // back before what is held: from the start again
  const int64_t want = std::min(frame + frames, frames_);
  while (bufStart_ + int64_t(buf_.size() / 2) < want) {
    // What lies well before the place read goes.
    if (const int64_t drop = frame - kHistoryFrames - bufStart_; drop >= kDropFrames) {
      const int64_t n = std::min(drop, int64_t(buf_.size() / 2));
      buf_.erase(buf_.begin(), buf_.begin() + long(2 * n));
      bufStart_ += n;
    }
    if (!Pump()) break;
  }
  const int64_t from = std::max(frame, bufStart_), to = std::min(want, bufStart_ + int64_t(buf_.size() / 2));
  if (from < to)
    std::memcpy(out + 2 * (from - frame), buf_.data() + 2 * (from - bufStart_), size_t(to - from) * 4);
}

// ---- The writer

SongWriter::SongWriter(std::string path, uint64_t key, int rate, float quality)
    : path_(std::move(path)), key_(key), rate_(rate) {
  const VorbisApi* v = Vorbis();
  const std::string folder = path_.substr(0, path_.find_last_of('/'));
  if (!v || !MakeFolders(folder)) return;
  fd_ = CreateTemporaryBeside(path_, temp_);
  if (fd_ < 0) return;
  // The header is written last, when the length is known.
  const unsigned char none[kSongHeaderBytes] = {};
  if (WriteAll(fd_, none, sizeof none)) {
    enc_ = std::make_unique<VorbisEncoder>(
        *v, rate, quality, [this](const unsigned char* h, long hn, const unsigned char* b, long bn, int64_t granule) {
          return Page(h, hn, b, bn, granule);
        });
    if (enc_->Ok()) return;
  }
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

SongWriter::~SongWriter() {
  enc_.reset();
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
}

bool SongWriter::Page(const unsigned char* head, long headBytes, const unsigned char* body, long bodyBytes,
                      int64_t granule) {
  if (!WriteAll(fd_, head, size_t(headBytes)) || !WriteAll(fd_, body, size_t(bodyBytes))) return false;
  writtenBytes_ += headBytes + bodyBytes;
  if (granule > writtenFrames_) {
    const int64_t n = std::min(granule - writtenFrames_, int64_t(pending_.size() / 2));
    pending_.erase(pending_.begin(), pending_.begin() + long(2 * n));
    writtenFrames_ = granule;
  }
  return true;
}

bool SongWriter::Add(const int16_t* stereo, int frames) {
  if (fd_ < 0 || !enc_->Ok()) return false;
  pending_.insert(pending_.end(), stereo, stereo + 2 * frames);
  frames_ += frames;
  return enc_->Add(stereo, frames, frames_ <= kFlushedFrames);
}

bool SongWriter::Finish(int64_t endFrame, int64_t limitBytes) {
  if (fd_ < 0 || !enc_->End()) return false;
  unsigned char h[kSongHeaderBytes];
  MakeHeader(h, key_, rate_, frames_, endFrame, writtenBytes_);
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
  const std::string stem = mine.substr(0, mine.size() - 16 - std::strlen(kExtension));
  for (const std::string& name : FolderNames(folder))
    if (name != mine && name.size() == mine.size() && name.compare(0, stem.size(), stem) == 0 &&
        IsRenderingName(name, kExtension))
      RemoveFile(folder + "/" + name);
  LimitSongCache(folder, limitBytes, path_);
  return true;
}

}  // namespace plat
