#pragma once
// Intro, the story screen: plays the story as numbered steps on a black full-screen surface,
// with one caption under the middle of the screen. Each tick runs the current step; a step
// that ends performs its successor's entry in the same tick.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/picture.h"
#include "shell/screens.h"
#include "shell/trans.h"

class Intro;

// One step of the script: what its entry does, what each tick does (none for a wait step),
// when it ends, and what follows (0 = leave the story).
struct StoryStep {
  int16_t number;
  void (*entry)(Intro&);
  void (*tick)(Intro&);
  double threshold;                // seconds since markTime; 0 when `done` decides
  bool (*done)(const Intro&);
  int16_t next;
};

// The script, step by step (story_script.cpp). Steps 74 and 75 do not exist.
const StoryStep* FindStoryStep(int16_t number);

class Intro : public plat::Screen, public StoryScreen {
 public:
  explicit Intro(Trans& trans);

  // StoryScreen
  plat::Screen& View() override { return *this; }
  void BeginBij(int16_t BeginNummer) override;
  void LeaveIntro() override;
  void SetCaptionText(const std::string& text) override { Label1.SetCaption(text); }
  void PlaceCaption() override;
  void RepaintCaption() override;
  void StartOpening() override { storyStep = 1; sceneLevel = 255; }

  // plat::Screen: Enter, Space or Esc, or any mouse button, leave the story at once.
  void KeyPress(int charCode) override;
  void MouseDown(int button, int x, int y, const plat::Element* hit) override;

  // One tick of Timer1 (64 a second).
  void Tick();

  // The drawing operations of the script.
  void LoadScenePicture(const std::string& name);
  void ClearScreen();
  void PaintCentred();
  void PaintOnCaption();
  void PaintScrolled();
  void BlitKeyed(double x, double y, plat::Rgb key);
  void DrawBand(int level);
  void PrintFaded(const std::string& text, double x, double y, double size);
  void SetCaption(const std::string& dutch, const std::string& english) { Label1.SetCaption(trans.PickText(dutch, english)); }

  // Shorthands of the script: C(p) paints p centred, L(p) paints it standing on the caption,
  // S(p) paints it drifting; Key(p, ...) loads p and copies it keyed (x and y may use tw, th).
  void C(const std::string& p) { LoadScenePicture(p); PaintCentred(); }
  void L(const std::string& p) { LoadScenePicture(p); PaintOnCaption(); }
  void S(const std::string& p) { LoadScenePicture(p); PaintScrolled(); }
  double x0() const { return (W() - 369) / 2.0; }  // left edge of a centred 369-pixel scene

  double Clock() const;                 // the time of day, single precision
  double Elapsed() const;               // |clock - markTime|
  void MarkTime() { markTime = Clock(); }
  int W() const { return canvas.Width(); }
  int H() const { return canvas.Height(); }
  int tw() const { return TMP.Width(); }
  int th() const { return TMP.Height(); }
  int FloorLine() const { return Nearest((H() + th()) / 2.0); }
  std::string Digit() const { return sceneIndex == 1 ? "1" : "0"; }
  std::string OtherDigit() const { return sceneIndex == 1 ? "0" : "1"; }
  std::string Vehicle() const { return sceneIndex == 1 ? "orvanto2.gif" : "orvanto4.gif"; }

  int16_t storyStep = 0;
  double markTime = 0;
  int16_t sceneLevel = 0;
  int16_t sceneIndex = 0;
  plat::Picture TMP;
  bool recordLoads = false;               // tests: keep the names of the pictures loaded
  std::vector<std::string> loadedNames;
  plat::Label Label1;
  Trans& trans;

 private:
  struct Cached {
    int64_t mtime = 0, size = -1;
    plat::Picture picture;
    bool ok = false;
  };
  std::map<std::string, Cached> cache_;
  std::string heldName_;  // the cached picture TMP holds now, if any
};
