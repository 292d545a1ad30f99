#pragma once
// Replays: the player's input as one record per frame, with the world, hero, score and time
// handed in, the clock at the start and the random seed. Played back on a virtual clock
// (frame n reads start + 0.04 n) with the same seed, a replay gives the same game every time.
#include <cstdint>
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

struct Replay {
  // Version 2 adds the assist speed after the hero; a replay at full speed is written as
  // version 1, byte for byte what older programs wrote and read.
  static constexpr uint16_t kVersion = 1, kVersionWithSpeed = 2;
  int16_t world = 1;
  uint8_t hero = 0;
  uint8_t speed = 100;  // the assist speed it was played at: 100, 90, 75 or 60 (per cent)
  int16_t score = 0;
  float time = 0;
  double startClock = 36000;
  uint64_t seed = 1;
  std::vector<InputRecord> frames;

  plat::Bytes Serialize() const;
  // nullopt for anything that is not a whole replay of this version.
  static std::optional<Replay> Parse(const plat::Bytes& bytes);
};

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

// Applies one frame's input to the game screen as the keyboard would.
void ApplyInput(Form1& form1, const InputRecord& record);
