#pragma once
// Choices made for the player's comfort, beside the game's own settings: the key map and the
// assist speed, kept in the program's settings file (plat::Prefs: bind.*, speed), and whether
// the run being played used the assist speed (such a run enters no high score), with the saves
// of such runs (assisted_save.*).
//
// The assist speed slows the game's clock while a world is on screen: 90, 75 or 60 % make a
// frame of 0.04 game seconds last 0.0444, 0.0533 or 0.0667 s, and every rule of a frame, the
// once-a-second countdowns included, runs as it does at full speed, only later. The sound
// device keeps its own time, so music and effects sound as always.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/keymap.h"
#include "platform/prefs.h"
#include "platform/system.h"

constexpr std::array<int, 4> kAssistSpeeds{100, 90, 75, 60};
bool IsAssistSpeed(int percent);
// Real seconds between two frames at `percent` (0.04 at 100).
double FrameSeconds(int percent);

// The game's clock at a pace: real time while the pace is 100, slower below. A clock that
// jumps back (midnight) is followed at once.
class AssistClock : public plat::Clock {
 public:
  explicit AssistClock(plat::Clock& real) : real_(real) {}
  void SetPace(int percent);
  int Pace() const { return pace_; }
  double Now() override;
  void Sleep(double seconds) override { real_.Sleep(seconds * 100.0 / pace_); }

 private:
  plat::Clock& real_;
  int pace_ = 100;
  double lastReal_ = -1, value_ = 0;
};

struct Comfort {
  plat::KeyMap keys = plat::KeyMap::Defaults();
  int assistSpeed = 100;
  bool runAssisted = false;     // a world of the run being played ran below 100 %
  // The saves of assisted runs. A save's own bytes have no room for it, so the settings file
  // marks it: "assisted_save.FILE.SLOT = BYTES", FILE and BYTES check sums of the save file's
  // path and of the slot's bytes. A mark holds for that very save only: the slot saved again,
  // the file changed or deleted, another data folder or world set, and it no longer matches.
  std::map<std::string, std::string> assistedSaves;  // "FILE.SLOT" -> BYTES
  std::string path;             // the settings file; empty keeps nothing (tests)
  AssistClock* clock = nullptr; // the game's clock, when it has a pace
  plat::App* app = nullptr;     // the window the key map is handed to

  // Reads bind.*, speed and assisted_save.* from the file at `path`, or from settings already
  // read; a damaged file or value gives the defaults and a line on stderr.
  void Load();
  void Load(const plat::Prefs& prefs);
  // Writes them into the file, keeping every other line of it. False when it cannot be written.
  bool Save() const;
  void SetKeys(const plat::KeyMap& map);
  // The pace of the worlds played from now on; a world begun at it marks the run.
  void SetSpeed(int percent);
  // A world of the run begins: below 100 % the run is an assisted one.
  void WorldBegins() { runAssisted = runAssisted || assistSpeed != 100; }
  // Slot `slot` of the save file `file` now holds `bytes`, saved by an assisted run or not.
  void MarkSave(const std::string& file, int slot, const std::vector<uint8_t>& bytes, bool assisted);
  // Whether that save is an assisted run's; a mark it no longer matches is dropped.
  bool SaveIsAssisted(const std::string& file, int slot, const std::vector<uint8_t>& bytes);
};
