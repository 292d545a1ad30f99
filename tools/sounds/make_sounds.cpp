// Makes every wave sound of the game: the synthesised effects and the heroes' voice lines.
// Usage: make_sounds <game folder> <voice list> <scratch folder>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dsp.h"
#include "effects.h"
#include "loudness.h"
#include "wav_io.h"

namespace {

// Every sound is levelled by its loudest 0.4 s as the mixer plays it at volume 100, well above
// the music, which sits at -20 LUFS. Its peaks stay under a cap, so that an effect and the
// music together keep clear of full scale. Rocket impacts may sound ten at once: they sit lower.
constexpr double kEffectLufs = -12.5;
constexpr double kRocketLufs = -13.5;
// A ufo's touch goes on for as long as the contact lasts: a steady drone sits lower too.
constexpr double kSteadyLufs = -13.0;
constexpr double kPeakCapDb = -7.0;

bool Finish(const std::string& path, dsp::Buffer samples, double rate, double lufs) {
  dsp::RemoveDc(samples);
  dsp::Fade(samples, 0.0, 0.004, rate);
  // Levelling and limiting pull against each other; a few rounds settle them.
  const double cap = std::pow(10.0, kPeakCapDb / 20);
  for (int round = 0; round < 8; ++round) {
    const double now = mix::MaxLoudness(mix::FromMono(samples, rate), 0.4);
    if (now <= mix::kSilence) break;
    const double gain = std::pow(10.0, (lufs - now) / 20);
    for (float& v : samples) v = static_cast<float>(v * gain);
    if (dsp::Peak(samples) > cap) dsp::Limit(samples, cap, rate);
  }
  if (dsp::Peak(samples) > cap) dsp::Normalise(samples, kPeakCapDb);
  Wave wave;
  wave.rate = static_cast<int>(rate);
  wave.samples = std::move(samples);
  if (!WriteWave(path, wave)) {
    std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  const auto b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

struct VoiceLine {
  std::string file, voice, text;
  int pitch = 50, speed = 160;
  double fallback_freq = 200;
};

std::vector<VoiceLine> ReadVoiceList(const std::string& path) {
  std::vector<VoiceLine> lines;
  std::ifstream in(path);
  for (std::string row; std::getline(in, row);) {
    if (Trim(row).empty() || Trim(row)[0] == '#') continue;
    std::vector<std::string> cols;
    std::stringstream ss(row);
    for (std::string col; std::getline(ss, col, '|');) cols.push_back(Trim(col));
    if (cols.size() != 6) continue;
    lines.push_back({cols[0], cols[1], cols[5], std::atoi(cols[2].c_str()), std::atoi(cols[3].c_str()),
                     std::atof(cols[4].c_str())});
  }
  return lines;
}

// Cuts leading and trailing near-silence, keeping a short breath either side.
void TrimSilence(dsp::Buffer& b, double rate) {
  const double threshold = 0.03 * dsp::Peak(b);
  size_t first = 0, last = b.size();
  while (first < b.size() && std::fabs(b[first]) < threshold) ++first;
  while (last > first && std::fabs(b[last - 1]) < threshold) --last;
  const size_t pad = dsp::Samples(0.02, rate);
  first = first > pad ? first - pad : 0;
  last = std::min(b.size(), last + pad);
  b = dsp::Buffer(b.begin() + static_cast<long>(first), b.begin() + static_cast<long>(last));
}

// A little radio: band-limit to a handset's range and saturate gently.
void RadioTone(dsp::Buffer& b, double rate) {
  dsp::Biquad hp, lp, smooth;
  hp.Set(dsp::Biquad::Kind::HighPass, 260, 0.7, rate);
  lp.Set(dsp::Biquad::Kind::LowPass, 3800, 0.7, rate);
  // The saturation adds harmonics of its own; the second low-pass keeps them in the band.
  smooth.Set(dsp::Biquad::Kind::LowPass, 4500, 0.7, rate);
  const double norm = 1.0 / std::max(1e-6, dsp::Peak(b));
  for (float& s : b) s = static_cast<float>(smooth.Run(std::tanh(1.8 * lp.Run(hp.Run(s * norm)))));
}

bool Speak(const VoiceLine& line, const std::string& scratch, Wave& out) {
  if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) return false;
  const std::string text_path = scratch + "/" + line.file + ".txt";
  const std::string wav_path = scratch + "/" + line.file + ".raw.wav";
  std::ofstream(text_path) << line.text << "\n";
  const std::string cmd = "espeak-ng -v '" + line.voice + "' -p " + std::to_string(line.pitch) + " -s " +
                          std::to_string(line.speed) + " -w '" + wav_path + "' -f '" + text_path + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  return ReadWave(wav_path, out) && out.channels == 1 && out.samples.size() > 1000;
}

bool MakeVoice(const VoiceLine& line, const std::string& game_dir, const std::string& scratch, uint32_t seed) {
  Wave spoken;
  if (Speak(line, scratch, spoken)) {
    TrimSilence(spoken.samples, spoken.rate);
    RadioTone(spoken.samples, spoken.rate);
    return Finish(game_dir + "/" + line.file, std::move(spoken.samples), spoken.rate, kEffectLufs);
  }
  std::fprintf(stderr, "make_sounds: no speech for %s, using a jingle\n", line.file.c_str());
  return Finish(game_dir + "/" + line.file, effects::VoiceJingle(line.fallback_freq, 5, seed), effects::kRate, kEffectLufs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_sounds <game folder> <voice list> <scratch folder>\n");
    return 2;
  }
  const std::string game_dir = argv[1];
  const std::string scratch = argv[3];

  struct Effect {
    const char* file;
    std::function<dsp::Buffer()> make;
    double lufs;
  };
  const std::vector<Effect> list{
      {"chicken.wav", effects::Chicken, kEffectLufs},
      {"bomb.wav", effects::Bomb, kEffectLufs},
      {"rocket.wav", effects::Rocket, kRocketLufs},
      {"ufo.wav", effects::Ufo, kSteadyLufs},
      {"baf.wav", effects::Bump, kEffectLufs},
      {"laser.wav", effects::Laser, kEffectLufs},
      {"welldone.wav", effects::WellDone, kEffectLufs},
      {"damage.wav", effects::Damage, kEffectLufs},
      {"door.wav", effects::Door, kEffectLufs},
      {"repair.wav", effects::Repair, kEffectLufs},
      {"shield.wav", effects::Shield, kEffectLufs},
      {"pick.wav", effects::Pick, kEffectLufs},
      {"peep.wav", effects::Peep, kEffectLufs},
      {"click.wav", effects::Click, kEffectLufs},
      {"easter.egg", effects::EasterTune, kEffectLufs},
  };
  bool ok = true;
  for (const Effect& e : list) ok = Finish(game_dir + "/" + e.file, e.make(), effects::kRate, e.lufs) && ok;

  const std::vector<VoiceLine> voices = ReadVoiceList(argv[2]);
  if (voices.empty()) {
    std::fprintf(stderr, "make_sounds: no voice lines in %s\n", argv[2]);
    return 1;
  }
  uint32_t seed = 200;
  for (const VoiceLine& line : voices) ok = MakeVoice(line, game_dir, scratch, seed++) && ok;
  return ok ? 0 : 1;
}
