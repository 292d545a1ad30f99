// Orvanto: the program. It sets up the platform, the shared module and the three screens,
// runs the start-up, and hands control to the window's event loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "frontend/menu_form.h"
#include "game/form1.h"
#include "game/replay.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/system.h"
#include "shell/lifecycle.h"
#include "shell/trans.h"
#include "story/intro.h"
#include "frontend/attract/attract.h"

namespace {

struct Args {
  bool headless = false, windowed = false, silent = false;
  int world = 0, hero = 0;
  double seconds = 0;  // headless runs stop after this long (0 = run until EXIT)
  std::string record, replay, timedemo;
};

void Usage(std::FILE* to) {
  std::fputs(
      "usage: orvanto [options]\n"
      "  --world N      start world N (1..18) straight away, skipping the story and menu\n"
      "  --hero H       with --world: 0 for Mr Zarvell, 1 for Quillon\n"
      "  --windowed     start in a 1024x768 window (F11 or Alt+Enter toggles)\n"
      "  --headless     no window and no sound (tests); use with --seconds\n"
      "  --seconds S    quit after S seconds\n"
      "  --silent       no sound device\n"
      "  --record FILE  with --world: write a replay of the world as it is played\n"
      "  --replay FILE  play a replay back in the window at normal speed\n"
      "  --timedemo FILE  play a replay headless as fast as possible; prints frames,\n"
      "                 frames per second and the checksum of the game state\n"
      "  --version      print the name and the version\n"
      "  --help         print this text\n",
      to);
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
    else if ((s == "--record" || s == "--replay" || s == "--timedemo") && i + 1 < argc)
      (s == "--record" ? a.record : s == "--replay" ? a.replay : a.timedemo) = argv[++i];
    else if (s == "--help" || s == "-h") { Usage(stdout); std::exit(0); }
    else if (s == "--version") { std::printf("orvanto %s\n", ORVANTO_VERSION); std::exit(0); }
    else { std::fprintf(stderr, "orvanto: unknown or bad option %s\n", s.c_str()); Usage(stderr); return false; }
  }
  return true;
}

// A readable file, or a message naming why not ("cannot open FILE: reason").
bool CanRead(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  int err = fd < 0 ? errno : (::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0);
  if (fd >= 0) ::close(fd);
  if (err != 0) std::fprintf(stderr, "orvanto: cannot open %s: %s\n", path.c_str(), std::strerror(err));
  return err == 0;
}

std::optional<Replay> ReadReplay(const std::string& path) {
  if (!CanRead(path)) return std::nullopt;
  auto bytes = plat::ReadFileBytes(path);
  auto replay = bytes ? Replay::Parse(*bytes) : std::nullopt;
  if (!replay) std::fprintf(stderr, "orvanto: %s is not a replay this version can play\n", path.c_str());
  return replay;
}

std::string WorldFile(const Trans& trans, int world) { return trans.appFolder + "world" + std::to_string(world) + ".wld"; }

// Headless and unpaced: every frame is drawn off-screen, as fast as the machine goes.
int RunTimedemo(const std::string& path) {
  auto replay = ReadReplay(path);
  if (!replay) return 2;
  FrameClock clock;
  auto random = plat::MakeRandom(clock);
  Trans trans;
  trans.sys.clock = &clock;
  trans.sys.random = random.get();
  trans.appFolder = WithSeparator(plat::ProgramFolder());
  trans.dataFolder = ChooseDataFolder(trans.appFolder);
  Form1 form1(trans);
  trans.form1 = &form1;
  form1.Load();
  trans.ShowScreen(form1);
  ReplayResult r = PlayReplay(form1, *replay, clock, *random, WorldFile(trans, replay->world));
  std::printf("frames %llu\nseconds %.3f\nfps %.0f\nchecksum %016llx\nworldState %d\nhealth %d\nscore %d\nkeys %d\n",
              (unsigned long long)r.frames, r.seconds, r.seconds > 0 ? double(r.frames) / r.seconds : 0.0,
              (unsigned long long)r.checksum, form1.worldState, form1.health, form1.score, form1.keys);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) return 2;
  if (!args.timedemo.empty()) return RunTimedemo(args.timedemo);
  std::optional<Replay> replay;
  if (!args.replay.empty() && !(replay = ReadReplay(args.replay))) return 2;
  if (!args.record.empty() && args.world == 0) {
    std::fprintf(stderr, "orvanto: --record goes with --world N\n");
    return 2;
  }

  plat::App app;
  plat::AppOptions options;
  options.headless = args.headless;
  options.windowed = args.windowed;
  if (!app.Init(options)) {
    std::fprintf(stderr, "orvanto: no display could be opened\n");
    return 1;
  }
  plat::TimingMark("window-made");
  auto realClock = plat::MakeSystemClock();
  // Replays and recordings run the game on a frame clock: frame n reads start + 0.04 n.
  FrameClock frameClock;
  bool frameDriven = replay || !args.record.empty();
  if (!frameDriven) frameClock.follow = realClock.get();
  plat::Clock* clock = &frameClock;
  auto random = plat::MakeRandom(*clock);
  plat::Audio audio = plat::MakeAudio(args.silent);
  plat::TimingMark("audio-made");
  auto dialogs = plat::MakeDialogs(app);

  Trans trans;
  trans.sys.app = &app;
  trans.sys.clock = clock;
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
  AttractMode attract(trans, form1, menu);  // the pilot flies the worlds when the menu waits

  // The program's own settings (apart from the game's files).
  plat::Prefs prefs;
  prefs.Load(plat::Prefs::DefaultPath());
  // Closing the window, logging out or a kill signal leave as EXIT does.
  app.onCloseRequest = [&] {
    if (attract.Running()) attract.Stop();
    CloseProgram(trans);
  };
  // Another window raised, a workspace switch or a locked screen pause a world; a replay's
  // input alone decides its pauses.
  const bool pauseOnFocusLoss = prefs.GetBool("pause_on_focus_loss", true) && !replay;
  app.onFocusChanged = [&](bool focused) {
    if (!focused && pauseOnFocusLoss && !attract.Running()) FocusLost(trans);
  };

  if (args.seconds > 0) app.AddTimer(args.seconds, [&] { ShutDown(trans); });

  Replay recording;
  std::function<void()> finishRecording = [] {};
  if (replay) {
    args.world = replay->world;
    args.hero = replay->hero;
  }
  if (args.world > 0) {
    // Straight into a world: what LeaveIntro and BEGIN GAME would do.
    trans.ReadSettings();
    trans.ApplyMenuCaptions();
    intro.PlaceCaption();  // LeaveIntro places the story's caption; a chapter after this world shows it
    form1.Load();
    trans.pendingWorld = int16_t(args.world);
    trans.pendingHero = uint8_t(args.hero);
    if (frameDriven) {
      frameClock.start = replay ? replay->startClock : realClock->Now();
      uint64_t seed = replay ? replay->seed : uint64_t(realClock->Now() * 1000.0) + 1;
      random->Seed(seed);
      recording.world = int16_t(args.world);
      recording.hero = uint8_t(args.hero);
      recording.startClock = frameClock.start;
      recording.seed = seed;
    }
    form1.Begin(WorldFile(trans, args.world), int16_t(args.world), uint8_t(args.hero), replay ? replay->score : 0,
                replay ? replay->time : 0);
    trans.ShowCursor(false);
    trans.ShowScreen(form1);
  } else {
    StartUp(trans);
  }

  if (frameDriven) {
    // The frames are driven from here, one every 0.04 s: a replay feeds its input records,
    // a recording collects what the keyboard gave between frames.
    form1.lastFrameTime = frameClock.Now();
    trans.lastSecondTick = frameClock.Now();
    if (form1.timerId >= 0) app.SetTimerEnabled(form1.timerId, false);
    if (!args.record.empty()) {
      recording.frames.emplace_back();
      form1.recordInput = &recording.frames.back();
    }
    int driver = -1;
    finishRecording = [&] {
      if (!form1.recordInput) return;
      // The frame that has not run yet. Keys given after the last frame stay (the quit key ends
      // the world between frames): the replay gives them, with one frame more.
      if (recording.frames.back().empty()) recording.frames.pop_back();
      form1.recordInput = nullptr;
      // A fresh file each time (a replay is not one of the game's in-place files).
      plat::RemoveFile(args.record);
      if (!plat::WriteInPlace(args.record, recording.Serialize()))
        std::fprintf(stderr, "orvanto: could not write %s\n", args.record.c_str());
    };
    driver = app.AddTimer(0.04, [&] {
      bool ended = !trans.ScreenShown(form1);
      if (replay && frameClock.frame < replay->frames.size() && !ended) {
        ApplyInput(form1, replay->frames[frameClock.frame]);
      } else if (replay || ended) {
        // Done: from now on the game runs on real time again.
        finishRecording();
        if (replay) {
          std::printf("checksum %016llx\n", (unsigned long long)StateChecksum(form1));
          std::fflush(stdout);  // the program plays on: whoever reads the output wants it now
        }
        frameClock.Follow(realClock.get());
        app.SetTimerEnabled(driver, false);
        if (form1.timerId >= 0) app.SetTimerEnabled(form1.timerId, true);
        return;
      }
      ++frameClock.frame;
      form1.FrameTick();
      if (form1.recordInput) {
        recording.frames.emplace_back();
        form1.recordInput = &recording.frames.back();
      }
    });
  }
  app.Run();
  finishRecording();  // a recording cut short by closing the window is kept too
  app.Shutdown();
  return 0;
}
