/*
 * Turns key events into the flags and world state that the rest of the screen reads. Arrow presses
 * and releases set and clear held flags, Space fires once per press, and P or Esc toggles the
 * pause, with Esc during a pause ending the world. Typed characters slide through a fixed window
 * that is compared with the cheat codes after each one, and a match changes the player, pool or
 * world fields directly.
 */
#include <cmath>
#include <string_view>

#include "game/form1.h"

void Form1::KeyDown(int keyCode, int /*shift*/) {
  if (recordInput) recordInput->push_back({InputEvent::KeyDown, uint16_t(keyCode)});
  // One missile per press: FireMissile takes the lowest free slot and clears fireReady; with
  // the pool full nothing is fired and the key stays ready.
  if (keyCode == plat::vk::Space && fireReady) FireMissile();
  if (keyCode == plat::vk::P || keyCode == plat::vk::Escape) {
    paused = !paused;
    if (paused) {
      SetViewFont(36, true);
      Picture1.currentX = 128;
      Picture1.currentY = 160;
      PrintOutlined(trans.PickText("PAUZE", "PAUSED"));
      SetViewFont(14, true);
      Picture1.currentX = 140;
      Picture1.currentY = 232;
      PrintOutlined(trans.PickText("P = verder gaan", "P = continue"));
      Picture1.currentX = 148;
      Picture1.currentY = 264;
      PrintOutlined(trans.PickText("ESC = stoppen", "ESC = quit"));
    } else if (keyCode == plat::vk::Escape) {
      QuitWorld();
    }
  }
  // Left, Up and Right are codes 37 to 39. The upper bound also protects the array: Down is 40,
  // one past its last entry.
  if (keyCode >= plat::vk::Left && keyCode <= plat::vk::Right) arrowKeyDown[keyCode] = true;
}

void Form1::QuitWorld() {
  // The second Esc quits: the forced tick counts -299 on to the failure panel at once.
  worldState = stateQuit;
  if (trans.sys.clock) trans.lastSecondTick = trans.sys.clock->Now() - 5;
  SecondTick();
  // Set only after the tick, which has to find the quit state to count on from; it replaces
  // whatever value the tick left.
  worldState = stateStopped;
}

void Form1::PauseWorld() {
  // P is a toggle, so without the paused test a second call would resume play. Going through
  // KeyDown also draws the pause text and records the key.
  if (trans.ScreenShown(*this) && !paused) KeyDown(plat::vk::P, 0);
}

void Form1::GiveUpWorld() {
  if (!trans.ScreenShown(*this)) return;
  paused = false;
  QuitWorld();
}

void Form1::KeyUp(int keyCode, int /*shift*/) {
  if (recordInput) recordInput->push_back({InputEvent::KeyUp, uint16_t(keyCode)});
  // A held key repeats KeyDown, so only the release allows the next missile.
  if (keyCode == plat::vk::Space) fireReady = true;
  if (keyCode >= plat::vk::Left && keyCode <= plat::vk::Right) arrowKeyDown[keyCode] = false;
}

namespace {
// No code may be longer than the 15 characters of cheatBuffer, or it could never match.
const char* const kCheats[] = {"vortexjumpblaze", "whirligo",        "turbodarts", "ironhullforever",
                               "fixmeupnow",      "nobombtodaythnx", "keyringmax", "fireworkz"};
}

void Form1::KeyPress(int charCode) {
  if (recordInput) recordInput->push_back({InputEvent::Char, uint16_t(charCode)});
  // Only the last 15 characters are kept; anything outside plain bytes can never match a code.
  char c = charCode > 0 && charCode < 256 ? char(charCode) : '?';
  cheatBuffer.erase(0, 1);
  cheatBuffer.push_back(c);
  for (const char* code : kCheats) {
    std::string_view want(code);
    if (std::string_view(cheatBuffer).ends_with(want)) ApplyCheat(code);
  }
}

void Form1::ApplyCheat(const std::string& code) {
  if (code == "vortexjumpblaze")
    thrustAccel = 3.0f;
  else if (code == "whirligo")
    turnDivisor = 9;
  else if (code == "turbodarts")
    missileSpeed = 40;
  else if (code == "ironhullforever")
    armourFactor = 0;
  else if (code == "fixmeupnow")
    health = 100;
  else if (code == "nobombtodaythnx")
    worldState = stateBombDefused;
  else if (code == "keyringmax")
    keys = 123;
  else if (code == "fireworkz") {
    // Ten hunters, 36 degrees apart on a circle of radius 30 around the ship. Each takes the
    // lowest slot whose x is -1; with none left the rest are dropped. Home is the ship's tile by
    // whole division: shipX 100 gives column 2.
    for (int k = 1; k <= 10; ++k) {
      for (int i = 0; i < kHunters; ++i) {
        if (hunterX[i] != -1) continue;
        hunterX[i] = float(shipX + 30 * std::cos(M_PI / 5 * k + 1));
        hunterY[i] = float(shipY + 30 * std::sin(M_PI / 5 * k + 1));
        hunterHomeX[i] = float(Nearest(shipX) / 45);
        hunterHomeY[i] = float(Nearest(shipY) / 45);
        break;
      }
    }
  } else {
    return;
  }
  score = -208;  // a cheater's score
  PlaySound(snd.sndChicken, 100);
}
