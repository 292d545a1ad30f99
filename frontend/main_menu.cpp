// The main menu's own buttons: story, options, help, about and the hidden sound on EXIT.
#include "frontend/menu_form.h"

void MenuForm::PlayStory() {
  // The main menu stays the visible panel, so the front end comes back on it after the story.
  if (trans.intro) trans.intro->BeginBij(3);
  trans.HideScreen(*this);
}

void MenuForm::CountEasterClick() {
  if (++easterClicks < 8) return;
  easterClicks = 0;
  trans.PlayWave("easter.egg", false);  // waits until it ends, whatever soundOn is
}

void MenuForm::OptionsRefresh() {
  CMD[16].SetCaption(trans.musicOn == -1 ? trans.PickText("-MUZIEK AAN-", "-MUSIC ON-")
                                         : trans.PickText("-MUZIEK UIT-", "-MUSIC OFF-"));
  CMD[17].SetCaption(trans.soundOn == -1 ? trans.PickText("-GELUID AAN-", "-SOUND ON-")
                                         : trans.PickText("-GELUID UIT-", "-SOUND OFF-"));
  // The button names the language in use.
  CMD[18].SetCaption(trans.language != 0 ? "-NEDERLANDS-" : "-ENGLISH-");
  OPT.visible = true;
}

void MenuForm::OpenHelp() {
  std::string file = trans.appFolder + (trans.language != 0 ? "n" : "") + "orvanto.hlp";
  int result = trans.sys.shellOpen ? trans.sys.shellOpen(file) : 0;
  if (result <= 32) {
    if (trans.sys.dialogs)
      trans.sys.dialogs->ErrorBox("Help", trans.PickText("Het help-document kan niet worden geopend.",
                                                         "The help document can't be opened."));
    return;
  }
  // The help window comes into view in front of the game.
  if (trans.sys.app) trans.sys.app->Minimize();
}

void MenuForm::ShowAbout() {
  Picture2.visible = false;
  Label6.SetCaption(trans.PickText("OVER DE MAKER", "ABOUT THE CREATOR"));
  // The project, its licences, its makers, and where the credits of the fonts, the soundfont
  // and the libraries are: the CREDITS file (/usr/share/doc/orvanto/ when installed).
  aboutLine[0].SetCaption(trans.PickText("Orvanto, een spel van het Orvanto-team", "Orvanto, a game by the Orvanto team"));
  aboutLine[1].SetCaption(trans.PickText("Vrije software: GPL 3, kunst en muziek CC BY-SA 4.0",
                                         "Free software: GPL 3, art and music CC BY-SA 4.0"));
  aboutLine[2].SetCaption(trans.PickText("Het Orvanto-team", "The Orvanto team"));
  aboutLine[5].SetCaption(trans.PickText("Letters, klanken, bibliotheken: zie CREDITS",
                                         "Fonts, soundfont, libraries: see CREDITS"));
  aboutLine[3].SetCaption(trans.PickText("met hulp van", "with help from") + " " +
                           trans.PickText("de testspelers", "the play testers"));
  aboutLine[4].SetCaption(trans.PickText("Muziek van Tarquel", "Music by Tarquel"));
  PctAbout.visible = true;
}
