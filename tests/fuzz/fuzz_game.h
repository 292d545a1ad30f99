#pragma once
// A game screen on fake services in a private game folder, for the fuzz targets that load
// worlds and play frames. Built once per process; every input starts a world afresh.
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "game/form1.h"
#include "shell/quiet_screens.h"
#include "shell/trans.h"
#include "support/fakes.h"

namespace fuzz {

// The folder holds "game/" (the game folder, with a background picture "bg.bmp") and, beside
// it, "outside.bmp": a world naming "../outside.bmp" must not get it.
struct GameRig {
  Folder root;
  std::string folder;
  fake::Services fakes;
  QuietStory story;
  QuietMenu menu;
  Trans trans;
  std::unique_ptr<Form1> game;

  explicit GameRig(plat::Clock* clock = nullptr) {
    folder = root.path + "game/";
    std::filesystem::create_directory(folder);
    plat::Picture(16, 16, plat::RGB(10, 20, 30)).SaveBmp(folder + "bg.bmp");
    plat::Picture(16, 16, plat::RGB(200, 0, 0)).SaveBmp(root.path + "outside.bmp");
    MakeVehicle();
    trans.appFolder = folder;
    trans.dataFolder = folder;
    trans.sys = fakes.System();
    if (clock) trans.sys.clock = clock;
    trans.intro = &story;
    trans.menu = &menu;
    game = std::make_unique<Form1>(trans);
    trans.form1 = game.get();
    game->Load();
  }

  // Vehicle frames and a collision mask of a round vehicle, so that flights really collide.
  void MakeVehicle() const {
    plat::Picture frame(48, 48, plat::RGB(0, 0, 0));
    for (int r = 0; r <= 20; ++r) frame.Circle(24, 24, r, plat::RGB(200, 200, 200));
    plat::Bytes mask;
    for (int f = 1; f <= 72; ++f) {
      if (f % 2 == 0 && f <= 36) continue;
      frame.SaveBmp(folder + "SH1 " + std::to_string(f) + ".bmp");
      frame.SaveBmp(folder + "SH2 " + std::to_string(f) + ".bmp");
      for (int x = 1; x <= 99; ++x)
        for (int y = 0; y <= 99; ++y) mask.push_back((x - 24) * (x - 24) + (y - 24) * (y - 24) <= 400);
    }
    FUZZ_CHECK(plat::WriteInPlace(folder + "zwart.ini", mask));
  }
};

}  // namespace fuzz
