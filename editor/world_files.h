#pragma once
// Where a player's worlds live, reading and writing them (text or binary, told apart by the
// name when saving and by the content when opening), the pictures a world may use, and the
// proof: the autopilot flying the world with both heroes.
#include <optional>
#include <string>
#include <vector>

#include "worlds/validator.h"
#include "worlds/world_text.h"

namespace editor {

// $XDG_DATA_HOME/orvanto/ (or ~/.local/share/orvanto/), where the player's own files go.
std::string PlayerDataFolder();
// $XDG_DATA_HOME/orvanto/worlds/ (or ~/.local/share/orvanto/worlds/), made on demand.
std::string PlayerWorldsFolder();

// A name without a folder is taken in the player's worlds folder; one without an extension
// gets ".txt" (unless a file of that very name is there).
std::string ResolveWorldPath(const std::string& name);

bool IsBinaryName(const std::string& path);  // ends in ".wld"

std::optional<worlds::World> LoadWorldFile(const std::string& path, std::string* error);
// Crash-safe: the old file stays whole until the new one is complete. The binary file keeps
// neither the title, the narrow note nor the proof.
bool SaveWorldFile(const std::string& path, const worlds::World& world, std::string* error);

// The pictures a world can show behind its map: the game folder's backgrounds and every
// picture in the player's worlds folder, in name order, without repeats.
std::vector<std::string> BackgroundChoices(const std::string& gameFolder, const std::string& playerFolder);
// The validator's question: is that picture in either folder?
worlds::BackgroundCheck BackgroundIn(const std::string& gameFolder, const std::string& playerFolder);

// One flight of the proof.
struct ProofRun {
  int hero = 0;
  bool won = false;
  double seconds = 0;
  int health = 0;
  std::string reason;    // "won", "destroyed", "bomb", "timeout"
  int lostX = -1, lostY = -1;  // the tile where a lost run ended
};

struct Proof {
  std::vector<ProofRun> runs;  // both heroes
  // How a person might fare: the human-like novice pilot's wins out of noviceRuns flights
  // for each hero. Told beside the proof; the proof itself is the autopilot's.
  int noviceWins[2] = {0, 0};
  int noviceRuns = 0;
  bool Proven() const;
  // "Mr Zarvell 12.40 s health 80, Quillon 11.20 s health 96": the par times for the file.
  std::string ParTimes() const;
};

// Flies the world headless with the autopilot, hero 0 then hero 1, then with the human-like
// novice pilot a few times for each hero. `gameFolder` holds the vehicle frames and masks.
Proof ProveWorld(const worlds::World& world, const std::string& gameFolder);

const char* HeroName(int hero);

}  // namespace editor
