// Makes the game's pictures, the vehicle frames with their collision masks, and the help
// documents, from the SVG drawings in data/art and the pages in data/help.
//
//   orvanto_make_art <art folder> <help folder> <game folder>
#include "art_parts.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <art folder> <help folder> <game folder>\n", argv[0]);
    return 2;
  }
  const std::string art = argv[1], help = argv[2], game = argv[3];
  try {
    art::MakeVehicles(art, game);
    art::MakeTiles(art, game);
    art::MakeHud(art, game);
    art::MakeFrontEnd(art, game);
    art::MakeHelp(art, help, game);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanto_make_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
