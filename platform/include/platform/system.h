#pragma once
// Time, chance, sound, music, dialogs and the desktop shell, as interfaces, so tests and
// replays can put their own behind them. The game never reads the time itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class App;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;                // seconds since midnight, fractional
  virtual void Sleep(double seconds) = 0;  // a real clock sleeps; a fake one advances
};

class Random {
 public:
  virtual ~Random() = default;
  virtual double Next() = 0;  // uniform in [0, 1)
  virtual void Reseed() = 0;  // reseeds from the clock
  virtual void Seed(uint64_t seed) = 0;
};

std::unique_ptr<Clock> MakeSystemClock();
std::unique_ptr<Random> MakeRandom(Clock& clock);  // a small fast generator, reseeded from `clock`

// A clock that moves only when it is slept: a run on it goes as fast as the machine allows,
// and the same on any machine.
class StepClock : public Clock {
 public:
  explicit StepClock(double start) : now_(start) {}
  double Now() override { return now_; }
  void Sleep(double seconds) override { if (seconds > 0) now_ += seconds; }

 private:
  double now_;
};

// Front-end waves played by file name on one channel: asynchronous cuts the previous one,
// synchronous waits until it ends. A file that is missing or cannot be played sounds a short
// default tone instead.
class WavePlayer {
 public:
  virtual ~WavePlayer() = default;
  virtual void Play(const std::string& path, bool async) = 0;
};

// The game screen's sound-effect component, by its six operations.
class SoundComponent {
 public:
  virtual ~SoundComponent() = default;
  virtual void SetWindow(int32_t hwnd) = 0;                      // 23
  virtual int32_t Init() = 0;                                    // 1: 1 when usable
  virtual int32_t Load(const std::string& path) = 0;             // 5: handle (0 when it fails)
  virtual int32_t Duplicate(int32_t& handle) = 0;                // 22: new independent handle
  virtual void SetVolume(int32_t& handle, int32_t& volume) = 0;  // 10: 1..100
  virtual void Play(int32_t& handle, int32_t flags) = 0;         // 6: returns at once
};

// MIDI songs through MCI-style command strings: "open PATH type sequencer alias A",
// "play A", "stop A", "close A". Paths may contain spaces. Results are not reported.
class Mci {
 public:
  virtual ~Mci() = default;
  virtual void SendString(const std::string& command) = 0;
  // What the short-path call returns: the path as it is.
  virtual std::string ShortPath(const std::string& path) { return path; }
};

// One MCI command string taken apart. `verb` is lower case ("open", "play", "stop", "close");
// the alias is compared without regard to case, so it is kept in lower case too. For "open",
// `path` is everything between "open " and the last " type " (quotes around it removed).
struct MciCommand {
  std::string verb;
  std::string alias;
  std::string path;
};
// nullopt when the string is not one of the four commands in a form the game sends.
std::optional<MciCommand> ParseMciCommand(const std::string& command);

// Audio: one device for all three; with no device everything is silent and nothing fails.
struct Audio {
  std::unique_ptr<WavePlayer> waves;
  std::unique_ptr<SoundComponent> effects;
  std::unique_ptr<Mci> mci;
};
// silent = no device at all (tests). The sound library is loaded and the device opened when
// a sound is first needed: a wave played, the effects' Init or Load, an MCI "open" or "play".
Audio MakeAudio(bool silent);

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void ErrorBox(const std::string& title, const std::string& text) = 0;
  // Modal input box in the game's style: Enter accepts, Esc cancels (nullopt).
  virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                              const std::string& proposed) = 0;
  // Modal question in the game's style with a row of buttons: the index of the one pressed, or
  // -1 for Esc (and a close request). Left, Right and Tab move the lit button, Enter or Space
  // presses it; the first is lit at first. Without a window nothing is pressed.
  virtual int ChoiceBox(const std::string& /*title*/, const std::string& /*text*/,
                        const std::vector<std::string>& /*buttons*/) {
    return -1;
  }
};
std::unique_ptr<Dialogs> MakeDialogs(App& app);

// The desktop's open operation: shows a document in the user's browser ($BROWSER, else
// xdg-open). The document is copied first to help.html in the user's cache folder
// ($XDG_CACHE_HOME/orvanto/), one copy replaced at each opening and removed when the program
// ends, since the help files are HTML under another name. Returns a value above 32 on
// success, 32 or less on failure: a missing file, no cache folder, no launcher, or a
// launcher that exits at once with an error (xdg-open finding no browser).
int ShellOpen(const std::string& path);
// Whether the programs ShellOpen starts may write to the game's terminal (--verbose); by
// default their output goes nowhere.
void ShowChildOutput(bool shown);

// Everything the screens need from the platform, handed to them at start.
struct System {
  App* app = nullptr;
  Clock* clock = nullptr;
  Random* random = nullptr;
  WavePlayer* waves = nullptr;
  SoundComponent* effects = nullptr;
  Mci* mci = nullptr;
  Dialogs* dialogs = nullptr;
  int (*shellOpen)(const std::string&) = &ShellOpen;
};

// A thread of the program's own (not the window's) ends: what the platform kept for it (the
// sound and picture library's last error text) is released.
void ThreadEnds();

// With ORVANTO_TIMING=1 in the environment, writes "orvanto-timing: EVENT MS" to stderr, MS
// being the wall clock in milliseconds since 1970 (for measuring start-up from outside).
void TimingMark(const std::string& event);
bool TimingOn();  // whether ORVANTO_TIMING=1 asks for the marks

// The folder the executable lives in, ending in "/".
std::string ProgramFolder();
bool FileExists(const std::string& path);

}  // namespace plat
