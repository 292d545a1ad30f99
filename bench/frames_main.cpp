// Runs frames of a world headless as fast as they go: the frame routine on the replay clock
// (frame n reads start + 0.04 n, so the pacing never waits), every frame drawn off-screen.
// Thrust is held and the vehicle turns left every fourth frame; it is kept alive, and the
// world starts again if it ends, so every frame is a frame of play.
//   orvanto_frames [--frames N] [--world W] [--hero H] [--compose] [--dir GAMEDIR]
// --compose also composes the 1024 x 768 screen after each frame, as the window's loop does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/form1.h"
#include "game/replay.h"
#include "platform/app.h"
#include "shell/quiet_screens.h"
#include "support/fakes.h"

int main(int argc, char** argv) {
  long frames = 15000;
  int world = 1, hero = 0;
  bool compose = false;
  const char* env = std::getenv("ORVANTO_GAME_DIR");
  std::string dir = env && *env ? env : ORVANTO_BENCH_GAME_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::atol(argv[++i]);
    else if (a == "--world" && i + 1 < argc) world = std::atoi(argv[++i]);
    else if (a == "--hero" && i + 1 < argc) hero = std::atoi(argv[++i]);
    else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (a == "--compose") compose = true;
    else { std::fprintf(stderr, "usage: orvanto_frames [--frames N] [--world W] [--hero H] [--compose] [--dir D]\n"); return 2; }
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  const std::string worldFile = dir + "world" + std::to_string(world) + ".wld";
  if (!plat::FileExists(worldFile)) { std::fprintf(stderr, "orvanto_frames: no %s\n", worldFile.c_str()); return 1; }

  plat::App app;
  if (compose) {
    plat::AppOptions o;
    o.headless = true;
    o.forceWidth = 1024;
    o.forceHeight = 768;
    if (!app.Init(o)) { std::fprintf(stderr, "orvanto_frames: no headless video\n"); return 1; }
  }
  fake::Services fakes;
  FrameClock clock;
  clock.start = 36000;
  auto random = plat::MakeRandom(clock);
  random->Seed(1);
  QuietStory story;
  QuietMenu menu;
  Trans trans;
  trans.appFolder = dir;
  char tmpl[] = "/tmp/orvanto-frames-XXXXXX";
  trans.dataFolder = std::string(mkdtemp(tmpl)) + "/";
  trans.sys = fakes.System();
  trans.sys.clock = &clock;
  trans.sys.random = random.get();
  trans.sys.app = compose ? &app : nullptr;
  trans.intro = &story;
  trans.menu = &menu;
  story.screen.visible = menu.screen.visible = false;
  auto game = std::make_unique<Form1>(trans);
  trans.form1 = game.get();
  if (compose) app.AddScreen(game.get());
  game->Load();

  int16_t playState = 0;
  auto start = [&] {
    game->Begin(worldFile, int16_t(world), uint8_t(hero), 0, 0);
    trans.ShowScreen(*game);
    game->lastFrameTime = clock.Now();
    trans.lastSecondTick = clock.Now();
    playState = game->worldState;
  };
  start();
  if (compose) app.Present(true);

  long restarts = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (long n = 0; n < frames; ++n) {
    game->arrowKeyDown[38] = true;
    game->arrowKeyDown[37] = n % 4 == 0;
    ++clock.frame;
    game->FrameTick();
    game->health = 100;
    if (compose) app.Present();
    if (game->worldState != playState || !trans.ScreenShown(*game)) { start(); ++restarts; }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("frames %ld seconds %.3f fps %.0f checksum %016llx restarts %ld\n", frames, seconds, frames / seconds,
              static_cast<unsigned long long>(StateChecksum(*game)), restarts);
  std::system(("rm -rf '" + trans.dataFolder + "'").c_str());
  return 0;
}
