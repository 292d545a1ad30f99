#pragma once
// Checks that a world is playable and well formed. Every fault names the world and, where
// one tile is to blame, that tile.
#include "world_text.h"

#include <functional>
#include <string>
#include <vector>

namespace worlds {

enum class FaultKind {
  BadCode,          // a tile code above 18
  StartCount,       // not exactly one start
  TooManyUfos,      // more than ten ufos
  TooManyRivals,    // more than one rival start
  OpenBorder,       // a border tile the vehicle could leave the map through
  BadState,         // an initial state that is an end-of-world value
  NoBombTile,       // a bomb timer without a bomb
  DuelWithoutRival, // a no-bomb value below -126 (only beating the rival wins) but no rival
  MissingBackground,
  NoExit,           // no exit tile, in a world that must be left by the exit
  ExitUnreachable,
  NarrowPassage,    // the exit is reachable only through passages one tile wide
};

struct Fault {
  FaultKind kind;
  int x = -1, y = -1;  // the tile to blame, or -1
  std::string message; // "world07: tile (12,5): ..."
};

// Answers whether a background picture of that name will be in the game folder.
using BackgroundCheck = std::function<bool(const std::string&)>;

// The backgrounds the world maker paints: "space01.jpg" .. "space18.jpg".
std::vector<std::string> PaintedBackgrounds();
bool IsPaintedBackground(const std::string& name);

// A name read from a world must be a bare file name: no path separator, no "..".
bool IsBareFileName(const std::string& name);

// Steps from the start to the nearest exit on the shortest single-tile route, doors counted
// as open (a lower bound on the flight); -1 when there is no such route. Used to judge bomb
// timers.
int ShortestRouteTiles(const World& world);

// `name` is used in the messages. A null `backgroundExists` accepts the painted backgrounds.
std::vector<Fault> Validate(const World& world, const std::string& name, const BackgroundCheck& backgroundExists = {});

}  // namespace worlds
