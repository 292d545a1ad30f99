#pragma once
// MenuForm, the front end: one full-screen screen holding eight panels, of which only those of
// the current menu step are visible. Every clickable item is a button of the array CMD(0..20).
// The routines are spread over files by topic:
//   menu_form.cpp     the panels and their layout, load, activate, captions
//   menu_buttons.cpp  mouse-down on the buttons, the slot rows and the tabs
//   main_menu.cpp     the main menu's buttons: story, options, help, about, exit
//   menu_timer.cpp    the 10 ms tick: the logo's pupils and the button highlight
//   menu_keys.cpp     the arrow keys, Enter and Esc on the menus (a gamepad speaks them too)
//   hero_choice.cpp   the hero tabs and BEGIN GAME
//   high_scores.cpp   orvanto.hig, the rank rule and the table
//   save_slots.cpp    orvanto.sav and the slot list
//   end_panels.cpp    the end-of-world panel and the finished-game panel
//   text_code.cpp     names in the single-byte code page of the high-score file
//   controls_panel.cpp  the keys, pad buttons and assist speed (beside the eight panels)
//   menu_comfort.cpp  opening and closing it, its hint line, the assisted run's note
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "frontend/controls_panel.h"
#include "platform/picture.h"
#include "shell/screens.h"
#include "shell/trans.h"

namespace menu {
constexpr plat::Rgb kButtonBack = plat::RGB(0, 0, 0x40);
constexpr plat::Rgb kButtonLitBack = plat::RGB(0, 0, 0xC0);
constexpr plat::Rgb kWhite = plat::RGB(255, 255, 255);
constexpr plat::Rgb kYellow = plat::RGB(255, 255, 0);
constexpr plat::Rgb kRowBack = plat::RGB(0, 0, 0x80);
constexpr int kTabDown = 91, kTabUp = 88;  // the selected hero's tab stands 3 px lower
constexpr int kControlsKey = 113;  // F2 opens the controls panel from the main menu
// A transparent, white, word-wrapped text element at its place.
void SetUpText(plat::Label& l, const char* name, double x, double y, int w, int h, const plat::FontSpec& font,
               plat::Align align);
}  // namespace menu

class MenuForm : public plat::Screen, public FrontEndScreen {
 public:
  explicit MenuForm(Trans& trans);
  ~MenuForm() override;
  MenuForm(const MenuForm&) = delete;
  MenuForm& operator=(const MenuForm&) = delete;

  // FrontEndScreen
  plat::Screen& View() override { return *this; }
  void ApplyCaption(int cmdIndex, const std::string& text) override;
  void ApplyLabelCaption(const std::string& label, const std::string& text) override;
  void ShowEndPanel(const std::string& label3, const std::string& label4, const std::string& cmd11) override;
  void Uitgespeeld() override;
  bool FirstHeroSelected() const override { return Tab1.top == menu::kTabDown; }

  // plat::Screen
  void MouseDown(int button, int x, int y, const plat::Element* hit) override;
  void KeyDown(int keyCode, int shift) override;
  void KeyPress(int charCode) override;
  void Activate() override;

  // Handlers (public so that the window and the tests reach them the same way).
  void EnsureLoaded();  // the load handler runs once, on the front end's first use
  void CmdMouseDown(int i, int button);
  void TopperMouseDown(int i, int button);
  void TabClick(int hero);
  void Timer1Tick();
  bool TickRuns() const;  // false while the tick would do nothing

  // Keys on the menus (menu_keys.cpp): the arrows move the highlight over the items shown, in
  // screen order; Enter presses the lit one as a left click would; Esc goes back a panel.
  std::vector<plat::Element*> KeyItems();  // the buttons and rows shown, and the hero tabs
  plat::Element* LitItem();                // lit by a key, else under the pointer; null for none
  void MoveHighlight(int keyCode);
  void PressLit();
  void GoBack();
  void LightByKey(plat::Element* item);

  // Main menu (main_menu.cpp).
  void OptionsRefresh();
  void OpenHelp();
  void ShowAbout();
  void PlayStory();
  void CountEasterClick();

  // Hero choice (hero_choice.cpp).
  void SelectHero(int hero);
  void StartNewGame();
  std::string HeroDescription(int hero) const;

  // High scores (high_scores.cpp).
  void SetDefaultHighScores();
  void ReadHighScores();
  void ParseHighScores(const plat::Bytes& file);
  int FindRank() const;  // 1..10, or 0 when the result does not enter
  void EnterHighScore();
  plat::Bytes HighScoreBytes() const;
  bool WriteHighScores() const;
  void ShowHighScores();

  // Save slots (save_slots.cpp).
  void FillSaveSlots();
  void OpenSlotList(bool saving);
  void SlotClicked(int i);
  void CancelSlotList();
  plat::Bytes SaveSlotBytes() const;
  bool Saving() const;
  bool Loading() const;
  void KeepSlotAssisted(int i, bool assisted);

  // The controls panel, its hint and the assisted run's note (menu_comfort.cpp).
  void ShowControls();
  void CloseControls();
  bool OnlyMainMenu() const;  // the main menu is the one panel shown
  // A click or Enter on the controls panel; false when `item` is not one of its own.
  bool ControlsPressed(const plat::Element* item);
  void SyncComfortLines();  // the hint under the main menu and the note under Einde

  // End panels (end_panels.cpp).
  void PlayPendingWorld();
  std::string FinishedGameText() const;

  // ---- Panels
  plat::PictureBox Picture2;  // main menu, with the logo
  plat::PictureBox Picture1;  // hero choice
  plat::PictureBox OPT;       // options
  plat::PictureBox PctAbout;  // about the maker
  plat::PictureBox HigToner;  // the ten save slots
  plat::PictureBox RealHigh;  // high-score table
  plat::PictureBox Picture3;  // end of a world
  plat::PictureBox Einde;     // finished game

  // ---- Buttons and rows
  std::array<plat::Label, 21> CMD;
  std::array<plat::Label, 10> Topper;

  // ---- Other elements
  plat::Label Label1, Label2;             // hero panel title and description
  plat::ImageBox Tab1, Tab2;              // hero tabs
  plat::PictureBox Foto;                  // hero photo
  plat::Label Label13;                    // options title
  plat::Label Label6;                     // about title
  std::array<plat::Label, 6> aboutLine;   // maker, address, author, co-author, music, address
  plat::Label Label5;                     // slot list title: its text is the list's mode
  plat::Label Label3, Label4;             // end-of-world title and message
  plat::Label Label14;                    // finished-game text
  plat::Label assistNote;                 // under Einde: an assisted run enters no high score
  ControlsPanel controls;                 // keys, pad buttons and the assist speed
  plat::Label controlsHint;               // under the main menu: the key that opens it

  // ---- State
  bool loaded = false;
  int16_t heroPick = 1;
  int easterClicks = 0;
  struct Eye {
    int x, y;
    plat::Rgb colour;
  };
  std::array<Eye, 6> eyes{};
  std::array<double, 6> pupilX{}, pupilY{};  // where the pupils were drawn last
  bool pupilsDrawn = false;
  int mouseX = 0, mouseY = 0;  // the pointer as the tick saw it (set by tests without a window)
  // An item lit by a key stays lit until the pointer moves away from where it was then.
  plat::Element* keyLit = nullptr;
  int keyMouseX = 0, keyMouseY = 0;
  // Counts the player's keys, clicks and pointer moves: the attract mode waits for it to rest.
  uint64_t inputCount = 0;
  int lastTickX = 0, lastTickY = 0;
  int timerId = -1;

  // Pictures, decoded once at load; an empty one draws nothing.
  plat::Picture logo;
  std::array<plat::Picture, 2> photo;  // Zarvell.gif, Quillon.gif
  std::array<plat::Picture, 2> icon;   // orvanto3.gif (hero 0), orvanto1.gif (others)

  // Save slots, slot 0 first.
  std::array<int16_t, 10> slotWorld{};
  std::array<uint8_t, 10> slotHero{};
  std::array<int16_t, 10> slotScore{};
  std::array<float, 10> slotTime{};

  // High scores, rows 1..10 (index 0 unused). Names are kept as UTF-8.
  std::array<std::string, 11> topName;
  std::array<uint8_t, 11> topHero{};
  std::array<int16_t, 11> topScore{};
  std::array<float, 11> topTime{};

 private:
  void Layout();
  void Load();
  void DrawPupils();
  void HighlightButtons();
  void DrawShape1();
  Trans& trans;
};

// The heroes' names as the game shows them.
const char* HeroName(int hero);
