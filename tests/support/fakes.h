#pragma once
// Test doubles for the platform services: a clock the test moves, a seeded random source,
// and a sound component, wave player and MCI that record what they were asked.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"

namespace fake {

class Clock : public plat::Clock {
 public:
  double now = 36000.0;  // 10:00:00
  double Now() override { return now; }
  void Sleep(double seconds) override { now += seconds; }
  void Advance(double seconds) { now += seconds; }
};

// Returns the queued values first, then a fixed value.
class Random : public plat::Random {
 public:
  std::vector<double> queue;
  double fallback = 0.5;
  int reseeds = 0;
  double Next() override {
    if (!queue.empty()) { double v = queue.front(); queue.erase(queue.begin()); return v; }
    return fallback;
  }
  void Reseed() override { ++reseeds; }
  void Seed(uint64_t) override {}
};

struct SoundCall { std::string op; int32_t handle; int32_t value; };

class SoundComponent : public plat::SoundComponent {
 public:
  int32_t status = 1;
  int32_t next = 1;
  std::vector<SoundCall> calls;
  std::vector<std::string> loaded;
  void SetWindow(int32_t hwnd) override { calls.push_back({"window", hwnd, 0}); }
  int32_t Init() override { calls.push_back({"init", 0, status}); return status; }
  int32_t Load(const std::string& path) override { loaded.push_back(path); calls.push_back({"load", next, 0}); return next++; }
  int32_t Duplicate(int32_t& h) override { calls.push_back({"dup", h, next}); return next++; }
  void SetVolume(int32_t& h, int32_t& v) override { calls.push_back({"volume", h, v}); }
  void Play(int32_t& h, int32_t flags) override { calls.push_back({"play", h, flags}); }
  std::vector<int32_t> Played() const {
    std::vector<int32_t> out;
    for (auto& c : calls) if (c.op == "play") out.push_back(c.handle);
    return out;
  }
};

class WavePlayer : public plat::WavePlayer {
 public:
  std::vector<std::pair<std::string, bool>> played;  // path, async
  void Play(const std::string& path, bool async) override { played.push_back({path, async}); }
};

class Mci : public plat::Mci {
 public:
  std::vector<std::string> commands;
  void SendString(const std::string& command) override { commands.push_back(command); }
};

class Dialogs : public plat::Dialogs {
 public:
  std::vector<std::string> errors;
  std::vector<std::string> prompts;
  std::vector<std::optional<std::string>> answers;  // next answers of InputBox
  void ErrorBox(const std::string& title, const std::string& text) override { errors.push_back(title + ": " + text); }
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title, const std::string& proposed) override {
    prompts.push_back(title + ": " + prompt + " [" + proposed + "]");
    if (answers.empty()) return proposed;
    auto a = answers.front(); answers.erase(answers.begin()); return a;
  }
  std::vector<std::string> questions;
  std::vector<int> choices;  // next answers of ChoiceBox (-1: Esc); none left: Esc
  int ChoiceBox(const std::string& title, const std::string& text, const std::vector<std::string>&) override {
    questions.push_back(title + ": " + text);
    if (choices.empty()) return -1;
    int c = choices.front(); choices.erase(choices.begin()); return c;
  }
};

// All of them together, wired into a plat::System (app stays null unless a test sets one).
struct Services {
  Clock clock;
  Random random;
  SoundComponent effects;
  WavePlayer waves;
  Mci mci;
  Dialogs dialogs;
  std::vector<std::string> opened;  // ShellOpen paths (see shellOpen below)
  plat::System System() {
    plat::System s;
    s.clock = &clock; s.random = &random; s.effects = &effects; s.waves = &waves; s.mci = &mci; s.dialogs = &dialogs;
    return s;
  }
};

}  // namespace fake
