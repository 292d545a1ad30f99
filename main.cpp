// Orvanto: the program. It sets up the platform, the shared module and the three screens,
// runs the start-up, and hands control to the window's event loop.
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/menu_form.h"
#include "game/form1.h"
#include "game/replay.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/system.h"
#include "shell/comfort.h"
#include "shell/lifecycle.h"
#include "shell/screen_set.h"
#include "shell/trans.h"
#include "story/intro.h"
#include "frontend/attract/attract.h"
#include "editor/editor.h"
#include "editor/world_set.h"
#include "shell/quiet_screens.h"

namespace {

struct Args {
  bool headless = false, windowed = false, silent = false, controls = false, verbose = false;
  int world = 0, hero = 0;
  std::string worldNumber;  // --world N as given, checked against the worlds there are
  int speed = 0;  // the assist speed of this run; 0 = as the settings file says
  double seconds = 0;  // headless runs stop after this long (0 = run until EXIT)
  int frames = 0;      // or after this many frames' time, on a clock that steps instead of waiting
  std::string record, replay, timedemo;
  std::string worldFile, worldsDir;  // a player's world file, or a folder of them, as a campaign
  bool edit = false;
  std::string editTarget;  // a world file or a world number; empty for a new world
  std::string scale;  // --scale, over the settings file's `scale`
};

void Usage(std::FILE* to) {
  std::fputs(
      "usage: orvanto [options]\n"
      "  --world N      start world N (1..18) straight away, skipping the story and menu;\n"
      "                 with --worlds, world N of the set (1 to the number of its worlds)\n"
      "  --world FILE   play a world file (text or .wld) straight away\n"
      "  --worlds DIR   play the worlds in DIR (text or .wld, in name order) as a campaign\n"
      "  --edit [FILE|N]  the world editor, on a world file, world N of the game or a new world\n"
      "  --hero H       with --world: 0 for Mr Zarvell, 1 for Quillon\n"
      "  --windowed     start in a window (F11 or Alt+Enter toggles)\n"
      "  --scale S      fill (the default: the screen filled, sharp at halves), sharp (whole\n"
      "                 factors only) or a whole factor 1..8; also `scale` in the settings file\n"
      "  --headless     no window and no sound (tests); use with --seconds\n"
      "  --seconds S    quit after S seconds\n"
      "  --frames N     quit after N frames (N x 0.04 s of the game's time), unpaced:\n"
      "                 the clock steps to each timer instead of waiting for it\n"
      "  --silent       no sound device\n"
      "  --verbose      let the programs the game starts (the help's browser) write here\n"
      "  --controls     start on the controls screen (keys, pad buttons, assist speed)\n"
      "  --speed P      play at P per cent speed: 100, 90, 75 or 60 (below 100 a game\n"
      "                 enters no high score); the settings keep the controls screen's choice\n"
      "  --record FILE  with --world: write a replay of the world as it is played\n"
      "  --replay FILE  play a replay back in the window at normal speed\n"
      "  --timedemo FILE  play a replay headless as fast as possible; prints frames,\n"
      "                 frames per second and the checksum of the game state\n"
      "  --version      print the name and the version\n"
      "  --help         print this text\n",
      to);
}

bool IsNumber(const char* s) {
  char* end = nullptr;
  std::strtod(s, &end);
  return end != s && *end == 0;
}

// --world takes a number or a world file: a path, a name ending in .txt or .wld, or a file
// that is there. Anything else is a bad world number.
bool IsWorldFileArgument(const char* s) {
  if (IsNumber(s)) return false;
  std::string name = s;
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name.find('/') != std::string::npos || name.ends_with(".txt") || name.ends_with(".wld") ||
         plat::FileExists(s);
}

bool Parse(int argc, char** argv, Args& a) {
  plat::ScaleChoice scaleChoice;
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
    else if (s == "--scale" && i + 1 < argc && plat::ParseScaleChoice(argv[i + 1], scaleChoice)) a.scale = argv[++i];
    else if (s == "--silent") a.silent = true;
    else if (s == "--world" && i + 1 < argc && IsWorldFileArgument(argv[i + 1])) a.worldFile = argv[++i];
    else if (s == "--controls") a.controls = true;
    else if (s == "--verbose") a.verbose = true;
    else if (s == "--speed" && next(v) && v == double(int(v)) && IsAssistSpeed(int(v))) a.speed = int(v);
    else if (s == "--world" && i + 1 < argc) a.worldNumber = argv[++i];  // checked once the worlds are known
    else if (s == "--worlds" && i + 1 < argc) a.worldsDir = argv[++i];
    else if (s == "--edit") {
      a.edit = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') a.editTarget = argv[++i];
    }
    else if (s == "--hero" && next(v) && (v == 0 || v == 1)) a.hero = int(v);
    else if (s == "--seconds" && next(v) && v > 0) a.seconds = v;
    else if (s == "--frames" && next(v) && v >= 1 && v <= 1e6 && v == double(int(v))) a.frames = int(v);
    else if ((s == "--record" || s == "--replay" || s == "--timedemo") && i + 1 < argc)
      (s == "--record" ? a.record : s == "--replay" ? a.replay : a.timedemo) = argv[++i];
    else if (s == "--help" || s == "-h") { Usage(stdout); std::exit(0); }
    else if (s == "--version") { std::printf("orvanto %s\n", ORVANTO_VERSION); std::exit(0); }
    else { std::fprintf(stderr, "orvanto: unknown or bad option %s\n", s.c_str()); Usage(stderr); return false; }
  }
  return true;
}

// Opens a replay and checks every frame of it, or says why not: "cannot open FILE: reason"
// for a file that cannot be opened, the fault for one that is not a whole replay.
bool OpenReplay(const std::string& path, ReplayReader& reader) {
  std::string why;
  if (reader.Open(path, &why)) return true;
  if (!reader.Opened())
    std::fprintf(stderr, "orvanto: cannot open %s: %s\n", path.c_str(), why.c_str());
  else
    std::fprintf(stderr, "orvanto: %s is not a replay this version can play: %s\n", path.c_str(), why.c_str());
  return false;
}

// A replay is played only on the world it was recorded on, by the rules it was recorded with.
bool ReplayFitsWorld(const std::string& path, const Replay& header, const Trans& trans,
                     const editor::WorldSet* worldSet) {
  std::string why;
  const bool inSet = worldSet && header.world >= 1 && size_t(header.world) <= worldSet->sources.size();
  if (CheckReplayWorld(header, trans.LastWorld(), trans.WorldFile(header.world), &why,
                       inSet ? worldSet->sources[size_t(header.world - 1)] : std::string()))
    return true;
  std::fprintf(stderr, "orvanto: %s cannot be played: %s\n", path.c_str(), why.c_str());
  return false;
}

// The game's data: beside the program, or in share/orvanto beside its games folder when
// installed (/usr/games/orvanto reads /usr/share/orvanto/), and where the player's files go.
void ChooseFolders(Trans& trans) {
  const std::string program = WithSeparator(plat::ProgramFolder());
  const std::string share = program + "../share/orvanto/";
  const bool installed = !plat::FileExists(program + "world1.wld") && plat::FileExists(share + "world1.wld");
  trans.appFolder = installed ? share : program;
  trans.dataFolder = ChooseDataFolder(trans.appFolder, installed);
}

// The display choice: the command line's, else the settings file's, else fill.
plat::ScaleChoice DisplayScale(const std::string& fromArgs, const plat::Prefs& prefs) {
  plat::ScaleChoice choice;
  if (!fromArgs.empty()) {
    plat::ParseScaleChoice(fromArgs, choice);
    return choice;
  }
  if (prefs.Has("scale") && !plat::ParseScaleChoice(prefs.Get("scale"), choice))
    std::fprintf(stderr, "orvanto: %s: scale = %s is not fill, sharp or 1..8; fill is used\n",
                 plat::Prefs::DefaultPath().c_str(), prefs.Get("scale").c_str());
  return choice;
}


// The game plays the set's worlds, keeps its progress apart and finds its pictures.
void UseWorldSet(Trans& trans, const editor::WorldSet& set) {
  trans.worldSet = set.files;
  trans.progressFolder = set.progressFolder;
  trans.worldPictureFolder = set.pictureFolder;
}

// Headless and unpaced: every frame is drawn off-screen, as fast as the machine goes. With a
// set, the replay's world is the set's.
int RunTimedemo(const std::string& path, const editor::WorldSet* worldSet) {
  ReplayReader reader;
  if (!OpenReplay(path, reader)) return 2;
  const Replay& replay = reader.Header();
  FrameClock clock;
  auto random = plat::MakeRandom(clock);
  Trans trans;
  trans.sys.clock = &clock;
  trans.sys.random = random.get();
  ChooseFolders(trans);
  if (worldSet) UseWorldSet(trans, *worldSet);
  if (!ReplayFitsWorld(path, replay, trans, worldSet)) return 2;
  Form1 form1(trans);
  trans.form1 = &form1;
  form1.Load();
  trans.ShowScreen(form1);
  ReplayResult r = PlayReplay(
      form1, replay, [&](InputRecord& record) { return reader.Next(record); }, clock, *random,
      trans.WorldFile(replay.world));
  std::printf("frames %llu\nseconds %.3f\nfps %.0f\nchecksum %016llx\nworldState %d\nhealth %d\nscore %d\nkeys %d\n",
              (unsigned long long)r.frames, r.seconds, r.seconds > 0 ? double(r.frames) / r.seconds : 0.0,
              (unsigned long long)r.checksum, form1.worldState, form1.health, form1.score, form1.keys);
  return 0;
}

// The editor in the game's window: the game screen gives the tile images and the test flights.
int RunEditor(plat::App& app, Trans& trans, const Args& args, const plat::Prefs& prefs) {
  QuietStory story;
  story.screen.visible = false;  // a shown story screen would hold the game's frames
  trans.intro = &story;
  trans.ReadSettings();
  Form1 form1(trans);
  trans.form1 = &form1;
  app.AddScreen(&form1);
  form1.Load();
  editor::Editor editor(trans, form1);
  app.AddScreen(&editor);
  if (args.editTarget.empty())
    editor.New();
  else if (IsNumber(args.editTarget.c_str()) && std::atoi(args.editTarget.c_str()) >= 1)
    editor.OpenGameWorld(std::atoi(args.editTarget.c_str()));
  else
    editor.OpenFile(args.editTarget);
  // Closing the window or logging out keeps what was not saved.
  app.onCloseRequest = [&] {
    editor.KeepUnsaved();
    app.Quit();
  };
  // A test flight pauses when the window loses the focus, as a world of the game does.
  const bool pauseOnFocusLoss = prefs.GetBool("pause_on_focus_loss", true);
  app.onFocusChanged = [&](bool focused) {
    if (!focused && pauseOnFocusLoss) FocusLost(trans);
  };
  if (args.seconds > 0) app.AddTimer(args.seconds, [&] { app.Quit(); });
  trans.ShowScreen(editor);
  app.Run();
  // The game's settings files are the game's: only its own ways out write them.
  editor.EndProof();
  app.Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::TimingMark("main");
  Args args;
  if (!Parse(argc, argv, args)) return 2;
  // --edit N takes a world of the game; a whole number it does not have is no file name either.
  if (args.edit && IsNumber(args.editTarget.c_str()) &&
      args.editTarget.find_first_not_of("-0123456789") == std::string::npos) {
    const long n = std::atol(args.editTarget.c_str());
    const int last = Trans().LastWorld();
    if (n < 1 || n > last) {
      std::fprintf(stderr, "orvanto: --edit: %s is not a world; 1 to %d\n", args.editTarget.c_str(), last);
      return 2;
    }
  }
  ReplayReader replayReader;
  const Replay* replay = nullptr;  // the replay's header, when one is played
  if (!args.replay.empty()) {
    if (!OpenReplay(args.replay, replayReader)) return 2;
    replay = &replayReader.Header();
  }
  if (!args.record.empty() && args.worldNumber.empty()) {
    std::fprintf(stderr, "orvanto: --record goes with --world N\n");
    return 2;
  }

  // Scratch folders of sets whose game was killed (kill -9, a crash) go first.
  editor::RemoveStaleWorldSets();
  // Until the window's signal handlers are in place, close signals wait: one that comes while
  // a set is compiled stops the compiling, and the scratch folder goes before the signal ends
  // the game; one that comes later is taken by the handlers, and the game closes as always.
  sigset_t closeSignals, oldMask;
  sigemptyset(&closeSignals);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&closeSignals, sig);
  sigprocmask(SIG_BLOCK, &closeSignals, &oldMask);
  // A player's worlds: a folder of them as a campaign, or one file straight away. Read before
  // the window opens, so a wrong name is told at once.
  std::optional<editor::WorldSet> worldSet;
  if (!args.edit && (!args.worldsDir.empty() || !args.worldFile.empty())) {
    std::string error;
    worldSet = editor::PrepareWorldSet(args.worldsDir.empty() ? args.worldFile : args.worldsDir, &error);
    if (!worldSet) {
      sigprocmask(SIG_SETMASK, &oldMask, nullptr);  // a waiting signal ends the game here, as it would have
      for (size_t at = 0; at <= error.size();) {
        const size_t end = std::min(error.find('\n', at), error.size());
        std::fprintf(stderr, "orvanto: %s\n", error.substr(at, end - at).c_str());
        at = end + 1;
      }
      return 2;
    }
    for (const std::string& note : worldSet->notes) std::fprintf(stderr, "orvanto: %s\n", note.c_str());
    if (!args.worldFile.empty()) args.world = 1;
  }
  // The worlds there are, now that the set is known: --world N and a replay's world must be
  // among them, and a replay must have been recorded on the world file it would play on.
  {
    Trans worlds;
    ChooseFolders(worlds);
    if (worldSet) worlds.worldSet = worldSet->files;
    bool fits = true;
    if (!args.worldNumber.empty()) {
      char* end = nullptr;
      const long n = std::strtol(args.worldNumber.c_str(), &end, 10);
      if (end == args.worldNumber.c_str() || *end != 0 || n < 1 || n > worlds.LastWorld()) {
        std::fprintf(stderr, "orvanto: --world: %s is not a world; 1 to %d%s\n", args.worldNumber.c_str(),
                     worlds.LastWorld(), IsNumber(args.worldNumber.c_str()) ? "" : " or a world file");
        fits = false;
      } else {
        args.world = int(n);
      }
    }
    if (fits && replay) fits = ReplayFitsWorld(args.replay, *replay, worlds, worldSet ? &*worldSet : nullptr);
    if (!fits) {
      if (worldSet) editor::RemoveScratch(*worldSet);
      return 2;
    }
  }
  // A signal still waits: taken now, it would leave the scratch folder behind.
  auto takeSignals = [&] { sigprocmask(SIG_SETMASK, &oldMask, nullptr); };
  if (!args.timedemo.empty()) {
    // No window and no handlers: a signal ends the timedemo at once (a later start removes a
    // set's scratch folder then).
    takeSignals();
    const int status = RunTimedemo(args.timedemo, worldSet ? &*worldSet : nullptr);
    if (worldSet) editor::RemoveScratch(*worldSet);
    return status;
  }

  plat::ShowChildOutput(args.verbose);

  // --frames runs everything on a step clock: as fast as the machine goes, the same on any machine.
  std::unique_ptr<plat::Clock> realClock = plat::MakeSystemClock();
  if (args.frames > 0) realClock = std::make_unique<plat::StepClock>(realClock->Now());

  // The program's own settings (apart from the game's files), read once, before the display
  // is chosen: a damaged file is reported once.
  plat::Prefs prefs;
  prefs.Load(plat::Prefs::DefaultPath());

  plat::App app;
  plat::AppOptions options;
  options.headless = args.headless;
  options.windowed = args.windowed;
  if (args.frames > 0) options.clock = realClock.get();
  options.scale = DisplayScale(args.scale, prefs);
  if (!app.Init(options)) {
    std::fprintf(stderr, "orvanto: no display could be opened\n");
    if (worldSet) editor::RemoveScratch(*worldSet);
    takeSignals();
    return 1;
  }
  takeSignals();  // the handlers are in place: a signal that waited closes the game now
  plat::TimingMark("window-made");
  // The game's clock: real time, slowed while a world plays at an assist speed.
  AssistClock assistClock(*realClock);
  // Replays and recordings run the game on a frame clock: frame n reads start + 0.04 n.
  FrameClock frameClock;
  bool frameDriven = replay != nullptr || !args.record.empty();
  if (!frameDriven) frameClock.follow = &assistClock;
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
  ChooseFolders(trans);
  RemoveStaleTemporaries(trans, plat::Prefs::DefaultPath());
  // The key map and the assist speed from the program's settings file; --speed and a replay's
  // own speed hold for this run only.
  trans.comfort.path = plat::Prefs::DefaultPath();
  trans.comfort.app = &app;
  trans.comfort.clock = &assistClock;
  trans.comfort.Load(prefs);
  if (args.speed) trans.comfort.SetSpeed(args.speed);
  if (replay) trans.comfort.SetSpeed(replay->speed);
  if (args.edit) return RunEditor(app, trans, args, prefs);
  if (worldSet) UseWorldSet(trans, *worldSet);

  ScreenSet<Intro, Form1, MenuForm> screens(trans);
  Form1& form1 = screens.form1;
  MenuForm& menu = screens.menu;
  Intro& intro = screens.intro;
  trans.form1 = &form1;
  trans.menu = &menu;
  trans.intro = &intro;
  app.AddScreen(&form1);
  app.AddScreen(&menu);
  app.AddScreen(&intro);
  AttractMode attract(trans, form1, menu);  // the pilot flies the worlds when the menu waits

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
  // Each frame starts just past 0.04 s after the last, so the end comes half a frame after
  // the last frame is due: F frames, not F - 1.
  if (args.frames > 0) app.AddTimer(0.04 * args.frames + 0.02, [&] { ShutDown(trans); });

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
      recording.speed = uint8_t(trans.comfort.assistSpeed);
      recording.worldSum = WorldFileSum(trans.WorldFile(args.world));
    }
    trans.comfort.WorldBegins();
    form1.Begin(trans.WorldFile(args.world), int16_t(args.world), uint8_t(args.hero), replay ? replay->score : 0,
                replay ? replay->time : 0);
    trans.ShowCursor(false);
    trans.ShowScreen(form1);
  } else if (worldSet) {
    // A set has no story: straight to the front end.
    StartUp(trans);
    LeaveIntro(trans);
  } else {
    StartUp(trans);
    if (args.controls) {
      LeaveIntro(trans);  // straight to the front end, with the controls panel open
      menu.ShowControls();
    }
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
    InputRecord replayInput;
    finishRecording = [&] {
      if (!form1.recordInput) return;
      // The frame that has not run yet. Keys given after the last frame stay (the quit key ends
      // the world between frames): the replay gives them, with one frame more.
      if (recording.frames.back().empty()) recording.frames.pop_back();
      form1.recordInput = nullptr;
      // A fresh file each time (a replay is not one of the game's in-place files), whole or not
      // at all.
      std::string why;
      if (!plat::ReplaceFile(args.record, recording.Serialize(), &why))
        std::fprintf(stderr, "orvanto: could not write %s: %s\n", args.record.c_str(), why.c_str());
    };
    driver = app.AddTimer(FrameSeconds(trans.comfort.assistSpeed), [&] {
      bool ended = !trans.ScreenShown(form1);
      if (replay && !ended && replayReader.Next(replayInput)) {
        ApplyInput(form1, replayInput);
      } else if (replay || ended) {
        // Done: from now on the game runs on real time again.
        finishRecording();
        if (replay) {
          std::printf("checksum %016llx\n", (unsigned long long)StateChecksum(form1));
          std::fflush(stdout);  // the program plays on: whoever reads the output wants it now
        }
        frameClock.Follow(&assistClock);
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
  if (worldSet) editor::RemoveScratch(*worldSet);
  app.Shutdown();
  return 0;
}
