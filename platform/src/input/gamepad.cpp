// Gamepads as keyboards: each pad's buttons, stick and trigger become the key presses of the
// keys they stand for (see gamepad.h).
#include "input/gamepad.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "platform/app.h"

namespace plat {

namespace {

struct Pad {
  SDL_GameController* controller = nullptr;  // null for a pad we only heard of
  std::array<bool, 4> dpad{}, stick{};       // left, up, right, down
  bool leftTrigger = false, rightTrigger = false;
  std::array<int, kPadButtons> buttonKey{};  // what each button was pressed as; 0 = up
  std::set<int> sent;                                    // the keys this pad holds down
};

// SDL keeps one list of controllers for the process; so does this.
struct Pads {
  bool started = false;
  std::map<SDL_JoystickID, Pad> pads;
  std::array<int, 256> held{};  // how many pads hold each key: two pads never press a key twice
  KeyMap map = KeyMap::Defaults();
  uint64_t presses = 0;  // buttons and triggers pressed so far, the controls screen listens
  PadButton last = PadButton::None;
};

Pads& State() {
  static Pads pads;
  return pads;
}

SDL_Scancode ScancodeOf(int key) {
  switch (key) {
    case vk::Left:
      return SDL_SCANCODE_LEFT;
    case vk::Up:
      return SDL_SCANCODE_UP;
    case vk::Right:
      return SDL_SCANCODE_RIGHT;
    case vk::Down:
      return SDL_SCANCODE_DOWN;
    case vk::Enter:
      return SDL_SCANCODE_RETURN;
    case vk::Escape:
      return SDL_SCANCODE_ESCAPE;
    case vk::Space:
      return SDL_SCANCODE_SPACE;
    case vk::P:
      return SDL_SCANCODE_P;
    default:
      return SDL_SCANCODE_UNKNOWN;
  }
}

void SendKey(int key, bool down, const std::function<void(const SDL_Event&)>& deliver) {
  SDL_Event k;
  SDL_zero(k);
  k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  k.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  k.key.keysym.scancode = ScancodeOf(key);
  k.key.keysym.sym = SDL_GetKeyFromScancode(k.key.keysym.scancode);
  k.key.keysym.unused = kPadKeyMark;  // the key map has chosen already
  k.key.timestamp = SDL_GetTicks();
  if (deliver) deliver(k);
}

// Brings the keys a pad holds in line with its buttons and stick.
void Settle(Pad& pad, const std::function<void(const SDL_Event&)>& deliver) {
  std::set<int> want;
  const PadInput dirs[4] = {PadInput::Left, PadInput::Up, PadInput::Right, PadInput::Down};
  for (int d = 0; d < 4; ++d)
    if (pad.dpad[d] || pad.stick[d])
      if (int key = PadKey(dirs[d])) want.insert(key);
  for (int key : pad.buttonKey)
    if (key) want.insert(key);
  Pads& s = State();
  // Releases first, so a key that moves from one input to another is not lost.
  for (auto it = pad.sent.begin(); it != pad.sent.end();) {
    if (want.count(*it)) {
      ++it;
      continue;
    }
    int key = *it;
    it = pad.sent.erase(it);
    if (--s.held[size_t(key)] == 0) SendKey(key, false, deliver);
  }
  for (int key : want)
    if (pad.sent.insert(key).second && s.held[size_t(key)]++ == 0) SendKey(key, true, deliver);
}

void ReleaseAll(Pad& pad, const std::function<void(const SDL_Event&)>& deliver) {
  pad.dpad = {};
  pad.stick = {};
  pad.leftTrigger = pad.rightTrigger = false;
  pad.buttonKey = {};
  Settle(pad, deliver);
}

// A stick half with hysteresis: pressed beyond kStickPress, released inside kStickRelease.
void StickHalf(bool& pressed, int value) {
  if (!pressed && value >= kStickPress)
    pressed = true;
  else if (pressed && value < kStickRelease)
    pressed = false;
}

PadButton ButtonOf(int sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    default:
      return PadButton::None;
  }
}

void Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  Pads& s = State();
  auto it = s.pads.find(id);
  if (it != s.pads.end() && it->second.controller) return;  // the start-up list and the event both name it
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  s.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].controller = c;
}

}  // namespace

int PadKey(PadInput input) {
  switch (input) {
    case PadInput::Left:
      return vk::Left;
    case PadInput::Up:
      return vk::Up;
    case PadInput::Right:
      return vk::Right;
    case PadInput::Down:
      return vk::Down;
  }
  return 0;
}

int PadButtonKey(PadButton b, bool playing, const KeyMap& map) {
  if (!playing) return b == PadButton::A || b == PadButton::Start ? vk::Enter : b == PadButton::B ? vk::Escape : 0;
  if (int code = map.PadCode(b)) return code;
  // B gives the world up as Esc does, unless the player gave it an action.
  return b == PadButton::B ? vk::Escape : 0;
}

void SetPadMap(const KeyMap& map) { State().map = map; }

uint64_t PadPresses(PadButton* last) {
  if (last) *last = State().last;
  return State().presses;
}

void StartGamepads() {
  Pads& s = State();
  if (s.started) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) s.started = true;
}

void StopGamepads() {
  Pads& s = State();
  for (auto& [id, pad] : s.pads)
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  s.pads.clear();
  s.held = {};
  if (s.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.started = false;
}

bool HandleGamepadEvent(const SDL_Event& e, bool playing, const std::function<void(const SDL_Event&)>& deliver) {
  Pads& s = State();
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = s.pads.find(e.cdevice.which);
      if (it != s.pads.end()) {
        ReleaseAll(it->second, deliver);
        if (it->second.controller) SDL_GameControllerClose(it->second.controller);
        s.pads.erase(it);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad& pad = s.pads[e.cbutton.which];
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          pad.dpad[0] = down;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          pad.dpad[1] = down;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          pad.dpad[2] = down;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          pad.dpad[3] = down;
          break;
        default: {
          PadButton b = ButtonOf(e.cbutton.button);
          if (b == PadButton::None) return true;
          if (down) ++s.presses, s.last = b;  // before its key, which may end a wait for it
          int& key = pad.buttonKey[size_t(b)];
          key = down ? (key ? key : PadButtonKey(b, playing, s.map)) : 0;
          break;
        }
      }
      Settle(pad, deliver);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad& pad = s.pads[e.caxis.which];
      const int v = e.caxis.value;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          StickHalf(pad.stick[0], -v);
          StickHalf(pad.stick[2], v);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // down is positive
          StickHalf(pad.stick[1], -v);
          StickHalf(pad.stick[3], v);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          const bool right = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
          bool& pressed = right ? pad.rightTrigger : pad.leftTrigger;
          const PadButton b = right ? PadButton::RightTrigger : PadButton::LeftTrigger;
          if (!pressed && v >= kTriggerPress) {
            pressed = true;
            ++s.presses, s.last = b;
            pad.buttonKey[size_t(b)] = PadButtonKey(b, playing, s.map);
          } else if (pressed && v < kTriggerRelease) {
            pressed = false;
            pad.buttonKey[size_t(b)] = 0;
          }
          break;
        }
        default:
          return true;
      }
      Settle(pad, deliver);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace plat
