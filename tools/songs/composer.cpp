/*
 * Turns a song plan into MIDI tracks: a conductor with tempo, key and section markers, then lead,
 * pad, rhythm, bass and drums. Compose checks the rhythms, derives the tempo from the wanted
 * length, sets the channel levels and walks the sections, describing each bar as a Bar that the
 * parts read. Pitches are handled as scale positions until Key makes them MIDI keys, and times as
 * sixteenth steps until Writer makes them ticks. The random generators are seeded from the style,
 * and the parts draw from a shared one in call order, so the order of calls is part of the result.
 */
#include "composer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace composer {
namespace {

constexpr int kMelodyCh = 0, kPadCh = 1, kRhythmCh = 2, kBassCh = 3, kDrumCh = 9;

// General MIDI percussion keys.
enum Drum {
  kKick = 36,
  kSideStick = 37,
  kSnare = 38,
  kClap = 39,
  kFloorTom = 41,
  kClosedHat = 42,
  kPedalHat = 44,
  kLowTom = 45,
  kOpenHat = 46,
  kMidTom = 47,
  kCrash = 49,
  kHighTom = 50,
  kRide = 51,
  kTambourine = 54,
  kMaracas = 70,
};

// std::mt19937's sequence is fixed by the standard; the distributions are not, so none are used.
class Rng {
 public:
  explicit Rng(uint32_t seed) : engine_(seed) {}
  int Below(size_t n) { return static_cast<int>(engine_() % n); }
  bool Chance(double p) { return engine_() / 4294967296.0 < p; }
  int Jitter(int spread) { return Below(2 * spread + 1) - spread; }

 private:
  std::mt19937 engine_;
};

// A position on the scale: 0 is the tonic, 7 the tonic an octave up, -1 the leading note below.
int Key(const Style& s, int shift, int pos) {
  // Division rounded down, which plain C++ division does not do for negatives: -1 gives octave -1
  // and scale[6], -7 gives octave -1 and scale[0], -8 gives octave -2 and scale[6].
  const int octave = pos >= 0 ? pos / 7 : -((-pos + 6) / 7);
  return s.tonic + shift + s.scale[pos - octave * 7] + 12 * octave;
}

// The remainder of a negative number is negative in C++, so -1 % 7 is -1; the added 7 folds it to
// 6.
int Mod7(int v) { return ((v % 7) + 7) % 7; }

// Chords are stacked on every other scale step: root, third and fifth lie 0, 2 and 4 steps up, the
// seventh 6. Position 8 over degree 4 is 4 steps up, so it is the fifth.
bool IsChordTone(int pos, int degree, bool sevenths) {
  const int r = Mod7(pos - degree);
  return r == 0 || r == 2 || r == 4 || (sevenths && r == 6);
}

// Searches outwards one scale step at a time, and prefer_up settles ties: position 1 over degree 0
// becomes 2 going up and 0 going down. A triad tone is never more than one step away, so a note is
// nudged rather than moved.
int NearestChordTone(int pos, int degree, bool sevenths, bool prefer_up) {
  for (int d = 0; d < 7; ++d) {
    const int first = prefer_up ? pos + d : pos - d;
    const int second = prefer_up ? pos - d : pos + d;
    if (IsChordTone(first, degree, sevenths)) return first;
    if (IsChordTone(second, degree, sevenths)) return second;
  }
  return pos;
}

// The scale position of the chord's root nearest to the given key.
int RootNear(const Style& s, int shift, int degree, int key) {
  // The result lies within six semitones of the key. That window spans 12 semitones, the size of
  // one octave move, so the second loop cannot undo the first.
  int pos = degree;
  while (Key(s, shift, pos) > key + 6) pos -= 7;
  while (Key(s, shift, pos) < key - 6) pos += 7;
  return pos;
}

// Places one part's notes on its track and channel. It keeps references, so the style and the
// track must outlive it.
class Writer {
 public:
  Writer(const Style& style, MidiTrack& track, int channel) : style_(style), track_(track), channel_(channel) {}

  // Only step 2 of a beat is moved, to 2 2/3 of the 4 steps; steps 1 and 3 stay on the straight
  // grid.
  uint32_t Tick(long step) const {
    uint32_t t = static_cast<uint32_t>(step * kTicksPerStep);
    // Swing lays the off-beat eighth two thirds of the way through the beat.
    if (style_.swing && step % 4 == 2) t += kTicksPerStep * 2 / 3;
    return t;
  }
  void Note(long step, int steps, int key, int velocity, double legato = 0.95) {
    const uint32_t start = Tick(step);
    // The end goes through the same swing as the start, so neighbours still meet: in swing an
    // eighth on the beat grows to 2 2/3 steps and the one after it shrinks to 1 1/3.
    const uint32_t end = Tick(step + steps);
    // Short or clipped notes are held for at least 30 ticks.
    const auto length = static_cast<uint32_t>(std::max(30.0, (end - start) * legato));
    track_.Note(start, length, channel_, key, velocity);
  }

 private:
  const Style& style_;
  MidiTrack& track_;
  int channel_;
};

// What every part needs to know about the bar it is playing.
struct Bar {
  long step;  // first sixteenth of the bar, counted from the song's start
  int chord;  // scale degree
  int next;   // the chord of the following bar
  // Semitones added to the tonic, taken from the section.
  int shift;
  // 0 is the sparse playing, 1 the fuller, and 2 or more the busiest; each part picks its pattern
  // by it.
  int intensity;
  int index;   // bar within its section
  int bars;    // bars in the section
  double dyn;  // dynamics factor
  bool last;   // the song's final bar: everyone holds the tonic chord
};

// The lower limit is 1 because velocity 0 would turn the note into a note-off. A call draws once
// from the generator, so adding or dropping a note changes the jitter of those drawn after it.
int Vel(Rng& rng, int base, double dyn) { return std::clamp(static_cast<int>(base * dyn) + rng.Jitter(4), 1, 127); }

void Melody(const Style& s, Writer& w, const Section& sec, const std::vector<Bar>& bars, size_t section_index,
            Rng& rng) {
  // A phrase is four bars: a motif, an answer, the motif again over new chords, and a cadence.
  // Phrases run theme, contrast, theme, second contrast, so a section has a tune to remember.
  static constexpr int kPhraseSeeds[4] = {0, 1, 0, 2};
  // Moves in scale steps. Half of the twelve are single steps and none is larger than 3, so the
  // tune mostly walks.
  static constexpr int kSteps[12] = {1, -1, 2, -2, 1, -1, 3, -3, 0, 2, -1, 1};
  // Separate from the phrase generator and seeded by the section's index, so a returning theme can
  // be varied differently without disturbing its basic rhythm and contour.
  Rng vary(s.seed * 31 + static_cast<uint32_t>(section_index) * 7 + 3);
  const int base_vel = sec.intensity == 0 ? 84 : sec.intensity == 1 ? 94 : 104;
  int pos = 2;
  for (int phrase = 0; phrase * 4 < sec.bars; ++phrase) {
    // Reseeded for each phrase from the theme and not from the section, so sections sharing a
    // theme draw the same material. Phrases 0 and 2 also get equal seeds, which brings the first
    // phrase back over whatever chords lie beneath it.
    Rng r(s.seed * 1009 + static_cast<uint32_t>(sec.theme) * 101 + kPhraseSeeds[phrase % 4] * 13 + 1);
    const auto& r1 = s.melody_rhythms[r.Below(s.melody_rhythms.size())];
    const auto& r2 = s.melody_rhythms[r.Below(s.melody_rhythms.size())];
    const auto& r4 = s.cadence_rhythms[r.Below(s.cadence_rhythms.size())];
    auto contour = [&r](size_t n) {
      std::vector<int> c(n);
      for (int& v : c) v = kSteps[r.Below(12)];
      return c;
    };
    const std::vector<int> c1 = contour(r1.size()), c2 = contour(r2.size()), c4 = contour(r4.size());
    const std::vector<int>* rhythm[4] = {&r1, &r2, &r1, &r4};
    const std::vector<int>* steps[4] = {&c1, &c2, &c1, &c4};
    // Odd phrases and the section's final phrase come to rest on the tonic; the others end on the
    // root of their current chord and stay open.
    const bool closing = phrase % 2 == 1 || (phrase + 1) * 4 >= sec.bars;
    // Every phrase starts from a tone of its first chord in the middle of the range.
    pos = NearestChordTone(
        RootNear(s, sec.shift, bars[phrase * 4].chord, (s.melody_low + s.melody_high) / 2) + 2 * r.Below(2),
        bars[phrase * 4].chord, s.sevenths, true);
    for (int i = 0; i < 4 && phrase * 4 + i < sec.bars; ++i) {
      const Bar& bar = bars[phrase * 4 + i];
      // Compose writes the lead's held note for this bar itself.
      if (bar.last) return;
      int at = 0;
      const auto& rh = *rhythm[i];
      for (size_t j = 0; j < rh.size(); ++j) {
        const int len = rh[j];
        // A negative length is a rest: subtracting it moves the position forward, and its contour
        // entry goes unused.
        if (len < 0) {
          at -= len;
          continue;
        }
        int step = (*steps[i])[j];
        if (sec.vary && vary.Chance(0.3)) step += vary.Chance(0.5) ? 1 : -1;
        pos += step;
        // A move out of range is mirrored first: position 5 with a step of 3 goes to 2 instead of
        // 8. Whole octaves then fold in what is still outside, which needs melody_low and
        // melody_high to be at least 11 semitones apart.
        if (Key(s, sec.shift, pos) > s.melody_high || Key(s, sec.shift, pos) < s.melody_low) pos -= 2 * step;
        while (Key(s, sec.shift, pos) > s.melody_high) pos -= 7;
        while (Key(s, sec.shift, pos) < s.melody_low) pos += 7;
        // Notes on the first and third beats, and long ones, must fit the chord; the rest may pass
        // between its tones.
        const bool strong = at % 8 == 0 || len >= 8;
        // Snapping to the chord can leave the range again, so the folds are repeated below;
        // octaves keep the note a chord tone.
        if (strong) pos = NearestChordTone(pos, bar.chord, s.sevenths, step >= 0);
        while (Key(s, sec.shift, pos) > s.melody_high) pos -= 7;
        while (Key(s, sec.shift, pos) < s.melody_low) pos += 7;
        // The last entry of a rhythm is a sounding note, as CheckRhythms demands, so a full phrase
        // gets its cadence. A phrase cut short by the section's end never reaches i == 3 and has
        // none.
        const bool final_note = i == 3 && j + 1 == rh.size();
        if (final_note) {
          const int target = closing ? 0 : bar.chord;
          int best = pos;
          // Looks for the nearest octave of the target, downwards first: with target 0, position 3
          // goes to 0 and position 5 to 7.
          for (int d = 0; d < 7; ++d) {
            if (Mod7(pos - d - target) == 0) {
              best = pos - d;
              break;
            }
            if (Mod7(pos + d - target) == 0) {
              best = pos + d;
              break;
            }
          }
          pos = best;
          if (Key(s, sec.shift, pos) < s.melody_low) pos += 7;
          if (Key(s, sec.shift, pos) > s.melody_high) pos -= 7;
        }
        const int vel = Vel(rng, base_vel + (strong ? 8 : 0), bar.dyn);
        if (sec.vary && len >= 4 && !final_note && vary.Chance(0.35)) {
          // Ornament: the long note breaks into the note and its upper neighbour.
          w.Note(bar.step + at, len / 2, Key(s, sec.shift, pos), vel, s.legato);
          // Subtracting the half keeps odd lengths whole, so 5 splits into 2 and 3. pos itself
          // stays on the main note, and the next step is counted from there.
          w.Note(bar.step + at + len / 2, len - len / 2, Key(s, sec.shift, pos + 1), vel - 6, s.legato);
        } else {
          w.Note(bar.step + at, len, Key(s, sec.shift, pos), vel, final_note ? 0.98 : s.legato);
        }
        at += len;
      }
    }
  }
}

// The root is sought four semitones under the centre, so that the chord's tones lie around the
// centre instead of all above it. The notes stay in root position.
std::vector<int> ChordKeys(const Style& s, const Bar& bar, int centre, bool seventh) {
  const int root = RootNear(s, bar.shift, bar.chord, centre - 4);
  std::vector<int> keys{Key(s, bar.shift, root), Key(s, bar.shift, root + 2), Key(s, bar.shift, root + 4)};
  if (seventh) keys.push_back(Key(s, bar.shift, root + 6));
  return keys;
}

// The chord fills the whole bar with no gap, so one bar's harmony runs straight into the next.
void Pad(const Style& s, Writer& w, const Bar& bar, Rng& rng) {
  const int vel = bar.intensity == 0 ? 64 : bar.intensity == 1 ? 68 : 76;
  for (int key : ChordKeys(s, bar, s.tonic - 7, s.sevenths)) w.Note(bar.step, 16, key, Vel(rng, vel, bar.dyn), 1.0);
}

void Rhythm(const Style& s, Writer& w, const Bar& bar, Rng& rng) {
  switch (s.rhythm) {
    case RhythmPart::None:
      return;
    case RhythmPart::Arpeggio: {
      // Broken chords wandering over two octaves; eighths when quiet, sixteenths when busy.
      static constexpr int kPattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
      // Kept below the tune so the two never tangle.
      const int root = RootNear(s, bar.shift, bar.chord, s.tonic - 14);
      // Root, third, fifth, octave and the third above it, as scale positions. The pattern of
      // eight climbs and returns once a bar in eighths and twice in sixteenths.
      const int tones[5] = {root, root + 2, root + 4, root + 7, root + 9};
      const int every = s.fast_arpeggio && bar.intensity > 0 && !bar.last ? 1 : 2;
      const int vel = bar.intensity == 0 ? 70 : 72;
      for (int k = 0; k * every < 16; ++k) {
        // The last bar stops after four eighths, at steps 0 to 6, and leaves the held parts to
        // ring.
        if (bar.last && k * every >= 8) break;
        w.Note(bar.step + k * every, every, Key(s, bar.shift, tones[kPattern[k % 8]]),
               Vel(rng, vel + (k % 4 == 0 ? 10 : 0), bar.dyn), 0.9);
      }
      return;
    }
    case RhythmPart::Comp: {
      const std::vector<int> keys = ChordKeys(s, bar, s.tonic, s.sevenths);
      // Later tests replace earlier choices: chords on the second and fourth beats, a pickup at 14
      // when busy, the first and third beats when quiet, and a single long chord in the last bar.
      std::vector<int> hits{4, 12};
      if (bar.intensity >= 2) hits.push_back(14);
      if (bar.intensity == 0) hits = {0, 8};
      if (bar.last) hits = {0};
      for (int at : hits)
        for (int key : keys)
          w.Note(bar.step + at, bar.last ? 16 : 2, key, Vel(rng, bar.intensity == 0 ? 66 : 74, bar.dyn),
                 bar.last ? 0.98 : 0.8);
      return;
    }
    case RhythmPart::PowerChords: {
      const int root = Key(s, bar.shift, RootNear(s, bar.shift, bar.chord, s.tonic - 22));
      auto chord = [&](int at, int len, int vel, double legato) {
        // The intervals are semitones, not scale steps, so the fifth stays perfect on any degree
        // of the scale.
        for (int k : {0, 7, 12}) w.Note(bar.step + at, len, root + k, Vel(rng, vel, bar.dyn), legato);
      };
      if (bar.intensity == 0 || bar.last) {
        chord(0, 16, 90, 0.98);  // let it ring
      } else if (bar.intensity == 1) {
        static constexpr int kChug[8] = {0, 2, 4, 6, 8, 10, 11, 14};
        // The accents fall on 0, 4 and 8; the pattern has no hit on the fourth beat.
        for (int at : kChug) chord(at, 1, at % 4 == 0 ? 96 : 80, 0.9);
      } else {
        // Gallop: an eighth and two sixteenths on every beat.
        for (int beat = 0; beat < 4; ++beat) {
          chord(beat * 4, 2, 100, 0.8);
          chord(beat * 4 + 2, 1, 84, 0.9);
          chord(beat * 4 + 3, 1, 84, 0.9);
        }
      }
      return;
    }
  }
}

void Bass(const Style& s, Writer& w, const Bar& bar, Rng& rng) {
  const int root_pos = RootNear(s, bar.shift, bar.chord, s.tonic - 24);
  const int root = Key(s, bar.shift, root_pos);
  const int fifth = Key(s, bar.shift, root_pos + 4);
  const int third = Key(s, bar.shift, root_pos + 2);
  // Looked for near the current root and not near the part's usual centre, so the bass takes the
  // short way to it.
  const int next_root = Key(s, bar.shift, RootNear(s, bar.shift, bar.next, root));
  // A chromatic step into the next chord's root.
  const int approach = next_root == root ? fifth : next_root + (next_root > root ? -1 : 1);
  const int vel = bar.intensity == 0 ? 84 : bar.intensity == 1 ? 94 : 102;
  if (bar.last) {
    w.Note(bar.step, 16, root, Vel(rng, vel, bar.dyn), 0.98);
    return;
  }
  // Quiet bars share two half notes whatever the style; Walking is let through because it has its
  // own quiet form below.
  if (bar.intensity == 0 && s.bass != BassPart::Walking) {
    w.Note(bar.step, 8, root, Vel(rng, vel, bar.dyn), 0.95);
    w.Note(bar.step + 8, 8, s.bass == BassPart::Pulse ? root : fifth, Vel(rng, vel - 8, bar.dyn), 0.95);
    return;
  }
  switch (s.bass) {
    case BassPart::Pulse: {
      const int line[4] = {root, root, fifth, approach};
      for (int b = 0; b < 4; ++b) w.Note(bar.step + 4 * b, 4, line[b], Vel(rng, vel - (b % 2) * 8, bar.dyn), 0.85);
      if (bar.intensity >= 2) w.Note(bar.step + 6, 2, root + 12, Vel(rng, vel - 14, bar.dyn), 0.7);
      return;
    }
    case BassPart::Walking: {
      if (bar.intensity == 0) {
        w.Note(bar.step, 8, root, Vel(rng, vel, bar.dyn), 0.9);
        w.Note(bar.step + 8, 8, fifth, Vel(rng, vel - 6, bar.dyn), 0.9);
        return;
      }
      // The second beat takes the third or the scale tone just above the root, so repeated chords
      // do not give the same line each time.
      const int line[4] = {root, rng.Chance(0.5) ? third : Key(s, bar.shift, root_pos + 1), fifth, approach};
      for (int b = 0; b < 4; ++b) w.Note(bar.step + 4 * b, 4, line[b], Vel(rng, vel - (b % 2) * 10, bar.dyn), 0.8);
      if (rng.Chance(0.3)) w.Note(bar.step + 14, 2, root + 12, Vel(rng, vel - 16, bar.dyn), 0.7);
      return;
    }
    case BassPart::Driving: {
      for (int e = 0; e < 8; ++e) {
        // In odd bars the octave jump wins over the approach note on the last eighth, so the
        // chromatic lead-in is heard only in even bars.
        const int key = (e == 3 || e == 7) && bar.index % 2 == 1 ? root + 12 : (e == 7 ? approach : root);
        w.Note(bar.step + 2 * e, 2, key, Vel(rng, vel - (e % 2) * 10, bar.dyn), 0.8);
      }
      return;
    }
    case BassPart::OctaveBounce: {
      for (int e = 0; e < 8; ++e) {
        // The order of the tests matters: the last eighth and the fourth are taken out first, and
        // the others alternate between root and octave.
        const int key = e == 7 ? approach : e == 3 ? fifth : (e % 2 ? root + 12 : root);
        w.Note(bar.step + 2 * e, 2, key, Vel(rng, vel - (e % 2) * 12, bar.dyn), 0.75);
      }
      return;
    }
  }
}

void Drums(const Style& s, Writer& w, const Bar& bar, Rng& rng) {
  // Does not look at the fill's limit; callers placing a hit from step 12 on must compare with end
  // themselves.
  auto hit = [&](int at, int key, int vel) { w.Note(bar.step + at, 1, key, Vel(rng, vel, bar.dyn), 1.0); };
  const bool first = bar.index == 0;
  if (bar.last) {
    hit(0, kCrash, 100);
    hit(0, kKick, 100);
    return;
  }
  if (first && bar.intensity >= 1) hit(0, kCrash, 84);
  // A fill closes the section and each group of eight bars: in a section of 16, the bars with
  // index 7 and 15. Quiet sections have none.
  const bool fill = bar.intensity >= 1 && (bar.index + 1 == bar.bars || bar.index % 8 == 7);
  const int end = fill ? 12 : 16;  // the fill takes the last beat
  // Repeats a hit up to the fill, with the accent added on the beats, so the cymbals give way to
  // the toms.
  auto each = [&](int every, int from, int key, int vel, int accent) {
    for (int at = from; at < end; at += every) hit(at, key, vel + (at % 4 == 0 ? accent : 0));
  };
  switch (s.drums) {
    case DrumPart::Creeping:
      if (bar.intensity == 0) {
        hit(0, kLowTom, 70);
        if (bar.index % 2 == 1) hit(10, kLowTom, 56);
        each(8, 4, kPedalHat, 44, 0);
        break;
      }
      hit(0, kKick, 90);
      hit(10, kKick, 76);
      if (end > 8) hit(8, kSideStick, 80);
      each(4, 0, kClosedHat, 50, 8);
      if (bar.intensity >= 2) {
        each(2, 0, kRide, 58, 10);
        hit(6, kKick, 70);
        if (end > 12) hit(12, kFloorTom, 72);
      }
      break;
    case DrumPart::Shuffle:
      each(2, 0, bar.intensity >= 2 ? kRide : kClosedHat, 56, 12);
      hit(0, kKick, 88);
      hit(8, kKick, 80);
      if (bar.intensity >= 1) hit(6, kKick, 62);
      hit(4, bar.intensity == 0 ? kSideStick : kSnare, 78);
      if (end > 12) hit(12, bar.intensity == 0 ? kSideStick : kSnare, 82);
      if (bar.intensity >= 2) {
        hit(4, kClap, 64);
        if (end > 12) hit(12, kClap, 64);
        if (bar.index % 2 == 1 && end > 14) hit(14, kOpenHat, 62);
      }
      break;
    case DrumPart::Rock:
      if (bar.intensity == 0) {
        each(4, 0, kRide, 62, 0);
        hit(0, kKick, 84);
        hit(8, kKick, 72);
        break;
      }
      each(2, 0, bar.intensity >= 2 ? kRide : kClosedHat, 64, 16);
      if (bar.intensity >= 2) {
        // Leaving out the second sixteenth gives 0, 2 and 3 in each beat, the same gallop the
        // power chords play at this intensity.
        for (int at = 0; at < end; ++at)
          if (at % 4 != 1) hit(at, kKick, at % 4 == 0 ? 100 : 78);
      } else {
        // No test against end is needed here, as the last hit is at 10 and a fill begins at 12.
        for (int at : {0, 3, 6, 8, 10}) hit(at, kKick, 96);
      }
      hit(4, kSnare, 104);
      if (end > 12) hit(12, kSnare, 108);
      break;
    case DrumPart::Race:
      each(1, 0, bar.intensity == 0 ? kMaracas : kClosedHat, 46, 0);
      if (bar.intensity == 0) {
        hit(0, kKick, 78);
        hit(8, kKick, 70);
        break;
      }
      // During a fill only the hit at 14 is dropped, as the others fall before step 12.
      for (int at : bar.intensity >= 2 ? std::vector<int>{0, 3, 6, 8, 11, 14} : std::vector<int>{0, 6, 8, 10})
        if (at < end) hit(at, kKick, 94);
      hit(4, kSnare, 100);
      if (end > 12) hit(12, kSnare, 102);
      if (end > 14) hit(14, kOpenHat, 66);
      if (bar.intensity >= 2) {
        hit(4, kTambourine, 70);
        if (end > 12) hit(12, kTambourine, 70);
      }
      break;
  }
  if (fill) {
    static constexpr int kToms[4] = {kHighTom, kMidTom, kLowTom, kFloorTom};
    // The toms descend while the velocity climbs through 84, 88, 92 and 96. Shuffle puts a snare
    // in place of the second and fourth.
    for (int k = 0; k < 4; ++k) hit(12 + k, s.drums == DrumPart::Shuffle && k % 2 ? kSnare : kToms[k], 84 + 4 * k);
  }
}

// Runs before anything is written, since Melody trusts the lengths to keep its bars aligned. Rests
// count by their size, so {6, -2, 8} makes 16 steps. A bad rhythm ends the program with status 1.
void CheckRhythms(const Style& s) {
  auto check = [](const std::vector<std::vector<int>>& list) {
    for (const auto& bar : list) {
      int sum = 0;
      for (int v : bar) sum += std::abs(v);
      if (sum != kStepsPerBar || bar.empty() || bar.back() < 0) {
        std::fprintf(stderr, "composer: a melody rhythm does not fill one bar with a closing note\n");
        std::exit(1);
      }
    }
  };
  check(s.melody_rhythms);
  check(s.cadence_rhythms);
}

// Where each part sits in the mix, in LU from the melody: the tune on top, the drums and bass
// close under it, the harmony further back but never lost.
constexpr double kMelodyLufs = -23.5;
constexpr double kPadDb = -8, kRhythmDb = -6, kBassDb = -5, kDrumsDb = -4;

}  // namespace

double InstrumentLevel(int program) {
  // Measured by rendering each part alone with FluidSynth and TimGM6mb at the game's gain.
  static const std::map<int, double> kLevels{
      {0, -21.1},   // piano (comping)
      {6, -24.0},   // harpsichord (arpeggios)
      {11, -13.5},  // vibraphone
      {29, -15.1},  // overdriven guitar (power chords)
      {30, -9.5},   // distortion guitar (lead)
      {32, -19.0},  // acoustic bass
      {33, -17.2},  // finger bass
      {34, -18.2},  // pick bass
      {46, -11.4},  // orchestral harp (arpeggios)
      {48, -4.5},   // strings (pad)
      {49, -17.8},  // slow strings (pad)
      {50, -14.0},  // synth strings (pad)
      {56, -12.5},  // trumpet
      {68, -10.5},  // oboe
      {71, -14.5},  // clarinet
      {73, -12.5},  // flute
      {75, -11.5},  // pan flute
      {81, -10.5},  // saw lead
  };
  auto it = kLevels.find(program);
  // A program without a measurement takes the piano's level. That includes the -1 of a part left
  // out, whose volume is still computed during the setup.
  return it == kLevels.end() ? kLevels.at(0) : it->second;
}

double DrumLevel(DrumPart drums) {
  switch (drums) {
    case DrumPart::Creeping:
      return -22.8;
    case DrumPart::Shuffle:
      return -21.8;
    case DrumPart::Rock:
      return -15.9;
    case DrumPart::Race:
      return -17.0;
  }
  return -20;
}

// Division by 40 and not 20, because the synthesiser's loudness follows the square of the volume
// controller: -12 dB gives 64, about half of 127. Requests above 0 dB stop at 127, so a part
// cannot be raised past full volume.
int ChannelVolume(double db) { return std::clamp(static_cast<int>(std::lround(127 * std::pow(10.0, db / 40))), 1, 127); }

Song Compose(const SongPlan& plan) {
  const Style& s = plan.style;
  CheckRhythms(s);
  Song song;
  long total_bars = 0;
  for (const Section& sec : plan.sections) total_bars += sec.bars;
  const double quarters = total_bars * kStepsPerBar / 4.0;
  // The tempo follows from the wanted length: 32 bars of 16 steps are 128 quarters, and 60 s over
  // them gives 468750 microseconds each, or 128 beats a minute.
  song.micros_per_quarter = static_cast<uint32_t>(std::lround(plan.seconds * 1e6 / quarters));
  song.end_tick = static_cast<uint32_t>(total_bars * kStepsPerBar * kTicksPerStep);

  MidiTrack conductor(plan.title);
  conductor.TimeSignature(0, 4, 2);
  conductor.KeySignature(0, s.key_sharps, s.minor);
  conductor.Tempo(0, song.micros_per_quarter);
  MidiTrack melody("Lead"), pad("Pad"), rhythm("Rhythm"), bass("Bass"), drums("Drums");

  struct Setup {
    MidiTrack& track;
    int channel, program, volume, pan, reverb;
  };
  const double melody_lufs = kMelodyLufs + plan.trim_db;
  // The gap between the wanted and the measured loudness becomes the volume. With no trim, a flute
  // at -12.5 must fall 11 dB to reach -23.5, which gives 67.
  auto volume = [&](double part_db, double level) { return ChannelVolume(melody_lufs + part_db - level); };
  const int melody_volume = volume(0, InstrumentLevel(s.melody_program));
  const Setup setups[] = {
      {melody, kMelodyCh, s.melody_program, melody_volume, 64, 50},
      {pad, kPadCh, s.pad_program, volume(kPadDb, InstrumentLevel(s.pad_program)), 44, 70},
      {rhythm, kRhythmCh, s.rhythm_program, volume(kRhythmDb, InstrumentLevel(s.rhythm_program)), 84, 40},
      {bass, kBassCh, s.bass_program, volume(kBassDb, InstrumentLevel(s.bass_program)), 64, 20},
      {drums, kDrumCh, -1, volume(kDrumsDb, DrumLevel(s.drums)), 64, 30},
  };
  for (const Setup& u : setups) {
    // The drum channel has -1 here because the percussion part needs no program change.
    if (u.program >= 0) u.track.Program(0, u.channel, u.program);
    // Controllers 7, 10 and 91 are channel volume, pan and reverb send.
    u.track.Control(0, u.channel, 7, u.volume);
    u.track.Control(0, u.channel, 10, u.pan);
    u.track.Control(0, u.channel, 91, u.reverb);
  }

  Writer wm(s, melody, kMelodyCh), wp(s, pad, kPadCh), wr(s, rhythm, kRhythmCh), wb(s, bass, kBassCh),
      wd(s, drums, kDrumCh);
  // Shared by the lead's velocities and all the other parts, so leaving one part out also changes
  // the random choices of those that follow.
  Rng rng(s.seed);
  long step = 0;
  for (size_t si = 0; si < plan.sections.size(); ++si) {
    const Section& sec = plan.sections[si];
    // Meta event 6 is a marker, which SongSections later reads back to find where the sections
    // begin.
    conductor.Text(static_cast<uint32_t>(step * kTicksPerStep), 0x06, sec.name);
    if (s.melody_alt_program >= 0) {
      // The second lead comes in at the level of the first.
      const int program = sec.alt_lead ? s.melody_alt_program : s.melody_program;
      melody.Program(static_cast<uint32_t>(step * kTicksPerStep), kMelodyCh, program);
      melody.Control(static_cast<uint32_t>(step * kTicksPerStep), kMelodyCh, 7, volume(0, InstrumentLevel(program)));
    }
    std::vector<Bar> bars;
    for (int b = 0; b < sec.bars; ++b) {
      const int chord = sec.chords[b % sec.chords.size()];
      int next = sec.chords[(b + 1) % sec.chords.size()];
      // The bass leads into the next chord, so a section's last bar must look at the following
      // section's first chord instead of wrapping to its own.
      if (b + 1 == sec.bars && si + 1 < plan.sections.size()) next = plan.sections[si + 1].chords[0];
      const bool last = si + 1 == plan.sections.size() && b + 1 == sec.bars;
      // The fade of an ending falls by about 6 dB. Between a sparse section and a fuller one
      // the sparse one swells over its last two bars and the full one grows in over its first
      // two, so the level climbs like a crescendo instead of jumping.
      double dyn = sec.fade ? 1.0 - 0.3 * b / sec.bars : 1.0;
      // At either end of the song the missing neighbour counts as equally intense, so no swell is
      // added there.
      const int before = si > 0 ? plan.sections[si - 1].intensity : sec.intensity;
      const int after = si + 1 < plan.sections.size() ? plan.sections[si + 1].intensity : sec.intensity;
      // The last two bars get factors of 1.06 and 1.12.
      if (after > sec.intensity && b + 2 >= sec.bars) dyn *= 1.0 + 0.06 * (b + 3 - sec.bars);
      // The first two bars get 0.88 and 0.94. A section between a sparser and a fuller one can
      // have both ramps.
      if (before < sec.intensity && b < 2) dyn *= 0.88 + 0.06 * b;
      bars.push_back({step + b * kStepsPerBar, chord, next, sec.shift, sec.intensity, b, sec.bars, dyn, last});
    }
    // The lead needs the section's bars all at once because it thinks in phrases of four; the
    // other parts are written bar by bar.
    if (sec.melody && s.melody_program >= 0) Melody(s, wm, sec, bars, si, rng);
    for (const Bar& bar : bars) {
      // The lead ends on the tonic nearest the middle of its range, even when the final section
      // has no melody.
      if (bar.last && s.melody_program >= 0)
        wm.Note(bar.step, 16, Key(s, bar.shift, RootNear(s, bar.shift, 0, (s.melody_low + s.melody_high) / 2)),
                Vel(rng, 70, bar.dyn), 0.98);
      if (s.pad_program >= 0) Pad(s, wp, bar, rng);
      if (s.rhythm_program >= 0) Rhythm(s, wr, bar, rng);
      Bass(s, wb, bar, rng);
      Drums(s, wd, bar, rng);
    }
    step += static_cast<long>(sec.bars) * kStepsPerBar;
  }
  // The conductor must stay first, as SongSections looks for tempo and markers in the first track
  // only. The writers refer to these tracks, so nothing may be written after the moves.
  song.tracks = {std::move(conductor), std::move(melody), std::move(pad),
                 std::move(rhythm),    std::move(bass),   std::move(drums)};
  return song;
}

}  // namespace composer
