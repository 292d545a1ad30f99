#pragma once
// The attract mode: when the main menu has waited a minute without a key, a click or a move of
// the pointer, the autopilot flies the worlds one after another (1 to 18, then 1 again) on the
// game screen, with the instruments showing, and a line under the play area that says it is a
// demo. Any key, click or move of the pointer returns to the main menu at once.
// Nothing of it lasts: the hand-over record is kept as it was, no end panel, save, high score
// or setting is written, and the bomb snapshot a blast leaves is deleted on leaving.
#include <cstdint>
#include <memory>

#include "frontend/menu_form.h"
#include "game/form1.h"
#include "platform/app.h"
#include "shell/trans.h"

namespace pilot {
class Pilot;
}

class AttractMode {
 public:
  AttractMode(Trans& trans, Form1& game, MenuForm& menu);
  ~AttractMode();
  AttractMode(const AttractMode&) = delete;
  AttractMode& operator=(const AttractMode&) = delete;

  // Seconds of quiet on the main menu before the show starts: 60, or ORVANTO_ATTRACT_SECONDS.
  double waitSeconds = 60;
  // A world the pilot cannot finish gives way to the next one after this many frames.
  int maxFramesPerWorld = 25 * 180;

  bool Running() const { return running_; }
  const plat::Label& DemoLabel() const { return view_.label; }
  int World() const { return world_; }
  // The world the next show starts with (each show goes on where the last one stopped).
  int nextWorld = 1;

  // Driven by the window's timers; tests call them directly.
  void WatchTick();  // watches the main menu for quiet, every 0.1 s
  void FrameTick();  // one frame of the pilot's world, every 0.04 s
  void Start();
  void Stop();

 private:
  // The screen on top while the show runs: it shows the game screen's play area and takes every
  // key and click, so none of them reaches the game.
  class View : public plat::Screen {
   public:
    explicit View(AttractMode& owner);
    void KeyDown(int, int) override { owner_.Stop(); }
    void MouseDown(int, int, int, const plat::Element*) override { owner_.Stop(); }
    void MouseMove(int x, int y) override;
    void Activate() override;

    plat::Label label;  // "DEMO – press any key", under the play area

   private:
    // Draws another element in its place, with its fingerprint, so only what changed is presented.
    class Mirror : public plat::Element {
     public:
      const plat::Element* of = nullptr;
      void Draw(plat::Picture& target, int ox, int oy) const override {
        if (of) of->Draw(target, ox, oy);
      }
      uint64_t DeepVersion() const override { return of ? of->DeepVersion() : 0; }
    };
    AttractMode& owner_;
    Mirror mirror_;
  };

  bool OnMainMenu() const;
  bool BeginWorld(int first);  // the first world from `first` on that can be read
  void ReleaseKeys();

  Trans& trans_;
  Form1& game_;
  MenuForm& menu_;
  View view_;
  std::unique_ptr<pilot::Pilot> pilot_;
  bool running_ = false;
  int world_ = 0;
  int frames_ = 0;
  int watchTimer_ = -1, frameTimer_ = -1;
  // The quiet watch.
  double quietSince_ = 0;
  uint64_t seenInput_ = 0;
  int seenX_ = -1, seenY_ = -1;
  int startX_ = -1, startY_ = -1;  // where the pointer was when the show started
  // What the show borrows and gives back.
  int16_t pendingWorld_ = 0, pendingScore_ = 0;
  uint8_t pendingHero_ = 0;
  float pendingTime_ = 0;
  plat::SoundComponent* effects_ = nullptr;
};
