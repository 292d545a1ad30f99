#pragma once
// A front end on fake services in a private game folder, built once per process, with a game
// screen that only records the worlds it is asked to begin.
#include <memory>
#include <string>
#include <vector>

#include "frontend/menu_form.h"
#include "fuzz_support.h"
#include "shell/trans.h"
#include "support/fakes.h"

namespace fuzz {

struct RecordingGame : GameScreen {
  plat::Screen screen;
  std::vector<std::string> begun;
  uint8_t lastHero = 0;
  plat::Screen& View() override { return screen; }
  void Load() override {}
  bool Loaded() const override { return true; }
  void Begin(const std::string& Level, int16_t, uint8_t H0P1, int16_t, float) override {
    begun.push_back(Level);
    lastHero = H0P1;
  }
};

struct MenuRig {
  Folder dir;
  fake::Services fakes;
  RecordingGame game;
  Trans trans;
  std::unique_ptr<MenuForm> menu;

  MenuRig() {
    trans.appFolder = trans.dataFolder = dir.path;
    trans.sys = fakes.System();
    trans.form1 = &game;
    menu = std::make_unique<MenuForm>(trans);
    trans.menu = menu.get();
    menu->EnsureLoaded();
  }
};

}  // namespace fuzz
