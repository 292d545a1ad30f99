#include "story/intro.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "platform/font.h"
#include "shell/lifecycle.h"

namespace {
const plat::FontSpec kScreenFont{"Arial Black", 20.25, true};
}

Intro::Intro(Trans& t) : trans(t) {
  name = "Intro";
  visible = false;
  int w = t.sys.app ? t.sys.app->Width() : 1024;
  int h = t.sys.app ? t.sys.app->Height() : 768;
  width = w;
  height = h;
  canvas.Resize(w, h, 0);
  Label1.name = "Label1";
  Label1.font = kScreenFont;
  Label1.foreColor = plat::RGB(255, 255, 255);
  Label1.transparent = true;
  Label1.align = plat::Align::Center;
  Label1.wordWrap = true;
  Label1.width = w * 3 / 4;
  Label1.height = 361;
  Label1.left = -2 * w;  // off-screen until its first placing
  Label1.top = 0;
  Add(&Label1);
  // The story ticks 64 times a second: the rate a nominal 1 ms timer really delivered, to
  // which the per-tick movements of the script are tuned.
  if (t.sys.app) {
    const int timer = t.sys.app->AddTimer(1.0 / 64.0, [this] { Tick(); });
    // A hidden story does nothing in its tick: it need not wake the loop.
    t.sys.app->SetTimerGate(timer, [this] { return trans.ScreenShown(*this); });
  }
}

double Intro::Clock() const { return double(float(trans.sys.clock ? trans.sys.clock->Now() : 0.0)); }
double Intro::Elapsed() const { return std::fabs(Clock() - markTime); }

void Intro::PlaceCaption() {
  // Width 3W/4, left W/8 and top H/2 + 140, each to the nearest pixel with halves to even.
  Label1.width = Nearest(W() * 3 / 4.0);
  Label1.left = Nearest(W() / 8.0);
  Label1.top = Nearest(H() / 2.0 + 140);
  Label1.Changed();
}

void Intro::RepaintCaption() {
  Label1.Changed();
  if (trans.sys.app && trans.ScreenShown(*this)) trans.sys.app->Present(true);
}

void Intro::LeaveIntro() { ::LeaveIntro(trans); }

void Intro::KeyPress(int charCode) {
  if (charCode == 13 || charCode == 32 || charCode == 27) LeaveIntro();
}

void Intro::MouseDown(int, int, int, const plat::Element*) { LeaveIntro(); }

void Intro::Tick() {
  if (!trans.ScreenShown(*this)) return;
  const StoryStep* step = FindStoryStep(storyStep);
  if (!step) return;
  if (step->tick) step->tick(*this);
  bool ended = step->done ? step->done(*this) : Elapsed() >= step->threshold;
  if (!ended) return;
  if (step->next == 0) {
    LeaveIntro();  // storyStep keeps its value
    return;
  }
  storyStep = step->next;
  if (const StoryStep* successor = FindStoryStep(storyStep); successor && successor->entry) successor->entry(*this);
}

void Intro::BeginBij(int16_t BeginNummer) {
  ClearScreen();
  sceneIndex = 0;
  if (BeginNummer == -24 || BeginNummer == -45 || BeginNummer == -61) {
    sceneIndex = 1;
    BeginNummer = int16_t(-BeginNummer);
  }
  if (BeginNummer == 35) sceneIndex = 180;
  if (BeginNummer == 45) sceneLevel = 170;
  // The chapters whose first step is a plain wait set up their scene here.
  if (BeginNummer == 3 || BeginNummer == 61 || BeginNummer == 69 || BeginNummer == 76)
    if (const StoryStep* s = FindStoryStep(BeginNummer); s && s->entry) s->entry(*this);
  storyStep = BeginNummer;
  trans.ShowCursor(false);
  trans.ShowScreen(*this);
  if (BeginNummer == 3 || BeginNummer == 11 || BeginNummer == 24) MarkTime();
}

void Intro::LoadScenePicture(const std::string& name) {
  // Each tick draws what the files hold: a decoded picture is reused only while its file
  // keeps the same time and size.
  if (recordLoads) loadedNames.push_back(name);
  std::string path = trans.appFolder + name;
  struct stat st{};
  bool exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // The holder borrows the decoded picture from the cache instead of copying it; the one it
  // held goes back first.
  if (!heldName_.empty()) {
    cache_[heldName_].picture = std::move(TMP);
    heldName_.clear();
  }
  Cached& c = cache_[name];
  if (!exists) {
    c = Cached{};
    TMP.Reset();
    return;
  }
  int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (!(c.size == st.st_size && c.mtime == mtime)) {
    c.ok = c.picture.Load(path);
    if (!c.ok) c.picture.Reset();
    c.size = st.st_size;
    c.mtime = mtime;
  }
  // A picture that cannot be read leaves the holder empty: what uses it draws nothing and the
  // story's timing goes on.
  if (c.ok) {
    TMP = std::move(c.picture);
    heldName_ = name;
  } else {
    TMP.Reset();
  }
}

void Intro::ClearScreen() { canvas.Clear(0); }

void Intro::PaintCentred() {
  if (TMP.Empty()) return;
  canvas.Blit(TMP, Nearest((W() - tw()) / 2.0), Nearest((H() - th()) / 2.0));
}

void Intro::PaintOnCaption() {
  if (TMP.Empty()) return;
  canvas.Blit(TMP, Nearest((W() - tw()) / 2.0), Nearest(Label1.top - th()));
}

void Intro::PaintScrolled() {
  if (TMP.Empty()) return;
  int32_t a = Nearest(Clock() * 60);
  int32_t b = Nearest(tw());
  if (b <= 0) return;
  int s = a % b;
  if (s < 0) s += b;  // the clock is never negative; keep the part inside the picture all the same
  int x = Nearest((W() - tw()) / 2.0), y = Nearest((H() - th()) / 2.0);
  if (s > 0) canvas.Blit(TMP, x, y, tw() - s, 0, s, th());
  if (tw() - s > 0) canvas.Blit(TMP, x + s, y, 0, 0, tw() - s, th());
}

void Intro::BlitKeyed(double x, double y, plat::Rgb key) {
  if (TMP.Empty()) return;
  trans.blitSource.x2 = float(tw() - 1);
  trans.blitSource.y2 = float(th() - 1);
  trans.TransparentBlit(canvas, TMP, Nearest(x), Nearest(y), key);
}

void Intro::DrawBand(int level) {
  for (sceneIndex = 0; sceneIndex <= 50; ++sceneIndex) {
    int i = sceneIndex;
    int b = Nearest(int16_t(level * (50 - i)) / 50.0);
    plat::Rgb colour = plat::RGB(0, 0, std::clamp(b, 0, 255));
    canvas.Line(0, Nearest(H() / 2.0 - i), W(), Nearest(H() / 2.0 - i), 1, colour);
    canvas.Line(0, Nearest(H() / 2.0 + i), W(), Nearest(H() / 2.0 + i), 1, colour);
  }
}

void Intro::PrintFaded(const std::string& text, double x, double y, double size) {
  int g = std::clamp(255 - sceneLevel, 0, 255);
  canvas.Text(plat::Font::Get({"Arial Black", size, true}), Nearest(x), Nearest(y), text, plat::RGB(g, g, g));
}
