#pragma once
// The songs as the game plays them: through the game's own synthesiser (platform/src/sound/
// midi_synth), at its gain and rate, into 16-bit stereo at 44.1 kHz as the sound device gets it.
#include <string>
#include <utility>
#include <vector>

#include "loudness.h"

namespace mix {

// solo: the MIDI channel (0-based) whose notes alone are played, or -1 for all. With a cache
// folder, the song is rendered into it first as on its first play and played from there, as
// every later play of the game's is.
Stereo RenderSong(const std::string& path, int solo, const std::string& cache = "");
// The song's bytes with every note of the other channels silenced (velocity 0), so that one
// part can be heard alone with all the controllers of the song.
std::vector<uint8_t> SoloNotes(std::vector<uint8_t> smf, int channel);
// The section markers (meta event 6 of the first track), in seconds from the start.
std::vector<std::pair<double, std::string>> SongSections(const std::vector<uint8_t>& smf);

}  // namespace mix
