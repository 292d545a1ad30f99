#pragma once
// Replays: the player's input as one record per frame, with the world, hero, score and time
// handed in, the clock at the start and the random seed. Played back on a virtual clock
// (frame n reads start + 0.04 n) with the same seed, a replay gives the same game every time.
//
// The file: "ORVREPL\0", an int16 version, then the header and the frames.
//   version 1: world int16, hero uint8, score int16, time float32, clock float64, seed uint64,
//              frame count int32, frames (the assist speed is 100 %)
//   version 2: as version 1 with the assist speed (uint8: 90, 75 or 60) after the hero
//   version 3: world int16, hero uint8, speed uint8 (100, 90, 75 or 60), score int16, time
//              float32, clock float64, seed uint64, rules uint16 (the game's rules version),
//              world check sum uint64 (WorldFileSum of the world file it was played on),
//              frame count int32, frames
// A frame: an int16 count of events (0 to 256), each a uint8 kind (0 key down, 1 key up,
// 2 character) and a uint16 code. Every field little-endian, back to back.
// A replay with a world check sum is written as version 3; one without (a tool that does not
// know the world) in the older forms, byte for byte what older programs wrote.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"

class Form1;

struct InputEvent {
  enum Kind : uint8_t { KeyDown = 0, KeyUp = 1, Char = 2 };
  Kind kind;
  uint16_t code;
  bool operator==(const InputEvent&) const = default;
};
using InputRecord = std::vector<InputEvent>;

// The version of the game's rules a replay is played by. Raise it with every change that makes
// a recorded game play differently (the golden replays' expected ends change): a replay of
// another rules version is refused instead of playing out a different game.
constexpr uint16_t kRulesVersion = 1;

// The check sum of a world file's bytes as the game reads them (the first MiB); nullopt when it
// cannot be read, with `why` as plat::ReadFileBytes gives it.
std::optional<uint64_t> WorldFileSum(const std::string& path, std::string* why = nullptr);

struct Replay {
  // Version 2 adds the assist speed after the hero; a replay at full speed without a world
  // check sum is written as version 1. Version 3 carries the rules version and the world's sum.
  static constexpr uint16_t kVersion = 1, kVersionWithSpeed = 2, kVersionWithWorldSum = 3;
  int16_t world = 1;
  uint8_t hero = 0;
  uint8_t speed = 100;  // the assist speed it was played at: 100, 90, 75 or 60 (per cent)
  int16_t score = 0;
  float time = 0;
  double startClock = 36000;
  uint64_t seed = 1;
  uint16_t rules = kRulesVersion;     // read from version 3; older files hold none
  std::optional<uint64_t> worldSum;   // the world file's check sum; older files hold none
  uint32_t frameCount = 0;            // the frames the file holds (also when they are not in `frames`)
  std::vector<InputRecord> frames;

  plat::Bytes Serialize() const;
  // nullopt for anything that is not a whole replay of a known version, with the reason in
  // `why` ("the world number -1 is not 1 or more", ...).
  static std::optional<Replay> Parse(const plat::Bytes& bytes, std::string* why = nullptr);
};

// A replay file read as it is played: the whole file is checked once, record by record, when it
// is opened (so a damaged frame near the end is refused before the first frame is played), and
// then read again a frame at a time. Memory stays the same whatever the file's length.
class ReplayReader {
 public:
  ReplayReader() = default;
  ReplayReader(const ReplayReader&) = delete;
  ReplayReader& operator=(const ReplayReader&) = delete;
  ~ReplayReader();
  // False with the reason in `why` (the file cannot be opened, or is not a whole replay).
  bool Open(const std::string& path, std::string* why);
  // The header; its `frames` stay empty, `frameCount` says how many there are.
  const Replay& Header() const { return header_; }
  // The next frame's input; false after the last one (or when the file went away meanwhile).
  bool Next(InputRecord& record);
  uint32_t FramesRead() const { return read_; }
  // After a failed Open: true when the file was opened and its bytes are at fault, false when
  // it could not be opened at all.
  bool Opened() const { return fd_ >= 0; }

 private:
  struct Source;
  Replay header_;
  int fd_ = -1;
  int64_t framesAt_ = 0, size_ = 0;
  uint32_t read_ = 0;
  Source* source_ = nullptr;
};

// Whether a replay may be played on the world file the game would load for it: the world's
// number must be one the game (or the set) has, the rules version this game's and the world
// file's sum the one recorded. False with a message for the player in `why`, which names the
// world file as `shownName` when one is given (the player's own file of a compiled world).
bool CheckReplayWorld(const Replay& replay, int lastWorld, const std::string& worldFile, std::string* why,
                      const std::string& shownName = "");

// The game's clock during a replay or a recording: frame n reads start + 0.04 n, and every
// reading inside that frame gives the same value. Sleeping does not move it.
class FrameClock : public plat::Clock {
 public:
  double start = 0;
  uint64_t frame = 0;
  plat::Clock* follow = nullptr;  // once set, the clock is real time again (after a replay)
  double followOffset = 0;        // added to real time then, so the time goes on without a jump
  double Now() override { return follow ? follow->Now() + followOffset : start + 0.04 * double(frame); }
  // Hands over to real time from the reading the frames have reached: a story chapter or a
  // countdown that started during the replay goes on at its pace.
  void Follow(plat::Clock* real) {
    followOffset = start + 0.04 * double(frame) - real->Now();
    follow = real;
  }
  void Sleep(double s) override { if (follow) follow->Sleep(s); }
};

// A checksum of the game state that the rules read and write (positions, velocities, health,
// score, keys, world state, map, pools, rival, ufos, trail).
uint64_t StateChecksum(const Form1& f);

// Plays a replay headless on the given game screen (already created and loaded), without
// pacing: every frame is drawn off-screen. Returns the number of frames run.
struct ReplayResult {
  uint64_t frames = 0;
  double seconds = 0;  // wall time taken
  uint64_t checksum = 0;
};
ReplayResult PlayReplay(Form1& form1, const Replay& replay, FrameClock& clock, plat::Random& random,
                        const std::string& worldFile);
// The same with the frames given one at a time by `next` (false after the last).
ReplayResult PlayReplay(Form1& form1, const Replay& header, const std::function<bool(InputRecord&)>& next,
                        FrameClock& clock, plat::Random& random, const std::string& worldFile);

// Applies one frame's input to the game screen as the keyboard would.
void ApplyInput(Form1& form1, const InputRecord& record);
