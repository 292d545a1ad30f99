// Renders a song through the game's synthesiser as the sound device would pull it, and says
// what it cost: the CPU time of the rendering as a share of one core for the time of music.
//   orvanto_song SONG.mid [--seconds N] [--rate HZ] [--wav OUT.wav]
//   orvanto_song --cache FOLDER SONG.mid... [--rate HZ]
//   orvanto_song --first FOLDER SONG.mid [--rate HZ]
//   orvanto_song --cached FOLDER SONG.mid [--seconds N] [--rate HZ]
// --wav keeps the rendering (16-bit stereo), to listen to it or compare spectra. --cache
// renders each song into the song cache FOLDER as the game does on the song's first play
// (the game's is $XDG_CACHE_HOME/orvanto/songs) and says what each took; a song already
// rendered there is left as it is. --first plays the song with the cache FOLDER (empty it
// for a first play), pulling the samples in real time as the device does, and says how long
// after "play" its first sound came and how many blocks of the 10 s after it found the
// song's rendering behind. --cached renders the song into the cache FOLDER (unless it is there)
// and then measures, as the default does, what its plays from there cost the device's thread.
#include <time.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sound/midi_synth.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(uint32_t(rate));
  u32(uint32_t(rate) * 4);
  u16(4);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

}  // namespace

// The songs into the cache, one after the other.
int RenderIntoCache(const std::string& folder, const std::vector<std::string>& songs, int rate) {
  int failed = 0;
  for (const std::string& song : songs) {
    timespec w0{}, w1{};
    clock_gettime(CLOCK_MONOTONIC, &w0);
    plat::MidiSynth synth(kSoundFont, rate, folder);
    if (!synth.Open("song", song)) {
      std::fprintf(stderr, "orvanto_song: %s is no song\n", song.c_str());
      ++failed;
      continue;
    }
    synth.Play("song");
    const bool cached = synth.Streaming();
    const bool done = synth.WaitRendered(600);
    clock_gettime(CLOCK_MONOTONIC, &w1);
    const bool ok = done && (cached || [&] {
                      plat::MidiSynth again(kSoundFont, rate, folder);
                      again.Open("song", song);
                      again.Play("song");
                      return again.Streaming();
                    }());
    std::printf("%s: %s in %.2f s\n", song.c_str(), cached ? "rendered already" : ok ? "rendered" : "NOT rendered",
                double(w1.tv_sec - w0.tv_sec) + double(w1.tv_nsec - w0.tv_nsec) * 1e-9);
    failed += !ok;
  }
  return failed ? 1 : 0;
}

// From "play" to the first sound, pulled in real time in the device's blocks: the wall time
// of the block that brings it plus where in the block it lies.
int FirstSound(const std::string& folder, const std::string& song, int rate) {
  using Clock = std::chrono::steady_clock;
  plat::MidiSynth synth(kSoundFont, rate, folder);
  if (!synth.Open("song", song)) return 2;
  constexpr int kFrames = 128;  // fine enough to see a few milliseconds
  std::vector<int16_t> block(2 * kFrames);
  const Clock::time_point t0 = Clock::now();
  synth.Play("song");
  double ms = -1;
  const char* from = synth.Streaming() ? "from the cache" : "first play";
  // On for 10 s more: the blocks that found the song's rendering behind.
  for (long done = 0, sounded = 0; done < 30L * rate && (ms < 0 || done - sounded < 10L * rate); done += kFrames) {
    std::this_thread::sleep_until(t0 + std::chrono::microseconds(done * 1000000 / rate));
    const Clock::time_point at = Clock::now();
    synth.Render(block.data(), kFrames, 2);
    for (int i = 0; i < 2 * kFrames && ms < 0; ++i)
      if (block[size_t(i)] != 0) {
        ms = std::chrono::duration<double, std::milli>(at - t0).count() + 1000.0 * (i / 2) / rate;
        sounded = done;
      }
  }
  if (ms < 0) {
    std::printf("no sound in 30 s\n");
    return 1;
  }
  std::printf("first sound %.1f ms after play (%s), late blocks %lld\n", ms, from,
              static_cast<long long>(synth.LateBlocks()));
  return 0;
}

int main(int argc, char** argv) {
  std::string song, wav, cache, first, cached;
  std::vector<std::string> songs;
  double seconds = 60;
  int rate = 44100;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (a == "--rate" && i + 1 < argc) rate = std::atoi(argv[++i]);
    else if (a == "--wav" && i + 1 < argc) wav = argv[++i];
    else if (a == "--cache" && i + 1 < argc) cache = argv[++i];
    else if (a == "--first" && i + 1 < argc) first = argv[++i];
    else if (a == "--cached" && i + 1 < argc) cached = argv[++i];
    else if (a[0] != '-') song = a, songs.push_back(a);
    else {
      std::fprintf(stderr,
                   "usage: orvanto_song SONG.mid [--seconds N] [--rate HZ] [--wav OUT.wav]\n"
                   "       orvanto_song --cache FOLDER SONG.mid... [--rate HZ]\n"
                   "       orvanto_song --first FOLDER SONG.mid [--rate HZ]\n"
                   "       orvanto_song --cached FOLDER SONG.mid [--seconds N] [--rate HZ]\n");
      return 2;
    }
  }
  if (!cache.empty()) return RenderIntoCache(cache, songs, rate);
  if (!first.empty()) return FirstSound(first, song, rate);
  if (!cached.empty() && !song.empty()) {
    plat::MidiSynth render(kSoundFont, rate, cached);
    if (render.Open("song", song)) {
      render.Play("song");
      render.WaitRendered(600);
    }
  }
  plat::MidiSynth synth(kSoundFont, rate, cached);
  if (song.empty() || !synth.Open("song", song)) {
    std::fprintf(stderr, "orvanto_song: no song to play\n");
    return 2;
  }
  synth.Play("song");
  if (!cached.empty() && !synth.Streaming()) {
    std::fprintf(stderr, "orvanto_song: %s is not in the cache %s\n", song.c_str(), cached.c_str());
    return 1;
  }
  if (!synth.WaitReady(30)) return 1;
  constexpr int kFrames = 1024;  // the game's device buffer
  std::vector<int16_t> block(2 * kFrames), all;
  const long total = long(seconds * rate);
  double cpu = 0;
  for (long done = 0; done < total; done += kFrames) {
    const double t = ThreadSeconds();
    synth.Render(block.data(), kFrames, 2);
    cpu += ThreadSeconds() - t;
    if (!wav.empty()) all.insert(all.end(), block.begin(), block.end());
  }
  if (!wav.empty()) WriteWav(wav, all, rate);
  std::printf("seconds %.1f\ncpu %.3f s\nshare %.3f %% of a core\n", seconds, cpu, cpu / seconds * 100);
  return 0;
}
