#pragma once
// FluidSynth, loaded when a song must be synthesised rather than at start: the library and
// the sixty-odd libraries it brings cost a launch 15 ms and more, and a launch whose songs are
// all rendered already (see song_cache.h) needs none of them. The few functions the game calls
// are looked up once, into this table.
#include <fluidsynth.h>

namespace plat {

struct FluidApi {
  decltype(&::new_fluid_settings) new_settings;
  decltype(&::delete_fluid_settings) delete_settings;
  decltype(&::fluid_settings_setint) settings_setint;
  decltype(&::fluid_settings_setnum) settings_setnum;
  decltype(&::fluid_settings_setstr) settings_setstr;
  decltype(&::new_fluid_synth) new_synth;
  decltype(&::delete_fluid_synth) delete_synth;
  decltype(&::fluid_synth_sfload) sfload;
  decltype(&::fluid_synth_all_notes_off) all_notes_off;
  decltype(&::fluid_synth_all_sounds_off) all_sounds_off;
  decltype(&::fluid_synth_system_reset) system_reset;
  decltype(&::fluid_synth_pin_preset) pin_preset;
  decltype(&::fluid_synth_unpin_preset) unpin_preset;
  decltype(&::fluid_synth_write_float) write_float;
  decltype(&::fluid_synth_get_active_voice_count) active_voice_count;
  decltype(&::new_fluid_player) new_player;
  decltype(&::delete_fluid_player) delete_player;
  decltype(&::fluid_player_add_mem) player_add_mem;
  decltype(&::fluid_player_play) player_play;
  decltype(&::fluid_player_stop) player_stop;
  decltype(&::fluid_player_get_status) player_status;
};

// The library's functions, loaded on the first call (from any thread); nullptr when the
// library or one of its functions is missing, which is said once on stderr: the music is
// then silent and the game plays on. $ORVANTO_FLUIDSYNTH names another library file.
const FluidApi* Fluid();

// Whether Fluid() has loaded the library in this process (for the tests and the timing).
bool FluidLoaded();

}  // namespace plat
