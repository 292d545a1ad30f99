#pragma once
// The game screen's sound bank: wave files loaded once into the sound component's handles
// and played by handle, several at once, each with its own volume.
#include <cstdint>

class Trans;

struct SoundBank {
  int32_t sndChicken = 0, sndBomb = 0, sndUfo = 0, sndBump = 0, sndLaser = 0, sndWellDone = 0, sndDamage = 0,
          sndDoor = 0, sndRepair = 0, sndShield = 0, sndPick = 0, sndPeep = 0;
  int32_t sndRocket[10] = {};
  int16_t rocketVoice = 0;
  bool soundReady = false;

  // Loading sequence step 1: window, status, then the waves in their order.
  void Load(Trans& trans);
  // PlaySound(SoundIndex, SoundVolume): rocket requests cycle through the ten voices, a
  // volume of 0 or less becomes 1 (and the caller's variable holds 1), nothing plays with
  // sound off or without the component.
  void PlaySound(Trans& trans, int32_t SoundIndex, int32_t& SoundVolume);
};
