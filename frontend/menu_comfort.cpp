// The controls panel beside the main menu (F2 opens it; the menu itself shows only its
// panel), and the note on the finished-game panel of a run played at an assist speed.
#include "frontend/menu_form.h"

bool MenuForm::OnlyMainMenu() const {
  return Picture2.visible && !Picture1.visible && !OPT.visible && !PctAbout.visible && !HigToner.visible &&
         !RealHigh.visible && !Picture3.visible && !Einde.visible && !controls.visible;
}

void MenuForm::ShowControls() {
  EnsureLoaded();
  Picture2.visible = false;
  controls.Open();
  SyncComfortLines();
}

void MenuForm::CloseControls() {
  controls.Close();
  Picture2.visible = true;
  SyncComfortLines();
}

bool MenuForm::ControlsPressed(const plat::Element* item) {
  if (!controls.visible || !controls.Press(item)) return false;
  if (controls.BackPressed()) CloseControls();
  return true;
}

void MenuForm::SyncComfortLines() {
  assistNote.visible = Einde.visible && trans.comfort.runAssisted;
}
