#pragma once
// What the benchmarks share: the game folder with the made data, the 0.04 s frame budget as
// a counter, and the three screens set up headless on the fake clock, random and sound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menu_form.h"
#include "game/form1.h"
#include "platform/app.h"
#include "shell/quiet_screens.h"
#include "shell/trans.h"
#include "story/intro.h"
#include "support/fakes.h"

namespace bench {

constexpr double kFrameBudget = 0.04;  // one game frame

// The game folder holding the made data: $ORVANTO_GAME_DIR, else the build's game folder.
inline std::string GameDir() {
  const char* env = std::getenv("ORVANTO_GAME_DIR");
  std::string dir = env && *env ? env : ORVANTO_BENCH_GAME_DIR;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

inline bool HaveData(benchmark::State& state) {
  if (std::filesystem::exists(GameDir() + "world1.wld") && std::filesystem::exists(GameDir() + "zwart.ini")) return true;
  state.SkipWithError(("no game data in " + GameDir()).c_str());
  return false;
}

// A folder of its own for what the game writes (snapshots, settings), removed at the end.
struct TempFolder {
  std::string path;
  TempFolder() {
    char tmpl[] = "/tmp/orvanto-bench-XXXXXX";
    path = std::string(mkdtemp(tmpl)) + "/";
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

using StillStory = QuietStory;
using StillMenu = QuietMenu;

struct StillGame : GameScreen {
  plat::Screen screen;
  plat::Screen& View() override { return screen; }
  void Load() override {}
  bool Loaded() const override { return true; }
  void Begin(const std::string&, int16_t, uint8_t, int16_t, float) override {}
};

// World 1 of the made data on the game screen, shown, with every asset loaded. Each Frame()
// holds thrust (and turns left every fourth frame so the vehicle wanders and bounces), runs
// the timer's frame routine on a clock that the pacing moves by exactly 0.04 s, and keeps
// the vehicle alive and the world in play.
struct World1 {
  TempFolder writes;
  fake::Services fakes;
  StillStory story;
  StillMenu menu;
  Trans trans;
  std::unique_ptr<Form1> game;
  uint64_t frames = 0;

  explicit World1(plat::App* app = nullptr) {
    trans.appFolder = GameDir();
    trans.dataFolder = writes.path;
    trans.sys = fakes.System();
    trans.sys.app = app;
    trans.intro = &story;
    trans.menu = &menu;
    trans.soundOn = -1;
    story.screen.visible = false;
    menu.screen.visible = false;
    game = std::make_unique<Form1>(trans);
    trans.form1 = game.get();
    if (app) app->AddScreen(game.get());
    game->Load();
    Start();
  }
  void Start() {
    game->Begin(GameDir() + "world1.wld", 1, 0, 0, 0);
    trans.ShowScreen(*game);
    game->lastFrameTime = fakes.clock.now;
    trans.lastSecondTick = fakes.clock.now;
  }
  bool InPlay() const { return game->worldState == startState() && trans.ScreenShown(*game); }
  int16_t startState() const { return playState; }
  void Frame() {
    game->arrowKeyDown[38] = true;
    game->arrowKeyDown[37] = frames % 4 == 0;
    game->FrameTick();
    game->health = 100;
    ++frames;
  }
  int16_t playState = 0;
};

inline World1& SharedWorld() {
  static World1 w;
  static bool once = [] {
    w.playState = w.game->worldState;
    return true;
  }();
  (void)once;
  return w;
}

// A 1024 x 768 window for the screens: off-screen (headless), or a real one on $DISPLAY
// (under Xvfb, say) so that presenting includes sending the changes to the window.
inline bool OpenApp(benchmark::State& state, plat::App& app, bool window) {
  if (window && !std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY for a window");
    return false;
  }
  plat::AppOptions o;
  o.headless = !window;
  o.windowed = window;
  o.forceWidth = 1024;
  o.forceHeight = 768;
  if (!app.Init(o)) {
    state.SkipWithError("no video");
    return false;
  }
  return true;
}

// Vehicle places and headings of a minute of play, for the routines measured on their own.
struct Pose {
  float x, y, angle, vx, vy;
};
inline const std::vector<Pose>& Trajectory() {
  static std::vector<Pose> poses = [] {
    World1 w;
    w.playState = w.game->worldState;
    std::vector<Pose> out;
    for (int i = 0; i < 1500; ++i) {
      w.Frame();
      if (!w.InPlay()) { w.Start(); continue; }
      out.push_back({w.game->shipX, w.game->shipY, w.game->shipAngle, w.game->shipVelX, w.game->shipVelY});
    }
    return out;
  }();
  return poses;
}

// The mask method of colour-key copy: a one-bit mask of the key colour and its inverse, two work
// pictures cut with AND and joined with XOR, all made and released within the call.
inline void MaskMethodBlit(plat::Picture& dst, const plat::Picture& src, int x, int y, plat::Rgb key) {
  const int w = src.Width(), h = src.Height();
  plat::Picture mask(w, h), inverse(w, h), back(w, h), front(w, h);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      bool keyed = plat::Rgb(src.GetPixel(px, py)) == key;
      mask.SetPixel(px, py, keyed ? 0xFFFFFF : 0);
      inverse.SetPixel(px, py, keyed ? 0 : 0xFFFFFF);
    }
  back.Blit(dst, 0, 0, x, y, w, h);
  front.Blit(src, 0, 0);
  uint32_t *b = back.Pixels(), *f = front.Pixels();
  const uint32_t *m = mask.Pixels(), *im = inverse.Pixels();
  const int pb = back.PitchPixels();
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      size_t k = size_t(py) * size_t(pb) + size_t(px);
      b[k] &= m[k];
      f[k] &= im[k];
      b[k] ^= f[k];
    }
  // Only the part of the work picture that lay on the destination goes back.
  int sx = std::max(0, -x), sy = std::max(0, -y);
  dst.Blit(back, x + sx, y + sy, sx, sy, w - sx, h - sy);
}

}  // namespace bench
