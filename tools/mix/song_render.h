#pragma once
// The songs as the game plays them: rendered with FluidSynth and TimGM6mb at the gain SDL_mixer
// gives it at full music volume, into 16-bit samples as the game's player makes them.
#include <string>
#include <utility>
#include <vector>

#include "loudness.h"

namespace mix {

// solo: the MIDI channel (0-based) whose notes alone are played, or -1 for all.
Stereo RenderSong(const std::string& path, int solo);
// The section markers (meta event 6 of the first track), in seconds from the start.
std::vector<std::pair<double, std::string>> SongSections(const std::vector<uint8_t>& smf);

}  // namespace mix
