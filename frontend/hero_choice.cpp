// The hero panel: two tabs, a photo and a description; BEGIN GAME starts world 1.
#include "frontend/menu_form.h"

namespace {

// One hero's text in one language, with the fields in the order Describe prints them. Each fact
// carries its own label, so nothing is translated later. No field may be null, since Describe
// makes strings of them.
struct HeroText {
  const char* bio;
  const char* vehicle;
  const char* acceleration;
  const char* rotation;
  const char* missiles;
  const char* armour;
};

// [hero][0 Dutch, 1 English]
const HeroText kHeroText[2][2] = {
    {{"Mr Zarvell is een jonge man uit Nederland. Hij ziet er goed uit en is slim, en zijn vrienden "
      "bewonderen zijn kennis van de wiskunde. Maar hij is ongeduldig, dus zijn voertuig is allesbehalve "
      "langzaam.",
      "Voertuig: Vad Eradavod", "Acceleratie: snel", "Rotatie: snel", "Raketten: normaal", "Bescherming: geen"},
     {"Mr Zarvell is a young man from the Netherlands. He is good-looking and clever, and his friends "
      "admire his knowledge of mathematics. But he is impatient, so his vehicle is anything but slow.",
      "Vehicle: Vad Eradavod", "Acceleration: fast", "Rotation: fast", "Missiles: normal", "Armor: none"}},
    {{"Quillon is een grappige computerwizard van het Engelse platteland. In zijn garage bouwde hij zijn "
      "eigen ruimteschip, van heel sterke materialen. ('Safety first.')",
      "Voertuig: Vudori Riziriri", "Acceleratie: normaal", "Rotatie: langzaam", "Raketten: snel",
      "Bescherming: zeer goed"},
     {"Quillon is a humorous computer whiz-kid from the English countryside. In his garage he built his "
      "own spaceship, of very strong materials. ('Safety first.')",
      "Vehicle: Vudori Riziriri", "Acceleration: normal", "Rotation: slow", "Missiles: fast", "Armor: very good"}},
};

// Joins the fields with \r as the line break: the story, an empty line, then five facts on a line
// each, with no break after the last.
std::string Describe(const HeroText& t) {
  const std::string cr = "\r";
  return std::string(t.bio) + cr + cr + t.vehicle + cr + t.acceleration + cr + t.rotation + cr + t.missiles + cr +
         t.armour;
}

}  // namespace

// Hero 0 takes the first row and any other number the second, so the index stays inside the table.
// Both languages are built, and PickText chooses between them, Dutch being the first argument.
std::string MenuForm::HeroDescription(int hero) const {
  const auto& texts = kHeroText[hero == 0 ? 0 : 1];
  return trans.PickText(Describe(texts[0]), Describe(texts[1]));
}

// The tabs' heights are the only record of the choice: FirstHeroSelected compares Tab1.top with
// kTabDown, and StartNewGame relies on that. Hero 1 puts Tab1 at 88 and Tab2 at 91, so
// FirstHeroSelected gives false.
void MenuForm::SelectHero(int hero) {
  // Brought down to 0 or 1 because it indexes photo, which has two entries.
  hero = hero == 0 ? 0 : 1;
  if (trans.soundOn != 0) trans.PlayWave(hero == 0 ? "zarvell1.wav" : "quillon1.wav", true);
  Tab1.top = hero == 0 ? menu::kTabDown : menu::kTabUp;
  Tab2.top = hero == 0 ? menu::kTabUp : menu::kTabDown;
  const plat::Picture& p = photo[hero];
  if (p.Empty()) {
    Foto.visible = false;  // no photo: nothing drawn there
  } else {
    // Two pixels more each way than the photo leave room for the border Layout gives Foto: a 200
    // by 150 photo makes a 202 by 152 box.
    Foto.SetSize(p.Width() + 2, p.Height() + 2);
    Foto.pic.Blit(p, 0, 0);
    Foto.visible = true;
  }
  Label2.SetCaption(HeroDescription(hero));
}

// Fills in the same hand-over record that PlayPendingWorld reads, with world 1 and no score or
// time, and then starts the world itself.
void MenuForm::StartNewGame() {
  trans.pendingWorld = 1;
  trans.musicSecondsLeft = 0;  // the rotation picks an in-game song at its next tick
  trans.pendingScore = 0;
  trans.pendingTime = 0;
  // Read from the tab positions, so it is the hero last passed to SelectHero, by a click or by
  // Load.
  uint8_t hero = FirstHeroSelected() ? 0 : 1;
  if (trans.soundOn != 0) trans.PlayWave(hero == 0 ? "zarvell2.wav" : "quillon2.wav", true);
  trans.pendingHero = hero;
  // The mark belongs to a whole run and bars it from the high-score table at button 20. Left set,
  // it would bar this new game for what an earlier one did.
  trans.comfort.runAssisted = false;  // a new run
  trans.comfort.WorldBegins();
  if (trans.form1) trans.form1->Begin(trans.WorldFile(1), 1, hero, 0, 0);
  trans.ShowCursor(false);
  if (trans.form1) trans.ShowScreen(trans.form1->View());
  // The hero panel stays the visible panel until the end of the world replaces it.
  trans.HideScreen(*this);
}
