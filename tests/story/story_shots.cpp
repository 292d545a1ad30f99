// Plays every chapter of the story headless, with a fake clock at 64 ticks a second and the
// made pictures of the game folder, and saves what the player sees (the screen with its
// caption) as a bitmap at every step and a few ticks into each moving step.
//
//   orvanto_story_shots <game folder> <output folder> [width height [language]]
//
// Files are named <chapter>_s<step>_t<ticks into the step>.bmp; the frame left behind when
// the story hands over to the front end is <chapter>_leave.bmp. Shots that show pixels in or
// near the magenta key colour are named on the output.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/lifecycle.h"
#include "shell/quiet_screens.h"
#include "story/intro.h"
#include "support/fakes.h"

namespace {

// Ticks into a moving step at which it is shown as well as at its start.
bool WorthAShot(int ticksIn) {
  for (int t : {1, 2, 6, 20, 45, 90, 150, 250})
    if (t == ticksIn) return true;
  return false;
}

struct Player {
  fake::Services services;
  QuietMenu menu;
  QuietGame game;
  Trans trans;
  Intro* intro = nullptr;
  std::string out;
  int shots = 0;

  plat::Picture Compose() const {
    plat::Picture frame = intro->canvas.Clone();
    intro->Label1.Draw(frame, intro->Label1.ScreenLeft(), intro->Label1.ScreenTop());
    return frame;
  }
  bool Save(const plat::Picture& frame, const std::string& name) {
    ++shots;
    ReportKeyColour(frame, name);
    return frame.SaveBmp(out + "/" + name + ".bmp");
  }

  // A pixel in, or close to, the magenta key colour on the screen is a keyed picture
  // painted without its key or a blended fringe: name the shot and the first such pixel.
  static void ReportKeyColour(const plat::Picture& frame, const std::string& name) {
    int count = 0, fx = 0, fy = 0;
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x) {
        plat::Rgb c = plat::Rgb(frame.GetPixel(x, y));
        if (std::abs(plat::Red(c) - 255) <= 40 && plat::Green(c) <= 40 && std::abs(plat::Blue(c) - 128) <= 40) {
          if (count++ == 0) fx = x, fy = y;
        }
      }
    if (count) std::printf("%s: %d pixels near the key colour, the first at (%d, %d)\n", name.c_str(), count, fx, fy);
  }
  bool Save(const std::string& name) { return Save(Compose(), name); }

  // Chapter 0 is the opening at program start.
  void Play(int16_t chapter, const std::string& label) {
    services.clock.now = 36000.0;
    if (chapter == 0) {
      intro->Label1.left = -2 * intro->W();  // the caption lies off-screen until step 3
      intro->SetCaption("", "");
      intro->StartOpening();
      trans.ShowScreen(*intro);
    } else {
      intro->PlaceCaption();  // as the last hand-over left it
      // The game screen's end-of-world routine sets the first caption of some chapters.
      if (chapter == 11)
        intro->SetCaption("Ondertussen, vele duizenden kilometers daar vandaan...",
                          "Meanwhile, many thousands of miles away...");
      else if (chapter == 45 || chapter == -45)
        intro->SetCaption("Kijk, daar is een UFO geland.", "Look, a UFO has landed there.");
      else
        intro->SetCaption("", "");
      intro->BeginBij(chapter);
    }
    int16_t step = -1;
    int ticksIn = 0;
    plat::Picture last;  // the frame of the previous tick
    for (int n = 0; n < 64 * 120 && trans.ScreenShown(*intro); ++n) {
      if (intro->storyStep != step) {
        step = intro->storyStep;
        ticksIn = 0;
        last.Reset();
        // A step that draws nothing before its first tick is shown after it.
        const StoryStep* s = FindStoryStep(step);
        if (!(s && s->tick)) Save(label + "_s" + std::to_string(step) + "_t000");
      }
      intro->Tick();
      services.clock.Advance(1.0 / 64);
      ++ticksIn;
      const StoryStep* s = FindStoryStep(step);
      if (s && s->tick) {
        char t[16];
        // A moving step ends in the tick that draws its successor: its last frame is the
        // one of the tick before.
        if (intro->storyStep != step && !last.Empty()) {
          std::snprintf(t, sizeof t, "%03d", ticksIn - 1);
          Save(last, label + "_s" + std::to_string(step) + "_t" + t + "_last");
        }
        std::snprintf(t, sizeof t, "%03d", ticksIn);
        if (WorthAShot(ticksIn) || intro->storyStep != step) Save(label + "_s" + std::to_string(step) + "_t" + t);
        last = Compose();
      } else {
        last.Reset();
      }
    }
    if (!last.Empty()) Save(last, label + "_s" + std::to_string(step) + "_final");
    Save(label + "_leave");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: orvanto_story_shots <game folder> <output folder> [width height [language]]\n");
    return 2;
  }
  Player p;
  p.out = argv[2];
  std::filesystem::create_directories(p.out);
  p.trans.sys = p.services.System();
  p.trans.appFolder = p.trans.dataFolder = std::string(argv[1]) + "/";
  if (argc >= 6) p.trans.language = int16_t(std::atoi(argv[5]));
  Intro intro(p.trans);  // 1024 x 768 without a window
  if (argc >= 5) {
    int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    if (w < 320 || h < 240) {
      std::fprintf(stderr, "orvanto_story_shots: size %dx%d is too small\n", w, h);
      return 2;
    }
    intro.width = w;
    intro.height = h;
    intro.canvas.Resize(w, h, 0);
  }
  p.intro = &intro;
  p.trans.intro = &intro;
  p.trans.menu = &p.menu;
  p.trans.form1 = &p.game;

  const struct {
    int16_t chapter;
    const char* label;
  } chapters[] = {
      {0, "c01"},   {3, "c03"},    {11, "c11"},  {24, "c24a"},  {-24, "c24b"}, {35, "c35"},
      {45, "c45a"}, {-45, "c45b"}, {61, "c61a"}, {-61, "c61b"}, {69, "c69"},   {76, "c76"},
  };
  for (const auto& c : chapters) p.Play(c.chapter, c.label);
  std::printf("%d shots in %s\n", p.shots, p.out.c_str());
  return 0;
}
