#include "sound/midi_synth.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <iterator>

#include "platform/files.h"
#include "sound/fluid_api.h"

namespace plat {

namespace {
// Voices at once: the songs use at most about fifty; beyond this the oldest are let go.
constexpr int kPolyphony = 64;
constexpr size_t kMaxSongBytes = size_t(4) << 20;  // a larger file is no song of ours
constexpr int kBlock = 256;                         // frames synthesised at a time
constexpr int kHalfTaps = 8;                        // the doubling filter's taps on each side
// A rendering into the cache: the frames made at a time, and the longest song rendered (a
// longer one is always synthesised live).
constexpr int kRenderFrames = 1024;
constexpr int kMostSeconds = 15 * 60;
constexpr int kMostTailSeconds = 30;  // after the last event, for the notes and echoes to end
// A rendering whose file stopped taking it is kept this far ahead of its player, and what the
// player has passed is kept back to kSpillHistory (a stopped song reads back its fade).
constexpr double kSpillAheadSeconds = 2.0;
constexpr int64_t kSpillHistory = 32768;
constexpr int64_t kFirstFrames = 2048;  // the frames a first play waits for (two blocks)
// A song played from its rendering has no notes to release when it is stopped: it fades out
// in about the time the instruments' own release takes, and back in when it goes on.
constexpr double kFadeOutSeconds = 0.12, kFadeInSeconds = 0.01;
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


// One FluidSynth with the soundfont, playing one song at a time into 16-bit stereo at the
// device's rate. The live synthesiser and each rendering into the cache are one of these, so
// that they give the same samples (a rendering's is always fresh: the echoes and the chorus's
// swing of an earlier song, which a reset leaves, are never in it).
class SongEngine {
 public:
  // Null when the soundfont cannot be read.
  static std::unique_ptr<SongEngine> Make(const FluidApi& f, const std::string& soundFont, int rate) {
    auto e = std::unique_ptr<SongEngine>(new SongEngine(f, rate));
    fluid_settings_t* s = f.new_settings();
    if (!s) return nullptr;
    e->settings_ = s;
    // Reverb and chorus stay: at half the rate they cost a tenth of the rendering, and the
    // chorus gives the songs their width. Our own lock guards the synthesiser, so it needs
    // none of its own.
    f.settings_setint(s, "synth.polyphony", kPolyphony);
    f.settings_setint(s, "synth.threadsafe-api", 0);
    // Half the device's rate costs half the voices' work; see kHalfBand for what it keeps.
    f.settings_setnum(s, "synth.sample-rate", e->half_ ? rate / 2.0 : double(rate));
    f.settings_setnum(s, "synth.gain", double(kMusicSynthGain));
    f.settings_setstr(s, "player.timing-source", "sample");
    // Only the samples of the instruments in use are read (a song uses a tenth of the
    // soundfont's 5.7 MB); Pin reads a song's before it plays.
    f.settings_setint(s, "synth.dynamic-sample-loading", 1);
    e->synth_ = f.new_synth(s);
    if (!e->synth_) return nullptr;
    e->soundFontId_ = f.sfload(e->synth_, soundFont.c_str(), 1);
    if (e->soundFontId_ == FLUID_FAILED) return nullptr;
    return e;
  }
  ~SongEngine() {
    Drop();
    if (synth_) f_.delete_synth(synth_);
    if (settings_) f_.delete_settings(settings_);
  }

  // A fresh player at the song's start; programs, controllers and the doubling filter of the
  // last song go.
  void Start(const std::vector<char>& bytes) {
    Drop();
    f_.system_reset(synth_);
    Pin(bytes);
    out_.clear();
    outPos_ = 0;
    std::fill(&history_[0][0], &history_[0][0] + 2 * 2 * kHalfTaps, 0.0f);
    player_ = f_.new_player(synth_);
    if (!player_) return;
    if (f_.player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK) {
      Drop();
      return;
    }
    f_.player_play(player_);
  }
  void Pause() {
    f_.player_stop(player_);
    f_.all_notes_off(synth_, -1);
  }
  void Resume() { f_.player_play(player_); }
  // The song goes, and every note with it at once.
  void Drop() {
    if (player_) {
      f_.player_stop(player_);
      f_.delete_player(player_);
      player_ = nullptr;
    }
    if (synth_) f_.all_sounds_off(synth_, -1);
  }
  bool HasPlayer() const { return player_ != nullptr; }
  bool Playing() const { return player_ && f_.player_status(player_) == FLUID_PLAYER_PLAYING; }
  // No note sounds and nothing synthesised waits to be handed out.
  bool Resting() const { return f_.active_voice_count(synth_) == 0 && outPos_ >= out_.size(); }

  void Render(int16_t* stereo, int frames) {
    auto s16 = [](float v) { return int16_t(std::lrint(std::clamp(v * 32767.0f, -32768.0f, 32767.0f))); };
    for (int i = 0; i < frames; ++i) {
      if (outPos_ >= out_.size()) Synthesise();
      stereo[2 * i] = s16(out_[outPos_]);
      stereo[2 * i + 1] = s16(out_[outPos_ + 1]);
      outPos_ += 2;
    }
  }

 private:
  SongEngine(const FluidApi& f, int rate) : f_(f), half_(rate >= 44100) {}

  // The samples of an instrument are read when a channel first selects it, and let go when no
  // channel holds it: the song's instruments are held (pinned) from here, on the thread that
  // starts the song, rather than read in the middle of rendering, where reading the file could
  // make the device wait. The last song's instruments are let go.
  void Pin(const std::vector<char>& bytes) {
    std::vector<int> programs = SongPrograms(bytes);
    for (int p : programs) f_.pin_preset(synth_, soundFontId_, p / 128, p % 128);
    for (int p : pinned_)
      if (std::find(programs.begin(), programs.end(), p) == programs.end())
        f_.unpin_preset(synth_, soundFontId_, p / 128, p % 128);
    pinned_ = std::move(programs);
  }

  // One block into out_, interleaved stereo at the device rate.
  void Synthesise() {
    left_.resize(kBlock);
    right_.resize(kBlock);
    f_.write_float(synth_, kBlock, left_.data(), 0, 1, right_.data(), 0, 1);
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

  const FluidApi& f_;
  const bool half_;  // synthesised at half the device's rate
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  int soundFontId_ = -1;
  std::vector<int> pinned_;  // the instruments held, as SongPrograms gives them
  std::vector<float> left_, right_;
  std::vector<float> out_;   // interleaved stereo at the device rate, not yet handed out
  size_t outPos_ = 0;
  float history_[2][2 * kHalfTaps] = {};  // the last half-rate samples, per side
};

std::string MidiSynth::SynthesisSettings() {
  std::string s = std::string("fluidsynth ") + FLUIDSYNTH_VERSION + " polyphony " + std::to_string(kPolyphony) +
                  " gain " + std::to_string(kMusicSynthGain) + " reverb chorus dynamic-loading block " +
                  std::to_string(kBlock) + " half-band";
  for (float c : kHalfBand) s += " " + std::to_string(c);
  return s;
}

MidiSynth::Rendering::~Rendering() {
  if (readFd >= 0) ::close(readFd);
}

MidiSynth::MidiSynth(std::string soundFont, int sampleRate, std::string cacheFolder, int64_t cacheLimit)
    : soundFont_(std::move(soundFont)),
      cacheFolder_(std::move(cacheFolder)),
      rate_(sampleRate),
      cacheLimit_(cacheLimit),
      stream_(std::make_unique<SongStream>()) {
  TidySongCache(cacheFolder_, cacheLimit_);
}

MidiSynth::~MidiSynth() {
  std::string damaged;
  {
    std::lock_guard<std::mutex> lock(m_);
    quit_ = true;
    spillRoom_.notify_all();
    damaged = TakeDamaged();
  }
  if (!damaged.empty()) RemoveFile(damaged);
  if (renderer_.joinable()) renderer_.join();
  if (loader_.joinable()) loader_.join();
  std::lock_guard<std::mutex> lock(m_);
  live_.reset();
}

bool MidiSynth::Open(const std::string& alias, const std::string& path) {
  const std::optional<Bytes> bytes = ReadFileBytes(path, kMaxSongBytes + 1);
  if (!bytes || bytes->size() > kMaxSongBytes) return false;
  Song song;
  song.bytes.assign(bytes->begin(), bytes->end());
  if (song.bytes.size() < 14 || std::string(song.bytes.data(), 4) != "MThd") return false;
  if (!cacheFolder_.empty()) {
    song.key = SongKey(song.bytes, soundFont_, SynthesisSettings(), rate_);
    song.path = SongCachePath(cacheFolder_, path, song.key);
  }
  std::lock_guard<std::mutex> lock(m_);
  return songs_.emplace(alias, std::move(song)).second;
}

void MidiSynth::Play(const std::string& alias) {
  std::string path, damaged;
  uint64_t key = 0;
  bool mayRender = false;
  {
    std::lock_guard<std::mutex> lock(m_);
    auto it = songs_.find(alias);
    if (it == songs_.end()) return;
    if (current_ == alias && paused_) {
      paused_ = false;
      if (streaming_) {
        pos_ = stopAt_;
        fadeOut_ = 0;
        fadeIn_ = int(kFadeInSeconds * rate_);
      } else if (live_ && live_->HasPlayer()) {
        live_->Resume();
      }
      return;  // (not loaded yet: the song starts when the soundfont is in)
    }
    if (current_ == alias && (streaming_ ? pos_ < stream_->EndFrame() : live_ && live_->Playing())) return;
    damaged = TakeDamaged();
    path = it->second.path;
    key = it->second.key;
    mayRender = !path.empty() && !it->second.tried && !Renders(alias, key);
  }
  if (!damaged.empty()) RemoveFile(damaged);
  // The files are opened and made with no lock held: nothing the disk does holds up the sound.
  auto stream = std::make_unique<SongStream>();
  std::string why;
  const bool cached = !path.empty() && stream->Open(path, key, rate_, &why);
  if (!why.empty()) std::fprintf(stderr, "orvanto: song cache: %s\n", FileProblem(path, why).c_str());
  std::unique_ptr<SongWriter> writer;
  if (!cached && mayRender) writer = std::make_unique<SongWriter>(path, key, rate_);
  std::unique_ptr<SongEngine> retired;  // these two are let go after the lock
  std::unique_ptr<SongStream> old;
  std::lock_guard<std::mutex> lock(m_);
  auto it = songs_.find(alias);
  if (it == songs_.end()) return;
  current_ = alias;
  paused_ = false;
  Song& song = it->second;
  streaming_ = false;
  feed_.reset();
  spillRoom_.notify_all();  // a rendering kept in memory for the song that played ends
  old = std::move(stream_);
  std::shared_ptr<Rendering> growing;
  if (!cached && !path.empty()) {
    // Played from its rendering as it is made: the one under way, or a new one.
    growing = Renders(alias, song.key);
    if (!growing && writer) growing = Begin(alias, song, std::move(writer));
    if (!growing || !stream->OpenPart(growing->readFd)) growing.reset();
  }
  stream_ = std::move(stream);
  if (cached || growing) {
    streaming_ = true;
    feed_ = std::move(growing);
    pos_ = 0;
    fadeIn_ = fadeOut_ = 0;
    if (live_) {
      retired = std::move(live_);
      loaded_ = false;
    }
    return;
  }
  stream_->Close();
  if (loaded_) {
    StartLive();
  } else if (!loading_) {
    loading_ = true;
    if (loader_.joinable()) loader_.join();  // a loading that has ended
    loader_ = std::thread([this] { Load(); });
  }
}

std::shared_ptr<MidiSynth::Rendering> MidiSynth::Renders(const std::string& alias, uint64_t key) {
  if (active_ && active_->alias == alias && active_->key == key && !active_->cancel) return active_;
  for (const auto& r : jobs_)
    if (r->alias == alias && r->key == key) return r;
  return nullptr;
}

std::shared_ptr<MidiSynth::Rendering> MidiSynth::Begin(const std::string& alias, Song& song,
                                                       std::unique_ptr<SongWriter> out) {
  song.tried = true;
  auto r = std::make_shared<Rendering>();
  r->out = std::move(out);
  if (!r->out->Ok()) return nullptr;  // the song plays live, as with no cache
  r->readFd = OpenForReading(r->out->TempPath());
  if (r->readFd < 0) return nullptr;
  r->alias = alias;
  r->key = song.key;
  r->bytes = song.bytes;
  // One synthesiser at a time: a rendering of a song that no longer plays gives way (and
  // is made again at that song's next play).
  auto giveUp = [this](const std::shared_ptr<Rendering>& other) {
    other->cancel = true;
    if (auto it = songs_.find(other->alias); it != songs_.end() && it->second.key == other->key)
      it->second.tried = false;
  };
  if (active_) giveUp(active_);
  for (const auto& other : jobs_) giveUp(other);
  jobs_.clear();
  jobs_.push_back(r);
  if (!rendering_) {
    rendering_ = true;
    if (renderer_.joinable()) renderer_.join();  // one that has ended
    renderer_ = std::thread([this] { Renderings(); });
  }
  return r;
}

void MidiSynth::Stop(const std::string& alias) {
  std::lock_guard<std::mutex> lock(m_);
  if (current_ != alias || paused_) return;
  if (streaming_) {
    if (pos_ >= stream_->EndFrame()) return;  // finished
    paused_ = true;
    stopAt_ = pos_;
    fadeOut_ = int(kFadeOutSeconds * rate_);
    fadeIn_ = 0;
    return;
  }
  if (live_ && live_->HasPlayer() && !live_->Playing()) return;  // finished
  paused_ = true;
  if (live_ && live_->HasPlayer()) live_->Pause();
}

std::string MidiSynth::TakeDamaged() {
  std::string path;
  if (auto c = songs_.find(current_); streamDamaged_ && c != songs_.end()) {
    path = c->second.path;
    c->second.tried = false;
  }
  streamDamaged_ = false;
  return path;
}

void MidiSynth::Close(const std::string& alias) {
  std::string damaged;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (!songs_.count(alias)) return;
    if (current_ == alias) damaged = TakeDamaged();
    Drop(alias);
  }
  if (!damaged.empty()) RemoveFile(damaged);
}

void MidiSynth::Drop(const std::string& alias) {
  songs_.erase(alias);
  if (current_ == alias) {
    if (live_) live_->Drop();
    stream_->Close();
    streaming_ = false;
    streamDamaged_ = false;
    feed_.reset();
    spillRoom_.notify_all();
    current_.clear();
    paused_ = false;
  }
}

void MidiSynth::Load() {
  const FluidApi* f = Fluid();
  std::unique_ptr<SongEngine> engine = f ? SongEngine::Make(*f, soundFont_, rate_) : nullptr;
  std::lock_guard<std::mutex> lock(m_);
  live_ = std::move(engine);
  loaded_ = true;
  loading_ = false;
  if (live_ && !streaming_ && !current_.empty() && songs_.count(current_)) {
    StartLive();
    if (paused_) live_->Pause();
  }
  ready_.notify_all();
}

void MidiSynth::StartLive() {
  if (!live_) return;
  live_->Start(songs_[current_].bytes);
}

void MidiSynth::Renderings() {
  // At the game's own priority: the sound device may be playing what it makes.
  for (;;) {
    std::shared_ptr<Rendering> job;
    {
      std::lock_guard<std::mutex> lock(m_);
      if (jobs_.empty() || quit_) {
        rendering_ = false;
        rendered_.notify_all();
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
      active_ = job;
    }
    int64_t end = 0;
    const bool done = RenderInto(*job, &end);
    job->out.reset();  // (an unfinished file goes)
    std::lock_guard<std::mutex> lock(m_);
    active_.reset();
    if (feed_ == job) {
      // The song that plays from it now knows its length (a rendering cut short ends the song
      // where it ends); one whose file stopped taking it plays its last frames from memory.
      const int64_t frames = job->spilling ? job->spillEnd : job->written.load();
      stream_->SetAvailable(job->bytesWritten.load());
      stream_->SetLength(frames, done ? std::min(end, frames) : frames);
      if (!job->spilling) feed_.reset();
      ready_.notify_all();
    }
  }
}

bool MidiSynth::RenderInto(Rendering& job, int64_t* endFrame) {
  const FluidApi* f = Fluid();
  if (!f) return false;
  std::unique_ptr<SongEngine> engine = SongEngine::Make(*f, soundFont_, rate_);
  if (!engine) return false;
  SongWriter& out = *job.out;
  engine->Start(job.bytes);
  std::vector<int16_t> block(2 * kRenderFrames);
  int64_t frames = 0, end = -1;
  bool spilling = false;
  // The player is told of the first frames once a device's block of them is there.
  auto publish = [&](bool last = false) {
    if (spilling || (!last && job.written == 0 && out.Written() < kFirstFrames)) return;
    const bool first = job.written == 0;
    job.bytesWritten.store(out.WrittenBytes(), std::memory_order_release);
    job.written.store(out.Written(), std::memory_order_release);
    if (first && job.written > 0) {
      std::lock_guard<std::mutex> lock(m_);
      ready_.notify_all();
    }
  };
  // The file takes no more (a full or failing disk): the frames it lacks, and every frame
  // from now on, go to the player through memory, a little ahead of it.
  const int64_t ahead = int64_t(kSpillAheadSeconds * rate_);
  auto spill = [&](const int16_t* stereo, int n) {
    std::unique_lock<std::mutex> lock(m_);
    if (!spilling) {
      spilling = job.spilling = true;
      const std::vector<int16_t> rest = out.Unwritten();
      job.spill.assign(rest.begin(), rest.end());
      // (what the file holds may not have been told yet: the first frames are told together)
      job.bytesWritten.store(out.WrittenBytes(), std::memory_order_release);
      job.written.store(out.Written(), std::memory_order_release);
      job.spillFrom = out.Written();
      job.spillEnd = job.spillFrom + int64_t(rest.size() / 2);
    }
    job.spill.insert(job.spill.end(), stereo, stereo + 2 * n);
    job.spillEnd += n;
    ready_.notify_all();
    spillRoom_.wait(lock, [&] { return quit_ || job.cancel || feed_.get() != &job || job.spillEnd - pos_ < ahead; });
    return !quit_ && !job.cancel && feed_.get() == &job;  // nobody plays it: the rendering ends
  };
  auto finish = [&] {
    *endFrame = end;
    if (!spilling) {
      out.Finish(end, cacheLimit_);
      publish(true);
      // The last pages could not be written: the frames they lack are played from memory.
      if (out.Written() < frames) spill(nullptr, 0);
    }
    return true;
  };
  while (!quit_ && !job.cancel) {
    engine->Render(block.data(), kRenderFrames);
    const bool silent = std::all_of(block.begin(), block.end(), [](int16_t v) { return v == 0; });
    // Past the song's end, the rendering ends with the last sound; the device's silence
    // after it is the same as the synthesiser's.
    if (end >= 0 && silent && engine->Resting()) return finish();
    if (end >= 0 && frames - end > int64_t(kMostTailSeconds) * rate_) return finish();
    if (frames > int64_t(kMostSeconds) * rate_) return false;
    if (spilling || !out.Add(block.data(), kRenderFrames)) {
      // (a block the file refused is in Unwritten() already)
      if (!spill(block.data(), spilling ? kRenderFrames : 0)) return false;
    }
    frames += kRenderFrames;
    publish();
    if (end < 0 && !engine->Playing()) end = frames;
  }
  return false;
}

void MidiSynth::StreamInto(int16_t* stereo, int frames) {
  if (paused_ && fadeOut_ <= 0) {
    std::fill(stereo, stereo + 2 * frames, int16_t(0));
    return;
  }
  // The rendering being made is far ahead; should it ever not be, the song waits (silent)
  // for it rather than the device.
  if (feed_) {
    const int64_t written = feed_->written.load(std::memory_order_acquire);
    stream_->SetAvailable(feed_->bytesWritten.load(std::memory_order_acquire));
    const int64_t have = feed_->spilling ? feed_->spillEnd : written;
    if (std::min(pos_ + frames, stream_->Frames()) > have) {
      std::fill(stereo, stereo + 2 * frames, int16_t(0));
      if (pos_ > 0) ++late_;  // (at the start it is the soundfont's loading)
      return;
    }
  }
  stream_->Read(pos_, stereo, frames);
  if (feed_ && feed_->spilling) {
    Rendering& r = *feed_;
    for (int64_t i = std::max(pos_, r.spillFrom); i < std::min(pos_ + frames, r.spillEnd); ++i) {
      stereo[2 * (i - pos_)] = r.spill[size_t(2 * (i - r.spillFrom))];
      stereo[2 * (i - pos_) + 1] = r.spill[size_t(2 * (i - r.spillFrom) + 1)];
    }
    if (const int64_t drop = std::min(pos_ + frames - kSpillHistory, r.spillEnd) - r.spillFrom; drop > 0) {
      r.spill.erase(r.spill.begin(), r.spill.begin() + long(2 * drop));
      r.spillFrom += drop;
    }
    spillRoom_.notify_all();
  }
  if (!feed_ && stream_->Damaged()) streamDamaged_ = true;
  pos_ += frames;
  if (paused_) {  // fading out after "stop"
    const int total = int(kFadeOutSeconds * rate_);
    for (int i = 0; i < frames; ++i, --fadeOut_) {
      const float g = fadeOut_ > 0 ? float(fadeOut_) / float(total) : 0.0f;
      stereo[2 * i] = int16_t(std::lrint(stereo[2 * i] * g * g));
      stereo[2 * i + 1] = int16_t(std::lrint(stereo[2 * i + 1] * g * g));
    }
    fadeOut_ = std::max(fadeOut_, 0);
  } else if (fadeIn_ > 0) {
    const int total = int(kFadeInSeconds * rate_);
    for (int i = 0; i < frames && fadeIn_ > 0; ++i, --fadeIn_) {
      const float g = 1.0f - float(fadeIn_) / float(total);
      stereo[2 * i] = int16_t(std::lrint(stereo[2 * i] * g));
      stereo[2 * i + 1] = int16_t(std::lrint(stereo[2 * i + 1] * g));
    }
  }
}

void MidiSynth::Render(int16_t* out, int frames, int channels) {
  std::lock_guard<std::mutex> lock(m_);
  frames = std::max(frames, 0);
  const size_t n = size_t(frames) * size_t(channels);
  // Stereo goes straight into `out`; other layouts through block_.
  int16_t* stereo = out;
  if (channels != 2) {
    block_.resize(size_t(frames) * 2);
    stereo = block_.data();
  }
  if (streaming_) {
    StreamInto(stereo, frames);
  } else if (!live_ || ((!live_->HasPlayer() || paused_) && live_->Resting())) {
    // Released notes die away after a stop; after that the synthesiser rests.
    std::fill(out, out + n, int16_t(0));
    return;
  } else {
    live_->Render(stereo, frames);
  }
  if (channels == 2) return;
  for (int i = 0; i < frames; ++i) {
    const int16_t l = block_[size_t(2 * i)], r = block_[size_t(2 * i + 1)];
    int16_t* o = out + size_t(i) * size_t(channels);
    if (channels == 1) {
      o[0] = int16_t((int(l) + int(r)) / 2);
    } else {
      o[0] = l;
      o[1] = r;
      for (int c = 2; c < channels; ++c) o[c] = 0;
    }
  }
}

bool MidiSynth::Sounding() {
  std::lock_guard<std::mutex> lock(m_);
  if (streaming_) return !paused_ && pos_ < stream_->EndFrame();
  return live_ && !paused_ && live_->Playing();
}

bool MidiSynth::WaitReady(double seconds) {
  std::unique_lock<std::mutex> lock(m_);
  return ready_.wait_for(lock, std::chrono::duration<double>(seconds),
                         [this] { return loaded_ || (streaming_ && (!feed_ || feed_->written > 0)); });
}

bool MidiSynth::WaitRendered(double seconds) {
  std::unique_lock<std::mutex> lock(m_);
  return rendered_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !rendering_; });
}

bool MidiSynth::Streaming() {
  std::lock_guard<std::mutex> lock(m_);
  return streaming_ && !feed_;
}

bool MidiSynth::FromRendering() {
  std::lock_guard<std::mutex> lock(m_);
  return streaming_ && feed_;
}

int64_t MidiSynth::LateBlocks() {
  std::lock_guard<std::mutex> lock(m_);
  return late_;
}

}  // namespace plat
