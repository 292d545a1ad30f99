// The menus by keyboard (and by gamepad, which speaks the same keys): the arrow keys move the
// highlight over the buttons and rows shown, by their places on the screen; Enter presses the
// lit item as a left click would; Esc goes back from a panel to the main menu.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "frontend/menu_form.h"
#include "platform/app.h"

namespace {

struct Place {
  double cx, cy, h;
};

Place PlaceOf(const plat::Element& e) {
  return {e.ScreenLeft() + e.ShownWidth() / 2.0, e.ScreenTop() + e.ShownHeight() / 2.0, double(e.ShownHeight())};
}

}  // namespace

void MenuForm::KeyDown(int keyCode, int) {
  ++inputCount;
  if (trans.sys.app) trans.sys.app->GetCursorPos(mouseX, mouseY);
  if (controls.visible && controls.KeyDown(keyCode)) return;  // the new key of a box
  if (keyCode == menu::kControlsKey && OnlyMainMenu()) return ShowControls();
  switch (keyCode) {
    case plat::vk::Left:
    case plat::vk::Up:
    case plat::vk::Right:
    case plat::vk::Down:
      MoveHighlight(keyCode);
      break;
    case plat::vk::Enter:
      PressLit();
      break;
    case plat::vk::Escape:
      GoBack();
      break;
    default:
      break;
  }
}

void MenuForm::KeyPress(int) { ++inputCount; }

std::vector<plat::Element*> MenuForm::KeyItems() {
  std::vector<plat::Element*> items;
  for (plat::Label& b : CMD)
    if (b.parent && b.parent->visible) items.push_back(&b);
  if (HigToner.visible)
    for (plat::Label& row : Topper) items.push_back(&row);
  if (Picture1.visible) {
    items.push_back(&Tab1);
    items.push_back(&Tab2);
  }
  if (controls.visible)
    for (plat::Label* l : controls.Items()) items.push_back(l);
  return items;
}

plat::Element* MenuForm::LitItem() {
  std::vector<plat::Element*> items = KeyItems();
  for (plat::Element* e : items)
    if (e == keyLit) return e;
  for (plat::Element* e : items)
    if (auto* l = dynamic_cast<plat::Label*>(e); l && l->foreColor == menu::kYellow) return e;
  return nullptr;
}

void MenuForm::MoveHighlight(int keyCode) {
  std::vector<plat::Element*> items = KeyItems();
  if (items.empty()) return;
  const bool vertical = keyCode == plat::vk::Up || keyCode == plat::vk::Down;
  const bool forward = keyCode == plat::vk::Down || keyCode == plat::vk::Right;
  plat::Element* current = LitItem();
  plat::Element* best = nullptr;
  double bestScore = std::numeric_limits<double>::max();
  if (!current) {
    // Nothing lit yet: Down and Right start at the top, Up and Left at the bottom.
    for (plat::Element* e : items) {
      Place p = PlaceOf(*e);
      double score = (p.cy * 4096 + p.cx) * (forward ? 1 : -1);
      if (score < bestScore) bestScore = score, best = e;
    }
  } else {
    const Place from = PlaceOf(*current);
    for (plat::Element* e : items) {
      if (e == current) continue;
      Place p = PlaceOf(*e);
      double along = vertical ? p.cy - from.cy : p.cx - from.cx;
      double across = std::fabs(vertical ? p.cx - from.cx : p.cy - from.cy);
      if (!forward) along = -along;
      if (along < 1) continue;
      // Sideways only within the same row.
      if (!vertical && across >= (p.h + from.h) / 2) continue;
      double score = along + 2 * across;
      if (score < bestScore) bestScore = score, best = e;
    }
  }
  if (!best) return;
  // Up or down onto the hero tabs lands on the selected one; sideways picks the other hero.
  if (best == &Tab1 || best == &Tab2) {
    if (vertical || !current)
      best = FirstHeroSelected() ? &Tab1 : &Tab2;
    else
      TabClick(best == &Tab1 ? 0 : 1);
  }
  LightByKey(best);
}

void MenuForm::LightByKey(plat::Element* item) {
  auto* label = dynamic_cast<plat::Label*>(item);
  if (label && label->foreColor == menu::kWhite && trans.soundOn != 0) trans.PlayWave("click.wav", true);
  keyLit = item;
  keyMouseX = mouseX;
  keyMouseY = mouseY;
  HighlightButtons();
}

void MenuForm::PressLit() {
  plat::Element* lit = LitItem();
  if (!lit || ControlsPressed(lit)) return;
  for (int i = 0; i < int(CMD.size()); ++i)
    if (lit == &CMD[i]) return CmdMouseDown(i, 1);
  for (int i = 0; i < int(Topper.size()); ++i)
    if (lit == &Topper[i]) return TopperMouseDown(i, 1);
  if (lit == &Tab1)
    TabClick(0);
  else if (lit == &Tab2)
    TabClick(1);
}

void MenuForm::GoBack() {
  // The panels' own way back: Esc presses the MAIN MENU (or CANCEL) button of the panel shown,
  // the end-of-world panel's too, as a click on it would.
  int back = -1;
  if (controls.visible)
    return CloseControls();
  else if (Picture3.visible)
    back = 10;
  else if (HigToner.visible)
    back = 13;
  else if (Picture1.visible)
    back = 9;
  else if (OPT.visible)
    back = 15;
  else if (PctAbout.visible)
    back = 14;
  else if (RealHigh.visible)
    back = 19;
  if (back >= 0) CmdMouseDown(back, 1);
}
