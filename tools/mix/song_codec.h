#pragma once
// The songs as they are kept compressed (the song cache, the web build's files): Ogg Vorbis made
// by the game's own encoder (platform/src/sound/song_cache), read back, and measured against the
// synthesiser's samples: octave-band spectra and loudness.
#include <cstdint>
#include <string>
#include <vector>

#include "loudness.h"

namespace mix {

// The song's samples (16-bit values, as RenderSong gives them) as a plain Ogg Vorbis file.
std::vector<uint8_t> EncodeSong(const Stereo& s, float quality);
// A plain Ogg Vorbis file read back; false when it is none.
bool DecodeOgg(const std::vector<uint8_t>& file, Stereo& s);

// The ten octave bands centred on 31.5 Hz .. 16 kHz: their centres, and the power in each (dB,
// from an averaged 8192-point spectrum) of the cut from t0 to t1 seconds.
std::vector<double> OctaveCentres();
std::vector<double> OctaveBands(const Stereo& s, double t0, double t1);

struct CodecDifference {
  std::vector<double> bands;  // coded less reference, dB, per octave band
  double worstBand = 0;       // the largest of them, in size
  double loudness = 0;        // integrated loudness, coded less reference, LU
};
// The compressed song against the synthesiser's, over one minute from `t0`.
CodecDifference Compare(const Stereo& reference, const Stereo& coded, double t0 = 0, double seconds = 60);
// One line of the figures: "song: bands +0.01 -0.02 ... worst 0.05 dB, loudness +0.00 LU".
std::string Describe(const std::string& what, const CodecDifference& d);

// What may differ: 0.5 dB in any band up to 16 kHz, and in loudness.
inline constexpr double kCodecTolerance = 0.5;

}  // namespace mix
