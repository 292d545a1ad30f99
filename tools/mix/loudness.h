#pragma once
// Loudness as a listener hears it (ITU-R BS.1770 K-weighting, LUFS), peaks in dBFS, and the
// small filters the mix checks need. Audio is stereo float at a given rate, full scale = 1.
#include <cstdint>
#include <string>
#include <vector>

namespace mix {

struct Stereo {
  double rate = 44100;
  std::vector<float> l, r;
  double Seconds() const { return l.size() / rate; }
};

// No signal at all reads as this, well below any gate.
constexpr double kSilence = -200;

// Raw interleaved signed 16-bit little-endian stereo: what SDL's disk audio driver writes for
// the game's device. An odd tail is dropped.
Stereo FromS16(const std::vector<uint8_t>& bytes, double rate);
Stereo FromMono(const std::vector<float>& mono, double rate);

double PeakDb(const Stereo& s);
// Samples at full scale (|x| >= 32767/32768): each one is a clip.
long ClippedSamples(const Stereo& s);

// Loudness of every window of the given length, one every hop seconds (LUFS).
std::vector<double> WindowLoudness(const Stereo& s, double window, double hop);
// Integrated loudness with the absolute (-70 LUFS) and relative (-10 LU) gates.
double Integrated(const Stereo& s);
// The loudest window of the given length; a sound shorter than the window is measured over
// its own length, so a click is not judged by the silence around it.
double MaxLoudness(const Stereo& s, double window);

// A cut of the signal from t0 to t1 seconds.
Stereo Slice(const Stereo& s, double t0, double t1);
// Fourth-order high-pass at the given corner: what a laptop's small speakers leave.
Stereo HighPass(const Stereo& s, double corner);
// value at fraction p (0..1) of the sorted values, ignoring those at or below floor.
double Percentile(std::vector<double> values, double p, double floor = -70);

// A whole file's bytes (none when it cannot be read).
std::vector<uint8_t> ReadFile(const std::string& path);
// A 16-bit PCM wave as stereo (a mono sound plays the same on both sides); false when the file
// is no such wave.
bool ReadWave(const std::string& path, Stereo& s);

// The game's effects (played by handle or by name) and its songs, as the game folder holds them.
inline constexpr const char* kEffectFiles[] = {
    "chicken.wav", "bomb.wav",  "rocket.wav", "ufo.wav",    "baf.wav",      "laser.wav",    "welldone.wav",
    "damage.wav",  "door.wav",  "repair.wav", "shield.wav", "pick.wav",     "peep.wav",     "click.wav",
    "easter.egg",  "zarvell1.wav", "zarvell2.wav", "quillon1.wav", "quillon2.wav"};
inline constexpr const char* kSongFiles[] = {"tarquel-the_sinister_maze.mid", "tarquel-jaywalkin.mid",
                                             "tarquel-the_chaos_warrior.mid", "tarquel-the_great_river_race.mid"};

}  // namespace mix
