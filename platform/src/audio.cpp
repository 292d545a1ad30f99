// Sound through SDL_mixer: the front end's waves on one channel of their own, the game
// screen's effect handles on the other channels, and MIDI songs behind MCI command strings.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "default_tone.h"
#include "platform/system.h"

namespace plat {

namespace {

constexpr int kChannels = 32;  // channel 0 is the front end's, the rest the effects'
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The device, shared by the three players; closed when the last one goes.
struct Device {
  bool open = false;
  bool subsystem = false;  // SDL's audio is up, even when no device could be opened
  ~Device() {
    if (open) {
      Mix_HaltChannel(-1);
      Mix_HaltMusic();
      Mix_CloseAudio();
    }
    if (!subsystem) return;
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

std::shared_ptr<Device> OpenDevice() {
  auto d = std::make_shared<Device>();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return d;
  d->subsystem = true;
  Mix_Init(MIX_INIT_MID);
  if (SDL_RWops* f = SDL_RWFromFile(kSoundFont, "rb")) {
    SDL_RWclose(f);
    Mix_SetSoundFonts(kSoundFont);
  }
  // Without a device the game plays silent. SDL's audio stays up until the end all the same:
  // taking it down waits for its device-watching thread, up to 0.1 s at start-up.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return d;
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(1);
  d->open = true;
  return d;
}

using Chunk = std::shared_ptr<Mix_Chunk>;

Chunk LoadChunk(const std::string& path) {
  // The file is closed here, not by the mixer: the mixer leaves it open when the file is not
  // a sound it knows.
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) return Chunk();
  Mix_Chunk* c = Mix_LoadWAV_RW(file, 0);
  SDL_RWclose(file);
  return c ? Chunk(c, Mix_FreeChunk) : Chunk();
}

class Waves : public WavePlayer {
 public:
  explicit Waves(std::shared_ptr<Device> d) : dev_(std::move(d)) {
    if (!dev_->open) return;
    const std::vector<uint8_t> wave = DefaultToneWave();
    if (Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), int(wave.size())), 1))
      tone_ = Chunk(c, Mix_FreeChunk);
  }
  ~Waves() override {
    if (dev_->open) Mix_HaltChannel(0);
  }
  void Play(const std::string& path, bool async) override {
    if (!dev_->open) return;
    // A newer wave cuts the one that plays, also when the new one cannot be read.
    Mix_HaltChannel(0);
    auto it = cache_.find(path);
    if (it == cache_.end()) {
      if (cache_.size() > 64) cache_.clear();
      it = cache_.emplace(path, LoadChunk(path)).first;
    }
    // A wave that cannot be played sounds the default tone instead, as a desktop does.
    Mix_Chunk* chunk = it->second ? it->second.get() : tone_.get();
    if (!chunk) return;
    Mix_Volume(0, MIX_MAX_VOLUME);
    if (Mix_PlayChannel(0, chunk, 0) < 0) return;
    if (!async)
      while (Mix_Playing(0)) SDL_Delay(5);
  }

 private:
  std::shared_ptr<Device> dev_;
  std::unordered_map<std::string, Chunk> cache_;
  Chunk tone_;
};

class Effects : public SoundComponent {
 public:
  explicit Effects(std::shared_ptr<Device> d) : dev_(std::move(d)) {}
  ~Effects() override {
    if (dev_->open)
      for (int ch = 1; ch < kChannels; ++ch) Mix_HaltChannel(ch);
    handles_.clear();
  }
  void SetWindow(int32_t) override {}
  int32_t Init() override { return dev_->open ? 1 : 0; }
  int32_t Load(const std::string& path) override {
    if (!dev_->open) return 0;
    Chunk c = LoadChunk(path);
    if (!c) return 0;
    handles_[next_] = {c, 100};
    return next_++;
  }
  int32_t Duplicate(int32_t& handle) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return 0;
    handles_[next_] = it->second;
    return next_++;
  }
  void SetVolume(int32_t& handle, int32_t& volume) override {
    auto it = handles_.find(handle);
    if (it != handles_.end()) it->second.volume = std::clamp(volume, 1, 100);
  }
  void Play(int32_t& handle, int32_t) override {
    auto it = handles_.find(handle);
    if (!dev_->open || it == handles_.end()) return;
    // A free channel if there is one, else the next in turn (the oldest sound is cut).
    int ch = -1;
    for (int i = 1; i < kChannels && ch < 0; ++i)
      if (!Mix_Playing(i)) ch = i;
    if (ch < 0) {
      ch = 1 + (turn_++ % (kChannels - 1));
      Mix_HaltChannel(ch);
    }
    Mix_Volume(ch, (it->second.volume * MIX_MAX_VOLUME + 50) / 100);
    Mix_PlayChannel(ch, it->second.chunk.get(), 0);
  }

 private:
  struct Handle {
    Chunk chunk;
    int volume = 100;
  };
  std::shared_ptr<Device> dev_;
  std::map<int32_t, Handle> handles_;
  int32_t next_ = 1;
  int turn_ = 0;
};

class Music : public Mci {
 public:
  explicit Music(std::shared_ptr<Device> d) : dev_(std::move(d)) {}
  ~Music() override {
    if (dev_->open) Mix_HaltMusic();
    for (auto& [alias, m] : songs_) Mix_FreeMusic(m);
  }
  void SendString(const std::string& command) override {
    auto c = ParseMciCommand(command);
    if (!c || !dev_->open) return;
    auto it = songs_.find(c->alias);
    if (c->verb == "open") {
      if (it != songs_.end()) return;  // the alias is taken: MCI refuses
      if (Mix_Music* m = Mix_LoadMUS(c->path.c_str())) songs_[c->alias] = m;
      return;
    }
    if (it == songs_.end()) return;
    if (c->verb == "play") {
      // A stopped song goes on where it stopped; a finished or other one starts afresh.
      if (current_ == c->alias && Mix_PlayingMusic()) {
        if (Mix_PausedMusic()) Mix_ResumeMusic();
        return;
      }
      if (Mix_PlayMusic(it->second, 1) == 0) {
        Mix_ResumeMusic();
        current_ = c->alias;
      }
    } else if (c->verb == "stop") {
      if (current_ == c->alias && Mix_PlayingMusic()) Mix_PauseMusic();
    } else if (c->verb == "close") {
      if (current_ == c->alias) {
        Mix_HaltMusic();
        current_.clear();
      }
      Mix_FreeMusic(it->second);
      songs_.erase(it);
    }
  }

 private:
  std::shared_ptr<Device> dev_;
  std::map<std::string, Mix_Music*> songs_;
  std::string current_;
};

}  // namespace

Audio MakeAudio(bool silent) {
  auto dev = silent ? std::make_shared<Device>() : OpenDevice();
  Audio a;
  a.waves = std::make_unique<Waves>(dev);
  a.effects = std::make_unique<Effects>(dev);
  a.mci = std::make_unique<Music>(dev);
  return a;
}

}  // namespace plat
