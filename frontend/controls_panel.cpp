#include "frontend/controls_panel.h"

#include <string>

#include "frontend/menu_form.h"
#include "platform/app.h"
#include "shell/trans.h"

namespace {

using plat::Align;
using plat::FontSpec;

// The menus' faces and sizes: titles and buttons as the menus', the boxes as the slot rows',
// the texts as the about panel's lines.
const FontSpec kTitle{"Arial Black", 24, true}, kButton{"Arial Black", 12, true}, kBox{"Arial Black", 9.75, true},
    kText{"Arial Black", 9.75, false};
constexpr int kRowY = 72, kRowStep = 32, kBoxH = 25;
constexpr int kColumnX[4] = {132, 246, 360, 426}, kColumnW[4] = {110, 110, 62, 62};
constexpr int kDelete = 46;
constexpr double kButtonX[2] = {16, 259};

// What an empty pad box of an action shows: the stick and the D-pad always turn and thrust,
// whatever the boxes hold, so the empty boxes of those rows name them (the first empty box
// the stick, a second one the D-pad).
std::string PadAlways(plat::Action a, int column, const plat::KeyMap& map) {
  if (a != plat::Action::TurnLeft && a != plat::Action::TurnRight && a != plat::Action::Thrust) return "";
  const bool firstEmpty = map.Pad(a, 0) == plat::PadButton::None;
  return column == ControlsPanel::Pad2 && firstEmpty ? "D-pad" : "Stick";
}

// A key's name on the panel: the keys that carry a word rather than a letter or a symbol read
// in the language of the game (the settings file keeps SDL's names).
std::string ShownKeyName(const std::string& name, const Trans& trans) {
  // A name that is not in this table, such as a letter, is shown unchanged in both languages.
  static const char* const dutch[][2] = {{"Left", "Links"},
                                         {"Right", "Rechts"},
                                         {"Up", "Omhoog"},
                                         {"Down", "Omlaag"},
                                         {"Space", "Spatie"},
                                         {"Left Ctrl", "Ctrl links"},
                                         {"Right Ctrl", "Ctrl rechts"},
                                         {"Left Shift", "Shift links"},
                                         {"Right Shift", "Shift rechts"},
                                         {"Left Alt", "Alt links"},
                                         {"Right Alt", "Alt rechts"},
                                         {"Backspace", "Terug"},
                                         {"Insert", "Invoegen"},
                                         {"Comma", "Komma"}};
  for (const auto& pair : dutch)
    if (name == pair[0]) return trans.PickText(pair[1], pair[0]);
  return name;
}

void Text(plat::Label& l, double x, double y, int w, int h, const FontSpec& font, Align align, plat::Rgb colour) {
  menu::SetUpText(l, "ControlsText", x, y, w, h, font, align);
  l.foreColor = colour;
}

// A box or button in the look of the menu's buttons.
void Box(plat::Label& l, double x, double y, int w, const FontSpec& font) {
  Text(l, x, y, w, kBoxH, font, Align::Center, menu::kWhite);
  l.border = true;
  l.transparent = false;
  l.wordWrap = false;
  l.backColor = menu::kButtonBack;
}

}  // namespace

ControlsPanel::ControlsPanel(Trans& trans) : trans_(trans) {
  name = "Controls";
  backColor = plat::RGB(0, 0, 0);
  visible = false;
  SetSize(kWidth, kHeight);
  Text(title, 0, 0, kWidth - 4, 45, kTitle, Align::Center, menu::kWhite);
  Text(keysHeader, kColumnX[0], 50, kColumnX[1] + kColumnW[1] - kColumnX[0], 20, kText, Align::Center, menu::kYellow);
  Text(padHeader, kColumnX[2], 50, kColumnX[3] + kColumnW[3] - kColumnX[2], 20, kText, Align::Center, menu::kYellow);
  for (plat::Label* l : {&title, &keysHeader, &padHeader}) Add(l);
  for (int a = 0; a < plat::kActions; ++a) {
    const int y = kRowY + kRowStep * a;
    Text(actionName[size_t(a)], 8, y + 3, 120, 20, kText, Align::Left, menu::kWhite);
    Add(&actionName[size_t(a)]);
    for (int c = 0; c < 4; ++c) {
      plat::Label& box = cell[size_t(a)][size_t(c)];
      Box(box, kColumnX[c], y, kColumnW[c], kBox);
      box.name = "ControlBox";
      box.tag = a * 4 + c;
      Add(&box);
    }
  }
  Text(info, 8, 234, kWidth - 16, 21, kText, Align::Center, menu::kWhite);
  Add(&info);
  // Two columns: the speed and the three assists, then DEFAULTS and MAIN MENU.
  Box(speedButton, kButtonX[0], 264, 222, kButton);
  Box(assistButton[0], kButtonX[1], 264, 222, kButton);
  Box(assistButton[1], kButtonX[0], 296, 222, kButton);
  Box(assistButton[2], kButtonX[1], 296, 222, kButton);
  Box(resetButton, kButtonX[0], 328, 222, kButton);
  Box(backButton, kButtonX[1], 328, 222, kButton);
  for (plat::Label* b : {&speedButton, &assistButton[0], &assistButton[1], &assistButton[2], &resetButton, &backButton})
    Add(b);
  Text(speedNote, 8, 360, kWidth - 16, 21, kText, Align::Center, menu::kYellow);
  Add(&speedNote);
}

// Clears the back flag left by an earlier visit. StopWaiting refreshes only if a wait was on, so
// Refresh is called here as well.
void ControlsPanel::Open() {
  backPressed_ = false;
  StopWaiting();
  Refresh();
  visible = true;
}

void ControlsPanel::Close() {
  // KeyDown looks at the wait and not at visible, so a wait left on would go on taking keys after
  // the panel is gone.
  StopWaiting();
  visible = false;
}

std::array<plat::Label*, 26> ControlsPanel::Items() {
  std::array<plat::Label*, 26> items{};
  size_t n = 0;
  for (auto& row : cell)
    for (plat::Label& box : row) items[n++] = &box;
  items[n++] = &speedButton;
  for (plat::Label& b : assistButton) items[n++] = &b;
  items[n++] = &resetButton;
  items[n++] = &backButton;
  return items;
}

void ControlsPanel::Refresh() {
  static const char* const names[plat::kActions][2] = {{"Links draaien", "Turn left"},
                                                       {"Rechts draaien", "Turn right"},
                                                       {"Gas geven", "Thrust"},
                                                       {"Vuren", "Fire"},
                                                       {"Pauze", "Pause"}};
  title.SetCaption(trans_.PickText("BESTURING", "CONTROLS"));
  keysHeader.SetCaption(trans_.PickText("Toetsen", "Keys"));
  padHeader.SetCaption("Gamepad");
  const plat::KeyMap& map = trans_.comfort.keys;
  for (int a = 0; a < plat::kActions; ++a) {
    actionName[size_t(a)].SetCaption(trans_.PickText(names[a][0], names[a][1]));
    for (int c = 0; c < 4; ++c) {
      std::string text;
      if (a == waitAction_ && c == waitColumn_)
        text = "?";
      else if (c < Pad1)
        text = ShownKeyName(plat::KeyName(map.Key(plat::Action(a), c)), trans_);
      else
        text = plat::PadButtonName(map.Pad(plat::Action(a), c - Pad1));
      if (text.empty() && c >= Pad1) text = PadAlways(plat::Action(a), c, map);
      cell[size_t(a)][size_t(c)].SetCaption(text.empty() ? "-" : text);
    }
  }
  if (Waiting())
    info.SetCaption(waitColumn_ < Pad1
                        ? trans_.PickText("Druk de nieuwe toets. Esc: niets veranderen, Delete: leeg.",
                                          "Press the new key. Esc: no change, Delete: empty.")
                        : trans_.PickText("Druk de nieuwe knop. Esc: niets veranderen, Delete: leeg.",
                                          "Press the new button. Esc: no change, Delete: empty."));
  else
    info.SetCaption(trans_.PickText("Klik een vak en druk dan de nieuwe toets of knop.",
                                    "Click a box, then press the new key or button."));
  const std::string percent = std::to_string(trans_.comfort.assistSpeed) + " %";
  speedButton.SetCaption(trans_.PickText("-SNELHEID " + percent + "-", "-SPEED " + percent + "-"));
  static const char* const assistNames[3][2] = {
      {"METERSTREPEN", "DIAL MARKS"}, {"RIVAALPIJL", "RIVAL ARROW"}, {"FELLE SCHOTEN", "BRIGHT SHOTS"}};
  for (int i = 0; i < 3; ++i) {
    const bool on = trans_.comfort.Assist(i);
    assistButton[size_t(i)].SetCaption(trans_.PickText("-" + std::string(assistNames[i][0]) + (on ? ": AAN-" : ": UIT-"),
                                                       "-" + std::string(assistNames[i][1]) + (on ? ": ON-" : ": OFF-")));
  }
  resetButton.SetCaption(trans_.PickText("-STANDAARD-", "-DEFAULTS-"));
  backButton.SetCaption(trans_.PickText("-HOOFDMENU-", "-MAIN MENU-"));
  speedNote.SetCaption(trans_.comfort.assistSpeed == 100
                           ? ""
                           : trans_.PickText("Onder 100 % komt een spel niet in de topscores.",
                                             "Below 100 % a game enters no high score."));
}

bool ControlsPanel::Press(const plat::Element* item) {
  for (int a = 0; a < plat::kActions; ++a)
    for (int c = 0; c < 4; ++c)
      if (item == &cell[size_t(a)][size_t(c)]) {
        Wait(a, c);
        return true;
      }
  if (item == &speedButton) {
    StopWaiting();
    size_t next = 0;
    for (size_t i = 0; i < kAssistSpeeds.size(); ++i)
      if (kAssistSpeeds[i] == trans_.comfort.assistSpeed) next = (i + 1) % kAssistSpeeds.size();
    trans_.comfort.SetSpeed(kAssistSpeeds[next]);
    trans_.SaveComfort();
    Refresh();
    return true;
  }
  for (int i = 0; i < 3; ++i)
    if (item == &assistButton[size_t(i)]) {
      StopWaiting();
      trans_.comfort.Assist(i) = !trans_.comfort.Assist(i);
      trans_.comfort.Save();
      Refresh();
      return true;
    }
  if (item == &resetButton) {
    StopWaiting();
    Bind(plat::KeyMap::Defaults());
    return true;
  }
  if (item == &backButton) {
    StopWaiting();
    backPressed_ = true;
    return true;
  }
  return false;
}

void ControlsPanel::Wait(int action, int column) {
  waitAction_ = action;
  waitColumn_ = column;
  // The count at this moment is the mark to compare with. A pad press counted before it, such as
  // one that chose this box, is not taken for the new button.
  padPressesAtWait_ = trans_.sys.app ? trans_.sys.app->PadPresses() : 0;
  Refresh();
}

void ControlsPanel::StopWaiting() {
  if (!Waiting()) return;
  // Clearing the action is enough, since no row is numbered -1 and the old column then matches no
  // box.
  waitAction_ = -1;
  Refresh();
}

void ControlsPanel::Bind(const plat::KeyMap& map) {
  trans_.comfort.SetKeys(map);
  trans_.SaveComfort();
  waitAction_ = -1;
  Refresh();
}

// Returns false only when no wait is on, leaving the key to the caller. During a wait each key is
// taken, even one that changes nothing.
bool ControlsPanel::KeyDown(int keyCode) {
  if (!Waiting()) return false;
  plat::App* app = trans_.sys.app;
  const plat::Action action = plat::Action(waitAction_);
  plat::KeyMap map = trans_.comfort.keys;
  plat::PadButton button = plat::PadButton::None;
  // Tells a key code that came with a pad press from one typed on the keyboard: if the count was 7
  // when the wait began and is 8 now, the pad was pressed.
  const bool padPressed = app && app->PadPresses(&button) != padPressesAtWait_;
  if (waitColumn_ >= Pad1) {
    // The pad's own button speaks a menu key too (A Enter, B Esc): the button is what counts.
    if (padPressed && button != plat::PadButton::None)
      map.BindPad(action, waitColumn_ - Pad1, button);
    else if (keyCode == kDelete)
      map.BindPad(action, waitColumn_ - Pad1, plat::PadButton::None);
    else if (keyCode != plat::vk::Escape)
      return true;  // still waiting for a button
  } else {
    // A pad press cannot fill a key column, so it ends the wait like Esc does and the map stays as
    // it was.
    if (padPressed || keyCode == plat::vk::Escape) {
      StopWaiting();
      return true;
    }
    // Key 0 means empty, so Delete clears the box and cannot itself be bound here. If the pressed
    // key has no number, the map stays unchanged and Bind below just ends the wait.
    if (keyCode == kDelete)
      map.BindKey(action, waitColumn_, 0);
    else if (int key = app ? app->LastKey() : plat::KeyForCode(keyCode))
      map.BindKey(action, waitColumn_, key);
  }
  // Only a pad column gets here with Esc, as the key columns have returned by now. A pad button
  // that speaks Esc has been put in the map above and must go on to Bind.
  if (keyCode == plat::vk::Escape && !padPressed) {
    StopWaiting();
    return true;
  }
  Bind(map);
  return true;
}

// Picks up a pad press that brings no KeyDown. If KeyDown has already handled the press, the wait
// is over and nothing is bound twice. Key columns are left alone.
void ControlsPanel::Tick() {
  if (!Waiting() || waitColumn_ < Pad1 || !trans_.sys.app) return;
  plat::PadButton button = plat::PadButton::None;
  if (trans_.sys.app->PadPresses(&button) == padPressesAtWait_ || button == plat::PadButton::None) return;
  plat::KeyMap map = trans_.comfort.keys;
  map.BindPad(plat::Action(waitAction_), waitColumn_ - Pad1, button);
  Bind(map);
}
