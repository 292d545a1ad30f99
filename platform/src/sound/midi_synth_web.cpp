// The page's songs: there is no synthesiser in the browser, so each song was rendered at build
// time with the desktop's synthesiser settings and stored as Ogg Vorbis beside its MIDI file
// (SONG.mid plays SONG.ogg). The MCI verbs keep their meaning: "play" goes on where "stop"
// paused the song, with the same fades; a song whose rendering is missing plays silent.
// Decoded by SDL_mixer's own stb_vorbis as the device pulls the samples, and brought to the
// device's rate (the browser's audio context chooses it) by linear interpolation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "sound/midi_synth.h"

#include <SDL.h>

// SDL_mixer's stb_vorbis reads through SDL's streams (its memory reader is left out).
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_SDL 1
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis/stb_vorbis.h>

namespace plat {

// The song that plays: its Ogg Vorbis bytes and their decoder.
class SongEngine {
 public:
  explicit SongEngine(Bytes ogg, int rate) : ogg_(std::move(ogg)), rate_(rate) {
    int error = 0;
    if (SDL_RWops* in = SDL_RWFromConstMem(ogg_.data(), int(ogg_.size())))
      v_ = stb_vorbis_open_rwops(in, 1, &error, nullptr);
    if (!v_) return;
    const stb_vorbis_info info = stb_vorbis_get_info(v_);
    channels_ = std::clamp(info.channels, 1, 2);
    step_ = double(info.sample_rate) / double(rate_);
  }
  ~SongEngine() {
    if (v_) stb_vorbis_close(v_);
  }
  SongEngine(const SongEngine&) = delete;
  SongEngine& operator=(const SongEngine&) = delete;
  bool Ok() const { return v_ != nullptr; }
  bool Finished() const { return done_; }

  // `frames` stereo frames at the device's rate; silence after the song's end.
  void Pull(int16_t* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
      while (at_ + 1.0 >= double(have_) && !done_) Decode();
      if (at_ + 1.0 >= double(have_)) {
        std::fill(stereo + 2 * i, stereo + 2 * frames, int16_t(0));
        return;
      }
      const size_t k = size_t(at_);
      const double f = at_ - double(k);
      for (int c = 0; c < 2; ++c) {
        const double a = buf_[2 * k + size_t(c)], b = buf_[2 * (k + 1) + size_t(c)];
        stereo[2 * i + c] = int16_t(std::lround(a + (b - a) * f));
      }
      at_ += step_;
    }
  }

 private:
  // The next block of the song, after the last decoded frame (kept: the next one interpolates
  // from it).
  void Decode() {
    const size_t keep = have_ > 0 ? 1 : 0;
    if (keep) {
      buf_[0] = buf_[2 * (have_ - 1)];
      buf_[1] = buf_[2 * (have_ - 1) + 1];
      at_ -= double(have_ - 1);
    }
    constexpr int kBlock = 4096;
    buf_.resize(2 * (keep + kBlock));
    std::vector<int16_t> in(size_t(kBlock) * size_t(channels_));
    const int got = stb_vorbis_get_samples_short_interleaved(v_, channels_, in.data(), int(in.size()));
    if (got <= 0) done_ = true;
    for (int i = 0; i < std::max(got, 0); ++i) {
      buf_[2 * (keep + size_t(i))] = in[size_t(i * channels_)];
      buf_[2 * (keep + size_t(i)) + 1] = in[size_t(i * channels_ + channels_ - 1)];
    }
    have_ = keep + size_t(std::max(got, 0));
  }

  Bytes ogg_;
  stb_vorbis* v_ = nullptr;
  int rate_ = 44100, channels_ = 2;
  double step_ = 1.0, at_ = 0.0;  // source frames per device frame; the position in buf_
  std::vector<int16_t> buf_;      // decoded stereo frames
  size_t have_ = 0;
  bool done_ = false;
};

namespace {

constexpr double kFadeOutSeconds = 0.12, kFadeInSeconds = 0.01;

std::string OggBeside(const std::string& midi) {
  const size_t dot = midi.find_last_of('.'), slash = midi.find_last_of('/');
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? midi.substr(0, dot) : midi;
  return base + ".ogg";
}

}  // namespace

MidiSynth::MidiSynth(std::string soundFont, int sampleRate, std::string cacheFolder)
    : soundFont_(std::move(soundFont)), cacheFolder_(std::move(cacheFolder)), rate_(std::max(8000, sampleRate)) {}

MidiSynth::~MidiSynth() = default;

MidiSynth::Rendering::~Rendering() = default;

bool MidiSynth::Open(const std::string& alias, const std::string& path) {
  if (songs_.count(alias)) return false;
  auto bytes = ReadFileBytes(path);
  if (!bytes || bytes->size() < 14 || std::memcmp(bytes->data(), "MThd", 4) != 0) return false;
  Song s;
  s.path = OggBeside(path);
  songs_.emplace(alias, std::move(s));
  return true;
}

void MidiSynth::Play(const std::string& alias) {
  auto it = songs_.find(alias);
  if (it == songs_.end()) return;
  if (alias == current_ && paused_ && live_) {
    paused_ = false;
    fadeOut_ = 0;
    fadeIn_ = int(kFadeInSeconds * rate_);
    return;
  }
  current_ = alias;
  paused_ = false;
  fadeOut_ = 0;
  fadeIn_ = 0;
  live_.reset();
  auto ogg = ReadFileBytes(it->second.path);
  if (!ogg) return;  // not rendered for the page: this song is silent
  auto engine = std::make_unique<SongEngine>(std::move(*ogg), rate_);
  if (engine->Ok()) live_ = std::move(engine);
}

void MidiSynth::Stop(const std::string& alias) {
  if (alias != current_ || !live_ || paused_) return;
  paused_ = true;
  fadeIn_ = 0;
  fadeOut_ = int(kFadeOutSeconds * rate_);
}

void MidiSynth::Close(const std::string& alias) {
  if (alias == current_) {
    live_.reset();
    current_.clear();
    paused_ = false;
  }
  songs_.erase(alias);
}

void MidiSynth::Render(int16_t* out, int frames, int channels) {
  std::fill(out, out + size_t(frames) * size_t(channels), int16_t(0));
  if (!live_ || (paused_ && fadeOut_ == 0)) return;
  // A paused song is read only as far as its fade-out goes: "play" goes on from there.
  const int n = paused_ ? std::min(frames, fadeOut_) : frames;
  block_.resize(size_t(n) * 2);
  live_->Pull(block_.data(), n);
  const int fadeOutFrames = std::max(1, int(kFadeOutSeconds * rate_));
  const int fadeInFrames = std::max(1, int(kFadeInSeconds * rate_));
  for (int i = 0; i < n; ++i) {
    double gain = 1.0;
    if (paused_) {
      gain = double(fadeOut_--) / fadeOutFrames;
    } else if (fadeIn_ > 0) {
      gain = 1.0 - double(fadeIn_--) / fadeInFrames;
    }
    const int16_t l = block_[2 * size_t(i)], r = block_[2 * size_t(i) + 1];
    if (channels == 1) {
      out[i] = int16_t(std::lround((l + r) * 0.5 * gain));
    } else {
      out[2 * i] = int16_t(std::lround(l * gain));
      out[2 * i + 1] = int16_t(std::lround(r * gain));
    }
  }
  if (live_->Finished() && !paused_) {
    live_.reset();  // a finished song starts afresh when played again
  }
}

bool MidiSynth::Sounding() { return live_ && !paused_; }
bool MidiSynth::WaitReady(double) { return true; }
bool MidiSynth::WaitRendered(double) { return true; }
bool MidiSynth::Streaming() { return live_ != nullptr; }
bool MidiSynth::FromRendering() { return false; }
int64_t MidiSynth::LateBlocks() { return 0; }

}  // namespace plat
