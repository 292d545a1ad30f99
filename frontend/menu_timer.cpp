// The 10 ms tick: six pupils on the logo follow the pointer, and the button under the pointer
// lights up. Pictures are only touched when something changed, so a still pointer costs
// next to nothing.
#include <cmath>

#include "frontend/menu_form.h"
#include "platform/app.h"
#include "shell/exact_math.h"

bool MenuForm::TickRuns() const {
  if (trans.intro && trans.ScreenShown(trans.intro->View())) return false;
  // A hidden front end neither draws nor clicks under a world.
  return trans.ScreenShown(*this);
}

void MenuForm::Timer1Tick() {
  if (!TickRuns()) return;
  if (trans.sys.app) trans.sys.app->GetCursorPos(mouseX, mouseY);
  if (mouseX != lastTickX || mouseY != lastTickY) ++inputCount;
  lastTickX = mouseX;
  lastTickY = mouseY;
  controls.Tick();
  SyncComfortLines();
  DrawPupils();
  HighlightButtons();
}

void MenuForm::DrawPupils() {
  if (!Picture2.visible) return;
  std::array<double, 6> px{}, py{};
  const double panelX = Picture2.left, panelY = Picture2.top;  // the front end fills the screen from 0, 0
  for (int e = 0; e < 6; ++e) {
    // Screen convention, y down; on the centre itself the pupil looks right.
    double theta = exact::Atan2(mouseY - (panelY + eyes[e].y), mouseX - (panelX + eyes[e].x));
    px[e] = eyes[e].x + 5 * exact::Cos(theta);
    py[e] = eyes[e].y + 2 * exact::Sin(theta);
  }
  if (pupilsDrawn && px == pupilX && py == pupilY) return;
  pupilX = px;
  pupilY = py;
  pupilsDrawn = true;
  // Every drawing starts from the clean logo; without a logo there is nothing to look at.
  plat::Picture& pic = Picture2.pic;
  if (logo.Empty()) {
    pic.Clear(Picture2.backColor);
    return;
  }
  if (logo.Width() < pic.Width() || logo.Height() < pic.Height()) pic.Clear(Picture2.backColor);
  pic.Blit(logo, 0, 0);
  for (int e = 0; e < 6; ++e) pic.Dot(px[e], py[e], 10, eyes[e].colour);
}

namespace {

bool Over(const plat::Element& e, int x, int y) {
  int left = e.ScreenLeft(), top = e.ScreenTop();
  return x >= left && x < left + e.width && y >= top && y < top + e.height;
}

}  // namespace

void MenuForm::HighlightButtons() {
  // A key's highlight holds until the pointer moves; then the pointer's hover wins again.
  if (keyLit && (!keyLit->Shown() || mouseX != keyMouseX || mouseY != keyMouseY)) keyLit = nullptr;
  // A tab lit by the keys wears the yellow frame (its place and visibility are fingerprinted).
  const plat::Element* tab = keyLit == &Tab1 || keyLit == &Tab2 ? keyLit : nullptr;
  for (int i = 0; i < 2; ++i) {
    plat::Label& mark = tabMark[size_t(i)];
    mark.visible = tab != nullptr;
    if (tab) mark.left = tab->left + i, mark.top = tab->top + i;
  }
  if (keyLit) {
    for (plat::Label& b : CMD)
      if (b.parent && b.parent->visible)
        b.SetColors(&b == keyLit ? menu::kYellow : menu::kWhite,
                    &b == keyLit ? menu::kButtonLitBack : menu::kButtonBack);
    if (HigToner.visible)
      for (plat::Label& row : Topper) row.SetColors(&row == keyLit ? menu::kYellow : menu::kWhite, menu::kRowBack);
    if (controls.visible)
      for (plat::Label* b : controls.Items())
        b->SetColors(b == keyLit ? menu::kYellow : menu::kWhite, b == keyLit ? menu::kButtonLitBack : menu::kButtonBack);
    return;
  }
  bool clicked = false;  // one click even when two items light in the same tick
  auto light = [&](plat::Label& item, plat::Rgb litBack, plat::Rgb back) {
    if (Over(item, mouseX, mouseY)) {
      if (item.foreColor == menu::kWhite && trans.soundOn != 0 && !clicked) {
        trans.PlayWave("click.wav", true);
        clicked = true;
      }
      item.SetColors(menu::kYellow, litBack);
    } else {
      item.SetColors(menu::kWhite, back);
    }
  };
  for (plat::Label& b : CMD)
    if (b.parent && b.parent->visible) light(b, menu::kButtonLitBack, menu::kButtonBack);
  if (HigToner.visible)
    for (plat::Label& row : Topper) light(row, menu::kRowBack, menu::kRowBack);
  if (controls.visible)
    for (plat::Label* b : controls.Items()) light(*b, menu::kButtonLitBack, menu::kButtonBack);
}
