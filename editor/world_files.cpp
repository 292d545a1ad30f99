#include "editor/world_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "pilot/session.h"
#include "platform/files.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace editor {

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsPictureName(const std::string& name) {
  const std::string n = Lower(name);
  // The size test keeps out a file called just ".jpg", which has an extension but no name.
  for (const char* ext : {".jpg", ".jpeg", ".gif", ".bmp"})
    if (n.size() > std::string(ext).size() && n.ends_with(ext)) return true;
  return false;
}

// Pictures of the game's own screens, not meant to stand behind a map.
bool IsGameAsset(const std::string& name) { return name == "health.jpg" || name == "logo.jpg"; }

}  // namespace

const char* HeroName(int hero) { return hero == 0 ? "Mr Zarvell" : "Quillon"; }

std::string PlayerDataFolder() {
  const std::string base = plat::UserFolder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? "/tmp/orvanto/" : base + "/orvanto/";
}

std::string PlayerWorldsFolder() {
  std::string folder = PlayerDataFolder() + "worlds/";
  std::error_code ec;
  // A failure is not reported here: the path is returned all the same, and reading or writing in
  // it then fails with its own message.
  fs::create_directories(folder, ec);
  return folder;
}

std::string ResolveWorldPath(const std::string& name) {
  if (name.empty()) return name;
  std::string path = name.find('/') != std::string::npos ? name : PlayerWorldsFolder() + name;
  // A name without an extension is a text world, unless something of that very name is there
  // (a link, even a broken one, or a name the file system refuses: opening it then says why).
  struct stat st {};
  if (fs::path(path).extension().empty() && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) path += ".txt";
  return path;
}

bool IsBinaryName(const std::string& path) { return Lower(path).ends_with(".wld"); }

std::optional<worlds::World> LoadWorldFile(const std::string& path, std::string* error, bool* missing) {
  std::string why;
  auto bytes = plat::ReadFileBytes(path, 1u << 20, &why);
  if (missing) *missing = !bytes && why.empty();
  if (!bytes) {
    if (error) *error = why.empty() ? "does not exist" : why;
    return std::nullopt;
  }
  return worlds::ReadWorld(*bytes, error);
}

bool SaveWorldFile(const std::string& path, const worlds::World& world, std::string* error) {
  plat::Bytes bytes;
  if (IsBinaryName(path)) {
    if (world.background.size() > 255) {
      if (error) *error = "the background name is longer than 255 characters";
      return false;
    }
    bytes = worlds::Compile(world);
  } else {
    const std::string text = worlds::ToText(world);
    bytes.assign(text.begin(), text.end());
  }
  // Only a file, or a name where nothing is yet (a link to a file still to come included), is
  // written: a FIFO, a folder or a loop of links in its place stays as it is.
  std::string why;
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) {
    plat::IsRegularFile(path, &why);
    if (error) *error = plat::FileProblem(path, why);
    return false;
  }
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);  // when it fails, the write says why
  if (!plat::ReplaceFile(path, bytes, &why)) {
    if (error) *error = plat::FileProblem(path, why);
    return false;
  }
  return true;
}

std::vector<std::string> BackgroundChoices(const std::string& gameFolder, const std::string& playerFolder) {
  std::set<std::string> names;
  auto scan = [&](const std::string& folder, bool game) {
    // Stepped with an error code: a folder that cannot be read further ends the list, never
    // throws.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      const std::string name = entry.path().filename().string();
      std::error_code kind;
      // A backslash in a file's own name would be read back as a folder separator.
      if (!entry.is_regular_file(kind) || !plat::IsNameInsideFolder(name) || name.find('\\') != std::string::npos)
        continue;
      // The game folder's own pictures are many (tiles, story); its backgrounds are the JPEGs.
      if (game ? Lower(name).ends_with(".jpg") && !IsGameAsset(name) : IsPictureName(name)) names.insert(name);
    }
  };
  if (!gameFolder.empty()) scan(gameFolder, true);
  if (!playerFolder.empty()) scan(playerFolder, false);
  return {names.begin(), names.end()};
}

worlds::BackgroundCheck BackgroundIn(const std::string& gameFolder, const std::string& playerFolder) {
  return [gameFolder, playerFolder](const std::string& name) {
    const std::string inside = plat::NameInsideFolder(name);
    if (inside.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(gameFolder + inside, ec) ||
           (!playerFolder.empty() && fs::is_regular_file(playerFolder + inside, ec));
  };
}

bool Proof::Proven() const {
  // all_of is true for an empty list, so the count is needed: a proof that could not be flown has
  // no runs and must not pass.
  return runs.size() >= 2 && std::all_of(runs.begin(), runs.end(), [](const ProofRun& r) { return r.won; });
}

std::string Proof::ParTimes() const {
  std::string s;
  for (const ProofRun& r : runs) {
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.2f s health %d", s.empty() ? "" : ", ", HeroName(r.hero), r.seconds,
                  r.health);
    s += part;
  }
  return s;
}

namespace {

// The proof's folder: its process number in the name, so a later start can tell a dead
// process's folder from a running one's.
constexpr const char* kProofPrefix = "orvanto-proof-";

ProofRun FlyOnce(const std::string& file, int hero, const pilot::RunOptions& options) {
  const pilot::RunResult r = pilot::PlayFile(file, 1, hero, options);
  ProofRun run;
  run.hero = hero;
  run.won = r.won;
  run.seconds = r.seconds;
  run.health = r.health;
  run.reason = r.reason;
  if (!r.won) {
    run.lostX = std::clamp(int(r.endX) / 45, 0, worlds::kSize - 1);
    run.lostY = std::clamp(int(r.endY) / 45, 0, worlds::kSize - 1);
  }
  return run;
}

}  // namespace

Proof ProveWorld(const worlds::World& world, const std::string& gameFolder, ProofControl* control) {
  Proof proof;
  std::string tmpl = std::string("/tmp/") + kProofPrefix + std::to_string(::getpid()) + "-XXXXXX";
  const char* dir = mkdtemp(tmpl.data());
  if (!dir) {
    proof.stopped = true;
    return proof;
  }
  const std::string file = std::string(dir) + "/proof.wld";
  auto stopped = [&] { return control && control->stop.load(); };
  auto flown = [&] {
    if (control) ++control->flights;
  };
  std::string error;
  if (SaveWorldFile(file, world, &error)) {
    pilot::RunOptions options;
    options.gameDir = gameFolder;
    options.scratchIn = dir;
    if (control) options.stop = &control->stop;
    for (int hero = 0; hero <= 1 && !stopped(); ++hero) {
      ProofRun run = FlyOnce(file, hero, options);
      if (run.reason == "stopped") break;
      proof.runs.push_back(run);
      flown();
    }
    proof.stopped = proof.runs.size() < 2;
    // A few novice flights, each seed its own misjudgements, one for each hero in turn.
    pilot::RunOptions novice = options;
    novice.mode = pilot::Mode::Novice;
    for (int seed = 1; seed <= kNoviceRuns && !proof.stopped && !stopped(); ++seed) {
      novice.seed = uint64_t(seed);
      bool won[2] = {false, false}, whole = true;
      for (int hero = 0; hero <= 1 && whole; ++hero) {
        const pilot::RunResult r = pilot::PlayFile(file, 1, hero, novice);
        whole = r.reason != "stopped";
        won[hero] = r.won;
        if (whole) flown();
      }
      if (!whole) break;
      for (int hero = 0; hero <= 1; ++hero) proof.noviceWins[hero] += won[hero] ? 1 : 0;
      ++proof.noviceRuns;
    }
  } else {
    proof.stopped = true;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return proof;
}

Proof ProveWorldOnThread(const worlds::World& world, const std::string& gameFolder, ProofControl* control) {
  Proof proof = ProveWorld(world, gameFolder, control);
  plat::ThreadEnds();
  return proof;
}

int RemoveStaleProofFolders(const std::string& parent) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kProofPrefix)) continue;
    // orvanto-proof-PID-XXXXXX
    const std::string rest = name.substr(std::string(kProofPrefix).size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 10 || rest.size() - dash - 1 != 6 ||
        rest.find_first_not_of("0123456789") != dash)
      continue;
    const long pid = std::atol(rest.substr(0, dash).c_str());
    if (!plat::ProcessIsGone(pid)) continue;
    // Only a folder of this user's, never through a link.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    std::error_code gone;
    if (fs::remove_all(it->path(), gone) > 0 && !gone) ++removed;
  }
  return removed;
}

}  // namespace editor
