#pragma once
// A set of a player's worlds to play as a campaign: a folder of world files (text or .wld, in
// name order) or a single world file. Text worlds are compiled to binary files in a scratch
// folder for the game to load; the set's saves and high scores get a folder of their own.
#include <optional>
#include <string>
#include <vector>

namespace editor {

struct WorldSet {
  std::vector<std::string> files;  // binary world files in playing order
  std::vector<std::string> notes;  // files left out or with faults, for the player
  std::string progressFolder;      // the set's saves and high scores, ending in "/"
  std::string pictureFolder;       // where the set's own pictures are, ending in "/"
  std::string scratch;             // the compiled copies; removed by RemoveScratch
};

// nullopt (with a message) when the path is neither a world file nor a folder holding one.
std::optional<WorldSet> PrepareWorldSet(const std::string& path, std::string* error);
void RemoveScratch(const WorldSet& set);

}  // namespace editor
