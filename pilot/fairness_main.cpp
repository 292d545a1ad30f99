// Measures how fair the worlds are for people: the human-like pilot flies every world with
// both heroes over many seeds, as a novice and as a practised player; the fire-spam player
// tries each duel; a vehicle left alone for five seconds shows what a world's start does to
// a player who has not found the keys yet.
//
//   orvanto_fairness [--seeds N] [--worlds LIST] [--jobs J] [--view WxH] [--game DIR]
//                    [--write [FILE]] [--check] [--short]
//
// LIST is "all", "1-18" or "1,2,10". --write puts the table in FILE (data/worlds/FAIRNESS.md
// of the source tree without a name). --check answers 1 when a target fails; --short makes
// the targets those a run of a few seeds can hold to: the easy first worlds, the first world
// harmless up to its first score item, five idle seconds survived and no duel won by
// fire-spam in every world (a world made unfair there fails it).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "pilot/session.h"

namespace {

struct Task {
  int world, hero;
  pilot::Mode mode;
  uint64_t seed;
};

struct Outcome {
  bool won = false;
  double seconds = 0;
  int health = 0;
  int healthAtFirstScore = -1;
  int lowest = 100;
  std::string reason;
};

std::vector<int> ParseWorlds(const std::string& s) {
  std::vector<int> out;
  if (s == "all" || s.empty()) {
    for (int w = 1; w <= 18; ++w) out.push_back(w);
    return out;
  }
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ',')) {
    const size_t dash = part.find('-');
    const int a = std::atoi(part.substr(0, dash).c_str());
    const int b = dash == std::string::npos ? a : std::atoi(part.substr(dash + 1).c_str());
    for (int w = a; w <= b; ++w)
      if (w >= 1 && w <= 18) out.push_back(w);
  }
  return out;
}

// Whether a world holds a rival: a start tile 4 or 13 in its map.
bool HasRival(const std::string& file) {
  const std::optional<plat::Bytes> b = plat::ReadFileBytes(file);
  if (!b || b->size() < 1603) return false;
  for (size_t i = 3; i < 1603; ++i)
    if ((*b)[i] == 4 || (*b)[i] == 13) return true;
  return false;
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the tasks over `jobs` processes; every child writes one line per task to its pipe.
std::vector<Outcome> RunAll(const std::vector<Task>& tasks, const pilot::RunOptions& base, int jobs) {
  std::vector<Outcome> out(tasks.size());
  std::vector<int> fds;
  std::vector<pid_t> kids;
  for (int j = 0; j < jobs; ++j) {
    int fd[2];
    if (pipe(fd) != 0) std::exit(3);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fd[0]);
      FILE* w = fdopen(fd[1], "w");
      for (size_t i = size_t(j); i < tasks.size(); i += size_t(jobs)) {
        pilot::RunOptions o = base;
        o.mode = tasks[i].mode;
        o.seed = tasks[i].seed;
        if (o.mode == pilot::Mode::Idle) o.maxFrames = 125;
        const pilot::RunResult r = pilot::PlayWorld(tasks[i].world, tasks[i].hero, o);
        std::fprintf(w, "%zu %d %.2f %d %d %d %s\n", i, r.won ? 1 : 0, r.seconds, r.health, r.healthAtFirstScore,
                     r.lowestHealth, r.reason.c_str());
        std::fflush(w);
      }
      fclose(w);
      _exit(0);
    }
    close(fd[1]);
    fds.push_back(fd[0]);
    kids.push_back(pid);
  }
  for (int fd : fds) {
    FILE* r = fdopen(fd, "r");
    size_t i;
    int won, health, hfs, lowest;
    double seconds;
    char reason[32];
    while (std::fscanf(r, "%zu %d %lf %d %d %d %31s", &i, &won, &seconds, &health, &hfs, &lowest, reason) == 7)
      if (i < out.size()) out[i] = {won != 0, seconds, health, hfs, lowest, reason};
    fclose(r);
  }
  for (pid_t k : kids) waitpid(k, nullptr, 0);
  return out;
}

struct Row {
  int world = 0, hero = 0;
  int runs = 0;
  int novice = 0, practised = 0;  // wins
  std::vector<double> noviceTime, noviceHealth, practisedTime, practisedHealth;
  bool rival = false;
  int spamRuns = 0, spamWins = 0;
  int idleRuns = 0, idleLowest = 100;
  bool idleAlive = true;
  int hurtBeforeFirstScore = 0;  // novice runs hurt before the first score item
  std::map<std::string, int> noviceLosses;
  double NoviceRate() const { return runs ? 100.0 * novice / runs : 0; }
  double PractisedRate() const { return runs ? 100.0 * practised / runs : 0; }
};

std::string Fmt(double v, const char* f = "%.0f") {
  if (std::isnan(v)) return "-";
  char b[32];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 20, jobs = 4;
  std::string worldList = "all", gameDir, writeFile;
  bool check = false, lenient = false;
  pilot::RunOptions base;
  base.maxFrames = 25 * 480;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seeds")
      seeds = std::max(1, std::atoi(next().c_str()));
    else if (a == "--worlds")
      worldList = next();
    else if (a == "--jobs")
      jobs = std::clamp(std::atoi(next().c_str()), 1, 4);
    else if (a == "--game")
      gameDir = next();
    else if (a == "--view") {
      const std::string v = next();
      std::sscanf(v.c_str(), "%dx%d", &base.viewW, &base.viewH);
    } else if (a == "--write")
      writeFile = (i + 1 < argc && argv[i + 1][0] != '-') ? next()
                                                          : std::string(ORVANTO_SOURCE_DIR) + "/data/worlds/FAIRNESS.md";
    else if (a == "--check")
      check = true;
    else if (a == "--short")
      lenient = check = true;
    else {
      std::fprintf(stderr,
                   "usage: %s [--seeds N] [--worlds LIST] [--jobs J] [--view WxH] [--game DIR] [--write [FILE]] "
                   "[--check] [--short]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!gameDir.empty() && gameDir.back() != '/') gameDir += '/';
  base.gameDir =
      gameDir.empty() ? pilot::FindGameDir(ORVANTO_GAME_DIR "/", ORVANTO_SOURCE_DIR "/build/game/") : gameDir;
  const std::vector<int> worlds = ParseWorlds(worldList);

  std::vector<Task> tasks;
  std::map<int, bool> rival;
  for (int w : worlds) {
    rival[w] = HasRival(base.gameDir + "world" + std::to_string(w) + ".wld");
    for (int h = 0; h <= 1; ++h) {
      for (int s = 1; s <= seeds; ++s) {
        tasks.push_back({w, h, pilot::Mode::Novice, uint64_t(s)});
        tasks.push_back({w, h, pilot::Mode::Practised, uint64_t(s)});
        if (rival[w]) tasks.push_back({w, h, pilot::Mode::FireSpam, uint64_t(s)});
      }
      for (int s = 1; s <= std::min(seeds, 3); ++s) tasks.push_back({w, h, pilot::Mode::Idle, uint64_t(s)});
    }
  }
  const std::vector<Outcome> results = RunAll(tasks, base, jobs);

  std::map<std::pair<int, int>, Row> rows;
  for (size_t i = 0; i < tasks.size(); ++i) {
    const Task& t = tasks[i];
    const Outcome& o = results[i];
    Row& r = rows[{t.world, t.hero}];
    r.world = t.world, r.hero = t.hero, r.rival = rival[t.world];
    switch (t.mode) {
      case pilot::Mode::Novice:
        ++r.runs;
        if (o.won) ++r.novice, r.noviceTime.push_back(o.seconds), r.noviceHealth.push_back(o.health);
        else ++r.noviceLosses[o.reason];
        if (o.healthAtFirstScore >= 0 && o.healthAtFirstScore < 100) ++r.hurtBeforeFirstScore;
        break;
      case pilot::Mode::Practised:
        if (o.won) ++r.practised, r.practisedTime.push_back(o.seconds), r.practisedHealth.push_back(o.health);
        break;
      case pilot::Mode::FireSpam:
        ++r.spamRuns;
        r.spamWins += o.won ? 1 : 0;
        break;
      case pilot::Mode::Idle:
        ++r.idleRuns;
        r.idleLowest = std::min(r.idleLowest, o.health);
        if (o.reason == "destroyed" || o.reason == "bomb") r.idleAlive = false;
        break;
      default: break;
    }
  }

  std::ostringstream table;
  table << "| world | hero | novice wins | practised wins | novice median time (s) | novice median health "
           "| practised median time (s) | practised median health | fire-spam wins | idle 5 s: lowest health "
           "| novice losses |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const auto& [key, r] : rows) {
    std::string losses;
    for (const auto& [why, n] : r.noviceLosses) losses += (losses.empty() ? "" : ", ") + why + " " + std::to_string(n);
    table << "| " << r.world << " | " << r.hero << " | " << Fmt(r.NoviceRate()) << " % | " << Fmt(r.PractisedRate())
          << " % | " << Fmt(Median(r.noviceTime), "%.1f") << " | " << Fmt(Median(r.noviceHealth)) << " | "
          << Fmt(Median(r.practisedTime), "%.1f") << " | " << Fmt(Median(r.practisedHealth)) << " | "
          << (r.rival ? Fmt(100.0 * r.spamWins / std::max(1, r.spamRuns)) + " %" : std::string("-")) << " | "
          << (r.idleAlive ? "" : "destroyed, ") << r.idleLowest << " | " << (losses.empty() ? "-" : losses)
          << " |\n";
  }

  // The targets.
  std::vector<std::string> failed;
  auto fail = [&](const std::string& s) { failed.push_back(s); };
  const double easy = lenient ? 50 : 90, fall = 20, floor = 30, spam = lenient ? 50 : 20;
  std::map<int, double> noviceByWorld;  // both heroes together
  for (const auto& [key, r] : rows) {
    const std::string name = "world " + std::to_string(r.world) + " hero " + std::to_string(r.hero);
    if (r.world <= 3 && r.NoviceRate() < easy) fail(name + ": novice wins " + Fmt(r.NoviceRate()) + " %");
    // A run of a few seeds says little about a hard world's rate, so the short run leaves
    // the practised floor and the fall from world to world to the full run.
    if (!lenient && r.PractisedRate() < floor) fail(name + ": practised wins " + Fmt(r.PractisedRate()) + " %");
    if (!r.idleAlive || r.idleLowest <= 50) fail(name + ": idle 5 s leaves health " + std::to_string(r.idleLowest));
    if (r.rival && 100.0 * r.spamWins / std::max(1, r.spamRuns) > spam)
      fail(name + ": fire-spam wins " + Fmt(100.0 * r.spamWins / std::max(1, r.spamRuns)) + " %");
    if (r.world == 1 && r.hurtBeforeFirstScore > 0)
      fail(name + ": " + std::to_string(r.hurtBeforeFirstScore) + " novice runs hurt before the first score item");
    const auto before = rows.find({r.world - 1, r.hero});
    if (!lenient && before != rows.end() && r.NoviceRate() < before->second.NoviceRate() - fall)
      fail(name + ": novice wins fall from " + Fmt(before->second.NoviceRate()) + " % to " + Fmt(r.NoviceRate()) +
           " %");
    noviceByWorld[r.world] += r.NoviceRate() / 2;
  }
  if (!lenient && noviceByWorld.count(18))
    for (const auto& [w, rate] : noviceByWorld)
      if (w != 18 && rate < noviceByWorld[18])
        fail("world 18 is not the hardest: world " + std::to_string(w) + " novice " + Fmt(rate) + " % < " +
             Fmt(noviceByWorld[18]) + " %");

  std::printf("%s", table.str().c_str());
  std::printf("\n%d seeds a world and hero; %zu runs\n", seeds, tasks.size());
  for (const std::string& f : failed) std::printf("target missed: %s\n", f.c_str());
  if (failed.empty()) std::printf("all targets met\n");

  if (!writeFile.empty()) {
    std::ofstream out(writeFile);
    out << "# Fairness\n\n"
        << "How people fare in each world, measured with the human-like pilot (pilot/human.h) over " << seeds
        << " seeds a world and hero: it sees only the map view and what it remembers, acts a reaction time late,\n"
        << "holds keys for whole frames and misjudges headings and speeds a little. Wins are of all runs; times\n"
        << "and health left are medians of the won runs. Fire-spam turns the nose at the rival and hammers Space;\n"
        << "idle leaves the keys alone for the first five seconds. Hero 0 is Mr Zarvell, hero 1 Quillon.\n"
        << "Rewrite with `orvanto_fairness --write` (about four minutes on four cores).\n\n"
        << table.str() << "\n";
    if (failed.empty())
      out << "All targets met.\n";
    else
      for (const std::string& f : failed) out << "- target missed: " << f << "\n";
  }
  return check && !failed.empty() ? 1 : 0;
}
