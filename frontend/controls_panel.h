#pragma once
// The controls panel of the front end: the keys and pad buttons of the five game actions, two
// of each, the assist speed and the three assists (shell/comfort.h). It sits beside the game's
// own panels, reached from the main menu with F2 (named on the HOW TO PLAY page) or with
// `orvanto --controls`.
//
// Clicking a box (or pressing Enter on it) waits for the new key or pad button; Esc keeps what
// was there, Delete empties the box. A key that another box holds moves over and that box
// gets the old key. Every change is written to the settings file at once.
#include <array>
#include <cstdint>

#include "platform/controls.h"
#include "platform/keymap.h"

class Trans;

class ControlsPanel : public plat::PictureBox {
 public:
  static constexpr int kWidth = 497, kHeight = 393;
  enum Column { Key1 = 0, Key2, Pad1, Pad2 };

  explicit ControlsPanel(Trans& trans);

  void Open();   // fills the texts in the language of the moment and shows the panel
  void Close();  // hides it

  // The boxes and buttons, for the menu's highlight and keys.
  std::array<plat::Label*, 26> Items();
  // A click or Enter on one of Items(). False when `item` is not one of them.
  bool Press(const plat::Element* item);
  // A key while the panel is shown. True when the panel took it (a wait for a key or button).
  bool KeyDown(int keyCode);
  // Every menu tick: a pad button pressed while the panel waits for one.
  void Tick();
  bool Waiting() const { return waitAction_ >= 0; }
  bool BackPressed() const { return backPressed_; }  // MAIN MENU was pressed since Open
  void Refresh();  // captions from the key map and the speed

  std::array<std::array<plat::Label, 4>, plat::kActions> cell;
  std::array<plat::Label, plat::kActions> actionName;
  plat::Label title, keysHeader, padHeader, info, speedNote;
  plat::Label speedButton, resetButton, backButton;
  std::array<plat::Label, 3> assistButton;  // dial marks, rival arrow, bright shots: on or off

 private:
  void Wait(int action, int column);
  void StopWaiting();
  void Bind(const plat::KeyMap& map);
  Trans& trans_;
  int waitAction_ = -1, waitColumn_ = 0;
  uint64_t padPressesAtWait_ = 0;
  bool backPressed_ = false;
};
