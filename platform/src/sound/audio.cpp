// Sound through SDL_mixer: the front end's waves on one channel of their own, the game
// screen's effect handles on the other channels, and MIDI songs behind MCI command strings,
// rendered by our own synthesiser (or streamed from their renderings in the user's cache
// folder) into the mixer's music stream.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sound/default_tone.h"
#include "sound/limiter.h"
#include "sound/midi_synth.h"
#include "system/runtime_library.h"
#include "platform/files.h"
#include "platform/system.h"

namespace plat {

namespace {

constexpr int kChannels = 32;  // channel 0 is the front end's, the rest the effects'
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// SDL_mixer sums the music and the channels in 16 bits and clamps what overflows. Every
// source goes into the sum at 1 / kHeadroom (6 dB down), and the limiter makes the level up
// again, so that a rare pile-up of loud moments is caught by the limiter instead of clipping
// in the sum.
constexpr int kHeadroom = 2;

// SDL_mixer, loaded at run time: it brings FluidSynth and some seventy libraries with it, which
// a launch would otherwise load before main. It is loaded, and the device opened, when a sound
// is first needed: after the first frame is on the screen.
struct MixApi {
  decltype(&::Mix_OpenAudio) OpenAudio;
  decltype(&::Mix_CloseAudio) CloseAudio;
  decltype(&::Mix_Quit) Quit;
  decltype(&::Mix_QuerySpec) QuerySpec;
  decltype(&::Mix_AllocateChannels) AllocateChannels;
  decltype(&::Mix_ReserveChannels) ReserveChannels;
  decltype(&::Mix_SetPostMix) SetPostMix;
  decltype(&::Mix_HookMusic) HookMusic;
  decltype(&::Mix_HaltChannel) HaltChannel;
  decltype(&::Mix_HaltMusic) HaltMusic;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW;
  decltype(&::Mix_FreeChunk) FreeChunk;
  decltype(&::Mix_Volume) Volume;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed;
  decltype(&::Mix_Playing) Playing;
};

constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// $ORVANTO_SDL_MIXER names another library file.
const MixApi* LoadMixer() {
  RuntimeLibrary lib("ORVANTO_SDL_MIXER", kMixerLibrary, "sound");
  static MixApi api;
  lib.Get(api.OpenAudio, "Mix_OpenAudio");
  lib.Get(api.CloseAudio, "Mix_CloseAudio");
  lib.Get(api.Quit, "Mix_Quit");
  lib.Get(api.QuerySpec, "Mix_QuerySpec");
  lib.Get(api.AllocateChannels, "Mix_AllocateChannels");
  lib.Get(api.ReserveChannels, "Mix_ReserveChannels");
  lib.Get(api.SetPostMix, "Mix_SetPostMix");
  lib.Get(api.HookMusic, "Mix_HookMusic");
  lib.Get(api.HaltChannel, "Mix_HaltChannel");
  lib.Get(api.HaltMusic, "Mix_HaltMusic");
  lib.Get(api.LoadWAV_RW, "Mix_LoadWAV_RW");
  lib.Get(api.FreeChunk, "Mix_FreeChunk");
  lib.Get(api.Volume, "Mix_Volume");
  lib.Get(api.PlayChannelTimed, "Mix_PlayChannelTimed");
  lib.Get(api.Playing, "Mix_Playing");
  return lib.Ok() ? &api : nullptr;
}

const MixApi* mixer = nullptr;  // once the device has been asked for; null when missing

// The device, shared by the three players: opened when one of them first needs it, closed when
// the last one goes.
struct Device {
  bool wanted = false;     // to be opened (false: silent, no device at all)
  bool tried = false;      // the opening was attempted
  bool open = false;
  bool subsystem = false;  // SDL's audio is up, even when no device could be opened
  std::unique_ptr<Limiter> limiter;
  int scale = kHeadroom;  // the sources go into the sum at 1 / scale (1 without a limiter)
  ~Device() {
    if (open) {
      mixer->SetPostMix(nullptr, nullptr);
      mixer->HaltChannel(-1);
      mixer->HaltMusic();
      mixer->CloseAudio();
    }
    if (!subsystem) return;
    mixer->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // Whether the device is open, opening it on the first call.
  bool Ready() {
    if (wanted && !tried) {
      tried = true;
      Open();
      TimingMark("audio-opened");
    }
    return open;
  }

 private:
  void Open() {
    static const MixApi* const api = LoadMixer();
    mixer = api;
    if (!mixer) return;  // no SDL_mixer: the game plays silent
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    subsystem = true;
    // Without a device the game plays silent. SDL's audio stays up until the end all the same:
    // taking it down waits for its device-watching thread, up to 0.1 s at start-up.
    if (mixer->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return;
    mixer->AllocateChannels(kChannels);
    mixer->ReserveChannels(1);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (mixer->QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS && channels <= 8) {
      limiter = std::make_unique<Limiter>(channels, rate, Limiter::kCeilingDb, double(kHeadroom));
      mixer->SetPostMix(Limiter::PostMix, limiter.get());
    } else {
      scale = 1;
    }
    open = true;
  }
};

using Chunk = std::shared_ptr<Mix_Chunk>;

Chunk LoadChunk(const std::string& path) {
  // Read through the one opening rule (a FIFO is never waited on), then handed over from
  // memory. The memory is closed here, not by the mixer: the mixer leaves it open when the
  // bytes are not a sound it knows.
  const auto bytes = ReadFileOrTell(path);
  if (!bytes || bytes->empty()) return Chunk();
  SDL_RWops* file = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
  if (!file) return Chunk();
  Mix_Chunk* c = mixer->LoadWAV_RW(file, 0);
  SDL_RWclose(file);
  if (!c) return Chunk();
  // The conversion to the device's format leaves the samples in a buffer sized for its widest
  // step, twice or more what they need: keep them alone.
  if (c->allocated && c->alen > 0)
    if (auto* tight = static_cast<Uint8*>(SDL_realloc(c->abuf, c->alen))) c->abuf = tight;
  return Chunk(c, mixer->FreeChunk);
}

class Waves : public WavePlayer {
 public:
  explicit Waves(std::shared_ptr<Device> d) : dev_(std::move(d)) {}
  ~Waves() override {
    if (dev_->open) mixer->HaltChannel(0);
  }
  void Play(const std::string& path, bool async) override {
    if (!dev_->Ready()) return;
    if (!toneMade_) {
      toneMade_ = true;
      const std::vector<uint8_t> wave = DefaultToneWave();
      if (Mix_Chunk* c = mixer->LoadWAV_RW(SDL_RWFromConstMem(wave.data(), int(wave.size())), 1))
        tone_ = Chunk(c, mixer->FreeChunk);
    }
    // A newer wave cuts the one that plays, also when the new one cannot be read.
    mixer->HaltChannel(0);
    auto it = cache_.find(path);
    if (it == cache_.end()) {
      if (cache_.size() > 64) cache_.clear();
      it = cache_.emplace(path, LoadChunk(path)).first;
    }
    // A wave that cannot be played sounds the default tone instead, as a desktop does.
    Mix_Chunk* chunk = it->second ? it->second.get() : tone_.get();
    if (!chunk) return;
    mixer->Volume(0, MIX_MAX_VOLUME / dev_->scale);
    if (mixer->PlayChannelTimed(0, chunk, 0, -1) < 0) return;
    if (!async)
      while (mixer->Playing(0)) SDL_Delay(5);
  }

 private:
  std::shared_ptr<Device> dev_;
  std::unordered_map<std::string, Chunk> cache_;
  Chunk tone_;
  bool toneMade_ = false;
};

class Effects : public SoundComponent {
 public:
  explicit Effects(std::shared_ptr<Device> d) : dev_(std::move(d)) {}
  ~Effects() override {
    if (dev_->open)
      for (int ch = 1; ch < kChannels; ++ch) mixer->HaltChannel(ch);
    handles_.clear();
  }
  void SetWindow(int32_t) override {}
  int32_t Init() override { return dev_->Ready() ? 1 : 0; }
  int32_t Load(const std::string& path) override {
    if (!dev_->Ready()) return 0;
    Chunk c = LoadChunk(path);
    if (!c) return 0;
    handles_[next_] = {c, 100};
    return next_++;
  }
  int32_t Duplicate(int32_t& handle) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return 0;
    Handle copy = it->second;
    copy.channel = 0;
    handles_[next_] = copy;
    return next_++;
  }
  void SetVolume(int32_t& handle, int32_t& volume) override {
    auto it = handles_.find(handle);
    if (it != handles_.end()) it->second.volume = std::clamp(volume, 1, 100);
  }
  void Play(int32_t& handle, int32_t) override {
    auto it = handles_.find(handle);
    if (!dev_->open || it == handles_.end()) return;
    // A handle that still sounds is left to sound: asked for again every frame (a ufo's touch,
    // a scrape along a wall) it goes on as one voice instead of piling up copies of itself.
    // Duplicated handles are voices of their own.
    if (const int was = it->second.channel; was > 0 && owner_[was] == handle && mixer->Playing(was)) return;
    // A free channel if there is one, else the next in turn (the oldest sound is cut).
    int ch = -1;
    for (int i = 1; i < kChannels && ch < 0; ++i)
      if (!mixer->Playing(i)) ch = i;
    if (ch < 0) {
      ch = 1 + (turn_++ % (kChannels - 1));
      mixer->HaltChannel(ch);
    }
    mixer->Volume(ch, std::max(1, (it->second.volume * MIX_MAX_VOLUME / dev_->scale + 50) / 100));
    if (mixer->PlayChannelTimed(ch, it->second.chunk.get(), 0, -1) < 0) return;
    owner_[ch] = handle;
    it->second.channel = ch;
  }

 private:
  struct Handle {
    Chunk chunk;
    int volume = 100;
    int channel = 0;  // where it last played (0: nowhere yet)
  };
  std::array<int32_t, kChannels> owner_{};  // the handle each channel last played
  std::shared_ptr<Device> dev_;
  std::map<int32_t, Handle> handles_;
  int32_t next_ = 1;
  int turn_ = 0;
};

// With ORVANTO_TIMING=1: how late the device's callbacks come. A callback is due one buffer
// after the one before; a device that plays the buffer ahead runs dry when one comes more
// than a buffer late. Written at the end as
// "audio-lateness CALLS BUFFER-MS P99-MS MAX-MS LATE-CALLS".
class CallbackLateness {
 public:
  void Start(int rate) {
    if (!TimingOn()) return;
    rate_ = rate;
    late_.reserve(kMost);
  }
  void Call(int frames) {  // on the device's thread
    if (rate_ <= 0) return;
    const Uint64 now = SDL_GetPerformanceCounter();
    buffer_ = double(frames) / rate_;
    if (last_ && late_.size() < kMost)
      late_.push_back(double(now - last_) / double(SDL_GetPerformanceFrequency()) - buffer_);
    last_ = now;
  }
  void Report() {
    if (rate_ <= 0 || late_.empty()) return;
    std::vector<double> d = late_;
    std::sort(d.begin(), d.end());
    const size_t late = size_t(std::count_if(d.begin(), d.end(), [&](double v) { return v > buffer_; }));
    char line[160];
    std::snprintf(line, sizeof line, "audio-lateness %zu %.1f %.2f %.2f %zu", d.size() + 1, buffer_ * 1e3,
                  std::max(0.0, d[std::min(d.size() - 1, d.size() * 99 / 100)]) * 1e3, std::max(0.0, d.back()) * 1e3,
                  late);
    TimingMark(line);
  }

 private:
  static constexpr size_t kMost = 1 << 16;
  int rate_ = 0;
  double buffer_ = 0;
  Uint64 last_ = 0;
  std::vector<double> late_;
};

class Music : public Mci {
 public:
  explicit Music(std::shared_ptr<Device> d) : dev_(std::move(d)) {}
  ~Music() override {
    if (synth_) mixer->HookMusic(nullptr, nullptr);  // waits for a callback that runs
    lateness_.Report();
    // The blocks that found a song's rendering behind on its first play (none expected).
    if (synth_ && TimingOn()) TimingMark("song-late-blocks " + std::to_string(synth_->LateBlocks()));
  }
  void SendString(const std::string& command) override {
    auto c = ParseMciCommand(command);
    if (!c) return;
    if (c->verb == "open" || c->verb == "play") Start();  // (stopping or closing needs no device)
    if (!synth_) return;
    if (c->verb == "open") synth_->Open(c->alias, c->path);
    else if (c->verb == "play") synth_->Play(c->alias);
    else if (c->verb == "stop") synth_->Stop(c->alias);
    else if (c->verb == "close") synth_->Close(c->alias);
  }

 private:
  void Start() {
    if (started_) return;
    started_ = true;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!dev_->Ready() || !mixer->QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) {
      // Silent, the cache is still tidied of what a killed game left (MidiSynth does it otherwise).
      TidySongCache(SongCacheFolder(), kSongCacheLimitBytes);
      return;
    }
    // The synthesiser's library opens the soundfont itself: a FIFO there would hold it forever.
    std::string soundFont = kSoundFont, why;
    if (!IsRegularFile(soundFont, &why) && !why.empty()) {
      TellFileProblem(soundFont, why);
      soundFont = "/nonexistent/" + soundFont;  // read as a missing soundfont, at once
    }
    synth_ = std::make_unique<MidiSynth>(soundFont, rate, SongCacheFolder());
    channels_ = channels;
    lateness_.Start(rate);
    mixer->HookMusic(&Music::Pull, this);
  }
  static void Pull(void* self, Uint8* stream, int len) {
    auto* m = static_cast<Music*>(self);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int n = len / int(sizeof(int16_t));
    m->lateness_.Call(n / m->channels_);
    m->synth_->Render(samples, n / m->channels_, m->channels_);
    if (const int scale = m->dev_->scale; scale == kHeadroom)  // (a constant divisor: no division)
      for (int i = 0; i < n; ++i) samples[i] = int16_t(samples[i] / kHeadroom);
    else if (scale > 1)
      for (int i = 0; i < n; ++i) samples[i] = int16_t(samples[i] / scale);
  }
  std::shared_ptr<Device> dev_;
  std::unique_ptr<MidiSynth> synth_;
  int channels_ = 2;
  bool started_ = false;
  CallbackLateness lateness_;
};

}  // namespace

Audio MakeAudio(bool silent) {
  auto dev = std::make_shared<Device>();
  dev->wanted = !silent;
  Audio a;
  a.waves = std::make_unique<Waves>(dev);
  a.effects = std::make_unique<Effects>(dev);
  a.mci = std::make_unique<Music>(dev);
  return a;
}

}  // namespace plat
