#pragma once
// The game's synthesised effects. Each returns mono samples at kRate, not yet normalised.
#include "dsp.h"

namespace effects {

constexpr double kRate = 44100;

dsp::Buffer Chicken();
dsp::Buffer Bomb();
dsp::Buffer Rocket();
dsp::Buffer Ufo();
dsp::Buffer Bump();
dsp::Buffer Laser();
dsp::Buffer WellDone();
dsp::Buffer Damage();
dsp::Buffer Door();
dsp::Buffer Repair();
dsp::Buffer Shield();
dsp::Buffer Pick();
dsp::Buffer Peep();
dsp::Buffer Click();
dsp::Buffer EasterTune();
// Stand-in for a voice line when no speech synthesiser is installed: a short "talking" jingle.
dsp::Buffer VoiceJingle(double base_freq, int syllables, uint32_t seed);

}  // namespace effects
