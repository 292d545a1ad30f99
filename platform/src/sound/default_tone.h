#pragma once
// The short tone the front end's wave player sounds when a wave file cannot be played: the
// desktop's "something should have sounded here", made by the game itself.
#include <cstdint>
#include <vector>

namespace plat {

constexpr int kDefaultToneRate = 22050;

// Mono 16-bit samples at kDefaultToneRate: 0.15 s of a soft two-partial chime that fades in
// over 4 ms and dies away, so it starts and ends without a click.
std::vector<int16_t> DefaultToneSamples();

// The samples as a complete RIFF/WAVE file in memory.
std::vector<uint8_t> DefaultToneWave();

}  // namespace plat
