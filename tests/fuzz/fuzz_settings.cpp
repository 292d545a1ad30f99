// The two settings files, orvanto2.ini (language, music, sound) and orvanto.ini (the hero
// tab): whatever they hold, the values read are the file's own fields where it has them
// and the defaults where it does not; writing them back replaces only the first bytes.
// And the program's settings.conf: whatever it holds up to 64 KiB is written back byte for
// byte, and a setting added keeps every other setting read as it was.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/prefs.h"
#include "shell/trans.h"

namespace {

int16_t Field(const uint8_t* data, size_t size, size_t at, int16_t fallback) {
  if (size < at + 2) return fallback;
  return int16_t(data[at] | (data[at + 1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Folder dir;
  Trans trans;
  trans.appFolder = trans.dataFolder = dir.path;
  dir.Put("orvanto2.ini", data, size);
  dir.Put("orvanto.ini", data, size);

  trans.language = 7;  // not a default: the read must set every value
  trans.musicOn = 7;
  trans.soundOn = 7;
  trans.ReadSettings();
  // Files beyond 4 KiB are read only that far; the fields sit at the start anyway.
  FUZZ_CHECK(trans.language == Field(data, size, 0, 0));
  FUZZ_CHECK(trans.musicOn == Field(data, size, 2, -1));
  FUZZ_CHECK(trans.soundOn == Field(data, size, 4, -1));
  FUZZ_CHECK(trans.ReadHeroPick() == Field(data, size, 0, 1));

  // In place: the first bytes are the new values, a longer tail stays as it was.
  trans.language = int16_t(trans.language ^ 0x5A5A);
  FUZZ_CHECK(trans.WriteSettings());
  plat::Bytes after = dir.Get("orvanto2.ini");
  FUZZ_CHECK(after.size() == std::max<size_t>(size, 6));
  FUZZ_CHECK(Field(after.data(), after.size(), 0, 0) == trans.language);
  FUZZ_CHECK(std::equal(after.begin() + 6, after.end(), data + std::min<size_t>(size, 6)));
  Trans again;
  again.appFolder = again.dataFolder = dir.path;
  again.ReadSettings();
  FUZZ_CHECK(again.language == trans.language && again.musicOn == trans.musicOn && again.soundOn == trans.soundOn);

  FUZZ_CHECK(trans.WriteHeroPick(2));
  FUZZ_CHECK(trans.ReadHeroPick() == 2);
  FUZZ_CHECK(dir.Get("orvanto.ini").size() == std::max<size_t>(size, 2));

  dir.Put("settings.conf", data, size);
  const std::string conf = dir.path + "settings.conf";
  plat::Prefs prefs;
  FUZZ_CHECK(prefs.Load(conf, false) == (size <= plat::Prefs::kMaxFile));
  if (size == 0 || size > plat::Prefs::kMaxFile) return 0;
  FUZZ_CHECK(prefs.Text() == std::string(data, data + size));
  auto others = [](std::vector<std::pair<std::string, std::string>> entries) {
    std::erase_if(entries, [](const auto& e) { return e.first == "fuzz.key"; });
    return entries;
  };
  const auto before = others(prefs.Entries());
  prefs.Set("fuzz.key", "kept");
  FUZZ_CHECK(prefs.Save(conf));
  plat::Prefs again2;
  FUZZ_CHECK(again2.Load(conf, false));
  FUZZ_CHECK(again2.Get("fuzz.key") == "kept");
  FUZZ_CHECK(others(again2.Entries()) == before);
  return 0;
}
