#pragma once
// Story, game and front-end screens that only take the hand-over: for the headless runs (timedemo,
// autopilot, soak, benchmarks, fuzzing), where no menu or story is shown.
#include <string>

#include "platform/app.h"
#include "shell/screens.h"

struct QuietStory : StoryScreen {
  plat::Screen screen;
  plat::Screen& View() override { return screen; }
  void BeginBij(int16_t) override {}
  void LeaveIntro() override {}
  void SetCaptionText(const std::string&) override {}
  void PlaceCaption() override {}
  void RepaintCaption() override {}
  void StartOpening() override {}
};

struct QuietGame : GameScreen {
  plat::Screen screen;
  bool loaded = false;
  plat::Screen& View() override { return screen; }
  void Load() override { loaded = true; }
  bool Loaded() const override { return loaded; }
  void Begin(const std::string&, int16_t, uint8_t, int16_t, float) override {}
};

struct QuietMenu : FrontEndScreen {
  plat::Screen screen;
  plat::Screen& View() override { return screen; }
  void ApplyCaption(int, const std::string&) override {}
  void ApplyLabelCaption(const std::string&, const std::string&) override {}
  void ShowEndPanel(const std::string&, const std::string&, const std::string&) override {}
  void Uitgespeeld() override {}
  bool FirstHeroSelected() const override { return true; }
};
