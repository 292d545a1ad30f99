/*
 * Writes a recorded game as bytes, reads it back and runs it again frame by frame. Serialize and
 * Parse walk the fields in the same order, so a change to one needs the matching change in the
 * other. PlayReplay sets the clock, the seed and the world, then gives each record to ApplyInput
 * before that frame's FrameTick. StateChecksum sums up the end state, so that two runs can be
 * compared by one number.
 */
#include "game/replay.h"

#include <chrono>
#include <cstring>

#include "game/form1.h"
#include "shell/comfort.h"

namespace {
constexpr char kMagic[8] = {'O', 'R', 'V', 'R', 'E', 'P', 'L', 0};
constexpr uint32_t kMaxFrames = 50'000'000;  // more than three weeks of play
constexpr uint16_t kMaxEvents = 256;         // per frame

// Each byte is xored in and the sum then multiplied, modulo 2^64, so the order of the bytes counts
// as well as their values.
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
}  // namespace

plat::Bytes Replay::Serialize() const {
  plat::Writer w;
  w.Chars(std::string(kMagic, 8));
  const bool withSpeed = speed != 100;
  w.I16(int16_t(withSpeed ? kVersionWithSpeed : kVersion));
  w.I16(world);
  w.U8(hero);
  if (withSpeed) w.U8(speed);
  w.I16(score);
  w.F32(time);
  // The clock travels as its exact bits, low half first; rounding it would shift every frame time
  // computed from it.
  int64_t clockBits;
  std::memcpy(&clockBits, &startClock, 8);
  w.I32(int32_t(uint32_t(clockBits)));
  w.I32(int32_t(uint32_t(uint64_t(clockBits) >> 32)));
  w.I32(int32_t(uint32_t(seed)));
  w.I32(int32_t(uint32_t(seed >> 32)));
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

std::optional<Replay> Replay::Parse(const plat::Bytes& bytes) {
  plat::Reader r(bytes);
  std::string magic;
  int16_t version = 0;
  // Filled as the reads succeed but returned only at the end, so a caller never gets a half-read
  // replay.
  Replay out;
  if (!r.Chars(8, magic) || magic != std::string(kMagic, 8) || !r.I16(version) ||
      (version != kVersion && version != kVersionWithSpeed))
    return std::nullopt;
  int32_t lo = 0, hi = 0, slo = 0, shi = 0, count = 0;
  if (!r.I16(out.world) || !r.U8(out.hero)) return std::nullopt;
  // Full speed is always written as version 1, so each replay has one form.
  if (version == kVersionWithSpeed && (!r.U8(out.speed) || out.speed == 100 || !IsAssistSpeed(out.speed)))
    return std::nullopt;
  if (!r.I16(out.score) || !r.F32(out.time) || !r.I32(lo) || !r.I32(hi) ||
      !r.I32(slo) || !r.I32(shi) || !r.I32(count))
    return std::nullopt;
  // The step through uint32_t stops sign extension: a low half of -1 must give 0x00000000FFFFFFFF,
  // not set the high half too.
  uint64_t clockBits = uint64_t(uint32_t(lo)) | (uint64_t(uint32_t(hi)) << 32);
  std::memcpy(&out.startClock, &clockBits, 8);
  out.seed = uint64_t(uint32_t(slo)) | (uint64_t(uint32_t(shi)) << 32);
  // The clock test is a negated range so that NaN, which fails both comparisons, is refused as
  // well.
  if (out.hero > 1 || count < 0 || uint32_t(count) > kMaxFrames || !(out.startClock >= 0 && out.startClock < 86400))
    return std::nullopt;
  // Each frame takes at least two bytes: a count larger than the file can hold is damage.
  if (size_t(count) > r.Left() / 2) return std::nullopt;
  out.frames.resize(size_t(count));
  for (InputRecord& rec : out.frames) {
    int16_t n = 0;
    // An event takes three bytes, one for its kind and two for its code, so n = 4 needs 12 bytes
    // left.
    if (!r.I16(n) || n < 0 || uint16_t(n) > kMaxEvents || size_t(n) * 3 > r.Left()) return std::nullopt;
    rec.resize(size_t(n));
    for (InputEvent& e : rec) {
      uint8_t kind = 0;
      int16_t code = 0;
      if (!r.U8(kind) || !r.I16(code) || kind > InputEvent::Char) return std::nullopt;
      // The cast restores codes above 32767: 40000 is stored as -25536 and comes back as 40000.
      e = InputEvent{InputEvent::Kind(kind), uint16_t(code)};
    }
  }
  if (r.Left() != 0) return std::nullopt;
  return out;
}

// Adding, dropping or reordering a field changes the result, so checksums kept from before no
// longer compare.
uint64_t StateChecksum(const Form1& f) {
  uint64_t h = 1469598103934665603ull;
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

// The clock and random source must be the ones form1.trans.sys points to, since the game steps
// read those. The clock's follow must be null, or start and frame are ignored.
ReplayResult PlayReplay(Form1& form1, const Replay& replay, FrameClock& clock, plat::Random& random,
                        const std::string& worldFile) {
  ReplayResult result;
  auto t0 = std::chrono::steady_clock::now();
  clock.start = replay.startClock;
  clock.frame = 0;
  random.Seed(replay.seed);
  form1.Begin(worldFile, replay.world, replay.hero, replay.score, replay.time);
  // The frame before the first: the pacing and the once-a-second tick start from here.
  form1.lastFrameTime = clock.Now();
  form1.trans.lastSecondTick = clock.Now();
  for (const InputRecord& record : replay.frames) {
    // Keys arrive between frames, while the clock still reads the frame before.
    ApplyInput(form1, record);
    // With start 36000, the first record is applied at 36000.00 and the first tick reads 36000.04.
    ++clock.frame;
    form1.FrameTick();
    ++result.frames;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  result.checksum = StateChecksum(form1);
  return result;
}
