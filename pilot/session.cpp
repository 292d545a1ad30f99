#include "pilot/session.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "game/form1.h"
#include "game/replay.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "pilot/human.h"
#include "shell/quiet_screens.h"
#include "pilot/pilot.h"

namespace pilot {
namespace {

// Plays nothing, but Load and Duplicate still hand out a fresh number on each call (1, 2, 3 and so
// on), so no two sounds share a handle.
class SilentEffects : public plat::SoundComponent {
 public:
  int32_t next = 1;
  void SetWindow(int32_t) override {}
  int32_t Init() override { return 1; }
  int32_t Load(const std::string&) override { return next++; }
  int32_t Duplicate(int32_t&) override { return next++; }
  void SetVolume(int32_t&, int32_t&) override {}
  void Play(int32_t&, int32_t) override {}
};
class SilentWaves : public plat::WavePlayer {
 public:
  void Play(const std::string&, bool) override {}
};
class SilentMci : public plat::Mci {
 public:
  void SendString(const std::string&) override {}
};
class NoDialogs : public plat::Dialogs {
 public:
  void ErrorBox(const std::string&, const std::string&) override {}
  // Answers at once with the third argument, so a prompt cannot hold up a run that has nobody to
  // type.
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string& p) override {
    return p;
  }
};


// Each of these tests a closed range of state codes that runs downwards: the first constant is the
// upper end and the second the lower.
bool Won(int16_t s) { return s <= kStateCompleted && s >= kStateCompletedDone; }
bool Destroyed(int16_t s) { return s <= kStateDestroyed && s >= kStateDestroyedFailed; }
bool BombWent(int16_t s) { return s <= 0 && s >= kStateBombFailed; }

}  // namespace

// The names are joined without a separator, so both folders must end in "/". When neither holds
// both files the preferred one comes back unchecked.
std::string FindGameDir(const std::string& preferred, const std::string& fallback) {
  // A folder with worlds but without the collision masks would let the vehicle fly through walls.
  for (const std::string& d : {preferred, fallback})
    if (!d.empty() && std::filesystem::exists(d + "world1.wld") && std::filesystem::exists(d + "zwart.ini")) return d;
  return preferred;
}

const char* ModeName(Mode m) {
  switch (m) {
    case Mode::Perfect: return "perfect";
    case Mode::Novice: return "novice";
    case Mode::Practised: return "practised";
    case Mode::FireSpam: return "fire-spam";
    case Mode::Idle: return "idle";
  }
  return "?";
}

RunResult Fly(Form1& game, int maxFrames, bool trace, bool traceAll) {
  Pilot pilot;
  return Fly(game, pilot, maxFrames, trace, traceAll);
}

RunResult Fly(Form1& game, Driver& pilot, int maxFrames, bool trace, bool traceAll, FrameClock* clock,
              Replay* record, const std::atomic<bool>* stop) {
  RunResult result;
  result.world = game.worldNumber;
  result.hero = game.hero;
  result.loaded = true;
  result.rival = game.rivalX != kNoRival;
  int frame = 0;
  int lastHealth = game.health;
  bool stopped = false;
  for (; frame < maxFrames; ++frame) {
    if (stop && stop->load(std::memory_order_relaxed)) {
      stopped = true;
      break;
    }
    const int16_t s = game.worldState;
    if (Won(s) || Destroyed(s) || BombWent(s) || s == kStateStopped) break;
    InputRecord keys = pilot.Step(game);
    ::InputRecord kept;
    for (const KeyEvent& e : keys.events) {
      if (e.down)
        game.KeyDown(e.code, 0);
      else
        game.KeyUp(e.code, 0);
      kept.push_back({e.down ? InputEvent::KeyDown : InputEvent::KeyUp, uint16_t(e.code)});
    }
    if (record) record->frames.push_back(std::move(kept));
    const int16_t scoreBefore = game.score;
    if (clock) ++clock->frame;
    // Without a frame clock, the clock only moves when the frame's pacing sleeps.
    game.FrameTick();
    if (scoreBefore == 0 && game.score > 0 && result.healthAtFirstScore < 0) result.healthAtFirstScore = game.health;
    result.lowestHealth = std::min<int>(result.lowestHealth, game.health);
    if (trace && (frame % 25 == 0 || traceAll || game.health != lastHealth)) {
      std::fprintf(stderr, "f%5d pos %7.1f %7.1f vel %5.2f %5.2f ang %6.2f hp %4d st %6d keys %d sh %d %s\n",
                   frame, game.shipX, game.shipY, game.shipVelX, game.shipVelY, game.shipAngle, game.health,
                   game.worldState, game.keys, game.shieldTime, pilot.Status().c_str());
      if (game.rivalX != kNoRival)
        std::fprintf(stderr, "      rival %7.1f %7.1f hp %d vel %5.2f %5.2f ang %5.2f\n", game.rivalX, game.rivalY,
                     game.rivalHealth, game.rivalVelX, game.rivalVelY, game.rivalAngle);
    }
    lastHealth = game.health;
  }
  const int16_t s = game.worldState;
  result.won = Won(s);
  result.frames = frame;
  result.seconds = frame * 0.04;
  result.health = game.health;
  result.endState = s;
  result.reason = result.won ? "won" : Destroyed(s) ? "destroyed" : BombWent(s) ? "bomb"
                  : stopped ? "stopped" : "timeout";
  result.endX = game.shipX;
  result.endY = game.shipY;
  return result;
}

RunResult PlayWorld(int world, int hero, const RunOptions& options) {
  return PlayFile(options.gameDir + "world" + std::to_string(world) + ".wld", world, hero, options);
}

RunResult PlayFile(const std::string& file, int world, int hero, const RunOptions& options) {
  RunResult result;
  result.world = world;
  result.hero = hero;
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) {
    result.reason = "no world";
    return result;
  }

  FrameClock clock;
  clock.start = 36000;
  std::unique_ptr<plat::Random> randomSource = plat::MakeRandom(clock);
  plat::Random& random = *randomSource;
  SilentEffects effects;
  SilentWaves waves;
  SilentMci mci;
  NoDialogs dialogs;
  QuietStory story;
  QuietMenu menu;
  // The bomb snapshot is written, so the run keeps its files in a folder of its own.
  std::string tmpl = options.scratchIn + "/orvanto-pilot-XXXXXX";
  const char* scratch = mkdtemp(tmpl.data());
  Trans trans;
  trans.appFolder = options.gameDir;
  trans.dataFolder = scratch ? std::string(scratch) + "/" : options.gameDir;
  trans.sys.clock = &clock;
  trans.sys.random = &random;
  trans.sys.effects = &effects;
  trans.sys.waves = &waves;
  trans.sys.mci = &mci;
  trans.sys.dialogs = &dialogs;
  trans.intro = &story;
  trans.menu = &menu;
  trans.musicOn = 0;
  trans.soundOn = 0;
  story.screen.visible = false;
  menu.screen.visible = false;

  auto game = std::make_unique<Form1>(trans);
  trans.form1 = game.get();
  game->Load();
  // As PlayReplay starts a replay.
  random.Seed(options.seed);
  game->Begin(file, int16_t(world), uint8_t(hero), 0, 0);
  trans.ShowScreen(*game);
  game->lastFrameTime = clock.Now();
  trans.lastSecondTick = clock.Now();
  result.loaded = game->worldState != kUnreadableWorld;

  std::unique_ptr<Driver> driver;
  switch (options.mode) {
    case Mode::Perfect: driver = std::make_unique<Pilot>(); break;
    case Mode::FireSpam: driver = std::make_unique<FireSpam>(); break;
    case Mode::Idle: driver = std::make_unique<Idle>(); break;
    case Mode::Novice:
    case Mode::Practised: {
      HumanParams p = HumanParams::For(options.mode == Mode::Novice ? Skill::Novice : Skill::Practised);
      p.viewW = options.viewW;
      p.viewH = options.viewH;
      p.cruise *= options.hurry;
      p.gentleSpeed *= options.hurry;
      // The pilot's misjudgements draw from a source of their own, so the game's dice stay
      // those of the seed.
      driver = std::make_unique<HumanPilot>(p, options.seed * 7919 + 17);
      break;
    }
  }
  Replay replay;
  replay.world = int16_t(world);
  replay.hero = uint8_t(hero);
  replay.startClock = clock.start;
  replay.seed = options.seed;
  replay.worldSum = WorldFileSum(file);
  const RunResult flown = Fly(*game, *driver, options.maxFrames, options.trace, options.traceAll, &clock,
                              options.recordFile.empty() ? nullptr : &replay, options.stop);
  std::string why;
  if (!options.recordFile.empty() && !plat::ReplaceFile(options.recordFile, replay.Serialize(), &why))
    std::fprintf(stderr, "%s\n", plat::FileProblem(options.recordFile, "cannot be written: " + why).c_str());
  result.won = flown.won;
  result.frames = flown.frames;
  result.seconds = flown.seconds;
  result.health = flown.health;
  result.endState = flown.endState;
  result.reason = flown.reason;
  result.endX = flown.endX;
  result.endY = flown.endY;
  result.rival = flown.rival;
  result.healthAtFirstScore = flown.healthAtFirstScore;
  result.lowestHealth = flown.lowestHealth;
  game.reset();
  std::error_code ec;
  if (scratch) std::filesystem::remove_all(scratch, ec);
  return result;
}

}  // namespace pilot
