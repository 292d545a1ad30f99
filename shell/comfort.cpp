#include "shell/comfort.h"

#include <cstdio>

#include "platform/app.h"
#include "platform/prefs.h"

bool IsAssistSpeed(int percent) {
  for (int s : kAssistSpeeds)
    if (s == percent) return true;
  return false;
}

double FrameSeconds(int percent) { return 0.04 * 100.0 / (percent > 0 ? percent : 100); }

void AssistClock::SetPace(int percent) {
  if (percent == pace_ || !IsAssistSpeed(percent)) return;
  Now();  // the time so far runs at the old pace
  pace_ = percent;
}

double AssistClock::Now() {
  const double real = real_.Now();
  const double step = real - lastReal_;
  value_ = lastReal_ < 0 || step < 0 ? real : value_ + step * pace_ / 100.0;
  lastReal_ = real;
  return value_;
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
  assistedSlots = uint16_t(prefs.GetInt("assisted_saves", 0, 0, 1023));
  for (int i = 0; i < 3; ++i) Assist(i) = prefs.GetBool(kAssistKeys[i], false);
  SetKeys(keys);
  SetSpeed(assistSpeed);
  kept = {keys, assistSpeed, assistedSlots, assists};
}

bool Comfort::Save(std::string* why) {
  if (why) why->clear();
  if (path.empty()) return false;
  plat::Prefs prefs;
  prefs.Load(path, false);  // what others keep there stays; its damage was told when it was first read
  keys.Store(prefs, &kept.keys);
  if (assistSpeed != kept.assistSpeed) prefs.SetInt("speed", assistSpeed);
  if (assistedSlots != kept.assistedSlots) prefs.SetInt("assisted_saves", assistedSlots);
  for (int i = 0; i < 3; ++i)
    if (Assist(i) != KeptAssist(i)) prefs.SetBool(kAssistKeys[i], Assist(i));
  if (!prefs.Save(path, why)) return false;
  kept = {keys, assistSpeed, assistedSlots, assists};
  return true;
}

void Comfort::SetKeys(const plat::KeyMap& map) {
  keys = map;
  if (app) app->SetKeyMap(map);
}

void Comfort::SetSpeed(int percent) { assistSpeed = IsAssistSpeed(percent) ? percent : 100; }
