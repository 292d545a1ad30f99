// The real clock and random source, the program folder and the MCI command strings (opening
// documents is in shell_open.cpp).
#include "platform/system.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/files.h"

extern char** environ;

namespace plat {

// --- Clock ---

namespace {

class SystemClock : public Clock {
 public:
  double Now() override {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto whole = std::chrono::system_clock::from_time_t(t);
    double frac = std::chrono::duration<double>(now - whole).count();
    if (frac < 0) frac += 1.0;  // to_time_t may round up
    double s = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
    return s >= 86400.0 ? s - 86400.0 : s;
  }
  void Sleep(double seconds) override {
    if (!(seconds > 0)) return;
    timespec ts{};
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long((seconds - double(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

// xoshiro256** seeded through splitmix64: small, fast and good enough for a game.
class XoshiroRandom : public Random {
 public:
  explicit XoshiroRandom(Clock& clock) : clock_(clock) { Reseed(); }
  double Next() override { return double(NextU64() >> 11) * 0x1.0p-53; }
  // From the clock alone: on a replay's frame clock the music's reseeding, which shares this
  // generator with the game, then gives the same numbers every time the replay is played.
  void Reseed() override {
    double t = clock_.Now();
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    Seed(bits);
  }
  void Seed(uint64_t seed) override {
    for (auto& v : s_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      v = z ^ (z >> 31);
    }
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t NextU64() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9, t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  Clock& clock_;
  uint64_t s_[4] = {};
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }
std::unique_ptr<Random> MakeRandom(Clock& clock) { return std::make_unique<XoshiroRandom>(clock); }

bool TimingOn() {
  static const bool on = [] {
    const char* v = std::getenv("ORVANTO_TIMING");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

void TimingMark(const std::string& event) {
  if (!TimingOn()) return;
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::fprintf(stderr, "orvanto-timing: %s %.3f\n", event.c_str(), double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6);
}

// --- Files and folders ---

std::string ProgramFolder() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "./";
  std::string path(buf.data(), size_t(n));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// --- MCI command strings ---

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool IsWord(const std::string& s) { return !s.empty() && s.find_first_of(" \t") == std::string::npos; }

}  // namespace

std::optional<MciCommand> ParseMciCommand(const std::string& command) {
  std::string text = Trim(command), low = Lower(text);
  size_t sp = low.find_first_of(" \t");
  if (sp == std::string::npos) return std::nullopt;
  MciCommand c;
  c.verb = low.substr(0, sp);
  std::string rest = Trim(text.substr(sp + 1)), restLow = Lower(rest);
  if (c.verb == "open") {
    // open PATH type DEVICE alias NAME; the path may itself hold blanks, even " type ".
    size_t aliasAt = restLow.rfind(" alias ");
    if (aliasAt == std::string::npos) return std::nullopt;
    c.alias = Lower(Trim(rest.substr(aliasAt + 7)));
    size_t typeAt = restLow.rfind(" type ", aliasAt);
    if (typeAt == std::string::npos || !IsWord(c.alias)) return std::nullopt;
    if (!IsWord(Trim(rest.substr(typeAt + 6, aliasAt - typeAt - 6)))) return std::nullopt;
    c.path = Trim(rest.substr(0, typeAt));
    if (c.path.size() >= 2 && c.path.front() == '"' && c.path.back() == '"')
      c.path = c.path.substr(1, c.path.size() - 2);
    if (c.path.empty()) return std::nullopt;
    return c;
  }
  if (c.verb == "play" || c.verb == "stop" || c.verb == "close") {
    // Only the alias matters; flags after it ("from 0", "wait") are not used by the game.
    size_t end = restLow.find_first_of(" \t");
    c.alias = Lower(rest.substr(0, end));
    if (c.alias.empty()) return std::nullopt;
    return c;
  }
  return std::nullopt;
}

}  // namespace plat
