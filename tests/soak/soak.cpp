// orvanto_soak FRAMES [SEED]: plays random input over random worlds for FRAMES frames on a
// frame clock, starting the next world whenever one ends, and prints the resident memory at
// the start and at the end. The game folder comes from ORVANTO_GAME_DIR, else the build's.
// Every world must load: a folder without the made worlds fails instead of playing nothing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/form1.h"
#include "game/replay.h"
#include "platform/system.h"
#include "shell/trans.h"

namespace {

long ResidentKiB() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

// Our own chance for the input, apart from the game's.
struct Dice {
  uint64_t s;
  uint32_t Next() {
    s ^= s << 13; s ^= s >> 7; s ^= s << 17;
    return uint32_t(s);
  }
  bool OneIn(uint32_t n) { return Next() % n == 0; }
};

}  // namespace

int main(int argc, char** argv) {
  long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
  uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const char* dir = std::getenv("ORVANTO_GAME_DIR");
  std::string folder = dir && *dir ? std::string(dir) + "/" : ORVANTO_DEFAULT_GAME_DIR;

  FrameClock clock;
  clock.start = 40000;
  auto random = plat::MakeRandom(clock);
  random->Seed(seed);
  Trans trans;
  trans.sys.clock = &clock;
  trans.sys.random = random.get();
  trans.appFolder = folder;
  char tmpl[] = "/tmp/orvanto-soak-XXXXXX";
  trans.dataFolder = std::string(mkdtemp(tmpl)) + "/";  // the bomb snapshots go here
  Form1 form1(trans);
  trans.form1 = &form1;
  form1.Load();
  Dice dice{seed * 2654435761u + 1};
  long worlds = 0;
  bool unreadable = false;
  auto startWorld = [&] {
    int world = int(dice.Next() % 18) + 1;
    const std::string file = folder + "world" + std::to_string(world) + ".wld";
    form1.Begin(file, int16_t(world), uint8_t(dice.Next() % 2), 0, 0);
    // A world that loaded starts in play; one that could not be read starts among the end states.
    if (!InPlay(form1.worldState)) {
      std::fprintf(stderr, "soak: %s did not load (worldState %d)\n", file.c_str(), form1.worldState);
      unreadable = true;
    }
    trans.ShowScreen(form1);
    ++worlds;
  };
  auto cleanUp = [&] {
    std::remove((trans.dataFolder + "tempfile.tmp").c_str());
    std::remove(trans.dataFolder.c_str());
  };
  startWorld();
  if (unreadable) return cleanUp(), 1;
  long before = ResidentKiB();
  const int keys[] = {37, 38, 39, 32, 80, 27};
  for (long n = 0; n < frames; ++n) {
    for (int k : keys) {
      uint32_t odds = (k == 80 || k == 27) ? 400 : 12;
      if (dice.OneIn(odds)) form1.KeyDown(k, 0);
      if (dice.OneIn(odds)) form1.KeyUp(k, 0);
    }
    if (dice.OneIn(50)) form1.KeyPress(int('a' + dice.Next() % 26));
    ++clock.frame;
    form1.FrameTick();
    if (!trans.ScreenShown(form1)) startWorld();
    if (unreadable) return cleanUp(), 1;
  }
  long after = ResidentKiB();
  std::printf("frames %ld\nworlds %ld\nresident_start_kib %ld\nresident_end_kib %ld\n", frames, worlds, before, after);
  cleanUp();
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer holds freed blocks in quarantine, so the resident size grows by
  // design; LeakSanitizer checks for leaks when the program ends.
  return 0;
#else
  // Memory must stay flat: allow a little for caches that fill once.
  return after - before > 8 * 1024 ? 1 : 0;
#endif
}
