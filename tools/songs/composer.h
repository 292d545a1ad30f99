#pragma once
// Composes a song from a plan: a style (key, instruments, how each part plays) and a list of
// sections (length, chords, intensity). The same plan always gives the same notes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "smf.h"

namespace composer {

constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerStep = kTicksPerQuarter / 4;  // the grid is in sixteenths
constexpr int kStepsPerBar = 16;                     // every song is in 4/4

enum class RhythmPart { None, Arpeggio, Comp, PowerChords };
enum class BassPart { Pulse, Walking, Driving, OctaveBounce };
enum class DrumPart { Creeping, Shuffle, Rock, Race };

struct Style {
  std::array<int, 7> scale;  // semitones above the tonic
  int tonic;                 // MIDI key of the tonic in the melody's octave
  bool minor;
  int key_sharps;  // for the key signature
  bool swing = false;
  bool sevenths = false;
  int melody_program, melody_alt_program, pad_program, rhythm_program, bass_program;  // -1: part unused
  RhythmPart rhythm;
  BassPart bass;
  DrumPart drums;
  // Melody bar rhythms in sixteenths; a negative length is a rest.
  std::vector<std::vector<int>> melody_rhythms;
  std::vector<std::vector<int>> cadence_rhythms;
  int melody_low, melody_high;
  double legato;  // fraction of its slot a melody note sounds
  uint32_t seed;
  bool fast_arpeggio = false;  // sixteenth-note broken chords once the song gets going
};

struct Section {
  std::string name;
  int bars;
  std::vector<int> chords;  // scale degree (0-based) per bar, repeated to fill the section
  int shift = 0;            // transposition in semitones
  int intensity = 1;        // 0 sparse, 1 full, 2 all-out
  bool melody = true;
  bool alt_lead = false;  // the second lead instrument takes the tune
  int theme = 0;          // sections with the same theme share their tune
  bool vary = false;      // a returning theme comes back ornamented
  bool fade = false;      // the dynamics fall away through the section
};

struct SongPlan {
  std::string title;
  double seconds;  // the play length the tempo is set for
  Style style;
  std::vector<Section> sections;
  double trim_db = 0;  // the whole song up or down, to sit at the game's music loudness
};

// How loud a General MIDI program of TimGM6mb sounds in our parts at full channel volume, in
// LUFS as the game plays it; the drum kit depends on the pattern. Unlisted programs read as the
// piano. The channel volumes are set from these, so every part lands at its place in the mix.
double InstrumentLevel(int program);
double DrumLevel(DrumPart drums);
// The channel volume (controller 7) for a level change in dB: TimGM6mb, like most General MIDI
// players, follows the square of the value (40 log10 of v/127).
int ChannelVolume(double db);

struct Song {
  std::vector<MidiTrack> tracks;
  uint32_t end_tick = 0;
  uint32_t micros_per_quarter = 0;
};

Song Compose(const SongPlan& plan);

}  // namespace composer
