#include "sound/fluid_api.h"

#include <atomic>
#include <mutex>

#include "system/runtime_library.h"

namespace plat {

namespace {

// The run-time library of the Debian package libfluidsynth3, which the game's package depends on.
constexpr const char* kLibrary = "libfluidsynth.so.3";

std::atomic<bool> loaded{false};

const FluidApi* Load() {
  RuntimeLibrary lib("ORVANTO_FLUIDSYNTH", kLibrary, "music");
  static FluidApi api;
  lib.Get(api.new_settings, "new_fluid_settings");
  lib.Get(api.delete_settings, "delete_fluid_settings");
  lib.Get(api.settings_setint, "fluid_settings_setint");
  lib.Get(api.settings_setnum, "fluid_settings_setnum");
  lib.Get(api.settings_setstr, "fluid_settings_setstr");
  lib.Get(api.new_synth, "new_fluid_synth");
  lib.Get(api.delete_synth, "delete_fluid_synth");
  lib.Get(api.sfload, "fluid_synth_sfload");
  lib.Get(api.all_notes_off, "fluid_synth_all_notes_off");
  lib.Get(api.all_sounds_off, "fluid_synth_all_sounds_off");
  lib.Get(api.system_reset, "fluid_synth_system_reset");
  lib.Get(api.pin_preset, "fluid_synth_pin_preset");
  lib.Get(api.unpin_preset, "fluid_synth_unpin_preset");
  lib.Get(api.write_float, "fluid_synth_write_float");
  lib.Get(api.active_voice_count, "fluid_synth_get_active_voice_count");
  lib.Get(api.new_player, "new_fluid_player");
  lib.Get(api.delete_player, "delete_fluid_player");
  lib.Get(api.player_add_mem, "fluid_player_add_mem");
  lib.Get(api.player_play, "fluid_player_play");
  lib.Get(api.player_stop, "fluid_player_stop");
  lib.Get(api.player_status, "fluid_player_get_status");
  if (!lib.Ok()) return nullptr;
  loaded = true;
  return &api;
}

}  // namespace

const FluidApi* Fluid() {
  static std::once_flag once;
  static const FluidApi* api = nullptr;
  std::call_once(once, [] { api = Load(); });
  return api;
}

bool FluidLoaded() { return loaded; }

}  // namespace plat
