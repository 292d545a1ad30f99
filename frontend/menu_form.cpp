#include "frontend/menu_form.h"

#include "platform/app.h"
#include "platform/files.h"

namespace {

using plat::Align;
using plat::FontSpec;

const FontSpec kButtonFont{"Arial Black", 12, true};
const FontSpec kTitleFont{"Arial Black", 24, true};

// Panels start hidden, and Layout then turns on Picture2 alone. The position is left to Activate.
void SetUpPanel(plat::PictureBox& p, const char* name, int w, int h) {
  p.name = name;
  p.backColor = plat::RGB(0, 0, 0);
  p.visible = false;
  p.SetSize(w, h);
}

// Left, top and width inside the button's own panel; the height of 25 is given in Layout. Entry i
// goes with panelOf[i] there, so the two tables must keep the same order: button 11 sits at 128,
// 128 on Picture3.
struct ButtonPlace {
  double x, y;
  int width;
};

// CMD(i): where each button sits inside its panel.
constexpr ButtonPlace kButtons[21] = {
    {32, 432, 222}, {152, 520, 155}, {152, 360, 155}, {152, 328, 155}, {152, 296, 155}, {152, 392, 155},
    {152, 424, 155}, {152, 456, 155}, {152, 488, 155}, {264, 432, 222}, {128, 192, 222}, {128, 128, 222},
    {128, 160, 222}, {136, 384, 155}, {120, 208, 155}, {48, 216, 155},  {48, 72, 155},   {48, 104, 155},
    {48, 136, 155},  {88, 320, 155},  {88, 312, 155},
};

}  // namespace

// Sets the look shared by all texts, including white, see-through and wrapped. Callers that want
// something else, such as the slot rows and the buttons, must change it after this call or it is
// overwritten.
void menu::SetUpText(plat::Label& l, const char* name, double x, double y, int w, int h, const FontSpec& font,
               Align align) {
  l.name = name;
  l.left = x;
  l.top = y;
  l.width = w;
  l.height = h;
  l.font = font;
  l.align = align;
  l.foreColor = menu::kWhite;
  l.transparent = true;
  l.wordWrap = true;
}

const char* HeroName(int hero) { return hero == 0 ? "Mr Zarvell" : "Quillon"; }

using menu::SetUpText;

// The controls panel is given the parameter t because controls is declared before the member trans
// and so is built first; trans is not yet bound at that point. The default scores give the table
// valid rows before any file is read.
MenuForm::MenuForm(Trans& t) : controls(t), trans(t) {
  name = "MenuForm";
  caption = "Orvanto";
  backColor = plat::RGB(0, 0, 0);
  showInTaskbar = true;
  visible = false;
  drawsOnCanvas = false;  // the panels and their controls draw it all
  Layout();
  SetDefaultHighScores();
}

// The timer's callback holds this form's address, so it is switched off before the form goes.
// timerId is still -1 when no timer was ever made.
MenuForm::~MenuForm() {
  if (timerId >= 0 && trans.sys.app) trans.sys.app->SetTimerEnabled(timerId, false);
}

void MenuForm::Layout() {
  SetUpPanel(Picture2, "Picture2", 462, 557);
  Picture2.drawWidth = 10;
  Picture2.visible = true;
  SetUpPanel(Picture1, "Picture1", 521, 489);
  SetUpPanel(OPT, "OPT", 257, 249);
  SetUpPanel(PctAbout, "PctAbout", 401, 241);
  SetUpPanel(HigToner, "HigToner", 433, 417);
  SetUpPanel(RealHigh, "RealHigh", 329, 353);
  RealHigh.font = FontSpec{"Arial", 9.75, true};
  SetUpPanel(Picture3, "Picture3", 473, 233);
  SetUpPanel(Einde, "Einde", 329, 337);
  Einde.font = FontSpec{"Arial", 9.75, true};
  Einde.foreColor = menu::kWhite;
  for (plat::PictureBox* p : {&Picture2, &Picture1, &OPT, &PctAbout, &HigToner, &RealHigh, &Picture3, &Einde}) Add(p);

  // Hero panel.
  SetUpText(Label1, "Label1", 8, 8, 509, 45, kTitleFont, Align::Center);
  Tab1.name = "Tab1";
  Tab1.left = 48;
  Tab1.top = menu::kTabDown;
  Tab2.name = "Tab2";
  Tab2.left = 248;
  Tab2.top = menu::kTabUp;
  for (plat::ImageBox* tab : {&Tab1, &Tab2}) tab->width = 195, tab->height = 31;
  Foto.name = "Foto";
  Foto.left = 32;
  Foto.top = 152;
  Foto.borderStyle = 1;
  Foto.visible = false;  // until a photo is loaded
  SetUpText(Label2, "Label2", 264, 152, 225, 305, FontSpec{"Arial Black", 9, false}, Align::Left);
  Label2.layoutLines = true;  // the paragraph keeps Arial Black's spacing
  Picture1.Add(&Label1);
  Picture1.Add(&Tab1);
  Picture1.Add(&Tab2);
  Picture1.Add(&Foto);
  Picture1.Add(&Label2);
  // The keys' place on a tab shows as a yellow frame inside its edge (a tab has no lit colours
  // of its own, as a button has).
  for (int i = 0; i < 2; ++i) {
    plat::Label& mark = tabMark[size_t(i)];
    SetUpText(mark, "TabMark", 0, 0, 195 - 2 * i, 31 - 2 * i, kButtonFont, Align::Center);
    mark.border = true;
    mark.foreColor = menu::kYellow;
    mark.visible = false;
    Picture1.Add(&mark);
  }
  DrawShape1();

  // Options and about.
  SetUpText(Label13, "Label13", 0, 0, 257, 45, kTitleFont, Align::Center);
  OPT.Add(&Label13);
  SetUpText(Label6, "Label6", 0, 0, 398, 45, FontSpec{"Arial Black", 21.75, true}, Align::Center);
  PctAbout.Add(&Label6);
  const int lineY[6] = {64, 80, 112, 136, 160, 176};
  for (int i = 0; i < 6; ++i) {
    double points = i == 2 ? 12 : i == 3 ? 8.25 : 9.75;
    SetUpText(aboutLine[i], "AboutLine", 0, lineY[i], 398, 21, FontSpec{"Arial Black", points, false}, Align::Center);
    aboutLine[i].tag = i;
    PctAbout.Add(&aboutLine[i]);
  }

  // Slot list.
  SetUpText(Label5, "Label5", 0, 0, 430, 45, kTitleFont, Align::Center);
  HigToner.Add(&Label5);
  for (int i = 0; i < 10; ++i) {
    plat::Label& row = Topper[i];
    SetUpText(row, "Topper", 32, 56 + 32 * i, 363, 25, FontSpec{"Arial Black", 9.75, true}, Align::Center);
    row.tag = i;
    row.border = true;
    row.transparent = false;
    row.backColor = menu::kRowBack;
    row.wordWrap = false;
    HigToner.Add(&row);
  }

  // End panels.
  SetUpText(Label3, "Label3", 0, 0, 469, 45, kTitleFont, Align::Center);
  SetUpText(Label4, "Label4", 0, 56, 469, 53, kButtonFont, Align::Center);
  Picture3.Add(&Label3);
  Picture3.Add(&Label4);
  SetUpText(Label14, "Label14", 0, 0, 329, 305, FontSpec{"Arial", 9.75, true}, Align::Center);
  Einde.Add(&Label14);

  // Beside the panels: the controls panel and the assisted run's note.
  Add(&controls);
  SetUpText(assistNote, "AssistNote", 0, 0, 329, 21, FontSpec{"Arial", 9.75, true}, Align::Center);
  assistNote.foreColor = menu::kYellow;
  assistNote.visible = false;
  Add(&assistNote);

  // The buttons, on their panels.
  plat::PictureBox* panelOf[21] = {&Picture1, &Picture2, &Picture2, &Picture2, &Picture2, &Picture2, &Picture2,
                                   &Picture2, &Picture2, &Picture1, &Picture3, &Picture3, &Picture3, &HigToner,
                                   &PctAbout, &OPT,      &OPT,      &OPT,      &OPT,      &RealHigh, &Einde};
  for (int i = 0; i < 21; ++i) {
    plat::Label& b = CMD[i];
    SetUpText(b, "CMD", kButtons[i].x, kButtons[i].y, kButtons[i].width, 25, kButtonFont, Align::Center);
    b.tag = i;
    b.border = true;
    b.transparent = false;
    b.wordWrap = false;
    b.backColor = menu::kButtonBack;
    panelOf[i]->Add(&b);
  }
  CMD[8].SetCaption("- © -");

  // The eyes of the logo: centre and pupil colour.
  eyes = {{{218, 70, plat::RGB(0, 0, 0)},
           {244, 70, plat::RGB(0, 0, 0)},
           {327, 144, plat::RGB(0, 0, 255)},
           {346, 144, plat::RGB(0, 0, 255)},
           {105, 155, plat::RGB(0, 0, 0)},
           {140, 155, plat::RGB(0, 0, 0)}}};
}

// Shape1: the 3 px frame around the photo and the description.
void MenuForm::DrawShape1() {
  // The far corners carry a -1 because FillBox includes both ends. The right bar covers x 510 to
  // 512 and the bottom bar y 478 to 480, which fits the 521 by 489 panel.
  const int x = 8, y = 120, w = 505, h = 361, t = 3;
  const plat::Rgb c = menu::kRowBack;
  plat::Picture& p = Picture1.pic;
  p.FillBox(x, y, x + w - 1, y + t - 1, c);
  p.FillBox(x, y + h - t, x + w - 1, y + h - 1, c);
  p.FillBox(x, y, x + t - 1, y + h - 1, c);
  p.FillBox(x + w - t, y, x + w - 1, y + h - 1, c);
}

void MenuForm::EnsureLoaded() {
  if (!loaded) Load();
}

void MenuForm::Load() {
  // Set before the work starts, so an EnsureLoaded reached during the load returns at once and
  // doesn't start a second one.
  loaded = true;
  Picture1.visible = false;
  heroPick = trans.ReadHeroPick();
  const std::string& folder = trans.appFolder;
  logo.Load(folder + "logo.jpg");
  Tab1.pic.Load(folder + "tab1.gif");
  Tab2.pic.Load(folder + "tab2.gif");
  photo[0].Load(folder + "Zarvell.gif");
  photo[1].Load(folder + "Quillon.gif");
  icon[0].Load(folder + "orvanto3.gif");
  icon[1].Load(folder + "orvanto1.gif");
  // The stored pick counts from 1 and SelectHero from 0, so 1 becomes hero 0 and any other value
  // hero 1. It must follow the photo loads, because SelectHero copies the photo into Foto and
  // hides Foto when the photo is empty.
  SelectHero(heroPick == 1 ? 0 : 1);
  trans.PlayWave("shield.wav", true);  // whatever soundOn is
  if (trans.sys.app) {
    plat::Picture arrow;
    // The pointer is replaced only when the picture could be read; otherwise the current one
    // stays.
    if (arrow.Load(folder + "pointer.gif")) trans.sys.app->SetCursorPicture(arrow);
  }
  pupilsDrawn = false;
  // Without an application object there is no timer at all, and the test on timerId keeps a second
  // one from being made.
  if (trans.sys.app && timerId < 0) {
    timerId = trans.sys.app->AddTimer(0.010, [this] { Timer1Tick(); });
    // Under the story or behind a world the tick does nothing: it need not wake the loop.
    trans.sys.app->SetTimerGate(timerId, [this] { return TickRuns(); });
  }
}

void MenuForm::Activate() {
  if (trans.sys.app) {
    width = trans.sys.app->Width();
    height = trans.sys.app->Height();
  }
  for (plat::PictureBox* p : {&Picture2, &Picture1, &OPT, &PctAbout, &HigToner, &RealHigh, &Picture3, &Einde}) {
    p->left = (width - p->width) / 2.0;
    p->top = (height - p->height) / 2.0;
  }
  controls.left = (width - controls.width) / 2.0;
  controls.top = (height - controls.height) / 2.0;
  // Under the finished-game panel.
  assistNote.left = Einde.left;
  assistNote.top = Einde.top + Einde.height + 4;
}

// An index outside CMD is ignored, though the load still takes place.
void MenuForm::ApplyCaption(int cmdIndex, const std::string& text) {
  EnsureLoaded();
  if (cmdIndex >= 0 && cmdIndex < int(CMD.size())) CMD[cmdIndex].SetCaption(text);
}

// Only the titles of the hero and options panels can be set by name; any other name changes
// nothing.
void MenuForm::ApplyLabelCaption(const std::string& label, const std::string& text) {
  EnsureLoaded();
  if (label == "Label1") Label1.SetCaption(text);
  else if (label == "Label13") Label13.SetCaption(text);
}
