#include "pilot/session.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "game/form1.h"
#include "platform/controls.h"
#include "shell/quiet_screens.h"
#include "pilot/pilot.h"

namespace pilot {
namespace {

// Time moves only when a frame asks for it, so a run never waits and always repeats.
class VirtualClock : public plat::Clock {
 public:
  double now = 36000.0;
  double Now() override { return now; }
  void Sleep(double seconds) override { now += seconds; }
};

class SeededRandom : public plat::Random {
 public:
  explicit SeededRandom(uint64_t seed) : gen(seed) {}
  double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen); }
  void Reseed() override {}
  void Seed(uint64_t s) override { gen.seed(s); }
  std::mt19937_64 gen;
};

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
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string& p) override {
    return p;
  }
};


bool Won(int16_t s) { return s <= kStateCompleted && s >= kStateCompletedDone; }
bool Destroyed(int16_t s) { return s <= kStateDestroyed && s >= kStateDestroyedFailed; }
bool BombWent(int16_t s) { return s <= 0 && s >= kStateBombFailed; }

}  // namespace

std::string FindGameDir(const std::string& preferred, const std::string& fallback) {
  // A folder with worlds but without the collision masks would let the vehicle fly through walls.
  for (const std::string& d : {preferred, fallback})
    if (!d.empty() && std::filesystem::exists(d + "world1.wld") && std::filesystem::exists(d + "zwart.ini")) return d;
  return preferred;
}

RunResult Fly(Form1& game, int maxFrames, bool trace, bool traceAll) {
  RunResult result;
  result.world = game.worldNumber;
  result.hero = game.hero;
  result.loaded = true;
  Pilot pilot;
  int frame = 0;
  int lastHealth = game.health;
  for (; frame < maxFrames; ++frame) {
    const int16_t s = game.worldState;
    if (Won(s) || Destroyed(s) || BombWent(s) || s == kStateStopped) break;
    for (const KeyEvent& e : pilot.Step(game).events) {
      if (e.down)
        game.KeyDown(e.code, 0);
      else
        game.KeyUp(e.code, 0);
    }
    // The clock only moves when the frame's pacing sleeps: frame n runs 0.04 n after the start.
    game.FrameTick();
    if (trace && (frame % 25 == 0 || traceAll || game.health != lastHealth)) {
      std::fprintf(stderr, "f%5d pos %7.1f %7.1f vel %5.2f %5.2f ang %6.2f hp %4d st %6d keys %d %s\n", frame,
                   game.shipX, game.shipY, game.shipVelX, game.shipVelY, game.shipAngle, game.health, game.worldState,
                   game.keys, pilot.Status().c_str());
      if (game.rivalX != kNoRival)
        std::fprintf(stderr, "      rival %7.1f %7.1f hp %d\n", game.rivalX, game.rivalY, game.rivalHealth);
    }
    lastHealth = game.health;
  }
  const int16_t s = game.worldState;
  result.won = Won(s);
  result.frames = frame;
  result.seconds = frame * 0.04;
  result.health = game.health;
  result.endState = s;
  result.reason = result.won ? "won" : Destroyed(s) ? "destroyed" : BombWent(s) ? "bomb" : "timeout";
  return result;
}

RunResult PlayWorld(int world, int hero, const RunOptions& options) {
  RunResult result;
  result.world = world;
  result.hero = hero;
  const std::string file = options.gameDir + "world" + std::to_string(world) + ".wld";
  if (!std::filesystem::exists(file)) {
    result.reason = "no world";
    return result;
  }

  VirtualClock clock;
  SeededRandom random(options.seed);
  SilentEffects effects;
  SilentWaves waves;
  SilentMci mci;
  NoDialogs dialogs;
  QuietStory story;
  QuietMenu menu;
  // The bomb snapshot is written, so the run keeps its files in a folder of its own.
  char tmpl[] = "/tmp/orvanto-pilot-XXXXXX";
  const char* scratch = mkdtemp(tmpl);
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
  game->Begin(file, int16_t(world), uint8_t(hero), 0, 0);
  trans.ShowScreen(*game);
  result.loaded = game->worldState != kUnreadableWorld;

  const RunResult flown = Fly(*game, options.maxFrames, options.trace, options.traceAll);
  result.won = flown.won;
  result.frames = flown.frames;
  result.seconds = flown.seconds;
  result.health = flown.health;
  result.endState = flown.endState;
  result.reason = flown.reason;
  game.reset();
  if (scratch) std::filesystem::remove_all(scratch);
  return result;
}

}  // namespace pilot
