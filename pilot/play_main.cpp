// Plays worlds headless with the autopilot and prints how each went:
//   orvanto_pilot_play [--game DIR] [--world N] [--hero H] [--seed S] [--trace]
//                      [--mode perfect|novice|practised|fire-spam|idle] [--hurry F] [--record FILE]
//                      [--write-par FILE]
// --hurry F multiplies the human pilot's travelling speed and the speed it keeps below.
// --until won|lost (with --world and --hero) plays the first seed from --seed on whose run
// ends so, for recording a win or a loss.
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
  std::string until;  // "won" or "lost": the first seed from --seed on that ends so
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
    else if (a == "--until")
      until = next();
    else if (a == "--hurry")
      options.hurry = std::atof(next().c_str());
    else if (a == "--seed")
      options.seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--write-par") {
      parFile =
          (i + 1 < argc && argv[i + 1][0] != '-') ? next() : std::string(ORVANTO_SOURCE_DIR) + "/data/worlds/PAR.md";
    } else {
      std::fprintf(stderr,
                   "usage: %s [--game DIR] [--world N] [--hero 0|1] [--seed S] [--trace] [--mode MODE] [--hurry F] [--until won|lost] "
                   "[--record FILE] "
                   "[--write-par [FILE]]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!gameDir.empty() && gameDir.back() != '/') gameDir += '/';
  options.gameDir =
      gameDir.empty() ? pilot::FindGameDir(ORVANTO_GAME_DIR "/", ORVANTO_SOURCE_DIR "/build/game/") : gameDir;

  if (!until.empty()) {
    if (!onlyWorld || onlyHero < 0 || (until != "won" && until != "lost")) {
      std::fprintf(stderr, "%s: --until won|lost needs --world and --hero\n", argv[0]);
      return 2;
    }
    const std::string record = options.recordFile;
    options.recordFile.clear();
    const uint64_t first = options.seed;
    while (pilot::PlayWorld(onlyWorld, onlyHero, options).won != (until == "won")) {
      if (++options.seed >= first + 500) {
        std::fprintf(stderr, "%s: no run of seeds %llu to %llu %s\n", argv[0], (unsigned long long)first,
                     (unsigned long long)options.seed - 1, until.c_str());
        return 1;
      }
    }
    options.recordFile = record;
    std::printf("seed %llu\n", (unsigned long long)options.seed);
  }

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
  return failures == 0 || !until.empty() ? 0 : 1;
}
