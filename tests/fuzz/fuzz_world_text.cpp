// The text world format: whatever parses must print back to a text that parses to the same
// world, compile to a binary file that reads back the same, and be judged by the validator
// without trouble.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "validator.h"
#include "world_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto world = worlds::ParseText(text, &error);
  if (!world) {
    FUZZ_CHECK(error.rfind("line ", 0) == 0);
    return 0;
  }
  for (uint8_t code : world->map) FUZZ_CHECK(code < worlds::kCodes);
  FUZZ_CHECK(!world->background.empty() && world->background.size() <= 255);

  auto back = worlds::ParseText(worlds::ToText(*world), &error);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(*back == *world);

  auto binary = worlds::ReadBinary(worlds::Compile(*world), &error);
  FUZZ_CHECK(binary.has_value());
  FUZZ_CHECK(binary->map == world->map && binary->state == world->state && binary->colour == world->colour &&
             binary->background == world->background);

  if (std::count(world->map.begin(), world->map.end(), 16) > fuzz::kMaxValidatedDoors) return 0;
  for (const worlds::Fault& f : worlds::Validate(*world, "fuzz")) FUZZ_CHECK(!f.message.empty());
  return 0;
}
