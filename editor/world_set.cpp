/*
 * Turns a folder of worlds or a single world file into a WorldSet that is ready to play. The
 * source files are gathered and sorted, then each is loaded, checked and saved as a numbered
 * binary copy in a new scratch folder. A world that cannot be read is left out with a note, while
 * a copy that cannot be written ends the whole preparation. The caller must pass the set to
 * RemoveScratch after play, as destroying it deletes nothing on disk.
 */
#include "editor/world_set.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "editor/world_files.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace editor {

namespace {

bool IsWorldName(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".wld" || ext == ".txt";
}

std::string PlayerSetsFolder(const std::string& name) { return PlayerDataFolder() + "sets/" + name + "/"; }

}  // namespace

std::optional<WorldSet> PrepareWorldSet(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<WorldSet> {
    if (error) *error = what;
    return std::nullopt;
  };
  std::error_code ec;
  // "DIR/" and "DIR" are the same set, with the same folder name.
  std::string whole = fs::absolute(path, ec).lexically_normal().string();
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  const fs::path given = whole;
  std::vector<fs::path> sources;
  WorldSet set;
  if (fs::is_directory(given, ec)) {
    for (const auto& entry : fs::directory_iterator(given, ec))
      if (entry.is_regular_file(ec) && IsWorldName(entry.path()) && entry.path().filename().string()[0] != '.')
        sources.push_back(entry.path());
    // A directory is listed in no fixed order, and this order is the playing order. Names compare
    // by character, so "10.txt" comes before "2.txt".
    std::sort(sources.begin(), sources.end());
    const std::string folder = given.string() + "/";
    set.pictureFolder = folder;
    // A folder the player may write keeps its own progress; a shared, read-only one gets a
    // folder under the player's data.
    set.progressFolder = ::access(folder.c_str(), W_OK) == 0 ? folder : PlayerSetsFolder(given.filename().string());
  } else if (fs::is_regular_file(given, ec)) {
    // A file named outright is taken whatever its extension; only the folder scan filters by name.
    sources.push_back(given);
    set.pictureFolder = given.parent_path().string() + "/";
    set.progressFolder = PlayerSetsFolder(given.stem().string());
  } else {
    return fail(path + " is neither a world file nor a folder of worlds");
  }
  if (sources.empty()) return fail(path + " holds no world files (.txt or .wld)");

  char tmpl[] = "/tmp/orvanto-set-XXXXXX";
  const char* scratch = mkdtemp(tmpl);
  if (!scratch) return fail("no scratch folder for the compiled worlds");
  set.scratch = scratch;
  int n = 0;
  for (const fs::path& source : sources) {
    std::string why;
    auto world = LoadWorldFile(source.string(), &why);
    if (!world) {
      set.notes.push_back(source.filename().string() + ": left out: " + why);
      continue;
    }
    // Faults become notes but do not keep the world out of the set.
    for (const auto& fault :
         worlds::Validate(*world, source.filename().string(), BackgroundIn(std::string(), set.pictureFolder)))
      if (fault.kind != worlds::FaultKind::MissingBackground) set.notes.push_back(fault.message);
    // The number rises only for worlds that load, so the copies have no gaps: if the second of
    // three is unreadable, they are 1.wld and 2.wld.
    const std::string file = set.scratch + "/" + std::to_string(++n) + ".wld";
    if (!SaveWorldFile(file, *world, &why)) return fail(why);
    set.files.push_back(file);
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
