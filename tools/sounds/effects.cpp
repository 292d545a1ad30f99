#include "effects.h"

#include <array>

namespace effects {
namespace {

using dsp::Biquad;
using dsp::Buffer;
using dsp::Noise;
using dsp::Phase;
using dsp::Samples;
using Kind = dsp::Biquad::Kind;

double NoteFreq(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One chicken syllable: a buzzy glottal source through two beak-and-throat formants.
// The pitch glides from f_start to f_end; formants open from form_lo to form_hi.
Buffer Cluck(double dur, double f_start, double f_end, double form_lo, double form_hi, uint32_t seed) {
  Buffer out(Samples(dur, kRate));
  Noise noise(seed);
  Phase src;
  Biquad f1, f2, f3;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double u = t / dur;
    const double f0 = f_start * std::pow(f_end / f_start, u) * (1 + 0.03 * std::sin(dsp::kTwoPi * 31 * t));
    const double form = form_lo + (form_hi - form_lo) * std::sin(dsp::kPi * std::min(1.0, u * 1.4));
    f1.Set(Kind::BandPass, form, 4, kRate);
    f2.Set(Kind::BandPass, form * 2.3, 6, kRate);
    f3.Set(Kind::BandPass, 3400, 3, kRate);
    const double x = src.Saw(f0, kRate) + 0.25 * noise.White();
    const double env = std::min(1.0, t / 0.004) * std::pow(std::max(0.0, 1 - u), 1.5);
    out[i] = static_cast<float>(env * (f1.Run(x) + 0.7 * f2.Run(x) + 0.3 * f3.Run(x)));
  }
  dsp::Fade(out, 0.0, 0.01, kRate);
  return out;
}

// A low sine that drops in pitch: the body of thuds and blasts.
Buffer Thump(double dur, double f_start, double f_end, double tau) {
  Buffer out(Samples(dur, kRate));
  Phase ph;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double f = f_end + (f_start - f_end) * std::exp(-t / (tau * 0.5));
    out[i] = static_cast<float>(ph.Sine(f, kRate) * dsp::AttackDecay(t, 0.002, tau));
  }
  dsp::Fade(out, 0.0, 0.01, kRate);
  return out;
}

// Noise through a low-pass whose cutoff falls as the blast dies away, with crackle.
Buffer Blast(double dur, double cutoff_start, double cutoff_end, double tau, double crackle, uint32_t seed) {
  Buffer out(Samples(dur, kRate));
  Noise noise(seed);
  Biquad lp, lp2;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double cut = cutoff_end + (cutoff_start - cutoff_end) * std::exp(-t / (tau * 0.6));
    lp.Set(Kind::LowPass, cut, 0.9, kRate);
    lp2.Set(Kind::LowPass, cut * 1.5, 0.7, kRate);
    double x = 0.6 * noise.White() + 0.8 * noise.Brown();
    // Sparse pops of debris, rarer as the blast fades.
    if (noise.Unit() < crackle * std::exp(-t / (tau * 1.5))) x += 6 * noise.White();
    out[i] = static_cast<float>(lp2.Run(lp.Run(x)) * dsp::AttackDecay(t, 0.004, tau));
  }
  dsp::Fade(out, 0.0, 0.01, kRate);
  return out;
}

// A brassy note: sawtooth through a low-pass that opens on the attack, with light vibrato.
Buffer BrassNote(double midi, double dur, double vib_depth) {
  Buffer out(Samples(dur, kRate));
  Phase a, b, vib;
  Biquad lp;
  const double f = NoteFreq(midi);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double v = 1 + vib_depth * std::min(1.0, t / 0.3) * vib.Sine(5.5, kRate);
    const double env = std::min(1.0, t / 0.015) * (0.75 + 0.25 * std::exp(-t / 0.08)) * std::min(1.0, (dur - t) / 0.06);
    lp.Set(Kind::LowPass, f * (2.5 + 5 * env), 0.8, kRate);
    const double x = a.Saw(f * v, kRate) + 0.5 * b.Saw(f * v * 1.004, kRate);
    out[i] = static_cast<float>(lp.Run(x) * env);
  }
  return out;
}

// A bell-like chime: a few inharmonic partials decaying at different rates.
Buffer Chime(double freq, double dur, double tau) {
  Buffer out(Samples(dur, kRate));
  constexpr std::array<double, 4> ratio{1.0, 2.01, 3.02, 4.23};
  constexpr std::array<double, 4> gain{1.0, 0.5, 0.25, 0.15};
  std::array<Phase, 4> ph{};
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    double x = 0;
    for (size_t k = 0; k < ratio.size(); ++k)
      x += gain[k] * ph[k].Sine(freq * ratio[k], kRate) * std::exp(-t / (tau / (1 + k)));
    out[i] = static_cast<float>(x * std::min(1.0, t / 0.002));
  }
  dsp::Fade(out, 0.0, 0.01, kRate);
  return out;
}

// The mid-band part of an impact, what small speakers still play: noise through two
// resonances that fall a little in pitch, with a few crackles and a hard, gritty edge.
Buffer Crunch(double dur, double centre, double tau, uint32_t seed) {
  Buffer out(Samples(dur, kRate));
  Noise noise(seed);
  Biquad lo, hi;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double fall = 1 - 0.25 * std::min(1.0, t / dur);
    lo.Set(Kind::BandPass, centre * fall, 1.4, kRate);
    hi.Set(Kind::BandPass, centre * 2.7 * fall, 2.0, kRate);
    double x = noise.White();
    if (noise.Unit() < 0.02) x *= 5;
    const double y = lo.Run(x) + 0.6 * hi.Run(x);
    out[i] = static_cast<float>(std::tanh(2.5 * y) * dsp::AttackDecay(t, 0.0008, tau));
  }
  dsp::Fade(out, 0.0, 0.01, kRate);
  return out;
}

// A struck hull: a few damped, inharmonic modes in the middle of the range.
Buffer Knock(double freq, double dur, double tau) {
  Buffer out(Samples(dur, kRate));
  constexpr std::array<double, 3> ratio{1.0, 1.71, 2.63};
  constexpr std::array<double, 3> gain{1.0, 0.6, 0.35};
  std::array<Phase, 3> ph{};
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    double x = 0;
    for (size_t k = 0; k < ratio.size(); ++k) x += gain[k] * ph[k].Sine(freq * ratio[k], kRate) * std::exp(-t / (tau / (1 + 0.5 * k)));
    out[i] = static_cast<float>(std::tanh(1.5 * x) * std::min(1.0, t / 0.0005));
  }
  dsp::Fade(out, 0.0, 0.01, kRate);
  return out;
}

}  // namespace

Buffer Chicken() {
  // "buk ... buk-buk ... ba-GAWK!": three clucks and the indignant squawk.
  Buffer out;
  dsp::MixInto(out, Cluck(0.07, 620, 480, 900, 1300, 11), Samples(0.00, kRate));
  dsp::MixInto(out, Cluck(0.06, 600, 470, 900, 1250, 12), Samples(0.22, kRate));
  dsp::MixInto(out, Cluck(0.06, 640, 500, 950, 1300, 13), Samples(0.34, kRate));
  dsp::MixInto(out, Cluck(0.09, 560, 520, 850, 1200, 14), Samples(0.56, kRate));
  dsp::MixInto(out, Cluck(0.42, 700, 820, 1000, 1900, 15), Samples(0.68, kRate), 1.2);
  out.resize(out.size() + Samples(0.05, kRate), 0.0f);
  return out;
}

Buffer Bomb() {
  Buffer out = Blast(2.1, 6000, 140, 0.55, 0.004, 21);
  dsp::MixInto(out, Thump(1.4, 110, 32, 0.45), 0, 1.4);
  // A second, later rumble: the shock rolling back off the walls.
  dsp::MixInto(out, Blast(1.5, 900, 120, 0.5, 0.0, 22), Samples(0.35, kRate), 0.5);
  // The crack of the blast and its debris, for speakers that have no bass.
  dsp::MixInto(out, Crunch(1.2, 900, 0.28, 23), 0, 0.9);
  dsp::MixInto(out, Crunch(0.8, 1600, 0.12, 24), Samples(0.05, kRate), 0.5);
  out.resize(Samples(2.1, kRate));
  return out;
}

Buffer Rocket() {
  Buffer out = Blast(0.42, 5000, 300, 0.16, 0.01, 31);
  dsp::MixInto(out, Thump(0.3, 170, 55, 0.08), 0, 0.6);
  dsp::MixInto(out, Crunch(0.4, 1100, 0.14, 32), 0, 1.1);
  out.resize(Samples(0.42, kRate));
  return out;
}

Buffer Ufo() {
  // A warbling tone sliding down: something being drained away.
  Buffer out(Samples(0.3, kRate));
  Phase tone, wob, ring;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double f = 1100 * std::pow(0.55, t / 0.3) + 180 * wob.Sine(28, kRate);
    const double x = tone.Sine(f, kRate) * (0.7 + 0.3 * ring.Sine(f * 0.5, kRate));
    out[i] = static_cast<float>(x);
  }
  dsp::Fade(out, 0.01, 0.04, kRate);
  return out;
}

Buffer Bump() {
  Buffer out = Thump(0.28, 140, 48, 0.06);
  for (float& v : out) v *= 0.7f;
  Noise noise(41);
  Biquad lp;
  lp.Set(Kind::LowPass, 1200, 0.7, kRate);
  for (size_t i = 0; i < Samples(0.08, kRate); ++i) {
    const double t = i / kRate;
    out[i] += static_cast<float>(0.8 * lp.Run(noise.White()) * std::exp(-t / 0.008));
  }
  // The hull's knock and a scrape: what is heard of a bump on small speakers.
  dsp::MixInto(out, Knock(420, 0.2, 0.035), 0, 0.7);
  dsp::MixInto(out, Crunch(0.12, 1300, 0.02, 42), 0, 0.6);
  return out;
}

Buffer Laser() {
  // A falling zap with a mains-like buzz and electric crackle.
  Buffer out(Samples(0.45, kRate));
  Phase a, b, buzz;
  Noise noise(51);
  Biquad bp, top;
  top.Set(Kind::LowPass, 8000, 0.7, kRate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double f = 300 + 2600 * std::exp(-t / 0.09);
    bp.Set(Kind::BandPass, 3000, 1.5, kRate);
    const double crackle = noise.Unit() < 0.05 ? noise.White() : 0.0;
    const double x = 0.6 * a.Square(f, kRate, 0.3) + 0.4 * b.Saw(f * 1.5, kRate);
    const double am = 0.65 + 0.35 * buzz.Square(60, kRate);
    out[i] = static_cast<float>(top.Run(x * am + 1.5 * bp.Run(crackle)) * dsp::AttackDecay(t, 0.003, 0.16));
  }
  dsp::Fade(out, 0.0, 0.03, kRate);
  return out;
}

Buffer WellDone() {
  // Rising arpeggio of C major on bright brass, then a held chord with a chime on top.
  Buffer out;
  const std::array<double, 4> run{72, 76, 79, 84};
  for (size_t k = 0; k < run.size(); ++k)
    dsp::MixInto(out, BrassNote(run[k], 0.16, 0.0), Samples(0.11 * k, kRate), 0.8);
  const size_t hold = Samples(0.44, kRate);
  for (double n : {72.0, 76.0, 79.0, 84.0}) dsp::MixInto(out, BrassNote(n, 1.05, 0.012), hold, 0.5);
  dsp::MixInto(out, Chime(NoteFreq(96), 1.0, 0.5), hold, 0.35);
  dsp::MixInto(out, Chime(NoteFreq(100), 0.9, 0.4), hold + Samples(0.08, kRate), 0.25);
  dsp::Fade(out, 0.0, 0.1, kRate);
  return out;
}

Buffer Damage() {
  // Metal crumpling (noise through clashing resonances, gritty) and then the blast.
  Buffer out(Samples(0.35, kRate));
  Noise noise(61);
  std::array<Biquad, 4> res{};
  constexpr std::array<double, 4> freqs{430, 1170, 2290, 3710};
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double burst = noise.Unit() < 0.3 ? noise.White() : 0.0;
    double x = 0;
    for (size_t k = 0; k < res.size(); ++k) {
      res[k].Set(Kind::BandPass, freqs[k] * (1 - 0.4 * t), 12, kRate);
      x += res[k].Run(burst);
    }
    const double grit = std::round(x * 6) / 6;  // a little bit-crush for the crunch
    out[i] = static_cast<float>(2.5 * grit * dsp::AttackDecay(t, 0.002, 0.12));
  }
  dsp::Fade(out, 0.0, 0.1, kRate);
  dsp::MixInto(out, Blast(1.5, 5000, 160, 0.4, 0.006, 62), Samples(0.12, kRate), 1.1);
  dsp::MixInto(out, Thump(1.0, 120, 35, 0.3), Samples(0.12, kRate), 1.2);
  dsp::MixInto(out, Crunch(0.9, 800, 0.2, 63), Samples(0.12, kRate), 0.8);
  return out;
}

Buffer Door() {
  // A motor hum and a rising swish as the panel slides, ending in a soft clunk.
  const double slide = 0.7;
  Buffer out(Samples(slide, kRate));
  Noise noise(71);
  Phase motor;
  Biquad bp, lp, dark;
  lp.Set(Kind::LowPass, 400, 0.7, kRate);
  dark.Set(Kind::LowPass, 2500, 0.7, kRate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double u = t / slide;
    bp.Set(Kind::BandPass, 400 + 900 * u, 3, kRate);
    const double env = std::min(1.0, t / 0.08) * std::min(1.0, (slide - t) / 0.12);
    const double hum = lp.Run(motor.Saw(70 + 25 * u, kRate));
    out[i] = static_cast<float>(env * (0.9 * dark.Run(bp.Run(noise.White())) + 0.35 * hum));
  }
  dsp::MixInto(out, Thump(0.25, 200, 70, 0.05), Samples(slide - 0.04, kRate), 1.0);
  dsp::MixInto(out, Blast(0.12, 2500, 600, 0.02, 0.0, 72), Samples(slide - 0.04, kRate), 0.6);
  dsp::MixInto(out, Knock(330, 0.25, 0.05), Samples(slide - 0.04, kRate), 0.6);
  return out;
}

Buffer Repair() {
  // Ratchet clicks of a wrench, then a rising power-up tone.
  Buffer out;
  for (int k = 0; k < 6; ++k) {
    Buffer tick(Samples(0.02, kRate));
    Noise noise(81 + k);
    Biquad bp;
    bp.Set(Kind::BandPass, 2500 + 150 * k, 4, kRate);
    for (size_t i = 0; i < tick.size(); ++i)
      tick[i] = static_cast<float>(bp.Run(noise.White()) * std::exp(-(i / kRate) / 0.004) * 3);
    dsp::MixInto(out, tick, Samples(0.05 * k, kRate));
  }
  const double rise = 0.65;
  Buffer tone(Samples(rise, kRate));
  Phase a, b;
  for (size_t i = 0; i < tone.size(); ++i) {
    const double t = i / kRate;
    const double u = t / rise;
    // Steps in semitones over a smooth glide: a "charging" feel.
    const double semis = std::floor(u * 16) + 0.3 * (u * 16 - std::floor(u * 16));
    const double f = NoteFreq(60 + semis * 1.5);
    const double env = std::min(1.0, t / 0.02) * std::min(1.0, (rise - t) / 0.08);
    tone[i] = static_cast<float>(env * (0.5 * a.Square(f, kRate, 0.25) + 0.5 * b.Triangle(f * 2, kRate)));
  }
  dsp::MixInto(out, tone, Samples(0.3, kRate), 0.6);
  return out;
}

Buffer Shield() {
  // A cloud of high partials with slow, staggered tremolo and a gentle upward drift.
  const double dur = 1.3;
  Buffer out(Samples(dur, kRate));
  constexpr std::array<double, 6> base{1320, 1580, 1980, 2380, 2960, 3560};
  std::array<Phase, 6> ph{};
  std::array<Phase, 6> trem{};
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double drift = 1 + 0.12 * t / dur;
    double x = 0;
    for (size_t k = 0; k < base.size(); ++k) {
      const double tr = 0.5 + 0.5 * trem[k].Sine(6 + 1.7 * k, kRate);
      x += ph[k].Sine(base[k] * drift, kRate) * tr / (1 + 0.3 * k);
    }
    const double env = std::min(1.0, t / 0.12) * std::exp(-std::max(0.0, t - 0.3) / 0.35);
    out[i] = static_cast<float>(x * env);
  }
  dsp::Fade(out, 0.0, 0.05, kRate);
  return out;
}

Buffer Pick() {
  Buffer out;
  const std::array<std::pair<double, double>, 2> notes{{{88, 0.06}, {95, 0.13}}};
  size_t at = 0;
  for (auto [midi, dur] : notes) {
    Buffer n(Samples(dur, kRate));
    Phase a, b;
    for (size_t i = 0; i < n.size(); ++i) {
      const double t = i / kRate;
      const double env = std::min(1.0, t / 0.003) * std::exp(-t / (dur * 0.6));
      n[i] =
          static_cast<float>(env * (0.6 * a.Square(NoteFreq(midi), kRate) + 0.4 * b.Sine(NoteFreq(midi + 12), kRate)));
    }
    dsp::MixInto(out, n, at);
    at += n.size();
  }
  dsp::Fade(out, 0.0, 0.01, kRate);
  return out;
}

Buffer Peep() {
  Buffer out(Samples(0.14, kRate));
  Phase a, b;
  // A sine with a little third harmonic: piercing but not harsh.
  for (float& s : out) s = static_cast<float>(0.85 * a.Sine(2000, kRate) + 0.2 * b.Sine(6000, kRate));
  dsp::Fade(out, 0.003, 0.02, kRate);
  return out;
}

Buffer Click() {
  // A tick with a short glassy ring after it, long enough to be heard over the menu's song.
  Buffer out(Samples(0.05, kRate));
  Noise noise(91);
  Biquad bp;
  bp.Set(Kind::BandPass, 4000, 2, kRate);
  Phase ping;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    out[i] = static_cast<float>(std::exp(-t / 0.004) * 1.5 * bp.Run(noise.White()) +
                                std::exp(-t / 0.014) * 0.6 * ping.Sine(3200, kRate));
  }
  dsp::Fade(out, 0.0005, 0.005, kRate);
  return out;
}

Buffer EasterTune() {
  // A chicken choir clucks a silly little tune over an oom-pah bass.
  const double beat = 0.18;
  // (midi note, beats); 0 is a rest.
  const std::array<std::pair<int, double>, 24> tune{
      {{72, 1}, {72, 1}, {74, 1}, {76, 1}, {72, 1}, {0, 1},  {67, 2}, {69, 1}, {69, 1}, {71, 1}, {72, 1}, {74, 2},
       {67, 2}, {72, 1}, {74, 1}, {76, 1}, {77, 1}, {79, 2}, {76, 1}, {74, 1}, {72, 1}, {67, 1}, {72, 2}}};
  Buffer out;
  double at = 0;
  uint32_t seed = 100;
  for (auto [note, beats] : tune) {
    if (note > 0) {
      const double f = NoteFreq(note);
      const double dur = std::min(0.9 * beats * beat, 0.3);
      dsp::MixInto(out, Cluck(dur, f * 1.08, f * 0.96, 900, 1500, seed++), Samples(at, kRate), 1.0);
      // A second hen a fifth below, a hair late: the choir.
      dsp::MixInto(out, Cluck(dur, f * 0.75, f * 0.7, 850, 1300, seed++), Samples(at + 0.012, kRate), 0.5);
    }
    at += beats * beat;
  }
  // Oom-pah: root on the beat, chord on the off-beat, one chord a bar (4 beats).
  const std::array<int, 7> roots{48, 43, 48, 43, 48, 53, 48};
  for (size_t bar = 0; bar < roots.size(); ++bar) {
    for (int half = 0; half < 2; ++half) {
      const double t0 = (bar * 4 + half * 2) * beat;
      dsp::MixInto(out, BrassNote(roots[bar], 0.2, 0.0), Samples(t0, kRate), 0.35);
      for (int k : {12, 16, 19})
        dsp::MixInto(out, BrassNote(roots[bar] + k, 0.12, 0.0), Samples(t0 + beat, kRate), 0.12);
    }
  }
  // A proud final squawk.
  dsp::MixInto(out, Cluck(0.5, 700, 880, 1000, 2000, seed), Samples(at + 0.1, kRate), 1.2);
  out.resize(out.size() + Samples(0.1, kRate), 0.0f);
  dsp::Fade(out, 0.0, 0.1, kRate);
  return out;
}

Buffer VoiceJingle(double base_freq, int syllables, uint32_t seed) {
  Buffer out;
  Noise pick(seed);
  for (int s = 0; s < syllables; ++s) {
    const double f = base_freq * (1 + 0.3 * pick.Unit());
    const double lo = 500 + 400 * pick.Unit();
    dsp::MixInto(out, Cluck(0.14, f * 1.1, f * 0.9, lo, lo * 2.2, seed + s), Samples(0.16 * s, kRate), 0.8);
  }
  dsp::MixInto(out, Pick(), Samples(0.16 * syllables, kRate), 0.5);
  return out;
}

}  // namespace effects
