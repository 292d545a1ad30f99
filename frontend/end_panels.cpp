// The end-of-world panel Picture3 and the finished-game panel Einde.
#include "frontend/menu_form.h"

// StartNewGame leaves Picture1 visible when it hands over to the world, so the menu panels are
// hidden here; Activate centres all panels on the same spot, and two visible at once would
// overlap.
void MenuForm::ShowEndPanel(const std::string& label3, const std::string& label4, const std::string& cmd11) {
  EnsureLoaded();
  Picture1.visible = false;
  Picture2.visible = false;
  Label3.SetCaption(label3);
  Label4.SetCaption(label4);
  // The caller chooses the word, but button 11 runs PlayPendingWorld whatever it says, so
  // trans.pendingWorld has to name the world that fits the caption.
  CMD[11].SetCaption(cmd11);
  Picture3.visible = true;
}

// CONTINUE, AGAIN and loading a slot: the world of the hand-over record, from its score and time.
void MenuForm::PlayPendingWorld() {
  Picture3.visible = false;
  // The world's file takes the bare digits of its number; a damaged save file's -5 names world5.wld.
  std::string level = trans.appFolder + "world" + Trans::NumberDigits(trans.pendingWorld) + ".wld";
  // The world is prepared before its view is shown below. StartNewGame makes the same call with
  // zeros for score and time; here the run's totals are handed on.
  if (trans.form1)
    trans.form1->Begin(level, trans.pendingWorld, trans.pendingHero, trans.pendingScore, trans.pendingTime);
  trans.HideScreen(*this);
  if (trans.form1) trans.ShowScreen(trans.form1->View());
  trans.ShowCursor(false);
}

namespace {

// Column 0 is Dutch and column 1 English, the reverse of trans.language, where a non-zero value
// means Dutch. The loop in FinishedGameText counts to 8 by itself, so a new row needs a change
// there too.
const char* const kCheats[8][2] = {
    {"VORTEXJUMPBLAZE = heel hoge acceleratie", "VORTEXJUMPBLAZE = very high acceleration"},
    {"WHIRLIGO = snel draaien (Mr Zarvell doet dat al)", "WHIRLIGO = rotate fast (Mr Zarvell already does)"},
    {"TURBODARTS = snelle raketten", "TURBODARTS = fast missiles"},
    {"IRONHULLFOREVER = je krijgt geen schade meer", "IRONHULLFOREVER = you won't be damaged anymore"},
    {"FIXMEUPNOW = totale reparatie", "FIXMEUPNOW = total reparation"},
    {"NOBOMBTODAYTHNX = bom gedeactiveerd", "NOBOMBTODAYTHNX = bomb deactivated"},
    {"KEYRINGMAX = 123 sleutels", "KEYRINGMAX = 123 keys"},
    {"FIREWORKZ = tja, wat is dit?", "FIREWORKZ = well, what's this?"},
};

}  // namespace

std::string MenuForm::FinishedGameText() const {
  // The sentences below put no space before either number, so s and t must bring their own. A
  // score of -126 starts with '-' and becomes " -126".
  std::string s = Trans::NumberText(trans.pendingScore);
  if (!s.empty() && s[0] == '-') s = " " + s;  // a negative score is kept apart from the word before it
  std::string t = Trans::NumberText(trans.pendingTime);
  const bool dutch = trans.language != 0;
  const std::string cr = "\r";
  std::string text;
  if (dutch) {
    text = "Gefeliciteerd! Je hebt Orvanto uitgespeeld! Je hebt daarbij" + s + " punten behaald en je had maar liefst" +
           t + " seconden nodig in totaal. Als je je score wil verbeteren, speel het dan nog een keer en pak nog meer "
               "punten op!" + cr +
           (trans.pendingHero == 0 ? "Mr Zarvell is nu gelukkig getrouwd met de mooie prinses."
                                   : "Quillon is hard bezig met het maken van wat nageslacht.") +
           cr +
           "We geven je hierbij cheatcodes van dit spel. Je kunt ze intypen tijdens het spel. Let op: als je één van "
           "deze codes gebruikt, wordt je score automatisch -126!";
  } else {
    text = "Congratulations! You've finished Orvanto! You've got" + s + " points and needed as much time as" + t +
           " seconds. If you want to break your record, you can play it another time and pick up more points." + cr +
           (trans.pendingHero == 0 ? "Mr Zarvell has now married with the beautiful princess."
                                   : "Quillon is very busy with making some posterity.") +
           cr +
           "Now we give you some cheat codes for this game. You can type them during the game. Note: if you use one "
           "of these cheats, your score will be automatically set to -126!";
  }
  // Two breaks leave an empty line between the note and the codes. Inside the loop the break comes
  // before each row but the first, so the text doesn't end on an empty line.
  text += cr + cr;
  for (int i = 0; i < 8; ++i) {
    if (i > 0) text += cr;
    text += kCheats[i][dutch ? 0 : 1];
  }
  return text;
}

// The text is built once, here, from the pending score, time and hero and the current language, so
// those must be final before the call. Button 20 on this panel then leads on to the high scores.
void MenuForm::Uitgespeeld() {
  EnsureLoaded();
  Label14.SetCaption(FinishedGameText());
  Picture3.visible = false;
  Einde.visible = true;
}
