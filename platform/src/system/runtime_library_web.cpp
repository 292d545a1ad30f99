// The page has no shared libraries: SDL_mixer is linked in, and a "loaded" library's functions
// are found in this table of the ones the game asks for. Any other library (FluidSynth: the
// page plays its songs pre-rendered) is missing, said once as on the desktop.
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>

#include "system/runtime_library.h"

namespace plat {

namespace {

struct Entry {
  const char* name;
  void* fn;
};

#define ORVANTO_MIX(f) {"Mix_" #f, reinterpret_cast<void*>(&::Mix_##f)}
const Entry kMixer[] = {
    ORVANTO_MIX(OpenAudio),      ORVANTO_MIX(CloseAudio),       ORVANTO_MIX(Quit),
    ORVANTO_MIX(QuerySpec),      ORVANTO_MIX(AllocateChannels), ORVANTO_MIX(ReserveChannels),
    ORVANTO_MIX(SetPostMix),     ORVANTO_MIX(HookMusic),        ORVANTO_MIX(HaltChannel),
    ORVANTO_MIX(HaltMusic),      ORVANTO_MIX(LoadWAV_RW),       ORVANTO_MIX(FreeChunk),
    ORVANTO_MIX(Volume),         ORVANTO_MIX(PlayChannelTimed), ORVANTO_MIX(Playing),
};
#undef ORVANTO_MIX

}  // namespace

RuntimeLibrary::RuntimeLibrary(const char*, const char* file, const char* what) : name_(file), what_(what) {
  ok_ = std::strncmp(file, "libSDL2_mixer", 13) == 0;
  lib_ = ok_ ? const_cast<Entry*>(kMixer) : nullptr;
  if (!ok_) std::fprintf(stderr, "orvanto: no %s: %s is not in the page\n", what_.c_str(), name_.c_str());
}

void* RuntimeLibrary::Find(const char* symbol) {
  if (!lib_) return nullptr;
  for (const Entry& e : kMixer)
    if (std::strcmp(e.name, symbol) == 0) return e.fn;
  if (ok_) std::fprintf(stderr, "orvanto: no %s: %s has no %s in the page\n", what_.c_str(), name_.c_str(), symbol);
  ok_ = false;
  return nullptr;
}

}  // namespace plat
