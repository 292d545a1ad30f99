// Shows a compiled world file as editable text, or validates world files.
//   orvanto_world_text FILE.wld             the world as text on stdout
//   orvanto_world_text --validate FILE...   .wld or .txt files; faults on stderr, status 1
// A compiled world's background is looked for next to it.
#include "validator.h"
#include "world_text.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::optional<worlds::World> Load(const fs::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (path.extension() == ".txt") return worlds::ParseText(std::string(bytes.begin(), bytes.end()), &error);
  return worlds::ReadBinary(bytes, &error);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "usage: orvanto_world_text FILE.wld | --validate FILE...\n";
    return 2;
  }
  if (args[0] != "--validate") {
    std::string error;
    auto world = Load(args[0], error);
    if (!world) {
      std::cerr << args[0] << ": " << error << "\n";
      return 1;
    }
    if (world->title.empty()) world->title = fs::path(args[0]).stem().string();
    std::cout << worlds::ToText(*world);
    return 0;
  }
  int status = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    fs::path path = args[i];
    std::string error;
    auto world = Load(path, error);
    if (!world) {
      std::cerr << path.filename().string() << ": " << error << "\n";
      status = 1;
      continue;
    }
    fs::path folder = path.parent_path();
    auto exists = [&](const std::string& name) {
      return (path.extension() == ".txt" && worlds::IsPaintedBackground(name)) || fs::is_regular_file(folder / name);
    };
    for (const auto& fault : worlds::Validate(*world, path.filename().string(), exists)) {
      std::cerr << fault.message << "\n";
      status = 1;
    }
  }
  return status;
}
