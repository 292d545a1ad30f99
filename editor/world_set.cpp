#include "editor/world_set.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "editor/world_files.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace editor {

namespace {

constexpr char kScratchPrefix[] = "orvanto-set-";

bool IsWorldName(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".wld" || ext == ".txt";
}

std::string PlayerSetsFolder(const std::string& name) { return PlayerDataFolder() + "sets/" + name + "/"; }

// A world file read by the one opening rule, with the reason when it cannot be: a FIFO, a
// device or a folder is refused at once ("is a FIFO (named pipe), not a file"), a text world's
// first fault comes with its line ("line 49: the map has 39 rows, not 40").
std::optional<worlds::World> ReadWorldFile(const std::string& path, std::string* why) {
  std::string reason;
  auto bytes = plat::ReadFileBytes(path, 1u << 20, &reason);
  if (!bytes) {
    *why = reason.empty() ? "does not exist" : reason;
    return std::nullopt;
  }
  return worlds::ReadWorld(*bytes, why);
}

// A close signal waiting: one that came while the game holds them back until its own handlers
// are in place.
// A signal the game ignores (started by nohup, or in the background of a script) does not count.
bool CloseSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    if (sigismember(&pending, sig) == 1 && sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
      return true;
  }
  return false;
}

// "PID" of orvanto-set-PID-XXXXXX; 0 for any other name.
long ScratchPid(const std::string& name) {
  const size_t prefix = sizeof kScratchPrefix - 1;
  if (name.compare(0, prefix, kScratchPrefix) != 0) return 0;
  const size_t dash = name.find('-', prefix);
  if (dash == std::string::npos || dash == prefix || name.size() - dash - 1 != 6) return 0;
  long pid = 0;
  for (size_t i = prefix; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

}  // namespace

std::vector<std::string> FaultLines(const std::vector<worlds::Fault>& faults) {
  std::map<worlds::FaultKind, int> count;
  for (const worlds::Fault& f : faults) ++count[f.kind];
  std::vector<std::string> lines;
  std::map<worlds::FaultKind, bool> told;
  for (const worlds::Fault& f : faults) {
    if (told[f.kind]) continue;
    told[f.kind] = true;
    const int others = count[f.kind] - 1;
    lines.push_back(others > 0 ? f.message + " (and " + std::to_string(others) + " more like it)" : f.message);
  }
  return lines;
}

int RemoveStaleWorldSets(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const long pid = ScratchPid(name);
    // Older games named the folder orvanto-set-XXXXXX, without their process: those are taken
    // for stale a day after they were last written.
    const bool unnamed = pid == 0 && name.size() == sizeof kScratchPrefix - 1 + 6 &&
                         name.compare(0, sizeof kScratchPrefix - 1, kScratchPrefix) == 0;
    if (!unnamed && (pid <= 0 || !plat::ProcessIsGone(pid))) continue;
    // Only the player's own folders, never a link planted in a shared /tmp.
    struct stat ls {};
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &ls) != 0 || !S_ISDIR(ls.st_mode) || ls.st_uid != ::getuid()) continue;
    if (unnamed && ::time(nullptr) - ls.st_mtime < 24 * 3600) continue;
    stale.push_back(path);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& path : stale) {
    std::error_code ec;
    if (fs::remove_all(path, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

std::optional<WorldSet> PrepareWorldSet(const std::string& path, std::string* error) {
  std::vector<std::string> told;  // the faults of the worlds left out, when none is left
  auto fail = [&](const std::string& what) -> std::optional<WorldSet> {
    if (error) {
      error->clear();
      for (const std::string& line : told) *error += line + "\n";
      *error += what;
    }
    return std::nullopt;
  };
  std::error_code ec;
  // "DIR/" and "DIR" are the same set, with the same folder name.
  std::string whole = fs::absolute(path, ec).lexically_normal().string();
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  const fs::path given = whole;
  std::vector<fs::path> sources;
  WorldSet set;
  std::string notFolder, notFile;
  if (plat::IsFolder(given.string(), &notFolder)) {
    fs::directory_iterator entries(given, ec);
    if (ec) return fail(path + " cannot be read: " + ec.message());
    for (const auto& entry : entries)
      if (entry.is_regular_file(ec) && IsWorldName(entry.path()) && entry.path().filename().string()[0] != '.')
        sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    const std::string folder = given.string() + "/";
    set.pictureFolder = folder;
    // A folder the player may write keeps its own progress; a shared, read-only one gets a
    // folder under the player's data.
    set.progressFolder = ::access(folder.c_str(), W_OK) == 0 ? folder : PlayerSetsFolder(given.filename().string());
  } else if (plat::IsRegularFile(given.string(), &notFile)) {
    sources.push_back(given);
    set.pictureFolder = given.parent_path().string() + "/";
    set.progressFolder = PlayerSetsFolder(given.stem().string());
  } else if (notFile.empty()) {
    return fail(path + " is neither a world file nor a folder of worlds");
  } else {
    return fail(plat::FileProblem(path, notFile));
  }
  if (sources.empty()) return fail(path + " holds no world files (.txt or .wld)");

  // The game's process number in the name: a later start removes the folder of a game that
  // was killed before it could (RemoveStaleWorldSets).
  std::string tmpl = "/tmp/" + std::string(kScratchPrefix) + std::to_string(::getpid()) + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) return fail(std::string("no scratch folder for the compiled worlds: ") + std::strerror(errno));
  set.scratch = tmpl;
  const bool single = sources.size() == 1 && !fs::is_directory(given, ec);
  int n = 0;
  for (const fs::path& source : sources) {
    if (CloseSignalPending()) {
      RemoveScratch(set);
      return fail("stopped by a signal while the worlds were compiled");
    }
    std::string why;
    auto world = ReadWorldFile(source.string(), &why);
    if (!world) {
      // One file: its fault is the message; in a folder, the file is left out.
      if (single) {
        RemoveScratch(set);
        return fail(source.string() + ": " + why);
      }
      set.notes.push_back(source.filename().string() + ": left out: " + why);
      told.push_back(set.notes.back());
      continue;
    }
    std::vector<worlds::Fault> faults =
        worlds::Validate(*world, source.filename().string(), BackgroundIn(std::string(), set.pictureFolder));
    std::erase_if(faults, [](const worlds::Fault& f) { return f.kind == worlds::FaultKind::MissingBackground; });
    for (std::string& line : FaultLines(faults)) set.notes.push_back(std::move(line));
    const std::string file = set.scratch + "/" + std::to_string(++n) + ".wld";
    if (!SaveWorldFile(file, *world, &why)) {
      RemoveScratch(set);
      return fail(why);
    }
    set.files.push_back(file);
    set.sources.push_back(source.string());
  }
  if (set.files.empty()) {
    RemoveScratch(set);
    return fail(path + " holds no world that can be read");
  }
  fs::create_directories(set.progressFolder, ec);
  return set;
}

void RemoveScratch(const WorldSet& set) {
  if (set.scratch.empty()) return;
  std::error_code ec;
  fs::remove_all(set.scratch, ec);
}

}  // namespace editor
