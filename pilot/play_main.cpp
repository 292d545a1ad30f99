// Plays worlds headless with the autopilot and prints how each went:
//   orvanto_pilot_play [--game DIR] [--world N] [--hero H] [--seed S] [--trace]
//                      [--mode perfect|novice|practised|fire-spam|idle] [--record FILE] [--write-par FILE]
// --record writes the run (one world and hero) as a replay for `orvanto --replay`.
// Without --world it plays all 18 worlds with both heroes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pilot/session.h"

int main(int argc, char** argv) {
  pilot::RunOptions options;
  std::string gameDir, parFile;
  int onlyWorld = 0, onlyHero = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--game")
      gameDir = next();
    else if (a == "--world")
      onlyWorld = std::atoi(next().c_str());
    else if (a == "--hero")
      onlyHero = std::atoi(next().c_str());
    else if (a == "--trace")
      options.trace = true;
    else if (a == "--trace-all")
      options.trace = options.traceAll = true;
    else if (a == "--mode") {
      const std::string m = next();
      bool known = false;
      for (pilot::Mode k : {pilot::Mode::Perfect, pilot::Mode::Novice, pilot::Mode::Practised, pilot::Mode::FireSpam,
                            pilot::Mode::Idle})
        if (m == pilot::ModeName(k)) options.mode = k, known = true;
      if (!known) {
        std::fprintf(stderr, "%s: unknown mode %s\n", argv[0], m.c_str());
        return 2;
      }
    } else if (a == "--record")
      options.recordFile = next();
    else if (a == "--seed")
      options.seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--write-par") {
      parFile =
          (i + 1 < argc && argv[i + 1][0] != '-') ? next() : std::string(ORVANTO_SOURCE_DIR) + "/data/worlds/PAR.md";
    } else {
      std::fprintf(stderr,
                   "usage: %s [--game DIR] [--world N] [--hero 0|1] [--seed S] [--trace] [--mode MODE] [--record FILE] "
                   "[--write-par [FILE]]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!gameDir.empty() && gameDir.back() != '/') gameDir += '/';
  options.gameDir =
      gameDir.empty() ? pilot::FindGameDir(ORVANTO_GAME_DIR "/", ORVANTO_SOURCE_DIR "/build/game/") : gameDir;

  std::vector<pilot::RunResult> results;
  int failures = 0;
  for (int w = 1; w <= 18; ++w) {
    if (onlyWorld && w != onlyWorld) continue;
    for (int h = 0; h <= 1; ++h) {
      if (onlyHero >= 0 && h != onlyHero) continue;
      pilot::RunResult r = pilot::PlayWorld(w, h, options);
      std::printf("world %2d hero %d %-4s %-9s frames %6d seconds %7.2f health %4d\n", w, h, r.won ? "won" : "lost",
                  r.reason.c_str(), r.frames, r.seconds, r.health);
      std::fflush(stdout);
      failures += r.won ? 0 : 1;
      results.push_back(r);
    }
  }
  if (!parFile.empty()) {
    std::ofstream out(parFile);
    out << "# Par times\n\n"
        << "Times the autopilot (pilot/) needs to win each world, flying through the player's own\n"
        << "keys on a virtual clock. Rewrite with `orvanto_pilot_play --write-par`.\n\n"
        << "| world | hero | result | time (s) | health left |\n|---|---|---|---|---|\n";
    for (const auto& r : results) {
      char line[160];
      std::snprintf(line, sizeof line, "| %d | %d | %s | %.2f | %d |\n", r.world, r.hero,
                    r.won ? "won" : r.reason.c_str(), r.seconds, r.health);
      out << line;
    }
  }
  return failures == 0 ? 0 : 1;
}
