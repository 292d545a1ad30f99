#pragma once
// The player's choice of keys and pad buttons for the five game actions. A physical key (an SDL
// scancode number, the same on every keyboard layout) or a pad button stands for the key code
// the game screen has always taken: Left 37, Right 39, Up 38, Space 32, P 80. The game's
// handlers and its replays therefore never see what the player chose, only those codes.
//
// Each action has two places. Binding a key that another place holds swaps the two places'
// contents, so no key is ever lost. Kept in the program's settings file as bind.* lines.
#include <array>
#include <string>

namespace plat {

class Prefs;

enum class Action { TurnLeft = 0, TurnRight, Thrust, Fire, Pause };
constexpr int kActions = 5, kPlaces = 2;

// The pad's buttons that can be bound. The stick and the D-pad always turn and thrust as well.
enum class PadButton { None = 0, A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger };
constexpr int kPadButtons = 11;  // None included

// The key code the game screen takes for an action.
int ActionCode(Action a);

// A key's name as the settings file and the controls screen write it ("Left", "Space", "W"),
// and back (0 for a name that is no key). Names are SDL's scancode names.
std::string KeyName(int scancode);
int KeyFromName(const std::string& name);
std::string PadButtonName(PadButton b);  // "A", "Start", "RT", ...; "" for None
PadButton PadButtonFromName(const std::string& name);
// The physical key that gives a key code on its own (Left for 37), 0 for none; for key codes
// that come without a key (a window with no keyboard, tests).
int KeyForCode(int keyCode);

class KeyMap {
 public:
  static KeyMap Defaults();

  int Key(Action a, int place) const { return keys_[size_t(a)][size_t(place)]; }
  PadButton Pad(Action a, int place) const { return pad_[size_t(a)][size_t(place)]; }
  // Binds `scancode` (0 clears the place); a place that held it gets this place's old key.
  void BindKey(Action a, int place, int scancode);
  void BindPad(Action a, int place, PadButton b);

  // The code the game screen gets for a physical key: the bound action's code; 0 for a key
  // whose own code is one of the five but which is no longer bound (it does nothing in a
  // world); otherwise the key's own code `ownCode`.
  int GameCode(int scancode, int ownCode) const;
  // The code a pad button gives in a world: its action's code, or 0.
  int PadCode(PadButton b) const;

  // bind.left, bind.right, bind.thrust, bind.fire, bind.pause (keys) and bind.pad.* (buttons),
  // each "NAME" or "NAME, NAME" (or "none"). A value that does not read (a name that is no key,
  // three names, a key that another action holds already) sets back only that action's keys or
  // buttons to their defaults, with one line on stderr that says why; missing keys give the
  // defaults quietly.
  void Load(const Prefs& prefs);
  // Writes every binding, or with `since` only those that differ from it (the others' lines,
  // a damaged one included, stay as they are).
  void Store(Prefs& prefs, const KeyMap* since = nullptr) const;

  bool operator==(const KeyMap&) const = default;

 private:
  std::array<std::array<int, kPlaces>, kActions> keys_{};
  std::array<std::array<PadButton, kPlaces>, kActions> pad_{};
};

// The settings key of an action: "left", "right", "thrust", "fire", "pause".
const char* ActionKey(Action a);

}  // namespace plat
