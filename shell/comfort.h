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

// Helps for reading a world, each off unless the player turns it on. They only draw over the
// map view (in the frame's last section, with the instruments) and change no rule of a frame.
struct Assists {
  bool dialMarks = false;    // the speed dial marks the speed that lands and the one that hurts
  bool rivalArrow = false;   // an arrow at the view's edge towards the rival and the bomb out of view
  bool brightShots = false;  // the launchers' and mines' shots with a bright outline
  bool operator==(const Assists&) const = default;
};
// Their settings keys: assist_dial_marks, assist_rival_arrow, assist_bright_shots.
constexpr const char* kAssistKeys[3] = {"assist_dial_marks", "assist_rival_arrow", "assist_bright_shots"};

struct Comfort {
  plat::KeyMap keys = plat::KeyMap::Defaults();
  int assistSpeed = 100;
  Assists assists;
  bool& Assist(int i) { return i == 0 ? assists.dialMarks : i == 1 ? assists.rivalArrow : assists.brightShots; }
  bool runAssisted = false;     // a world of the run being played ran below 100 %
  // The saves of assisted runs. A save's own bytes have no room for it, so the settings file
  // marks it: "assisted_save.FILE.SLOT = BYTES", FILE and BYTES check sums of the save file's
  // path and of the slot's bytes. A mark holds for that very save only: the slot saved again,
  // the file changed or deleted, another data folder or world set, and it no longer matches.
  std::map<std::string, std::string> assistedSaves;  // "FILE.SLOT" -> BYTES
  std::string path;             // the settings file; empty keeps nothing (tests)
  AssistClock* clock = nullptr; // the game's clock, when it has a pace
  plat::App* app = nullptr;     // the window the key map is handed to
  // What the file holds as far as it was read or last written: only what differs is written.
  struct Kept {
    plat::KeyMap keys = plat::KeyMap::Defaults();
    int assistSpeed = 100;
    std::map<std::string, std::string> assistedSaves;
    Assists assists;
  } kept;
  bool KeptAssist(int i) const {
    return i == 0 ? kept.assists.dialMarks : i == 1 ? kept.assists.rivalArrow : kept.assists.brightShots;
  }

  // Reads bind.*, speed, the assists and assisted_save.* from the file at `path`, or from
  // settings already read; a damaged file or value gives the defaults and a line on stderr (an
  // assist whose value reads neither as on nor as off stays off, quietly).
  void Load();
  void Load(const plat::Prefs& prefs);
  // Writes those that changed since they were read or last saved into the file, keeping every
  // other line of it byte for byte. False when it cannot be written, `why` then saying why
  // (empty for no file at all, as in tests).
  bool Save(std::string* why = nullptr);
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
