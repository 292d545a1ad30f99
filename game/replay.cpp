#include "game/replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/form1.h"
#include "shell/comfort.h"

namespace {
constexpr char kMagic[8] = {'O', 'R', 'V', 'R', 'E', 'P', 'L', 0};
constexpr uint32_t kMaxFrames = 50'000'000;  // more than three weeks of play
constexpr uint16_t kMaxEvents = 256;         // per frame
constexpr uint64_t kHashStart = 1469598103934665603ull;

void HashBytes(uint64_t& h, const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= b[i];
    h *= 1099511628211ull;
  }
}
template <class T>
void Hash(uint64_t& h, const T& v) {
  HashBytes(h, &v, sizeof v);
}

std::string Hex(uint64_t v) {
  char s[24];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

// Where the bytes of a replay come from: a buffer in memory or an open file.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool Read(uint8_t* to, size_t n) = 0;
  virtual uint64_t Left() const = 0;

  bool U8(uint8_t& v) { return Read(&v, 1); }
  bool U16(uint16_t& v) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    v = uint16_t(b[0] | (b[1] << 8));
    return true;
  }
  bool I16(int16_t& v) {
    uint16_t u = 0;
    if (!U16(u)) return false;
    v = int16_t(u);
    return true;
  }
  bool U32(uint32_t& v) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
  }
  bool U64(uint64_t& v) {
    uint32_t lo = 0, hi = 0;
    if (!U32(lo) || !U32(hi)) return false;
    v = uint64_t(lo) | (uint64_t(hi) << 32);
    return true;
  }
};

class MemorySource : public Source {
 public:
  explicit MemorySource(const plat::Bytes& b) : b_(b) {}
  bool Read(uint8_t* to, size_t n) override {
    if (Left() < n) return false;
    std::memcpy(to, b_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  uint64_t Left() const override { return b_.size() - pos_; }

 private:
  const plat::Bytes& b_;
  size_t pos_ = 0;
};

bool Fail(std::string* why, const std::string& what) {
  if (why) *why = what;
  return false;
}

// The header, up to and with the frame count; the frames follow.
bool ReadHeader(Source& in, Replay& out, std::string* why) {
  uint8_t magic[8] = {};
  if (!in.Read(magic, 8) || std::memcmp(magic, kMagic, 8) != 0)
    return Fail(why, "not a replay (it does not start with ORVREPL)");
  int16_t version = 0;
  if (!in.I16(version)) return Fail(why, "the header is cut short");
  if (version != Replay::kVersion && version != Replay::kVersionWithSpeed && version != Replay::kVersionWithWorldSum)
    return Fail(why, "replay format version " + std::to_string(version) + " is not one this game reads (1 to 3)");
  if (!in.I16(out.world) || !in.U8(out.hero)) return Fail(why, "the header is cut short");
  out.speed = 100;
  if (version != Replay::kVersion && !in.U8(out.speed)) return Fail(why, "the header is cut short");
  uint32_t timeBits = 0;
  uint64_t clockBits = 0;
  int32_t count = 0;
  if (!in.I16(out.score) || !in.U32(timeBits) || !in.U64(clockBits) || !in.U64(out.seed))
    return Fail(why, "the header is cut short");
  std::memcpy(&out.time, &timeBits, 4);
  std::memcpy(&out.startClock, &clockBits, 8);
  out.rules = kRulesVersion;
  out.worldSum.reset();
  if (version == Replay::kVersionWithWorldSum) {
    uint64_t sum = 0;
    if (!in.U16(out.rules) || !in.U64(sum)) return Fail(why, "the header is cut short");
    out.worldSum = sum;
  }
  uint32_t countBits = 0;
  if (!in.U32(countBits)) return Fail(why, "the header is cut short");
  count = int32_t(countBits);

  if (out.world < 1) return Fail(why, "the world number " + std::to_string(out.world) + " is not a world (1 or more)");
  if (out.hero > 1) return Fail(why, "the hero " + std::to_string(out.hero) + " is not 0 or 1");
  // Full speed has one form in the older versions: version 1.
  if (!IsAssistSpeed(out.speed) || (version == Replay::kVersionWithSpeed && out.speed == 100))
    return Fail(why, "the speed " + std::to_string(out.speed) + " % is not " +
                         (version == Replay::kVersionWithSpeed ? "90, 75 or 60" : "100, 90, 75 or 60"));
  if (!std::isfinite(out.time) || out.time < 0)
    return Fail(why, "the time handed in is not a time (" + std::to_string(out.time) + ")");
  if (!(out.startClock >= 0 && out.startClock < 86400))
    return Fail(why, "the clock at the start is not a time of day");
  if (count < 0) return Fail(why, "the frame count " + std::to_string(count) + " is negative");
  if (uint32_t(count) > kMaxFrames)
    return Fail(why, "the frame count " + std::to_string(count) + " is more than " + std::to_string(kMaxFrames));
  // Each frame takes at least two bytes: a count larger than the file can hold is damage.
  if (uint64_t(count) > in.Left() / 2)
    return Fail(why, "the frame count " + std::to_string(count) + " is more than the file holds");
  out.frameCount = uint32_t(count);
  return true;
}

bool ReadFrame(Source& in, InputRecord& rec, uint32_t index, std::string* why) {
  auto fail = [&](const std::string& what) { return Fail(why, "frame " + std::to_string(index + 1) + ": " + what); };
  int16_t n = 0;
  if (!in.I16(n)) return fail("cut short");
  if (n < 0) return fail("the event count " + std::to_string(n) + " is negative");
  if (uint16_t(n) > kMaxEvents) return fail(std::to_string(n) + " events, more than " + std::to_string(kMaxEvents));
  if (uint64_t(n) * 3 > in.Left()) return fail("cut short");
  rec.resize(size_t(n));
  for (InputEvent& e : rec) {
    uint8_t kind = 0;
    uint16_t code = 0;
    if (!in.U8(kind) || !in.U16(code)) return fail("cut short");
    if (kind > InputEvent::Char)
      return fail("the event kind " + std::to_string(kind) + " is not a key down, key up or character");
    e = InputEvent{InputEvent::Kind(kind), code};
  }
  return true;
}

std::string Trailing(uint64_t left) {
  return std::to_string(left) + (left == 1 ? " byte" : " bytes") + " after the last frame";
}

}  // namespace

std::optional<uint64_t> WorldFileSum(const std::string& path, std::string* why) {
  auto bytes = plat::ReadFileBytes(path, 1u << 20, why);
  if (!bytes) return std::nullopt;
  uint64_t h = kHashStart;
  HashBytes(h, bytes->data(), bytes->size());
  return h;
}

plat::Bytes Replay::Serialize() const {
  plat::Writer w;
  w.Chars(std::string(kMagic, 8));
  const bool withSum = worldSum.has_value();
  const bool withSpeed = withSum || speed != 100;
  w.I16(int16_t(withSum ? kVersionWithWorldSum : withSpeed ? kVersionWithSpeed : kVersion));
  w.I16(world);
  w.U8(hero);
  if (withSpeed) w.U8(speed);
  w.I16(score);
  w.F32(time);
  int64_t clockBits;
  std::memcpy(&clockBits, &startClock, 8);
  w.I32(int32_t(uint32_t(clockBits)));
  w.I32(int32_t(uint32_t(uint64_t(clockBits) >> 32)));
  w.I32(int32_t(uint32_t(seed)));
  w.I32(int32_t(uint32_t(seed >> 32)));
  if (withSum) {
    w.I16(int16_t(rules));
    w.I32(int32_t(uint32_t(*worldSum)));
    w.I32(int32_t(uint32_t(*worldSum >> 32)));
  }
  w.I32(int32_t(frames.size()));
  for (const InputRecord& r : frames) {
    w.I16(int16_t(r.size()));
    for (const InputEvent& e : r) {
      w.U8(e.kind);
      w.I16(int16_t(e.code));
    }
  }
  return w.bytes;
}

std::optional<Replay> Replay::Parse(const plat::Bytes& bytes, std::string* why) {
  MemorySource in(bytes);
  Replay out;
  if (!ReadHeader(in, out, why)) return std::nullopt;
  out.frames.resize(out.frameCount);
  for (uint32_t i = 0; i < out.frameCount; ++i)
    if (!ReadFrame(in, out.frames[i], i, why)) return std::nullopt;
  if (in.Left() != 0) {
    Fail(why, Trailing(in.Left()));
    return std::nullopt;
  }
  return out;
}

// The file read through a buffer of its own, from where the descriptor stands.
struct ReplayReader::Source : ::Source {
  int fd;
  uint64_t left;  // bytes of the file not yet handed out
  uint8_t buffer[1 << 16];
  size_t at = 0, filled = 0;
  bool failed = false;
  Source(int fd, uint64_t left) : fd(fd), left(left) {}
  bool Read(uint8_t* to, size_t n) override {
    if (n > left) return false;
    while (n > 0) {
      if (at == filled) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          failed = true;  // shorter than it was: changed under us
          left = 0;
          return false;
        }
        at = 0;
        filled = size_t(got);
      }
      const size_t take = std::min(n, filled - at);
      std::memcpy(to, buffer + at, take);
      to += take, at += take, n -= take, left -= take;
    }
    return true;
  }
  uint64_t Left() const override { return left; }
};

ReplayReader::~ReplayReader() {
  delete source_;
  if (fd_ >= 0) ::close(fd_);
}

bool ReplayReader::Open(const std::string& path, std::string* why) {
  std::string reason;
  fd_ = plat::OpenForReading(path, &reason);
  if (fd_ < 0) return Fail(why, reason.empty() ? "No such file or directory" : reason);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Fail(why, std::strerror(errno));
  size_ = int64_t(st.st_size);
  source_ = new Source(fd_, uint64_t(size_));
  if (!ReadHeader(*source_, header_, why)) return false;
  framesAt_ = size_ - int64_t(source_->Left());
  // Every frame is read once now, so damage anywhere is told before the first frame plays.
  InputRecord scratch;
  for (uint32_t i = 0; i < header_.frameCount; ++i)
    if (!ReadFrame(*source_, scratch, i, why)) return false;
  if (source_->Left() != 0) return Fail(why, Trailing(source_->Left()));
  if (::lseek(fd_, framesAt_, SEEK_SET) != framesAt_) return Fail(why, std::strerror(errno));
  delete source_;
  source_ = new Source(fd_, uint64_t(size_ - framesAt_));
  return true;
}

bool ReplayReader::Next(InputRecord& record) {
  if (!source_ || read_ >= header_.frameCount) return false;
  if (!ReadFrame(*source_, record, read_, nullptr)) {
    read_ = header_.frameCount;  // the file changed since it was checked: the replay ends here
    return false;
  }
  ++read_;
  return true;
}

bool CheckReplayWorld(const Replay& replay, int lastWorld, const std::string& worldFile, std::string* why,
                      const std::string& shownName) {
  const std::string& shown = shownName.empty() ? worldFile : shownName;
  if (replay.world < 1 || replay.world > lastWorld)
    return Fail(why, "it is a replay of world " + std::to_string(replay.world) + "; this game has worlds 1 to " +
                         std::to_string(lastWorld));
  if (replay.rules != kRulesVersion)
    return Fail(why, "it was recorded by a game with rules version " + std::to_string(replay.rules) +
                         " and would play differently here (rules version " + std::to_string(kRulesVersion) + ")");
  if (!replay.worldSum) return true;  // an older replay: played on the world as it is
  std::string reason;
  auto sum = WorldFileSum(worldFile, &reason);
  if (!sum)
    return Fail(why, "its world " + std::to_string(replay.world) + " cannot be read: " +
                         plat::FileProblem(shown, reason.empty() ? "No such file or directory" : reason));
  if (*sum != *replay.worldSum)
    return Fail(why, "it was recorded on another world " + std::to_string(replay.world) + " than " + shown +
                         " (world check sum " + Hex(*replay.worldSum) + ", the file's " + Hex(*sum) +
                         "); played on this one it would not show the game that was recorded");
  return true;
}

uint64_t StateChecksum(const Form1& f) {
  uint64_t h = kHashStart;
  Hash(h, f.shipX); Hash(h, f.shipY); Hash(h, f.shipVelX); Hash(h, f.shipVelY); Hash(h, f.shipAngle);
  Hash(h, f.health); Hash(h, f.shieldTime); Hash(h, f.stunTime); Hash(h, f.keys); Hash(h, f.score);
  Hash(h, f.worldState); Hash(h, f.totalTime); Hash(h, f.tileMap);
  Hash(h, f.rivalX); Hash(h, f.rivalY); Hash(h, f.rivalAngle); Hash(h, f.rivalVelX); Hash(h, f.rivalVelY); Hash(h, f.rivalHealth);
  Hash(h, f.missileX); Hash(h, f.missileY); Hash(h, f.missileAngle);
  Hash(h, f.hunterX); Hash(h, f.hunterY);
  Hash(h, f.shotX); Hash(h, f.shotY); Hash(h, f.shotAngle);
  Hash(h, f.rivalMissileX); Hash(h, f.rivalMissileY);
  Hash(h, f.ufoX); Hash(h, f.ufoY); Hash(h, f.ufoState);
  Hash(h, f.trailX); Hash(h, f.trailY);
  return h;
}

void ApplyInput(Form1& form1, const InputRecord& record) {
  for (const InputEvent& e : record) {
    switch (e.kind) {
      case InputEvent::KeyDown: form1.KeyDown(e.code, 0); break;
      case InputEvent::KeyUp: form1.KeyUp(e.code, 0); break;
      case InputEvent::Char: form1.KeyPress(e.code); break;
    }
  }
}

ReplayResult PlayReplay(Form1& form1, const Replay& replay, FrameClock& clock, plat::Random& random,
                        const std::string& worldFile) {
  size_t next = 0;
  return PlayReplay(
      form1, replay,
      [&](InputRecord& record) {
        if (next >= replay.frames.size()) return false;
        record = replay.frames[next++];
        return true;
      },
      clock, random, worldFile);
}

ReplayResult PlayReplay(Form1& form1, const Replay& header, const std::function<bool(InputRecord&)>& next,
                        FrameClock& clock, plat::Random& random, const std::string& worldFile) {
  ReplayResult result;
  auto t0 = std::chrono::steady_clock::now();
  clock.start = header.startClock;
  clock.frame = 0;
  random.Seed(header.seed);
  form1.Begin(worldFile, header.world, header.hero, header.score, header.time);
  // The frame before the first: the pacing and the once-a-second tick start from here.
  form1.lastFrameTime = clock.Now();
  form1.trans.lastSecondTick = clock.Now();
  InputRecord record;
  while (next(record)) {
    // Keys arrive between frames, while the clock still reads the frame before.
    ApplyInput(form1, record);
    ++clock.frame;
    form1.FrameTick();
    ++result.frames;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  result.checksum = StateChecksum(form1);
  return result;
}
