#include <cmath>
#include <string_view>

#include "game/form1.h"
#include "shell/exact_math.h"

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
  worldState = kStateQuit;
  if (trans.sys.clock) trans.lastSecondTick = trans.sys.clock->Now() - 5;
  SecondTick();
  worldState = kStateStopped;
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

// The cheat codes and what each does, in the order they are compared.
struct Cheat {
  std::string_view code;
  void (*apply)(Form1& f);
};

void Fireworks(Form1& f) {
  // Ten hunters in a ring around the vehicle, each taking the lowest free slot.
  for (int k = 1; k <= 10; ++k) {
    for (int i = 0; i < kHunters; ++i) {
      if (f.hunterX[i] != -1) continue;
      f.hunterX[i] = float(f.shipX + 30 * exact::Cos(M_PI / 5 * k + 1));
      f.hunterY[i] = float(f.shipY + 30 * exact::Sin(M_PI / 5 * k + 1));
      f.hunterHomeX[i] = float(Nearest(f.shipX) / 45);
      f.hunterHomeY[i] = float(Nearest(f.shipY) / 45);
      break;
    }
  }
}

constexpr Cheat kCheats[] = {
    {"vortexjumpblaze", [](Form1& f) { f.thrustAccel = 3.0f; }},
    {"whirligo", [](Form1& f) { f.turnDivisor = 9; }},
    {"turbodarts", [](Form1& f) { f.missileSpeed = 40; }},
    {"ironhullforever", [](Form1& f) { f.armourFactor = 0; }},
    {"fixmeupnow", [](Form1& f) { f.health = 100; }},
    {"nobombtodaythnx", [](Form1& f) { f.worldState = kStateBombDefused; }},
    {"keyringmax", [](Form1& f) { f.keys = 123; }},
    {"fireworkz", Fireworks},
};

}  // namespace

void Form1::KeyPress(int charCode) {
  if (recordInput) recordInput->push_back({InputEvent::Char, uint16_t(charCode)});
  // Only the last 15 characters are kept; anything outside plain bytes can never match a code.
  char c = charCode > 0 && charCode < 256 ? char(charCode) : '?';
  cheatBuffer.erase(0, 1);
  cheatBuffer.push_back(c);
  for (const Cheat& cheat : kCheats) {
    if (!std::string_view(cheatBuffer).ends_with(cheat.code)) continue;
    cheat.apply(*this);
    score = -208;  // a cheater's score
    PlaySound(snd.sndChicken, 100);
  }
}
