#include "sound/limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

Limiter::Limiter(int channels, double rate, double ceilingDb, double makeup)
    : channels_(std::max(1, channels)),
      ceiling_(32768.0 * std::pow(10.0, ceilingDb / 20.0)),
      makeup_(makeup),
      // After a peak the gain comes back to full with a time constant of 60 ms.
      release_(std::exp(-1.0 / (0.06 * rate))),
      delay_(size_t(kLookahead) * channels_, 0),
      need_(kLookahead, 1.0),
      smooth_(kLookahead, 1.0),
      smoothSum_(kLookahead),
      wholeMakeup_(makeup == std::floor(makeup) && makeup >= 1 && makeup <= 64 ? int(makeup) : 0) {
  const char* v = std::getenv("ORVANTO_MIX_LOG");
  log_ = v && *v && std::strcmp(v, "0") != 0;
}

Limiter::~Limiter() {
  if (log_)
    std::fprintf(stderr,
                 "mix limiter: engaged %ld times, %ld of %ld frames limited (%.3f %%), deepest %.1f dB, "
                 "%ld came in clipped\n",
                 engagements_, limited_, seen_, seen_ ? 100.0 * limited_ / seen_ : 0.0, DeepestDb(), clipped_);
}

double Limiter::DeepestDb() const { return 20 * std::log10(deepest_); }

void Limiter::Run(int16_t* samples, int frames) {
  for (int f = 0; f < frames; ++f) {
    int16_t* frame = samples + size_t(f) * channels_;
    int in = 0;
    for (int c = 0; c < channels_; ++c) in = std::max(in, std::abs(int(frame[c])));
    const double peak = in * makeup_;
    // Mostly the mix is quiet: no frame of the look-ahead needs a lower gain, none of the
    // gains that are averaged is below full, and this frame needs none either. Then the frame
    // goes out at the full make-up, as the steps below would give it.
    if (reducing_ == 0 && softened_ == 0 && held_ == 1.0 && wholeMakeup_ > 0 && smoothSum_ / kLookahead >= 1.0 &&
        peak <= ceiling_) {
      clipped_ += in >= 32767;
      int16_t* old = &delay_[size_t((at_ + 1) % kLookahead) * channels_];
      int16_t* slot = &delay_[size_t(at_) * channels_];
      for (int c = 0; c < channels_; ++c) {
        const int16_t o = c < 8 ? int16_t(std::clamp(old[c] * wholeMakeup_, -32768, 32767)) : frame[c];
        slot[c] = frame[c];
        frame[c] = o;
      }
      at_ = (at_ + 1) % kLookahead;
      ++seen_;
      limiting_ = false;
      continue;
    }
    const double need = peak > ceiling_ ? ceiling_ / peak : 1.0;
    reducing_ += int(need < 1.0) - int(need_[at_] < 1.0);
    need_[at_] = need;
    clipped_ += in >= 32767;
    // The smallest gain any frame in the look-ahead needs, let go of slowly once passed; its
    // average over the look-ahead reaches that gain by the time the loud frame comes out.
    // (Mostly no frame of the look-ahead needs any: then nothing is searched.)
    const double lowest = reducing_ > 0 ? *std::min_element(need_.begin(), need_.end()) : 1.0;
    held_ = std::min(lowest, 1.0 - (1.0 - held_) * release_);
    smoothSum_ += held_ - smooth_[at_];
    softened_ += int(held_ < 1.0) - int(smooth_[at_] < 1.0);
    smooth_[at_] = held_;
    if (softened_ == 0) smoothSum_ = kLookahead;  // every gain is full again: no rounding left over
    const double level = std::min(1.0, smoothSum_ / kLookahead);
    const double gain = level * makeup_;
    // Out goes the oldest frame of the delay, and the new one takes its place.
    int16_t* old = &delay_[size_t((at_ + 1) % kLookahead) * channels_];
    int16_t* slot = &delay_[size_t(at_) * channels_];
    int16_t out[8];
    const int n = std::min(channels_, 8);
    if (level == 1.0 && wholeMakeup_ > 0) {  // the same as rounding, without it
      for (int c = 0; c < n; ++c) out[c] = int16_t(std::clamp(old[c] * wholeMakeup_, -32768, 32767));
    } else {
      for (int c = 0; c < n; ++c) out[c] = int16_t(std::clamp(std::lround(old[c] * gain), -32768L, 32767L));
    }
    std::memcpy(slot, frame, sizeof(int16_t) * channels_);
    std::memcpy(frame, out, sizeof(int16_t) * n);
    at_ = (at_ + 1) % kLookahead;
    ++seen_;
    const bool limiting = level < 0.9999;
    engagements_ += limiting && !limiting_;
    limiting_ = limiting;
    if (limiting) {
      ++limited_;
      deepest_ = std::min(deepest_, level);
    }
  }
}

void Limiter::PostMix(void* self, uint8_t* stream, int bytes) {
  auto* l = static_cast<Limiter*>(self);
  l->Run(reinterpret_cast<int16_t*>(stream), bytes / int(sizeof(int16_t)) / l->channels_);
}

}  // namespace plat
