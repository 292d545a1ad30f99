// Compiles data/worlds/worldNN.txt into the game folder's "worldN.wld" files and paints
// the space backgrounds. Every world is validated first; one fault stops the build before
// anything is written, naming the world and the tile.
#include "backgrounds.h"
#include "validator.h"
#include "world_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: orvanto_make_worlds <world sources> <game folder>\n";
    return 2;
  }
  const fs::path sources = argv[1], game = argv[2];
  constexpr int kWorlds = 18;

  std::vector<worlds::World> loaded(kWorlds);
  bool ok = true;
  // All worlds are read and checked before the ok test, so a single run reports the faults of each
  // one instead of stopping at the first bad file.
  for (int n = 1; n <= kWorlds; ++n) {
    char file[32];
    // Source names carry two digits and the compiled names below carry none: n = 3 reads
    // world03.txt and writes world3.wld.
    std::snprintf(file, sizeof file, "world%02d.txt", n);
    std::ifstream in(sources / file, std::ios::binary);
    if (!in) {
      std::cerr << file << ": missing\n";
      ok = false;
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto world = worlds::ParseText(text.str(), &error);
    if (!world) {
      std::cerr << file << ": " << error << "\n";
      ok = false;
      continue;
    }
    // The pictures are painted only after this check, so on a first run they are not in the game
    // folder yet; their names are accepted as they stand, and any other name must already be a
    // file there.
    auto exists = [&](const std::string& name) {
      return worlds::IsPaintedBackground(name) || fs::is_regular_file(game / name);
    };
    for (const auto& fault : worlds::Validate(*world, file, exists)) {
      std::cerr << fault.message << "\n";
      ok = false;
    }
    loaded[size_t(n - 1)] = *world;
  }
  if (!ok) return 1;

  // An exception from here on, such as a folder that cannot be created, ends with status 1, but
  // files written before it stay in the game folder.
  try {
    fs::create_directories(game);
    for (const auto& recipe : worlds::BackgroundRecipes())
      imgio::SaveJpg((game / recipe.file).string(), worlds::PaintBackground(recipe), 90);
    for (int n = 1; n <= kWorlds; ++n)
      imgio::SaveBytes((game / ("world" + std::to_string(n) + ".wld")).string(), worlds::Compile(loaded[size_t(n - 1)]));
  } catch (const std::exception& e) {
    std::cerr << "orvanto_make_worlds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
