#pragma once
// Gamepads, through SDL's game controller interface, speak the keyboard's own keys, so every
// screen and dialog takes them without knowing a pad exists.
//
// While a world or a story chapter plays (the pointer is hidden) the pad plays:
//   left stick or D-pad  left/right = Left/Right (37/39), up = Up (38), down = Down (40)
//   the buttons          the codes of the actions the key map binds them to; by default
//                        RT Up (38, thrust), A Space (32, fire; it also leaves a story
//                        chapter, as Space does), Start P (80, pause and continue)
//   B, unless bound      Esc (27): like the key, it pauses, and on the pause screen quits
// On the menus (the pointer is shown) the pad picks:
//   left stick or D-pad  the arrow keys (37..40), moving the highlight
//   A, Start             Enter (13, also typed as the character 13), pressing the lit button
//   B                    Esc (27), back
// A held key is released as the key it was pressed as, even when the pointer changed since.
// The stick has a dead zone and sends the key up when it comes back. No repeats are sent.
#include <SDL.h>

#include <functional>

#include "platform/keymap.h"

namespace plat {

// Opens the game controller subsystem; the pads already plugged in arrive as device-added events.
void StartGamepads();
void StopGamepads();  // closes the pads; keys still held are forgotten

// Takes a controller event: opens and closes pads on hot-plug and hands the key events it
// makes to `deliver` as SDL keyboard events. `playing` chooses the mapping above. False
// when the event is not a controller's.
bool HandleGamepadEvent(const SDL_Event& e, bool playing, const std::function<void(const SDL_Event&)>& deliver);

// The key a stick or D-pad direction stands for, the same in both mappings.
enum class PadInput { Left, Up, Right, Down };
int PadKey(PadInput input);
// The key a button or trigger stands for (0 for none).
int PadButtonKey(PadButton b, bool playing, const KeyMap& map);
// The bindings the buttons follow while a world plays.
void SetPadMap(const KeyMap& map);
// How many buttons and triggers were pressed so far, and the last one.
uint64_t PadPresses(PadButton* last);
// Marks the key events a pad makes: they carry the action's code already, past the key map.
constexpr uint32_t kPadKeyMark = 0x50414400;

// Stick positions beyond kStickPress press the direction; it is released inside kStickRelease.
constexpr int kStickPress = 16000, kStickRelease = 10000, kTriggerPress = 12000, kTriggerRelease = 6000;

}  // namespace plat
