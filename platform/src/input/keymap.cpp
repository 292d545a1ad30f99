#include "platform/keymap.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "display/app_impl.h"
#include "platform/prefs.h"

namespace plat {

namespace {

const char* const kPadNames[kPadButtons] = {"", "A", "B", "X", "Y", "Back", "Start", "LB", "RB", "LT", "RT"};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// "A, B" -> {"A", "B"}; at most kPlaces names, none empty. False for anything else.
bool SplitNames(const std::string& value, std::vector<std::string>& out) {
  out.clear();
  size_t pos = 0;
  while (true) {
    size_t comma = value.find(',', pos);
    std::string name = Trim(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    if (name.empty()) return false;
    out.push_back(name);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return out.size() <= size_t(kPlaces);
}

template <class T, class Table>
void Bind(Table& table, Action a, int place, T value, T none) {
  T& slot = table[size_t(a)][size_t(place)];
  if (value != none)
    for (auto& places : table)
      for (T& other : places)
        if (&other != &slot && other == value) other = slot;
  slot = value;
}

}  // namespace

int ActionCode(Action a) {
  switch (a) {
    case Action::TurnLeft:
      return 37;
    case Action::TurnRight:
      return 39;
    case Action::Thrust:
      return 38;
    case Action::Fire:
      return 32;
    case Action::Pause:
      return 80;
  }
  return 0;
}

const char* ActionKey(Action a) {
  static const char* const keys[kActions] = {"left", "right", "thrust", "fire", "pause"};
  return keys[size_t(a)];
}

// The keys whose SDL names hold the comma that separates a setting's names, or the '#' that
// begins a comment, get a word.
std::string KeyName(int scancode) {
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return "";
  if (scancode == SDL_SCANCODE_COMMA) return "Comma";
  if (scancode == SDL_SCANCODE_KP_COMMA) return "Keypad Comma";
  if (scancode == SDL_SCANCODE_KP_HASH) return "Keypad Hash";
  return SDL_GetScancodeName(SDL_Scancode(scancode));
}

int KeyFromName(const std::string& name) {
  if (name.empty() || name.find(',') != std::string::npos) return 0;
  if (SDL_strcasecmp(name.c_str(), "Comma") == 0) return SDL_SCANCODE_COMMA;
  if (SDL_strcasecmp(name.c_str(), "Keypad Comma") == 0) return SDL_SCANCODE_KP_COMMA;
  if (SDL_strcasecmp(name.c_str(), "Keypad Hash") == 0) return SDL_SCANCODE_KP_HASH;
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  return sc == SDL_SCANCODE_UNKNOWN ? 0 : int(sc);
}

std::string PadButtonName(PadButton b) {
  int i = int(b);
  return i > 0 && i < kPadButtons ? kPadNames[i] : "";
}

PadButton PadButtonFromName(const std::string& name) {
  for (int i = 1; i < kPadButtons; ++i)
    if (SDL_strcasecmp(name.c_str(), kPadNames[i]) == 0) return PadButton(i);
  return PadButton::None;
}

int KeyForCode(int keyCode) { return ScancodeFromVirtualKey(keyCode); }

KeyMap KeyMap::Defaults() {
  KeyMap m;
  m.keys_[size_t(Action::TurnLeft)][0] = SDL_SCANCODE_LEFT;
  m.keys_[size_t(Action::TurnRight)][0] = SDL_SCANCODE_RIGHT;
  m.keys_[size_t(Action::Thrust)][0] = SDL_SCANCODE_UP;
  m.keys_[size_t(Action::Fire)][0] = SDL_SCANCODE_SPACE;
  m.keys_[size_t(Action::Pause)][0] = SDL_SCANCODE_P;
  m.pad_[size_t(Action::Thrust)][0] = PadButton::RightTrigger;
  m.pad_[size_t(Action::Fire)][0] = PadButton::A;
  m.pad_[size_t(Action::Pause)][0] = PadButton::Start;
  return m;
}

void KeyMap::BindKey(Action a, int place, int scancode) {
  if (place < 0 || place >= kPlaces) return;
  Bind(keys_, a, place, scancode > 0 ? scancode : 0, 0);
}

void KeyMap::BindPad(Action a, int place, PadButton b) {
  if (place < 0 || place >= kPlaces) return;
  Bind(pad_, a, place, b, PadButton::None);
}

int KeyMap::GameCode(int scancode, int ownCode) const {
  if (scancode > 0)
    for (int a = 0; a < kActions; ++a)
      for (int k : keys_[size_t(a)])
        if (k == scancode) return ActionCode(Action(a));
  for (int a = 0; a < kActions; ++a)
    if (ownCode == ActionCode(Action(a))) return 0;
  return ownCode;
}

int KeyMap::PadCode(PadButton b) const {
  if (b == PadButton::None) return 0;
  for (int a = 0; a < kActions; ++a)
    for (PadButton p : pad_[size_t(a)])
      if (p == b) return ActionCode(Action(a));
  return 0;
}

void KeyMap::Load(const Prefs& prefs) {
  const KeyMap defaults = Defaults();
  KeyMap read = defaults;
  auto settingKey = [](int a, bool pad) { return std::string(pad ? "bind.pad." : "bind.") + ActionKey(Action(a)); };
  // Each setting is read on its own: one that does not read, or that names a key another
  // action holds, sets back only its own action's keys (or buttons), with one line on stderr.
  struct Setting {
    std::array<int, kPlaces> keys{};
    std::array<PadButton, kPlaces> pads{};
    std::string problem;
    bool named = false;
  };
  std::array<std::array<Setting, 2>, kActions> settings;
  std::vector<std::string> names;
  for (int a = 0; a < kActions; ++a)
    for (bool pad : {false, true}) {
      Setting& s = settings[size_t(a)][pad];
      const std::string key = settingKey(a, pad);
      if (!prefs.Has(key)) continue;
      s.named = true;
      if (pad) read.pad_[size_t(a)] = {}; else read.keys_[size_t(a)] = {};
      const std::string value = Trim(prefs.Get(key));
      if (value == "none") continue;
      if (!SplitNames(value, names)) {
        s.problem = names.size() > size_t(kPlaces) ? "names " + std::to_string(names.size()) + " " +
                                                         (pad ? "buttons" : "keys") + "; an action has two places"
                                                   : std::string("has an empty name in its list");
        continue;
      }
      for (size_t place = 0; place < names.size() && s.problem.empty(); ++place) {
        const std::string& name = names[place];
        if (name == "none") continue;  // an empty place before a full one
        if (pad) s.pads[place] = PadButtonFromName(name); else s.keys[place] = KeyFromName(name);
        if (pad ? s.pads[place] == PadButton::None : s.keys[place] == 0)
          s.problem = name + (pad ? " is no pad button this game knows (A, B, X, Y, Back, Start, LB, RB, LT or RT)"
                                  : " is no key this game knows");
        else if (place == 1 && names[0] == name)
          s.problem = "names " + name + " twice";
      }
    }
  // Which action holds a key or a button in `read`; -1 for none.
  auto holder = [&](bool pad, int key, PadButton button) {
    for (int a = 0; a < kActions; ++a)
      for (int place = 0; place < kPlaces; ++place)
        if (pad ? button != PadButton::None && read.pad_[size_t(a)][size_t(place)] == button
                : key != 0 && read.keys_[size_t(a)][size_t(place)] == key)
          return a;
    return -1;
  };
  // The settings that read take their keys in the actions' order; a key another action holds
  // already (by its default or an earlier line) sets this one back.
  for (int a = 0; a < kActions; ++a)
    for (bool pad : {false, true}) {
      Setting& s = settings[size_t(a)][pad];
      if (!s.named || !s.problem.empty()) continue;
      for (int place = 0; place < kPlaces && s.problem.empty(); ++place) {
        const int other = holder(pad, s.keys[size_t(place)], s.pads[size_t(place)]);
        if (other >= 0)
          s.problem = (pad ? PadButtonName(s.pads[size_t(place)]) : KeyName(s.keys[size_t(place)])) + " is already " +
                      ActionKey(Action(other)) + "'s " + (pad ? "button" : "key") + " (" + settingKey(other, pad) + ")";
      }
      if (s.problem.empty()) {
        if (pad) read.pad_[size_t(a)] = s.pads; else read.keys_[size_t(a)] = s.keys;
      }
    }
  // The settings that did not read get their defaults, less what another action now holds.
  for (int a = 0; a < kActions; ++a)
    for (bool pad : {false, true}) {
      Setting& s = settings[size_t(a)][pad];
      if (s.problem.empty()) continue;
      const std::string key = settingKey(a, pad);
      std::fprintf(stderr, "orvanto: the setting %s = %s: %s; %s keeps its default %s\n", key.c_str(),
                   Trim(prefs.Get(key)).c_str(), s.problem.c_str(), ActionKey(Action(a)), pad ? "buttons" : "keys");
      for (int place = 0; place < kPlaces; ++place) {
        const int k = defaults.keys_[size_t(a)][size_t(place)];
        const PadButton b = defaults.pad_[size_t(a)][size_t(place)];
        if (holder(pad, k, b) >= 0) continue;
        if (pad) read.pad_[size_t(a)][size_t(place)] = b; else read.keys_[size_t(a)][size_t(place)] = k;
      }
    }
  *this = read;
}

void KeyMap::Store(Prefs& prefs, const KeyMap* since) const {
  for (int a = 0; a < kActions; ++a) {
    // An empty place before a full one is written "none", so each box keeps its place.
    std::array<std::string, kPlaces> keys, pads;
    for (int place = 0; place < kPlaces; ++place) {
      keys[size_t(place)] = KeyName(keys_[size_t(a)][size_t(place)]);
      pads[size_t(place)] = PadButtonName(pad_[size_t(a)][size_t(place)]);
    }
    auto join = [](const std::array<std::string, kPlaces>& names) {
      size_t n = names.size();
      while (n > 0 && names[n - 1].empty()) --n;
      if (n == 0) return std::string("none");
      std::string text;
      for (size_t i = 0; i < n; ++i) text += (i ? ", " : "") + (names[i].empty() ? std::string("none") : names[i]);
      return text;
    };
    if (!since || since->keys_[size_t(a)] != keys_[size_t(a)]) prefs.Set(std::string("bind.") + ActionKey(Action(a)), join(keys));
    if (!since || since->pad_[size_t(a)] != pad_[size_t(a)])
      prefs.Set(std::string("bind.pad.") + ActionKey(Action(a)), join(pads));
  }
}

}  // namespace plat
