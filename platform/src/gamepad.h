#pragma once
// Gamepads, through SDL's game controller interface, speak the keyboard's own keys, so every
// screen and dialog takes them without knowing a pad exists.
//
// While a world or a story chapter plays (the pointer is hidden) the pad plays:
//   left stick or D-pad  left/right = Left/Right (37/39), up = Up (38), down = Down (40)
//   right trigger        Up (38), thrust
//   A                    Space (32), fire; it also leaves a story chapter, as Space does
//   Start                P (80), pause and continue
//   B                    Esc (27): like the key, it pauses, and on the pause screen quits
// On the menus (the pointer is shown) the pad picks:
//   left stick or D-pad  the arrow keys (37..40), moving the highlight
//   A, Start             Enter (13, also typed as the character 13), pressing the lit button
//   B                    Esc (27), back
// A held key is released as the key it was pressed as, even when the pointer changed since.
// The stick has a dead zone and sends the key up when it comes back. No repeats are sent.
#include <SDL.h>

#include <functional>

namespace plat {

// Opens the game controller subsystem; the pads already plugged in arrive as device-added events.
void StartGamepads();
void StopGamepads();  // closes the pads; keys still held are forgotten

// Takes a controller event: opens and closes pads on hot-plug and hands the key events it
// makes to `deliver` as SDL keyboard events. `playing` chooses the mapping above. False
// when the event is not a controller's.
bool HandleGamepadEvent(const SDL_Event& e, bool playing, const std::function<void(const SDL_Event&)>& deliver);

// The key a pad's input stands for in either mapping (0 for none); used by the handler and tests.
enum class PadInput { Left, Up, Right, Down, Trigger, A, B, Start };
int PadKey(PadInput input, bool playing);

// Stick positions beyond kStickPress press the direction; it is released inside kStickRelease.
constexpr int kStickPress = 16000, kStickRelease = 10000, kTriggerPress = 12000, kTriggerRelease = 6000;

}  // namespace plat
