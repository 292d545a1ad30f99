#pragma once
// Plain RIFF WAVE reading and writing for the sound maker: 16-bit PCM only.
#include <string>
#include <vector>

struct Wave {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;  // interleaved, nominal range -1..1
};

// Writes 16-bit PCM; samples are clamped, so normalise first.
bool WriteWave(const std::string& path, const Wave& wave);
// Reads 16-bit PCM (what espeak-ng writes); false when the file is not such a wave.
bool ReadWave(const std::string& path, Wave& wave);
