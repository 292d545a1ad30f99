#pragma once
// Where a player's worlds live, reading and writing them (text or binary, told apart by the
// name when saving and by the content when opening), the pictures a world may use, and the
// proof: the autopilot flying the world with both heroes.
#include <atomic>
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

// nullopt when the file cannot be read or is not a world; `error` then says why ("does not
// exist", "is a FIFO (named pipe), not a file", "line 49: ..."), and `missing` whether the
// file simply is not there.
std::optional<worlds::World> LoadWorldFile(const std::string& path, std::string* error, bool* missing = nullptr);
// Crash-safe: the old file stays whole until the new one is complete (a link is written through
// to its target). The binary file keeps neither the title, the narrow note nor the proof.
// `error` names the path and the reason.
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
  std::string reason;    // "won", "destroyed", "bomb", "timeout", "stopped"
  int lostX = -1, lostY = -1;  // the tile where a lost run ended
};

struct Proof {
  std::vector<ProofRun> runs;  // both heroes
  // How a person might fare: the human-like novice pilot's wins out of noviceRuns flights
  // for each hero. Told beside the proof; the proof itself is the autopilot's.
  int noviceWins[2] = {0, 0};
  int noviceRuns = 0;
  // Stopped before the autopilot's two flights were done: nothing is known.
  bool stopped = false;
  bool Proven() const;
  // "Mr Zarvell 12.40 s health 80, Quillon 11.20 s health 96": the par times for the file.
  std::string ParTimes() const;
};

// A proof running on a thread of its own: `stop`, set from outside, ends it within a frame;
// `flights` counts the flights done, out of kProofFlights.
struct ProofControl {
  std::atomic<bool> stop{false};
  std::atomic<int> flights{0};
};
constexpr int kNoviceRuns = 3;
constexpr int kProofFlights = 2 + 2 * kNoviceRuns;

// Flies the world headless with the autopilot, hero 0 then hero 1, then with the human-like
// novice pilot a few times for each hero. `gameFolder` holds the vehicle frames and masks.
// The flights keep their files in /tmp/orvanto-proof-PID-XXXXXX, removed when it returns.
// Stopped after the autopilot's flights, the proof stands and counts the novice pilot's
// flights done in pairs (one per hero).
Proof ProveWorld(const worlds::World& world, const std::string& gameFolder, ProofControl* control = nullptr);

// The same as the whole of a thread of its own: the platform's hold on the thread is let go.
Proof ProveWorldOnThread(const worlds::World& world, const std::string& gameFolder, ProofControl* control);

// Removes the proof folders of processes that no longer run (a kill -9 during a proof).
int RemoveStaleProofFolders(const std::string& parent = "/tmp");

const char* HeroName(int hero);

}  // namespace editor
