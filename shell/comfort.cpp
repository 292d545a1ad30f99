#include "shell/comfort.h"

#include <cstdio>
#include <filesystem>

#include "platform/app.h"
#include "platform/prefs.h"

bool IsAssistSpeed(int percent) {
  for (int s : kAssistSpeeds)
    if (s == percent) return true;
  return false;
}

// Zero or a negative percentage counts as 100.
double FrameSeconds(int percent) { return 0.04 * 100.0 / (percent > 0 ? percent : 100); }

void AssistClock::SetPace(int percent) {
  if (percent == pace_ || !IsAssistSpeed(percent)) return;
  Now();  // the time so far runs at the old pace
  pace_ = percent;
}

double AssistClock::Now() {
  const double real = real_.Now();
  const double step = real - lastReal_;
  // The first call (lastReal_ is -1) and a step backwards take the real time as it is. Otherwise
  // only the step is scaled: at pace 75, 2 real seconds add 1.5.
  value_ = lastReal_ < 0 || step < 0 ? real : value_ + step * pace_ / 100.0;
  lastReal_ = real;
  return value_;
}

namespace {

constexpr const char* kMarkPrefix = "assisted_save.";

std::string Sum(const void* data, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001B3ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
  return text;
}

// The save file by the folder it lies in, as the system names it (a link or "a/../b" is the
// same file), and the slot.
std::string MarkKey(const std::string& file, int slot) {
  std::error_code ec;
  std::string path = std::filesystem::weakly_canonical(file, ec).string();
  if (ec || path.empty()) path = file;
  return Sum(path.data(), path.size()) + "." + std::to_string(slot);
}

}  // namespace

void Comfort::MarkSave(const std::string& file, int slot, const std::vector<uint8_t>& bytes, bool assisted) {
  const std::string key = MarkKey(file, slot);
  const auto old = assistedSaves.find(key);
  if (!assisted && old == assistedSaves.end()) return;
  const std::string sum = Sum(bytes.data(), bytes.size());
  if (assisted && old != assistedSaves.end() && old->second == sum) return;
  if (assisted)
    assistedSaves[key] = sum;
  else
    assistedSaves.erase(old);
  Save();
}

bool Comfort::SaveIsAssisted(const std::string& file, int slot, const std::vector<uint8_t>& bytes) {
  const auto mark = assistedSaves.find(MarkKey(file, slot));
  if (mark == assistedSaves.end()) return false;
  if (mark->second == Sum(bytes.data(), bytes.size())) return true;
  assistedSaves.erase(mark);  // its save was changed or is gone
  Save();
  return false;
}

void Comfort::Load() {
  plat::Prefs prefs;
  if (!path.empty()) prefs.Load(path);
  Load(prefs);
}

void Comfort::Load(const plat::Prefs& prefs) {
  keys.Load(prefs);
  assistSpeed = 100;
  if (prefs.Has("speed")) {
    const int s = prefs.GetInt("speed", 0, 0, 1000);
    if (IsAssistSpeed(s))
      assistSpeed = s;
    else
      std::fprintf(stderr, "orvanto: the setting speed = %s is not 100, 90, 75 or 60; playing at 100 %%\n",
                   prefs.Get("speed").c_str());
  }
  for (int i = 0; i < 3; ++i) Assist(i) = prefs.GetBool(kAssistKeys[i], false);
  assistedSaves.clear();
  for (const auto& [key, value] : prefs.Entries())
    if (key.rfind(kMarkPrefix, 0) == 0) assistedSaves[key.substr(std::char_traits<char>::length(kMarkPrefix))] = value;
  SetKeys(keys);
  SetSpeed(assistSpeed);
  kept = {keys, assistSpeed, assistedSaves, assists};
}

bool Comfort::Save(std::string* why) {
  if (why) why->clear();
  if (path.empty()) return false;
  plat::Prefs prefs;
  prefs.Load(path, false);  // what others keep there stays; its damage was told when it was first read
  keys.Store(prefs, &kept.keys);
  if (assistSpeed != kept.assistSpeed) prefs.SetInt("speed", assistSpeed);
  for (int i = 0; i < 3; ++i)
    if (Assist(i) != KeptAssist(i)) prefs.SetBool(kAssistKeys[i], Assist(i));
  // The marks anew when they changed; the slot numbers of earlier versions (assisted_saves)
  // said nothing of which save they were made for, and go.
  if (assistedSaves != kept.assistedSaves || prefs.Has("assisted_saves")) {
    std::vector<std::string> old;
    for (const auto& [key, value] : prefs.Entries())
      if (key.rfind(kMarkPrefix, 0) == 0 || key == "assisted_saves") old.push_back(key);
    for (const std::string& key : old) prefs.Erase(key);
    for (const auto& [key, sum] : assistedSaves) prefs.Set(kMarkPrefix + key, sum);
  }
  if (!prefs.Save(path, why)) return false;
  kept = {keys, assistSpeed, assistedSaves, assists};
  return true;
}

void Comfort::SetKeys(const plat::KeyMap& map) {
  keys = map;
  if (app) app->SetKeyMap(map);
}

void Comfort::SetSpeed(int percent) { assistSpeed = IsAssistSpeed(percent) ? percent : 100; }
