#pragma once
// A world played headless: the game screen on a virtual clock (frame n at start + 0.04 n), a
// seeded random source and silent sound, with the pilot at the keys.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class Form1;
class FrameClock;
struct Replay;

namespace pilot {

class Driver;

// Who sits at the keys.
enum class Mode { Perfect, Novice, Practised, FireSpam, Idle };
const char* ModeName(Mode m);

struct RunResult {
  int world = 0;
  int hero = 0;
  bool loaded = false;  // the world file could be read
  bool won = false;
  int frames = 0;
  double seconds = 0;
  int health = 0;
  int16_t endState = 0;  // worldState when the run stopped
  std::string reason;    // "won", "destroyed", "bomb", "timeout", "stopped", "no world"
  float endX = 0, endY = 0;  // where the vehicle was when the run stopped (map pixels)
  bool rival = false;    // the world holds a rival
  int healthAtFirstScore = -1;  // health when the first score item was picked up; -1: none
  int lowestHealth = 100;
};

struct RunOptions {
  std::string gameDir;  // the game folder, ending in "/": world files, frames, masks
  int maxFrames = 25 * 600;
  uint64_t seed = 1;
  bool trace = false;     // one line per second on stderr
  bool traceAll = false;  // one line per frame
  Mode mode = Mode::Perfect;
  int viewW = 0, viewH = 0;  // the human pilot's view in map pixels; 0: the game's own
  double hurry = 1;          // factor on the human pilot's travelling and "gentle" speeds
  std::string recordFile;    // when set, the run is written there as a replay
  // Set by another thread to end the run at the next frame (its reason is then "stopped").
  const std::atomic<bool>* stop = nullptr;
  // Where the run makes its scratch folder (the bomb snapshot is written there).
  std::string scratchIn = "/tmp";
};

// The run is played as `orvanto --replay` plays a replay (frame n at start + 0.04 n, the
// game's own random source seeded with the seed), so a recorded run plays back the same.
RunResult PlayWorld(int world, int hero, const RunOptions& options);
// The same for any world file (a player's world): `world` is the number the game shows.
RunResult PlayFile(const std::string& file, int world, int hero, const RunOptions& options);

// Flies the world the game screen holds (begun and shown) until it is won or lost, or for at
// most `maxFrames` frames; the game's clock must advance when the frame's pacing sleeps, or
// be a FrameClock given here, which is moved on one frame before each frame. With `record`
// the keys of every frame are kept in it.
RunResult Fly(Form1& game, int maxFrames, bool trace = false, bool traceAll = false);
RunResult Fly(Form1& game, Driver& driver, int maxFrames, bool trace, bool traceAll, FrameClock* clock = nullptr,
              Replay* record = nullptr, const std::atomic<bool>* stop = nullptr);

// The folder that holds the made worlds: the first of the candidates that has world1.wld.
std::string FindGameDir(const std::string& preferred, const std::string& fallback);

}  // namespace pilot
