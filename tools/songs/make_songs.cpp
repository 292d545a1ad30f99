// Composes the game's four songs as Standard MIDI Files.
// Usage: make_songs <game folder>
#include <cstdio>
#include <string>
#include <vector>

#include "composer.h"

namespace {

using composer::BassPart;
using composer::DrumPart;
using composer::RhythmPart;
using composer::Section;
using composer::SongPlan;
using composer::Style;

// The index is the 0-based scale degree that the chord lists below use and the value is its
// distance from the tonic: with tonic 62, degree 4 is 62 + 7 = 69.
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
// Raising the seventh from 10 to 11 gives a triad stacked on degree 4 a major third (11 - 7 = 4
// semitones), where kMinor gives a minor one (3).
constexpr std::array<int, 7> kHarmonicMinor{0, 2, 3, 5, 7, 8, 11};

// General MIDI programs (0-based).
enum Program {
  // The enum is unscoped so that its names convert to the int program fields of Style without
  // casts. Charts that count from 1 show each number one higher: the harpsichord's 6 is 7 there.
  kPiano = 0,
  kHarpsichord = 6,
  kVibraphone = 11,
  kAcousticBass = 32,
  kFingerBass = 33,
  kPickBass = 34,
  kOverdrive = 29,
  kDistortion = 30,
  kOrchestralHarp = 46,
  kStrings = 48,
  kSlowStrings = 49,
  kSynthStrings = 50,
  kTrumpet = 56,
  kOboe = 68,
  kClarinet = 71,
  kFlute = 73,
  kPanFlute = 75,
  kSawLead = 81,
};

// The menu: a slow creep through D harmonic minor, vibraphone and oboe over a wandering harpsichord.
SongPlan SinisterMaze() {
  // The values fill Style by position, so they must follow the order of its fields; two swapped
  // ints would still compile. Lengths in a rhythm bar, rests counted without their sign, must add
  // up to 16 steps: {-4, 4, 4, 4} is a quarter rest and three quarter notes.
  Style s{kHarmonicMinor,
          62,
          true,
          -1,
          false,
          false,
          kVibraphone,
          kOboe,
          kStrings,
          kHarpsichord,
          kAcousticBass,
          RhythmPart::Arpeggio,
          BassPart::Pulse,
          DrumPart::Creeping,
          {{4, 4, 8}, {8, 4, 4}, {6, 2, 8}, {4, 4, 4, 4}, {-4, 4, 4, 4}, {12, 4}, {2, 2, 4, 8}},
          {{8, 8}, {16}, {4, 4, 8}, {-4, 12}},
          60,
          81,
          0.92,
          1979};
  // Eight bars of chords, so a 16-bar section goes through them twice and A3 once. The roots are
  // D, B flat, G, A, D, B flat, E, A.
  const std::vector<int> a{0, 5, 3, 4, 0, 5, 1, 4};
  // The sections add up to 72 bars, or 288 quarters, so filling 179 seconds takes about 97
  // quarters a minute; more bars in the same seconds mean a faster song. The Bridge's shift of 5
  // moves its tonic from D to G.
  return {"The Sinister Maze",
          179,
          s,
          {{"Intro", 4, {0, 5, 3, 4}, 0, 0, false},
           {"A", 16, a, 0, 1, true, false, 0},
           {"B", 16, {3, 0, 5, 4, 3, 0, 1, 4}, 0, 1, true, true, 1},
           {"A2", 16, a, 0, 2, true, false, 0, true},
           {"Bridge", 8, {0, 6, 5, 4}, 5, 0, true, true, 2},
           {"A3", 8, a, 0, 1, true, false, 0, true},
           {"Outro", 4, {0, 5, 4, 0}, 0, 1, false, false, 0, false, true}},
          0.6};
}

// Jaunty and swung in F: clarinet and trumpet over piano stabs and a walking bass.
SongPlan Jaywalkin() {
  // The first -1 is one flat in the key signature and the second leaves the pad unused; only their
  // positions tell them apart.
  Style s{
      kMajor,
      65,
      false,
      -1,
      true,
      true,
      kClarinet,
      kTrumpet,
      -1,
      kPiano,
      kAcousticBass,
      RhythmPart::Comp,
      BassPart::Walking,
      DrumPart::Shuffle,
      {{2, 2, 2, 2, 4, 4}, {4, 2, 2, 4, -2, 2}, {2, 2, 4, 2, 2, 4}, {6, 2, 4, 4}, {4, 4, 2, 2, 4}, {-2, 2, 2, 2, 4, 4}},
      {{4, 4, 8}, {2, 2, 4, 8}, {4, -2, 2, 8}},
      62,
      84,
      0.7,
      2024};
  const std::vector<int> a{0, 5, 1, 4, 2, 5, 1, 4};
  // Section values are positional too, so the Outro spells out the defaults for alt_lead, theme
  // and vary just to reach fade at the end.
  return {"Jaywalkin",
          119,
          s,
          {{"Intro", 4, {0, 5, 1, 4}, 0, 0, false},
           {"A", 16, a, 0, 1, true, false, 0},
           {"B", 8, {3, 3, 0, 0, 1, 4, 0, 4}, 0, 1, true, true, 1},
           {"A2", 16, a, 0, 2, true, false, 0, true},
           {"Bridge", 8, {0, 3, 1, 4}, 5, 0, true, true, 2},
           {"A3", 8, a, 0, 2, true, false, 0, true},
           {"Outro", 4, {3, 4, 0, 0}, 0, 1, false, false, 0, false, true}},
          0.4};
}

// Driving E minor: distorted power chords, a saw lead and double-kick drums.
SongPlan ChaosWarrior() {
  // In the bar {3, 3, 2, 4, 4} the notes start on steps 0, 3, 6, 8 and 12, so the second and third
  // fall off the beat.
  Style s{kMinor,
          64,
          true,
          1,
          false,
          false,
          kSawLead,
          kDistortion,
          kSynthStrings,
          kOverdrive,
          kPickBass,
          RhythmPart::PowerChords,
          BassPart::Driving,
          DrumPart::Rock,
          {{2, 2, 2, 2, 4, 4}, {4, 4, 2, 2, 4}, {3, 3, 2, 4, 4}, {2, 2, 4, 2, 2, 4}, {4, 2, 2, 8}, {6, 2, 2, 2, 4}},
          {{4, 4, 8}, {2, 2, 12}, {8, 8}},
          59,
          83,
          0.85,
          666};
  const std::vector<int> a{0, 0, 5, 6, 0, 0, 3, 4};
  const std::vector<int> b{5, 6, 0, 0, 3, 5, 6, 6};
  // B2, A3 and Charge are raised by 2, which moves the tonic from 64 to 66, and A4 drops back to
  // 64. Sections that share a theme number should keep the same chord list, as those on a and b do
  // here.
  return {"The Chaos Warrior",
          200,
          s,
          {{"Intro", 8, {0, 0, 5, 6}, 0, 0, false},
           {"A", 16, a, 0, 1, true, false, 0},
           {"B", 16, b, 0, 2, true, true, 1},
           {"A2", 16, a, 0, 2, true, false, 0, true},
           {"Bridge", 16, {3, 3, 0, 0, 5, 5, 4, 4}, 0, 0, true, true, 2},
           {"B2", 16, b, 2, 2, true, true, 1, true},
           {"A3", 16, a, 2, 2, true, false, 0, true},
           {"Charge", 8, {0, 5, 6, 4}, 2, 2, false},
           {"A4", 8, a, 0, 1, true, false, 0},
           {"Outro", 8, {0, 5, 6, 0}, 0, 1, false, false, 0, false, true}},
          0.6};
}

// A fast, flowing race down the river in D: flute over rushing harp and strings, lifting to E.
SongPlan GreatRiverRace() {
  // The extra value at the end turns on fast_arpeggio, which the other three styles leave at
  // false.
  Style s{
      kMajor,
      62,
      false,
      2,
      false,
      false,
      kFlute,
      kPanFlute,
      kSlowStrings,
      kOrchestralHarp,
      kFingerBass,
      RhythmPart::Arpeggio,
      BassPart::OctaveBounce,
      DrumPart::Race,
      {{2, 2, 2, 2, 2, 2, 4}, {4, 2, 2, 4, 4}, {2, 2, 4, 2, 2, 4}, {1, 1, 2, 4, 4, 4}, {6, 2, 4, 4}, {2, 2, 2, 2, 8}},
      {{4, 4, 8}, {2, 2, 4, 8}, {8, 8}},
      62,
      86,
      0.9,
      1851,
      true};
  const std::vector<int> a{0, 4, 5, 3, 0, 4, 3, 4};
  const std::vector<int> b{5, 3, 0, 4, 5, 3, 1, 4};
  const std::vector<int> c{5, 2, 3, 0, 5, 2, 1, 4};
  // From D onwards each section has shift 2, so the song ends in E and does not return to its
  // opening key. Its 192 bars in 285 seconds need about 162 quarters a minute.
  return {"The Great River Race",
          285,
          s,
          {{"Intro", 8, {0, 4, 5, 3}, 0, 0, false},
           {"A", 16, a, 0, 1, true, false, 0},
           {"B", 16, b, 0, 1, true, true, 1},
           {"A2", 16, a, 0, 2, true, false, 0, true},
           {"Calm water", 16, c, 0, 0, true, true, 2},
           {"A3", 16, a, 0, 2, true, false, 0, true},
           {"B2", 16, b, 0, 2, true, true, 1, true},
           {"Breakdown", 8, {0, 4, 5, 3}, 0, 0, false},
           {"D", 16, {3, 4, 0, 5, 3, 4, 1, 4}, 2, 1, true, false, 3},
           {"A4", 16, a, 2, 2, true, false, 0, true},
           {"B3", 16, b, 2, 2, true, true, 1},
           {"Calm water 2", 16, c, 2, 1, true, true, 2, true},
           {"A5", 8, a, 2, 2, true, false, 0, true},
           {"Outro", 8, {0, 4, 3, 0}, 2, 1, false, false, 0, false, true}},
          0.3};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_songs <game folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<std::pair<std::string, SongPlan>> songs{
      {"tarquel-the_sinister_maze.mid", SinisterMaze()},
      {"tarquel-jaywalkin.mid", Jaywalkin()},
      {"tarquel-the_chaos_warrior.mid", ChaosWarrior()},
      {"tarquel-the_great_river_race.mid", GreatRiverRace()},
  };
  // Goes false on the first failed write and stays so, while the loop still tries the remaining
  // songs. The exit code is then 1, as against 2 for wrong arguments.
  bool ok = true;
  for (const auto& [file, plan] : songs) {
    const composer::Song song = composer::Compose(plan);
    // The folder must already exist, because opening the output file does not create it.
    if (!WriteMidiFile(dir + "/" + file, composer::kTicksPerQuarter, song.tracks, song.end_tick)) {
      std::fprintf(stderr, "make_songs: cannot write %s\n", file.c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
