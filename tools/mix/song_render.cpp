#include "song_render.h"

#include <fluidsynth.h>

namespace mix {
namespace {

constexpr double kRate = 44100;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// SDL_mixer drives FluidSynth at this gain when the music volume is full, as the game leaves it.
constexpr double kGameSynthGain = 1.2;

uint32_t Be(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b.at(at + i);
  return v;
}

struct RenderFilter {
  fluid_synth_t* synth;
  int solo;  // -1: every channel
};

int Filter(void* data, fluid_midi_event_t* event) {
  auto* f = static_cast<RenderFilter*>(data);
  const int type = fluid_midi_event_get_type(event);
  if (f->solo >= 0 && type == 0x90 && fluid_midi_event_get_channel(event) != f->solo) return FLUID_OK;
  return fluid_synth_handle_midi_event(f->synth, event);
}

}  // namespace

// The section markers of a song (meta event 6 in the first track) in seconds.
std::vector<std::pair<double, std::string>> SongSections(const std::vector<uint8_t>& b) {
  std::vector<std::pair<double, std::string>> out;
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

// The song through FluidSynth and TimGM6mb at the game's gain, as 16-bit samples like the
// game's player makes them; solo keeps the notes of one channel only.
Stereo RenderSong(const std::string& path, int solo) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setnum(settings, "synth.gain", kGameSynthGain);
  fluid_synth_t* synth = new_fluid_synth(settings);
  Stereo s;
  s.rate = kRate;
  if (fluid_synth_sfload(synth, kSoundFont, 1) != FLUID_FAILED) {
    fluid_player_t* player = new_fluid_player(synth);
    RenderFilter filter{synth, solo};
    fluid_player_set_playback_callback(player, Filter, &filter);
    fluid_player_add(player, path.c_str());
    fluid_player_play(player);
    std::vector<int16_t> buf(2 * 1024);
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
      fluid_synth_write_s16(synth, 1024, buf.data(), 0, 2, buf.data(), 1, 2);
      for (size_t i = 0; i < 1024; ++i) {
        s.l.push_back(buf[2 * i] / 32768.0f);
        s.r.push_back(buf[2 * i + 1] / 32768.0f);
      }
    }
    delete_fluid_player(player);
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return s;
}

}  // namespace mix
