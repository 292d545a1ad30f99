#include "fluid_api.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

// The run-time library of the Debian package libfluidsynth3, which the game's package depends on.
constexpr const char* kLibrary = "libfluidsynth.so.3";

// Atomic because FluidLoaded reads it outside the call_once that guards Load.
std::atomic<bool> loaded{false};

const FluidApi* Load() {
  const char* name = std::getenv("ORVANTO_FLUIDSYNTH");
  if (!name || !*name) name = kLibrary;
  // The synthesiser renders with one thread: OpenMP's workers, were the library built with
  // it, would only spin beside the sound device's thread.
  setenv("OMP_NUM_THREADS", "1", 0);
  setenv("OMP_WAIT_POLICY", "passive", 0);
  void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "orvanto: no music: %s\n", dlerror());
    return nullptr;
  }
  static FluidApi api;
  bool ok = true;
  auto get = [&](auto& fn, const char* symbol) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
    if (!fn && ok) {
      ok = false;
      std::fprintf(stderr, "orvanto: no music: %s has no %s\n", name, symbol);
    }
  };
  get(api.new_settings, "new_fluid_settings");
  get(api.delete_settings, "delete_fluid_settings");
  get(api.settings_setint, "fluid_settings_setint");
  get(api.settings_setnum, "fluid_settings_setnum");
  get(api.settings_setstr, "fluid_settings_setstr");
  get(api.new_synth, "new_fluid_synth");
  get(api.delete_synth, "delete_fluid_synth");
  get(api.sfload, "fluid_synth_sfload");
  get(api.all_notes_off, "fluid_synth_all_notes_off");
  get(api.all_sounds_off, "fluid_synth_all_sounds_off");
  get(api.system_reset, "fluid_synth_system_reset");
  get(api.pin_preset, "fluid_synth_pin_preset");
  get(api.unpin_preset, "fluid_synth_unpin_preset");
  get(api.write_float, "fluid_synth_write_float");
  get(api.active_voice_count, "fluid_synth_get_active_voice_count");
  get(api.new_player, "new_fluid_player");
  get(api.delete_player, "delete_fluid_player");
  get(api.player_add_mem, "fluid_player_add_mem");
  get(api.player_play, "fluid_player_play");
  get(api.player_stop, "fluid_player_stop");
  get(api.player_status, "fluid_player_get_status");
  if (!ok) return nullptr;  // the library stays loaded: unloading it could leave its threads behind
  loaded = true;
  return &api;
}

}  // namespace

const FluidApi* Fluid() {
  static std::once_flag once;
  static const FluidApi* api = nullptr;
  // Threads arriving during the load wait for it. A failed load is remembered too: later calls
  // return nullptr without another try.
  std::call_once(once, [] { api = Load(); });
  return api;
}

bool FluidLoaded() { return loaded; }

}  // namespace plat
