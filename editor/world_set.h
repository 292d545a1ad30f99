#pragma once
// A set of a player's worlds to play as a campaign: a folder of world files (text or .wld, in
// name order) or a single world file. Text worlds are compiled to binary files in a scratch
// folder for the game to load (/tmp/orvanto-set-PID-XXXXXX, PID the game's process); the set's
// saves and high scores get a folder of their own.
#include <optional>
#include <string>
#include <vector>

#include "worlds/validator.h"

namespace editor {

struct WorldSet {
  std::vector<std::string> files;  // binary world files in playing order
  std::vector<std::string> sources;  // the player's file of each, in the same order
  std::vector<std::string> notes;  // files left out or with faults, for the player
  std::string progressFolder;      // the set's saves and high scores, ending in "/"
  std::string pictureFolder;       // where the set's own pictures are, ending in "/"
  std::string scratch;             // the compiled copies; removed by RemoveScratch
};

// nullopt (with a message) when the path is neither a world file nor a folder holding one
// that can be read. The message may have several lines: the faults of each world left out,
// then what became of the set. A world's faults of one kind are told once, with their count.
// A close signal (SIGTERM, SIGINT, SIGHUP) that is blocked and comes while the worlds are
// compiled stops the compiling: the scratch folder is removed and nullopt returned.
std::optional<WorldSet> PrepareWorldSet(const std::string& path, std::string* error);
void RemoveScratch(const WorldSet& set);

// Removes the scratch folders in `folder` (/tmp by default) of games that no longer run (a kill -9,
// a crash): only the player's own folders named orvanto-set-PID-XXXXXX. Returns how many went.
int RemoveStaleWorldSets(const std::string& folder = "/tmp");

// The faults of a world as lines for the player: the first of each kind as it stands, with the
// number of others of its kind ("... (and 1599 more like it)").
std::vector<std::string> FaultLines(const std::vector<worlds::Fault>& faults);

}  // namespace editor
