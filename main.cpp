// Orvanto: the program. It sets up the platform, the shared module and the three screens,
// runs the start-up, and hands control to the window's event loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/menu_form.h"
#include "game/form1.h"
#include "platform/app.h"
#include "platform/system.h"
#include "shell/lifecycle.h"
#include "shell/trans.h"
#include "story/intro.h"

namespace {

struct Args {
  bool headless = false, windowed = false, silent = false;
  int world = 0, hero = 0;
  double seconds = 0;  // headless runs stop after this long (0 = run until EXIT)
};

void Usage() {
  std::puts(
      "usage: orvanto [options]\n"
      "  --world N      start world N (1..18) straight away, skipping the story and menu\n"
      "  --hero H       with --world: 0 for Mr Zarvell, 1 for Quillon\n"
      "  --windowed     start in a 1024x768 window (F11 or Alt+Enter toggles)\n"
      "  --headless     no window and no sound (tests); use with --seconds\n"
      "  --seconds S    quit after S seconds\n"
      "  --silent       no sound device\n");
}

bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    auto next = [&](double& v) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      v = std::strtod(argv[++i], &end);
      return end && *end == 0;
    };
    double v = 0;
    if (s == "--headless") a.headless = a.silent = true;
    else if (s == "--windowed") a.windowed = true;
    else if (s == "--silent") a.silent = true;
    else if (s == "--world" && next(v) && v >= 1 && v <= 99) a.world = int(v);
    else if (s == "--hero" && next(v) && (v == 0 || v == 1)) a.hero = int(v);
    else if (s == "--seconds" && next(v) && v > 0) a.seconds = v;
    else if (s == "--help" || s == "-h") { Usage(); std::exit(0); }
    else { std::fprintf(stderr, "orvanto: unknown or bad option %s\n", s.c_str()); Usage(); return false; }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) return 2;

  plat::App app;
  plat::AppOptions options;
  options.headless = args.headless;
  options.windowed = args.windowed;
  if (!app.Init(options)) {
    std::fprintf(stderr, "orvanto: no display could be opened\n");
    return 1;
  }
  auto clock = plat::MakeSystemClock();
  auto random = plat::MakeRandom(*clock);
  plat::Audio audio = plat::MakeAudio(args.silent);
  auto dialogs = plat::MakeDialogs(app);

  Trans trans;
  trans.sys.app = &app;
  trans.sys.clock = clock.get();
  trans.sys.random = random.get();
  trans.sys.waves = audio.waves.get();
  trans.sys.effects = audio.effects.get();
  trans.sys.mci = audio.mci.get();
  trans.sys.dialogs = dialogs.get();
  trans.appFolder = WithSeparator(plat::ProgramFolder());
  // An installed program finds its data in share/orvanto beside its bin folder.
  if (!plat::FileExists(trans.appFolder + "world1.wld") &&
      plat::FileExists(trans.appFolder + "../share/orvanto/world1.wld"))
    trans.appFolder += "../share/orvanto/";
  trans.dataFolder = ChooseDataFolder(trans.appFolder);

  Form1 form1(trans);
  MenuForm menu(trans);
  Intro intro(trans);
  trans.form1 = &form1;
  trans.menu = &menu;
  trans.intro = &intro;
  app.AddScreen(&form1);
  app.AddScreen(&menu);
  app.AddScreen(&intro);

  if (args.seconds > 0) app.AddTimer(args.seconds, [&] { ShutDown(trans); });

  if (args.world > 0) {
    // Straight into a world: what LeaveIntro and BEGIN GAME would do.
    trans.ReadSettings();
    trans.ApplyMenuCaptions();
    form1.Load();
    trans.pendingWorld = int16_t(args.world);
    trans.pendingHero = uint8_t(args.hero);
    form1.Begin(trans.appFolder + "world" + std::to_string(args.world) + ".wld", int16_t(args.world),
                uint8_t(args.hero), 0, 0);
    trans.ShowCursor(false);
    trans.ShowScreen(form1);
  } else {
    StartUp(trans);
  }
  app.Run();
  app.Shutdown();
  return 0;
}
