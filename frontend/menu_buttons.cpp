// Mouse-down on the front end: the buttons CMD(i), the slot rows and the hero tabs.
#include "frontend/menu_form.h"
#include "shell/lifecycle.h"

// Finds the element by comparing addresses, which turns a hit into its index in CMD or Topper.
// Those two handlers get the button number as well, because a right click can mean something
// there; the controls panel and the tabs take only the left button.
void MenuForm::MouseDown(int button, int, int, const plat::Element* hit) {
  // Counted before the null test, so a click on the bare background also counts as the player
  // being active.
  ++inputCount;
  if (!hit || (button == 1 && ControlsPressed(hit))) return;
  for (int i = 0; i < int(CMD.size()); ++i)
    if (hit == &CMD[i]) return CmdMouseDown(i, button);
  for (int i = 0; i < int(Topper.size()); ++i)
    if (hit == &Topper[i]) return TopperMouseDown(i, button);
  if (button != 1) return;
  if (hit == &Tab1) TabClick(0);
  else if (hit == &Tab2) TabClick(1);
}

void MenuForm::TabClick(int hero) { SelectHero(hero); }

void MenuForm::CmdMouseDown(int i, int button) {
  if (i == 1 && button == 2) return CountEasterClick();
  if (button != 1) return;  // only the left button acts
  switch (i) {
    case 0: StartNewGame(); break;
    case 1: ShutDown(trans); break;
    case 2: PlayStory(); break;
    case 3:
      Picture2.visible = false;
      OpenSlotList(false);
      break;
    case 4:
      Picture2.visible = false;
      Picture1.visible = true;
      trans.SendMci("stop " + trans.musicAlias);
      SelectHero(FirstHeroSelected() ? 0 : 1);  // rewrites the description in today's language
      break;
    case 5: OpenHelp(); break;
    case 6:
      ReadHighScores();
      ShowHighScores();
      break;
    case 7:
      Picture2.visible = false;
      OptionsRefresh();
      break;
    case 8: ShowAbout(); break;
    case 9:
      trans.musicSecondsLeft = 0;
      Picture1.visible = false;
      Picture2.visible = true;
      break;
    case 10:
      Picture3.visible = false;
      Picture2.visible = true;
      break;
    case 11: PlayPendingWorld(); break;
    case 12:
      Picture3.visible = false;
      OpenSlotList(true);
      break;
    case 13: CancelSlotList(); break;
    case 14:
      PctAbout.visible = false;
      Picture2.visible = true;
      break;
    case 15:
      OPT.visible = false;
      Picture2.visible = true;
      break;
    case 16:
      if (trans.musicOn == -1) {
        trans.musicOn = 0;
        trans.SendMci("stop " + trans.musicAlias);
      } else {
        trans.musicOn = -1;
        trans.musicSecondsLeft = 0;  // the rotation starts a song at its next tick
      }
      OptionsRefresh();
      trans.WriteSettings();  // kept at once: a closed browser tab never reaches the shut-down
      break;
    case 17:
      trans.soundOn = trans.soundOn == -1 ? 0 : -1;
      OptionsRefresh();
      trans.WriteSettings();
      break;
    case 18:
      trans.language = int16_t(1 - trans.language);
      trans.ApplyMenuCaptions();
      OptionsRefresh();
      trans.WriteSettings();
      break;
    case 19:
      RealHigh.visible = false;
      Picture2.visible = true;
      break;
    case 20:
      ReadHighScores();
      if (!trans.comfort.runAssisted) EnterHighScore();  // an assisted run only sees the table
      ShowHighScores();
      break;
    default: break;
  }
  SyncComfortLines();
}
