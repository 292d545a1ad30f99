#pragma once
// The last guard on the final mix: a look-ahead peak limiter that holds every sample at or
// under its ceiling. The sounds and songs are levelled so that it seldom has work to do; it
// counts how often it does, and ORVANTO_MIX_LOG=1 prints that when the sound device closes.
#include <cstdint>
#include <vector>

namespace plat {

class Limiter {
 public:
  static constexpr int kLookahead = 64;  // frames, 1.5 ms at 44.1 kHz
  static constexpr double kCeilingDb = -1.2;
  // makeup: the gain the input is given first (the mixer sums its sources that much lower,
  // for headroom); the ceiling holds on what comes out.
  Limiter(int channels, double rate, double ceilingDb = kCeilingDb, double makeup = 1.0);
  ~Limiter();
  // Limits interleaved 16-bit frames in place; the output lags the input by kLookahead - 1 frames.
  void Run(int16_t* samples, int frames);
  // SDL_mixer's post-mix hook.
  static void PostMix(void* self, uint8_t* stream, int bytes);

  long FramesSeen() const { return seen_; }
  long FramesLimited() const { return limited_; }
  // Times the gain left full: each loud moment the guard caught, its release tail included.
  long Engagements() const { return engagements_; }
  // Frames that reached the limiter already at full scale: the mixer's sum had overflowed
  // (with a make-up of 2, the sources together had reached +6 dBFS).
  long FramesClipped() const { return clipped_; }
  double DeepestDb() const;

 private:
  int channels_;
  double ceiling_, makeup_, release_;
  std::vector<int16_t> delay_;   // kLookahead frames of input, a ring
  std::vector<double> need_;     // the gain each of those frames needs, same ring
  std::vector<double> smooth_;   // the released gains the output is averaged from, a ring
  double smoothSum_ = 0, held_ = 1, deepest_ = 1;
  int wholeMakeup_;   // the make-up as a whole number, 0 when it is none
  int reducing_ = 0;  // frames in the look-ahead that need their gain lowered
  int softened_ = 0;  // gains in smooth_ under full
  int at_ = 0;
  long seen_ = 0, limited_ = 0, clipped_ = 0, engagements_ = 0;
  bool log_ = false;
  bool limiting_ = false;  // the last frame went out under full gain
};

}  // namespace plat
