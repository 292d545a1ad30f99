#pragma once
// What the three screens offer each other. Each screen implements its interface; the others
// reach it only through these public routines (and the shared module TRANS).
#include <cstdint>
#include <string>

namespace plat { class Screen; }

// The game screen, Form1.
class GameScreen {
 public:
  virtual ~GameScreen() = default;
  virtual plat::Screen& View() = 0;
  // Creation: loads every asset once, reporting progress on the story screen's caption.
  virtual void Load() = 0;
  virtual bool Loaded() const = 0;
  // The one entry into a world.
  virtual void Begin(const std::string& Level, int16_t LevelNr, uint8_t H0P1, int16_t zScore, float TotalT) = 0;
  // While a world is played: pauses it as P does (nothing when it is paused already).
  virtual void PauseWorld() {}
  // While a world is played: gives it up as Esc on the pause screen does.
  virtual void GiveUpWorld() {}
};

// The front end, MenuForm.
class FrontEndScreen {
 public:
  virtual ~FrontEndScreen() = default;
  virtual plat::Screen& View() = 0;
  virtual void ApplyCaption(int cmdIndex, const std::string& text) = 0;  // CMD(i) caption
  virtual void ApplyLabelCaption(const std::string& label, const std::string& text) = 0;  // "Label1", "Label13"
  // The end-of-world hand-over: hides Picture1 and Picture2, fills and shows Picture3.
  virtual void ShowEndPanel(const std::string& label3, const std::string& label4, const std::string& cmd11) = 0;
  virtual void Uitgespeeld() = 0;
  virtual bool FirstHeroSelected() const = 0;  // heroPick for the shut-down
};

// The story screen, Intro.
class StoryScreen {
 public:
  virtual ~StoryScreen() = default;
  virtual plat::Screen& View() = 0;
  virtual void BeginBij(int16_t BeginNummer) = 0;
  virtual void LeaveIntro() = 0;
  // The caption Label1: text, and placing (width 3W/4, left W/8, top H/2 + 140).
  virtual void SetCaptionText(const std::string& text) = 0;
  virtual void PlaceCaption() = 0;
  virtual void RepaintCaption() = 0;  // shows the caption at once (progress while loading)
  virtual void StartOpening() = 0;    // storyStep = 1, sceneLevel = 255
};
