// Measures the game's sound as a player hears it.
//   orvanto_mix capture FILE [PEAK_DB]   a capture of the game's output (raw 16-bit stereo at
//                                         44.1 kHz, as SDL's disk driver writes it): peak, clips,
//                                         loudness; fails when a sample clips, the peak is above
//                                         PEAK_DB (default -1) or the capture is nearly silent
//   orvanto_mix over FILE                how far a capture's loudest 0.4 s stands over its median
//   orvanto_mix effects GAME_DIR LUFS    the effect table alone, against a given music level
//   orvanto_mix table GAME_DIR           renders every song as the game plays it and measures the
//                                         songs, their sections and parts, and every effect against
//                                         the music; fails when a target is missed
//   orvanto_mix codec GAME_DIR [Q...]    every song kept compressed at each Vorbis quality Q (the
//                                         cache's by default) against the synthesiser's samples:
//                                         size, octave bands and loudness of its first minute, and
//                                         the same for the song as the cache plays it; fails when
//                                         the cache's quality differs by more than 0.5 dB
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "loudness.h"
#include "song_codec.h"
#include "song_render.h"
#include "sound/song_cache.h"

namespace {

constexpr double kRate = 44100;

// Targets.
constexpr double kSongLufs = -20, kSongTolerance = 1;
constexpr double kSectionDrop = 6;     // LU a section may sit under its song
constexpr double kRisePerSecond = 3;   // dB a second the short-term loudness may climb
constexpr double kPartSpread = 12;     // LU a part may sit under the melody
constexpr double kEffectMargin = 4;    // LU an effect at volume 100 sits above the music
constexpr double kHighPassDrop = 6;    // LU an effect may lose through a 250 Hz high-pass
constexpr double kAudibleLufs = -40;   // a capture under this holds no real sound

int Capture(const std::string& path, double limit) {
  const std::vector<uint8_t> bytes = mix::ReadFile(path);
  const mix::Stereo s = mix::FromS16(bytes, kRate);
  if (s.l.empty()) {
    std::fprintf(stderr, "orvanto_mix: %s holds no sound\n", path.c_str());
    return 1;
  }
  const double peak = mix::PeakDb(s);
  const long clipped = mix::ClippedSamples(s);
  std::printf("%-28s %6.1f s  peak %6.1f dBFS  clipped %5ld  integrated %6.1f LUFS  loudest 3 s %6.1f LUFS\n",
              path.substr(path.find_last_of('/') + 1).c_str(), s.Seconds(), peak, clipped, mix::Integrated(s),
              mix::MaxLoudness(s, 3));
  // Every case has sound: near silence means the music or the effects never reached the device.
  if (mix::Integrated(s) < kAudibleLufs) {
    std::fprintf(stderr, "orvanto_mix: %s is nearly silent\n", path.c_str());
    return 1;
  }
  return clipped == 0 && peak <= limit ? 0 : 1;
}

// How far the loudest moment of a capture stands above its usual level (the median 0.4 s
// loudness, which over a bomb or a hit is the music bed).
int Over(const std::string& path) {
  const mix::Stereo s = mix::FromS16(mix::ReadFile(path), kRate);
  const double loudest = mix::MaxLoudness(s, 0.4);
  const double bed = mix::Percentile(mix::WindowLoudness(s, 0.4, 0.1), 0.5);
  std::printf("%-28s loudest 0.4 s %6.1f LUFS over a bed of %6.1f LUFS: %+.1f LU\n",
              path.substr(path.find_last_of('/') + 1).c_str(), loudest, bed, loudest - bed);
  return loudest - bed >= kEffectMargin ? 0 : 1;
}

// --- Songs ---------------------------------------------------------------------------------

// The steepest climb of the 3 s loudness over one second, once the song has got going.
double SteepestRise(const mix::Stereo& s, double integrated) {
  const std::vector<double> st = mix::WindowLoudness(s, 3.0, 0.1);
  double worst = 0;
  for (size_t i = 30; i + 10 < st.size(); ++i)
    if (st[i] > integrated - 20) worst = std::max(worst, st[i + 10] - st[i]);
  return worst;
}

struct Part {
  int channel;
  const char* name;
};
constexpr Part kParts[] = {{0, "melody"}, {1, "pad"}, {2, "rhythm"}, {3, "bass"}, {9, "drums"}};

bool SongTable(const std::string& dir, std::vector<double>& music_momentary) {
  bool ok = true;
  std::printf("%-34s %9s %7s %6s %9s %7s  %s\n", "song", "LUFS", "peak", "clips", "weakest", "rise/s",
              "parts (LU from the melody)");
  for (const char* file : mix::kSongFiles) {
    const std::string path = dir + "/" + file;
    const mix::Stereo s = mix::RenderSong(path, -1);
    const double lufs = mix::Integrated(s), peak = mix::PeakDb(s);
    const long clips = mix::ClippedSamples(s);
    const std::vector<double> m = mix::WindowLoudness(s, 0.4, 0.1);
    music_momentary.insert(music_momentary.end(), m.begin(), m.end());
    // Each section against the song.
    const auto sections = mix::SongSections(mix::ReadFile(path));
    double weakest = 0;
    std::string weakest_name;
    for (size_t i = 0; i < sections.size(); ++i) {
      const double t1 = i + 1 < sections.size() ? sections[i + 1].first : s.Seconds();
      const double d = mix::Integrated(mix::Slice(s, sections[i].first, t1)) - lufs;
      if (d < weakest) weakest = d, weakest_name = sections[i].second;
    }
    const double rise = SteepestRise(s, lufs);
    // Each part alone, against the melody.
    std::string parts;
    double melody = 0, loudest_other = mix::kSilence, quietest = 0;
    for (const Part& p : kParts) {
      const double l = mix::Integrated(mix::RenderSong(path, p.channel));
      if (l <= mix::kSilence) continue;
      if (p.channel == 0) {
        melody = l;
        continue;
      }
      loudest_other = std::max(loudest_other, l - melody);
      quietest = std::min(quietest, l - melody);
      char item[48];
      std::snprintf(item, sizeof item, " %s %+.1f", p.name, l - melody);
      parts += item;
    }
    const bool good = std::fabs(lufs - kSongLufs) <= kSongTolerance && clips == 0 && weakest >= -kSectionDrop &&
                      rise <= kRisePerSecond && loudest_other < 0 && quietest >= -kPartSpread;
    ok = ok && good;
    std::printf("%-34s %9.1f %7.1f %6ld %+5.1f %-8s %5.1f  melody %.1f LUFS;%s%s\n", file, lufs, peak, clips, weakest,
                weakest_name.c_str(), rise, melody, parts.c_str(), good ? "" : "  << MISSED");
  }
  return ok;
}

// --- Effects -------------------------------------------------------------------------------

bool EffectTable(const std::string& dir, double music) {
  bool ok = true;
  std::printf("\nmusic under the effects: %.1f LUFS (the 90th percentile of the songs' 0.4 s loudness)\n", music);
  std::printf("%-14s %7s %9s %11s %12s %13s\n", "effect", "peak", "loudness", "over music", "250 Hz h-p", "lost to h-p");
  for (const char* file : mix::kEffectFiles) {
    mix::Stereo s;
    if (!mix::ReadWave(dir + "/" + file, s)) {
      std::printf("%-14s missing\n", file);
      ok = false;
      continue;
    }
    const double l = mix::MaxLoudness(s, 0.4), hp = mix::MaxLoudness(mix::HighPass(s, 250), 0.4);
    const bool good = l - music >= kEffectMargin && l - hp <= kHighPassDrop && mix::ClippedSamples(s) == 0;
    ok = ok && good;
    std::printf("%-14s %7.1f %9.1f %+11.1f %12.1f %13.1f%s\n", file, mix::PeakDb(s), l, l - music, hp, l - hp,
                good ? "" : "  << MISSED");
  }
  return ok;
}

}  // namespace

// The songs compressed at each quality, and as the song cache plays them.
int Codec(const std::string& dir, std::vector<float> qualities) {
  if (qualities.empty()) qualities.push_back(plat::kSongQuality);
  const std::string cache = (std::filesystem::temp_directory_path() / ("orvanto-codec-" + std::to_string(getpid()))).string();
  std::vector<double> total(qualities.size(), 0);
  double pcm = 0, seconds = 0;
  bool ok = true;
  for (const char* name : mix::kSongFiles) {
    const std::string path = dir + "/" + name;
    const mix::Stereo ref = mix::RenderSong(path, -1);
    if (ref.l.empty()) {
      std::printf("%s: not rendered\n", name);
      ok = false;
      continue;
    }
    pcm += double(ref.l.size()) * 4;
    seconds += ref.Seconds();
    std::printf("%s (%.1f s, 16-bit %.1f MB)\n", name, ref.Seconds(), double(ref.l.size()) * 4 / 1e6);
    for (size_t q = 0; q < qualities.size(); ++q) {
      const auto t0 = std::chrono::steady_clock::now();
      const std::vector<uint8_t> ogg = mix::EncodeSong(ref, qualities[q]);
      const auto t1 = std::chrono::steady_clock::now();
      mix::Stereo back;
      if (!mix::DecodeOgg(ogg, back)) {
        std::printf("  quality %.2f: no stream\n", qualities[q]);
        ok = false;
        continue;
      }
      const auto t2 = std::chrono::steady_clock::now();
      total[q] += double(ogg.size());
      char what[160];
      std::snprintf(what, sizeof what, "  quality %.2f, %.2f MB (%.0f kbit/s), encoded %.0fx, decoded %.0fx real time",
                    qualities[q], double(ogg.size()) / 1e6, double(ogg.size()) * 8 / ref.Seconds() / 1000,
                    ref.Seconds() / std::chrono::duration<double>(t1 - t0).count(),
                    ref.Seconds() / std::chrono::duration<double>(t2 - t1).count());
      std::printf("%s\n    %s\n", what, mix::Describe("first minute", mix::Compare(ref, back)).c_str());
    }
    // As the game plays it: rendered into the cache, then streamed from there.
    const mix::Stereo cached = mix::RenderSong(path, -1, cache);
    const mix::CodecDifference d = mix::Compare(ref, cached);
    std::printf("    %s\n", mix::Describe("from the cache", d).c_str());
    ok = ok && d.worstBand <= mix::kCodecTolerance && std::fabs(d.loudness) <= mix::kCodecTolerance;
  }
  std::filesystem::remove_all(cache);
  std::printf("all songs: %.1f min, 16-bit %.1f MB", seconds / 60, pcm / 1e6);
  for (size_t q = 0; q < qualities.size(); ++q) std::printf("; quality %.2f %.1f MB", qualities[q], total[q] / 1e6);
  std::printf("\n%s\n", ok ? "ok: within 0.5 dB" : "NOT MET: the cache's songs differ by more than 0.5 dB");
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "capture" && (argc == 3 || argc == 4)) return Capture(argv[2], argc == 4 ? std::atof(argv[3]) : -1.0);
  if (cmd == "table" && argc == 3) {
    std::vector<double> momentary;
    const bool songs = SongTable(argv[2], momentary);
    const bool effects = EffectTable(argv[2], mix::Percentile(momentary, 0.9));
    return songs && effects ? 0 : 1;
  }
  if (cmd == "over" && argc == 3) return Over(argv[2]);
  if (cmd == "codec" && argc >= 3) {
    std::vector<float> q;
    for (int i = 3; i < argc; ++i) q.push_back(float(std::atof(argv[i])));
    return Codec(argv[2], q);
  }
  // The effects alone against a music level already measured, for quick work on the sounds.
  if (cmd == "effects" && argc == 4) return EffectTable(argv[2], std::atof(argv[3])) ? 0 : 1;
  std::fprintf(stderr, "usage: orvanto_mix capture FILE [PEAK_DB] | table GAME_DIR | effects GAME_DIR MUSIC_LUFS | over FILE | codec GAME_DIR [Q...]\n");
  return 2;
}
