#include "audio/sound_bank.h"

#include "shell/trans.h"

void SoundBank::Load(Trans& trans) {
  plat::SoundComponent* fx = trans.sys.effects;
  soundReady = false;
  if (!fx) return;
  fx->SetWindow(1);  // the game screen's window; the component only needs to know it exists
  soundReady = fx->Init() == 1;
  if (!soundReady) return;
  auto load = [&](const char* file) { return fx->Load(trans.appFolder + file); };
  sndChicken = load("chicken.wav");
  sndBomb = load("bomb.wav");
  sndRocket[0] = load("rocket.wav");
  // Nine more voices of the rocket, so up to ten impacts can sound together.
  for (int i = 1; i < 10; ++i) sndRocket[i] = fx->Duplicate(sndRocket[0]);
  sndUfo = load("ufo.wav");
  sndBump = load("baf.wav");
  sndLaser = load("laser.wav");
  sndWellDone = load("welldone.wav");
  sndDamage = load("damage.wav");
  sndDoor = load("door.wav");
  sndRepair = load("repair.wav");
  sndShield = load("shield.wav");
  sndPick = load("pick.wav");
  sndPeep = load("peep.wav");
}

void SoundBank::PlaySound(Trans& trans, int32_t SoundIndex, int32_t& SoundVolume) {
  if (SoundIndex == sndRocket[0]) {
    rocketVoice = int16_t((rocketVoice + 1) % 10);
    SoundIndex = sndRocket[rocketVoice];
  }
  if (SoundVolume <= 0) SoundVolume = 1;
  if (trans.soundOn == 0 || !soundReady || !trans.sys.effects) return;
  trans.sys.effects->SetVolume(SoundIndex, SoundVolume);
  trans.sys.effects->Play(SoundIndex, 0);
}
