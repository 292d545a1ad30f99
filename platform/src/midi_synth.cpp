#include "midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>

namespace plat {

namespace {
// Voices at once: the songs use at most about fifty; beyond this the oldest are let go.
constexpr int kPolyphony = 64;
constexpr size_t kMaxSongBytes = size_t(4) << 20;  // a larger file is no song of ours
constexpr int kBlock = 256;                         // frames synthesised at a time
// Doubling the rate: every other output sample is the synthesised one, the ones between are
// interpolated by a Kaiser-windowed sinc (beta 7): flat to 9 kHz within 0.2 dB, images
// above 13 kHz at least 31 dB down. The soundfont's samples are mostly of 22 kHz and below,
// and the songs hold 0.01 % of their energy above 11 kHz.
constexpr float kHalfBand[8] = {0.629844181f,  -0.191802926f, 0.095702658f,  -0.051333988f,
                                0.026685692f,  -0.012659158f, 0.005128202f,  -0.001564659f};
}  // namespace

std::vector<int> SongPrograms(const std::vector<char>& bytes) {
  std::vector<int> found;
  auto byte = [&](size_t i) { return unsigned(static_cast<unsigned char>(bytes[i])); };
  auto be32 = [&](size_t i) { return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3); };
  size_t pos = 0;
  while (pos + 8 <= bytes.size()) {
    const bool track = std::equal(bytes.begin() + long(pos), bytes.begin() + long(pos) + 4, "MTrk");
    const size_t end = std::min(bytes.size(), pos + 8 + size_t(be32(pos + 4)));
    size_t i = pos + 8;
    pos = end;
    if (!track) continue;
    unsigned status = 0, bank[16] = {};
    auto varLen = [&]() {
      size_t v = 0;
      for (int n = 0; n < 4 && i < end; ++n) {
        const unsigned b = byte(i++);
        v = v << 7 | (b & 0x7f);
        if (!(b & 0x80)) break;
      }
      return v;
    };
    while (i < end) {
      varLen();  // the delta time
      if (i >= end) break;
      if (byte(i) & 0x80) status = byte(i++);
      if (status == 0xff) {  // a meta event
        if (i >= end) break;
        ++i;
        const size_t len = varLen();
        i += len;
        continue;
      }
      if (status == 0xf0 || status == 0xf7) {  // system exclusive
        const size_t len = varLen();
        i += len;
        continue;
      }
      const unsigned kind = status & 0xf0, chan = status & 0x0f;
      if (kind < 0x80) break;  // data with no status before it: not a file we can read on
      const size_t n = (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
      if (i + n > end) break;
      if (kind == 0xb0 && byte(i) == 0) bank[chan] = byte(i + 1);
      if (kind == 0xc0) {
        const int p = int((chan == 9 ? 128 : bank[chan]) * 128 + byte(i));
        if (std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
      }
      i += n;
    }
  }
  return found;
}

MidiSynth::MidiSynth(std::string soundFont, int sampleRate)
    : soundFont_(std::move(soundFont)), rate_(sampleRate), half_(sampleRate >= 44100) {}

MidiSynth::~MidiSynth() {
  if (loader_.joinable()) loader_.join();
  std::lock_guard<std::mutex> lock(m_);
  DropPlayer();
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool MidiSynth::Open(const std::string& alias, const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::vector<char> bytes;
  bytes.reserve(64 << 10);
  char buf[16384];
  while (f.read(buf, sizeof buf) || f.gcount() > 0) {
    bytes.insert(bytes.end(), buf, buf + f.gcount());
    if (bytes.size() > kMaxSongBytes) return false;
  }
  if (bytes.size() < 14 || std::string(bytes.data(), 4) != "MThd") return false;
  std::lock_guard<std::mutex> lock(m_);
  return songs_.emplace(alias, std::move(bytes)).second;
}

void MidiSynth::Play(const std::string& alias) {
  std::lock_guard<std::mutex> lock(m_);
  if (!songs_.count(alias)) return;
  if (current_ == alias && paused_) {
    paused_ = false;
    if (player_) fluid_player_play(player_);
    return;  // (not loaded yet: the song starts when the soundfont is in)
  }
  if (current_ == alias && player_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING) return;
  current_ = alias;
  paused_ = false;
  if (loaded_) {
    StartCurrent();
  } else if (!loading_) {
    loading_ = true;
    loader_ = std::thread([this] { Load(); });
  }
}

void MidiSynth::Stop(const std::string& alias) {
  std::lock_guard<std::mutex> lock(m_);
  if (current_ != alias || paused_) return;
  if (player_ && fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) return;  // finished
  paused_ = true;
  if (player_) {
    fluid_player_stop(player_);
    fluid_synth_all_notes_off(synth_, -1);
  }
}

void MidiSynth::Close(const std::string& alias) {
  std::lock_guard<std::mutex> lock(m_);
  if (!songs_.erase(alias)) return;
  if (current_ == alias) {
    DropPlayer();
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
    current_.clear();
    paused_ = false;
  }
}

void MidiSynth::Load() {
  fluid_settings_t* s = new_fluid_settings();
  // Reverb and chorus stay: at half the rate they cost a tenth of the rendering, and the
  // chorus gives the songs their width. Our own lock guards the synthesiser, so it needs
  // none of its own.
  fluid_settings_setint(s, "synth.polyphony", kPolyphony);
  fluid_settings_setint(s, "synth.threadsafe-api", 0);
  // Half the device's rate costs half the voices' work; see kHalfBand for what it keeps.
  fluid_settings_setnum(s, "synth.sample-rate", half_ ? rate_ / 2.0 : double(rate_));
  fluid_settings_setnum(s, "synth.gain", double(kMusicSynthGain));
  fluid_settings_setstr(s, "player.timing-source", "sample");
  // Only the samples of the instruments in use are read (a song uses a tenth of the
  // soundfont's 5.7 MB); Pin reads a song's before it plays.
  fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
  fluid_synth_t* synth = new_fluid_synth(s);
  int id = synth ? fluid_synth_sfload(synth, soundFont_.c_str(), 1) : FLUID_FAILED;
  if (synth && id == FLUID_FAILED) {
    delete_fluid_synth(synth);
    synth = nullptr;
  }
  std::lock_guard<std::mutex> lock(m_);
  settings_ = s;
  synth_ = synth;
  soundFontId_ = id;
  loaded_ = true;
  if (synth_ && !current_.empty() && songs_.count(current_)) {
    StartCurrent();
    if (paused_) fluid_player_stop(player_);
  }
  ready_.notify_all();
}

void MidiSynth::StartCurrent() {
  DropPlayer();
  if (!synth_) return;
  fluid_synth_all_sounds_off(synth_, -1);
  fluid_synth_system_reset(synth_);  // programs and controllers of the last song go too
  Pin();
  const std::vector<char>& bytes = songs_[current_];
  player_ = new_fluid_player(synth_);
  if (!player_) return;
  if (fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK) {
    DropPlayer();
    return;
  }
  fluid_player_play(player_);
}

// The samples of an instrument are read when a channel first selects it, and let go when no
// channel holds it: the song's instruments are held (pinned) from here, on the thread that
// plays the song, rather than read in the middle of rendering, where reading the file could
// make the device wait. The last song's instruments are let go.
void MidiSynth::Pin() {
  std::vector<int> programs = SongPrograms(songs_[current_]);
  for (int p : programs) fluid_synth_pin_preset(synth_, soundFontId_, p / 128, p % 128);
  for (int p : pinned_)
    if (std::find(programs.begin(), programs.end(), p) == programs.end())
      fluid_synth_unpin_preset(synth_, soundFontId_, p / 128, p % 128);
  pinned_ = std::move(programs);
}

void MidiSynth::DropPlayer() {
  if (!player_) return;
  fluid_player_stop(player_);
  delete_fluid_player(player_);
  player_ = nullptr;
}

void MidiSynth::Synthesise() {
  left_.resize(kBlock);
  right_.resize(kBlock);
  fluid_synth_write_float(synth_, kBlock, left_.data(), 0, 1, right_.data(), 0, 1);
  out_.clear();
  outPos_ = 0;
  if (!half_) {
    for (int i = 0; i < kBlock; ++i) {
      out_.push_back(left_[size_t(i)]);
      out_.push_back(right_[size_t(i)]);
    }
    return;
  }
  // history_ holds the last 2 * kHalfTaps samples; the output runs kHalfTaps samples behind.
  const float* in[2] = {left_.data(), right_.data()};
  out_.resize(size_t(kBlock) * 4);
  for (int side = 0; side < 2; ++side) {
    float* h = history_[side];
    for (int i = 0; i < kBlock; ++i) {
      std::copy(h + 1, h + 2 * kHalfTaps, h);
      h[2 * kHalfTaps - 1] = in[side][i];
      float between = 0;
      for (int k = 0; k < kHalfTaps; ++k) between += kHalfBand[k] * (h[kHalfTaps - 1 - k] + h[kHalfTaps + k]);
      out_[size_t(i) * 4 + size_t(side)] = h[kHalfTaps - 1];
      out_[size_t(i) * 4 + 2 + size_t(side)] = between;
    }
  }
}

void MidiSynth::Render(int16_t* out, int frames, int channels) {
  std::lock_guard<std::mutex> lock(m_);
  const size_t n = size_t(std::max(frames, 0)) * size_t(channels);
  // Released notes die away after a stop; after that the synthesiser rests.
  if (!synth_ || ((!player_ || paused_) && fluid_synth_get_active_voice_count(synth_) == 0 && outPos_ >= out_.size())) {
    std::fill(out, out + n, int16_t(0));
    return;
  }
  auto s16 = [](float v) { return int16_t(std::lrint(std::clamp(v * 32767.0f, -32768.0f, 32767.0f))); };
  for (int i = 0; i < frames; ++i) {
    if (outPos_ >= out_.size()) Synthesise();
    const float l = out_[outPos_], r = out_[outPos_ + 1];
    outPos_ += 2;
    int16_t* o = out + size_t(i) * size_t(channels);
    if (channels == 1) {
      o[0] = s16((l + r) * 0.5f);
    } else {
      o[0] = s16(l);
      o[1] = s16(r);
      for (int c = 2; c < channels; ++c) o[c] = 0;
    }
  }
}

bool MidiSynth::Sounding() {
  std::lock_guard<std::mutex> lock(m_);
  return synth_ && player_ && !paused_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING;
}

bool MidiSynth::WaitReady(double seconds) {
  std::unique_lock<std::mutex> lock(m_);
  return ready_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return loaded_; });
}

}  // namespace plat
