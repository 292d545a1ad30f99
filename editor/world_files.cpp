#include "editor/world_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "pilot/session.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace editor {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsPictureName(const std::string& name) {
  const std::string n = Lower(name);
  for (const char* ext : {".jpg", ".jpeg", ".gif", ".bmp"})
    if (n.size() > std::string(ext).size() && n.ends_with(ext)) return true;
  return false;
}

// Pictures of the game's own screens, not meant to stand behind a map.
bool IsGameAsset(const std::string& name) { return name == "health.jpg" || name == "logo.jpg"; }

}  // namespace

const char* HeroName(int hero) { return hero == 0 ? "Mr Zarvell" : "Quillon"; }

std::string PlayerDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/orvanto/";
  if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.local/share/orvanto/";
  return "/tmp/orvanto/";
}

std::string PlayerWorldsFolder() {
  std::string folder = PlayerDataFolder() + "worlds/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::string ResolveWorldPath(const std::string& name) {
  if (name.empty()) return name;
  std::string path = name.find('/') != std::string::npos ? name : PlayerWorldsFolder() + name;
  // A name without an extension is a text world, unless a file of that very name is there.
  std::error_code ec;
  if (fs::path(path).extension().empty() && !fs::exists(path, ec)) path += ".txt";
  return path;
}

bool IsBinaryName(const std::string& path) { return Lower(path).ends_with(".wld"); }

std::optional<worlds::World> LoadWorldFile(const std::string& path, std::string* error) {
  auto bytes = plat::ReadFileBytes(path, 1u << 20);
  if (!bytes) {
    if (error) *error = "cannot read " + path;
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
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (!plat::ReplaceFile(path, bytes)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::vector<std::string> BackgroundChoices(const std::string& gameFolder, const std::string& playerFolder) {
  std::set<std::string> names;
  auto scan = [&](const std::string& folder, bool game) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      // A backslash in a file's own name would be read back as a folder separator.
      if (!entry.is_regular_file(ec) || !plat::IsNameInsideFolder(name) || name.find('\\') != std::string::npos)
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

Proof ProveWorld(const worlds::World& world, const std::string& gameFolder) {
  Proof proof;
  char tmpl[] = "/tmp/orvanto-proof-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) return proof;
  const std::string file = std::string(dir) + "/proof.wld";
  std::string error;
  if (SaveWorldFile(file, world, &error)) {
    pilot::RunOptions options;
    options.gameDir = gameFolder;
    for (int hero = 0; hero <= 1; ++hero) {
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
      proof.runs.push_back(run);
    }
    // A few novice flights, each seed its own misjudgements.
    constexpr int kNoviceRuns = 3;
    pilot::RunOptions novice = options;
    novice.mode = pilot::Mode::Novice;
    for (int hero = 0; hero <= 1; ++hero)
      for (int seed = 1; seed <= kNoviceRuns; ++seed) {
        novice.seed = uint64_t(seed);
        if (pilot::PlayFile(file, 1, hero, novice).won) ++proof.noviceWins[hero];
      }
    proof.noviceRuns = kNoviceRuns;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return proof;
}

}  // namespace editor
