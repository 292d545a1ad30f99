// The binary world reader of the world tools, with the validator and the way back: a world
// that reads must compile to the very bytes it was read from (up to the end of its name),
// and a world whose codes and name the text form can hold must survive the text form too.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "validator.h"
#include "world_text.h"

namespace {

// The text form trims a value and cannot hold a line break.
bool TextCanHold(const worlds::World& w) {
  for (uint8_t code : w.map)
    if (code >= worlds::kCodes) return false;
  const std::string& b = w.background;
  if (b.empty()) return false;
  for (char c : b)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !blank(b.front()) && !blank(b.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  auto world = worlds::ReadBinary(bytes, &error);
  if (!world) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(size >= worlds::kHeaderBytes);
  const size_t used = worlds::kHeaderBytes + bytes[worlds::kHeaderBytes - 1];
  FUZZ_CHECK(size >= used);

  // The colour's high byte means nothing and is written as 0.
  std::vector<uint8_t> again = worlds::Compile(*world), expected(bytes.begin(), bytes.begin() + long(used));
  expected[3 + 1600 + 2 + 3] = 0;
  FUZZ_CHECK(again == expected);

  if (std::count(world->map.begin(), world->map.end(), 16) <= fuzz::kMaxValidatedDoors) {
    for (const worlds::Fault& f : worlds::Validate(*world, "fuzz")) {
      FUZZ_CHECK(!f.message.empty());
      FUZZ_CHECK((f.x == -1 && f.y == -1) || (f.x >= 0 && f.x < worlds::kSize && f.y >= 0 && f.y < worlds::kSize));
    }
  }
  worlds::ShortestRouteTiles(*world);

  if (TextCanHold(*world)) {
    auto back = worlds::ParseText(worlds::ToText(*world), &error);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == *world);
  }
  return 0;
}
