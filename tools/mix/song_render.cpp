#include "song_render.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sound/midi_synth.h"

namespace mix {
namespace {

constexpr int kRate = 44100;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

uint32_t Be(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b.at(at + i);
  return v;
}

}  // namespace

// The section markers of a song (meta event 6 in the first track) in seconds.
std::vector<std::pair<double, std::string>> SongSections(const std::vector<uint8_t>& b) {
  std::vector<std::pair<double, std::string>> out;
  // Ticks per quarter note. The first track's events start at byte 22, behind the 14-byte header
  // chunk and the track's own 8-byte chunk header.
  const double division = Be(b, 12, 2);
  size_t at = 14 + 8;
  const size_t end = 14 + 8 + Be(b, 18, 4);
  uint32_t tick = 0, tempo = 500000, tempo_tick = 0;
  double tempo_seconds = 0;
  auto seconds = [&] { return tempo_seconds + double(tick - tempo_tick) * tempo / 1e6 / division; };
  auto varlen = [&] {
    uint32_t v = 0;
    for (uint8_t c = 0x80; c & 0x80;) v = v << 7 | ((c = b.at(at++)) & 0x7f);
    return v;
  };
  while (at < end) {
    tick += varlen();
    if (b.at(at) != 0xff) break;  // the conductor track holds only meta events
    const uint8_t type = b.at(at + 1);
    at += 2;
    const uint32_t len = varlen();
    if (type == 0x51) {
      // Bank the time at the old tempo before replacing it, or the ticks already passed would be
      // counted at the new one.
      tempo_seconds = seconds();
      tempo_tick = tick;
      tempo = Be(b, at, 3);
    } else if (type == 0x06) {
      out.emplace_back(seconds(), std::string(b.begin() + long(at), b.begin() + long(at + len)));
    }
    at += len;
  }
  return out;
}

std::vector<uint8_t> SoloNotes(std::vector<uint8_t> b, int channel) {
  size_t at = 14;
  while (at + 8 <= b.size()) {
    const size_t end = std::min<size_t>(b.size(), at + 8 + Be(b, at + 4, 4));
    const bool track = std::string(b.begin() + long(at), b.begin() + long(at + 4)) == "MTrk";
    size_t i = at + 8;
    // Moved on before the walk, so skipping a chunk of another kind still reaches the next one.
    at = end;
    if (!track) continue;
    auto varlen = [&] {
      uint32_t v = 0;
      for (uint8_t c = 0x80; c & 0x80 && i < end;) v = v << 7 | ((c = b[i++]) & 0x7f);
      return v;
    };
    uint8_t status = 0;
    while (i < end) {
      varlen();
      if (i >= end) break;
      // Running status: a byte below 0x80 here is already data, and the last status still holds.
      if (b[i] & 0x80) status = b[i++];
      if (status == 0xff) {
        ++i;  // the meta event's type
        i += varlen();
      } else if (status == 0xf0 || status == 0xf7) {
        i += varlen();
      } else {
        const int kind = status >> 4, data = kind == 0xc || kind == 0xd ? 1 : 2;
        // A note-on with velocity 0 acts as a note-off, so timing and chunk sizes stay as they
        // were.
        if (kind == 0x9 && (status & 0x0f) != channel && i + 1 < end) b[i + 1] = 0;
        i += size_t(data);
      }
    }
  }
  return b;
}

// The song through the game's synthesiser, pulled in the sound device's blocks until it ends.
Stereo RenderSong(const std::string& path, int solo, const std::string& cache) {
  Stereo s;
  s.rate = kRate;
  std::string file = path;
  if (solo >= 0) {
    file = (std::filesystem::temp_directory_path() /
            ("orvanto-solo-" + std::to_string(getpid()) + "-" + std::to_string(solo) + ".mid"))
               .string();
    const std::vector<uint8_t> bytes = SoloNotes(ReadFile(path), solo);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  if (!cache.empty()) {
    plat::MidiSynth first(kSoundFont, kRate, cache);
    if (first.Open("song", file)) {
      first.Play("song");
      first.WaitRendered(600);
    }
  }
  {
    plat::MidiSynth synth(kSoundFont, kRate, cache);
    if (synth.Open("song", file)) {
      synth.Play("song");
      if (synth.WaitReady(60)) {
        std::vector<int16_t> buf(2 * 1024);
        do {
          synth.Render(buf.data(), 1024, 2);
          for (size_t i = 0; i < 1024; ++i) {
            s.l.push_back(buf[2 * i] / 32768.0f);
            s.r.push_back(buf[2 * i + 1] / 32768.0f);
          }
        } while (synth.Sounding());
      }
    }
  }
  if (file != path) std::filesystem::remove(file);
  return s;
}

}  // namespace mix
