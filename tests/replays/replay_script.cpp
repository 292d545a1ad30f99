// Replays from readable scripts.
//
//   orvanto_replay_script make SCRIPT OUT [GAME]  writes the replay file of a script (with GAME,
//                                                 carrying the check sum of GAME's world file)
//   orvanto_replay_script trace SCRIPT GAME [N]   plays it headless and prints the state every N frames
//   orvanto_replay_script pilot ROUTE GAME        flies a route and prints the script that does it
//   orvanto_replay_script pictures SCRIPT GAME [compose]
//                                                 plays it headless and prints a fingerprint of
//                                                 what every frame drew (the map view and both side
//                                                 panels; with compose, the whole 1024 x 768 screen)
//
// A script is a header of "name value" lines (world, hero, score, time, clock, seed), then one
// step a line; "#" starts a comment:
//   30 U        hold Up for 30 frames (keys: U up, L left, R right, F fire held, f fire on
//               every other frame, - none); a key held on the line before and not named here
//               is released in the first frame of the line
//   type text   the characters, typed in one frame (the cheat codes)
//   key 27      a key pressed and released in one frame (27 Esc, 80 P)
// A route is a script that may also hold pilot steps, which the pilot flies and writes out as
// the plain steps of the keys it pressed:
//   goto C R [land|stop]  steer to the centre of tile (C, R) (12.5 is the line between rows 12
//                         and 13); land rests there until the world is won, stop halts there
//   hunt FRAMES [still]   turn on the rival and fire until it is beaten (still: do not close in)
//   speed PX              the cruising speed of the gotos that follow (pixels a frame, 4 at first)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/form1.h"
#include "game/replay.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/lifecycle.h"
#include "shell/quiet_screens.h"
#include "shell/trans.h"

namespace {

enum Key : unsigned { kUp = 1, kLeft = 2, kRight = 4, kFire = 8, kAutoFire = 16 };

struct Step {
  enum Kind { Hold, Type, Press, Goto, Hunt, Speed } kind = Hold;
  int frames = 0;
  unsigned keys = 0;
  std::string text;
  int code = 0;
  double column = 0, row = 0, speed = 0;
  bool land = false, stop = false;  // goto: rest on the exit, or come to a halt there
  bool still = false;               // hunt: without closing in
};

struct Script {
  Replay header;
  std::vector<Step> steps;
};

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "orvanto_replay_script: %s\n", why.c_str());
  std::exit(2);
}

unsigned ParseKeys(const std::string& s, int line) {
  unsigned k = 0;
  for (char c : s) {
    switch (c) {
      case 'U':
        k |= kUp;
        break;
      case 'L':
        k |= kLeft;
        break;
      case 'R':
        k |= kRight;
        break;
      case 'F':
        k |= kFire;
        break;
      case 'f':
        k |= kAutoFire;
        break;
      case '-':
        break;
      default:
        Die("line " + std::to_string(line) + ": unknown key " + std::string(1, c));
    }
  }
  return k;
}

Script ReadScript(const std::string& path, bool allowGoto) {
  std::ifstream in(path);
  if (!in) Die("cannot read " + path);
  Script s;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    Step st;
    if (first == "world" || first == "hero" || first == "score" || first == "time" || first == "clock" ||
        first == "seed") {
      double v = 0;
      if (!(words >> v)) Die("line " + std::to_string(n) + ": " + first + " needs a number");
      if (first == "world") s.header.world = int16_t(v);
      if (first == "hero") s.header.hero = uint8_t(v);
      if (first == "score") s.header.score = int16_t(v);
      if (first == "time") s.header.time = float(v);
      if (first == "clock") s.header.startClock = v;
      if (first == "seed") s.header.seed = uint64_t(v);
      continue;
    } else if (first == "type") {
      st.kind = Step::Type;
      if (!(words >> st.text)) Die("line " + std::to_string(n) + ": type needs text");
    } else if (first == "key") {
      st.kind = Step::Press;
      if (!(words >> st.code)) Die("line " + std::to_string(n) + ": key needs a code");
    } else if (first == "goto") {
      if (!allowGoto) Die("line " + std::to_string(n) + ": goto belongs in a route, not a script");
      st.kind = Step::Goto;
      std::string land;
      if (!(words >> st.column >> st.row)) Die("line " + std::to_string(n) + ": goto needs a column and a row");
      words >> land;
      st.land = land == "land";
      st.stop = land == "stop";
    } else if (first == "speed") {
      if (!allowGoto) Die("line " + std::to_string(n) + ": speed belongs in a route, not a script");
      st.kind = Step::Speed;
      if (!(words >> st.speed) || st.speed <= 0) Die("line " + std::to_string(n) + ": speed needs pixels per frame");
    } else if (first == "hunt") {
      if (!allowGoto) Die("line " + std::to_string(n) + ": hunt belongs in a route, not a script");
      st.kind = Step::Hunt;
      if (!(words >> st.frames)) Die("line " + std::to_string(n) + ": hunt needs a number of frames");
      std::string still;
      st.still = (words >> still) && still == "still";
    } else {
      st.frames = std::atoi(first.c_str());
      std::string keys = "-";
      words >> keys;
      if (st.frames <= 0) Die("line " + std::to_string(n) + ": a step starts with its number of frames");
      st.keys = ParseKeys(keys, n);
    }
    s.steps.push_back(st);
  }
  return s;
}

// Turns held keys into key events frame by frame.
class Keyboard {
 public:
  InputRecord Frame(unsigned keys) {
    InputRecord r;
    bool fire = (keys & kFire) || ((keys & kAutoFire) && (autoPhase_++ % 2 == 0));
    if (!(keys & kAutoFire)) autoPhase_ = 0;
    unsigned want = (keys & (kUp | kLeft | kRight)) | (fire ? kFire : 0u);
    static const std::pair<unsigned, uint16_t> codes[] = {{kLeft, 37}, {kUp, 38}, {kRight, 39}, {kFire, 32}};
    for (auto [bit, code] : codes) {
      if ((held_ & bit) && !(want & bit)) r.push_back({InputEvent::KeyUp, code});
      if (!(held_ & bit) && (want & bit)) r.push_back({InputEvent::KeyDown, code});
    }
    held_ = want;
    return r;
  }
  unsigned Held() const { return held_; }

 private:
  unsigned held_ = 0;
  unsigned autoPhase_ = 0;
};

void AppendStep(Keyboard& kb, const Step& st, std::vector<InputRecord>& frames) {
  switch (st.kind) {
    case Step::Hold:
      for (int i = 0; i < st.frames; ++i) frames.push_back(kb.Frame(st.keys));
      break;
    case Step::Type: {
      InputRecord r = kb.Frame(kb.Held());
      for (unsigned char c : st.text) r.push_back({InputEvent::Char, c});
      frames.push_back(r);
      break;
    }
    case Step::Press: {
      InputRecord r = kb.Frame(kb.Held());
      r.push_back({InputEvent::KeyDown, uint16_t(st.code)});
      r.push_back({InputEvent::KeyUp, uint16_t(st.code)});
      frames.push_back(r);
      break;
    }
    case Step::Goto:
    case Step::Hunt:
    case Step::Speed:
      break;
  }
}

Replay Compile(const Script& s) {
  Replay r = s.header;
  Keyboard kb;
  for (const Step& st : s.steps) AppendStep(kb, st, r.frames);
  return r;
}

// A game screen run headless, frame by frame, as the timedemo runs it.
struct Game {
  FrameClock clock;
  std::unique_ptr<plat::Random> random = plat::MakeRandom(clock);
  Trans trans;
  std::unique_ptr<Form1> form1;
  uint64_t frame = 0;

  QuietStory story;
  QuietMenu menu;

  // With an app, the game screen is one of its screens and the frames can be composed.
  Game(const std::string& folder, const Replay& header, plat::App* app = nullptr) {
    trans.sys.clock = &clock;
    trans.sys.random = random.get();
    trans.appFolder = WithSeparator(folder);
    trans.dataFolder = ChooseDataFolder(trans.appFolder);
    form1 = std::make_unique<Form1>(trans);
    trans.form1 = form1.get();
    if (app) {
      trans.sys.app = app;
      trans.intro = &story;
      trans.menu = &menu;
      story.screen.visible = menu.screen.visible = false;
      app->AddScreen(form1.get());
    }
    form1->Load();
    trans.ShowScreen(*form1);
    clock.start = header.startClock;
    clock.frame = 0;
    random->Seed(header.seed);
    form1->Begin(trans.appFolder + "world" + std::to_string(header.world) + ".wld", header.world, header.hero,
                 header.score, header.time);
    form1->lastFrameTime = clock.Now();
    trans.lastSecondTick = clock.Now();
  }
  void Run(const InputRecord& r) {
    ApplyInput(*form1, r);
    ++clock.frame;
    form1->FrameTick();
    ++frame;
  }
  void Print(FILE* to = stdout) const {
    const Form1& f = *form1;
    std::fprintf(to,
                 "frame %5llu  x %7.1f y %7.1f  tile %2d,%2d  v %6.2f,%6.2f  angle %6.3f  health %4d  state %6d  score "
                 "%5d  keys %d\n",
                 (unsigned long long)frame, f.shipX, f.shipY, int(std::lround(f.shipX)) / 45,
                 int(std::lround(f.shipY)) / 45, f.shipVelX, f.shipVelY, f.shipAngle, f.health, f.worldState, f.score,
                 f.keys);
  }
};

int Trace(const std::string& scriptPath, const std::string& folder, int every) {
  Replay r = Compile(ReadScript(scriptPath, false));
  Game g(folder, r);
  for (const InputRecord& rec : r.frames) {
    g.Run(rec);
    if (every > 0 && g.frame % uint64_t(every) == 0) g.Print();
  }
  g.Print();
  std::printf("checksum %016llx\n", (unsigned long long)StateChecksum(*g.form1));
  return 0;
}

uint64_t PictureHash(const plat::Picture& p, uint64_t h) {
  h = (h ^ uint64_t(p.Width()) << 32 ^ uint64_t(p.Height())) * 0x100000001B3ull;
  const uint32_t* px = p.Pixels();
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) h = (h ^ px[size_t(y) * size_t(p.PitchPixels()) + size_t(x)]) * 0x100000001B3ull;
  return h;
}

// One line a frame: the frame number and the fingerprint of its pictures; the last line
// gives the fingerprint of all of them. Two builds that draw alike print the same lines.
int Pictures(const std::string& scriptPath, const std::string& folder, bool compose) {
  Replay r = Compile(ReadScript(scriptPath, false));
  plat::App app;
  if (compose) {
    plat::AppOptions o;
    o.headless = true;
    o.forceWidth = 1024;
    o.forceHeight = 768;
    if (!app.Init(o)) Die("no headless video");
  }
  Game g(folder, r, compose ? &app : nullptr);
  if (compose) app.Present(true);
  uint64_t all = 1469598103934665603ull;
  for (const InputRecord& rec : r.frames) {
    g.Run(rec);
    uint64_t h = 1469598103934665603ull;
    if (compose) {
      app.Present();
      h = PictureHash(app.Frame(), h);
    } else {
      for (const plat::PictureBox* box : {&g.form1->Picture1, &g.form1->Picture3, &g.form1->Picture4})
        h = PictureHash(box->pic, h);
    }
    all = (all ^ h) * 0x100000001B3ull;
    std::printf("%llu %016llx\n", (unsigned long long)g.frame, (unsigned long long)h);
  }
  std::printf("all %016llx\n", (unsigned long long)all);
  return 0;
}

double Wrap(double a) {
  while (a > M_PI) a -= 2 * M_PI;
  while (a < -M_PI) a += 2 * M_PI;
  return a;
}

// Steers toward the target with a speed that falls off near it: the wanted velocity points at
// the target, and the vehicle turns to thrust along the difference between wanted and actual.
unsigned PilotKeys(const Form1& f, double tx, double ty, bool land, double cruise) {
  double dx = tx - f.shipX, dy = ty - f.shipY, dist = std::hypot(dx, dy);
  double cap = land ? 3.0 : cruise;
  double want = std::min(cap, 0.06 * dist);
  double wx = dist > 0 ? dx / dist * want : 0, wy = dist > 0 ? dy / dist * want : 0;
  double ex = wx - f.shipVelX, ey = wy - f.shipVelY;
  double err = std::hypot(ex, ey);
  if (err < f.thrustAccel * 0.75) return 0;
  double heading = std::atan2(-ey, ex);
  double delta = Wrap(heading - f.shipAngle);
  double step = M_PI / f.turnDivisor;
  unsigned keys = 0;
  if (delta > step / 2)
    keys |= kLeft;
  else if (delta < -step / 2)
    keys |= kRight;
  if (std::fabs(delta) < step * 0.75 + 0.05) keys |= kUp;
  return keys;
}

// Turns toward the rival and fires while it is in line; closes in when it is far and holds
// off when it is near.
unsigned HuntKeys(const Form1& f, bool still) {
  double dx = f.rivalX - f.shipX, dy = f.rivalY - f.shipY, dist = std::hypot(dx, dy);
  double delta = Wrap(std::atan2(-dy, dx) - f.shipAngle);
  double step = M_PI / f.turnDivisor;
  unsigned keys = 0;
  if (delta > step / 2)
    keys |= kLeft;
  else if (delta < -step / 2)
    keys |= kRight;
  double speed = std::hypot(f.shipVelX, f.shipVelY);
  if (std::fabs(delta) < 0.3) {
    keys |= kAutoFire;
    if (!still && dist > 220 && speed < 3) keys |= kUp;
  }
  return keys;
}

// Emits held keys as run-length steps.
class StepWriter {
 public:
  void Hold(unsigned keys) {
    if (count_ > 0 && keys != keys_) Flush();
    keys_ = keys;
    ++count_;
  }
  void Line(const std::string& s) {
    Flush();
    std::cout << s << "\n";
  }
  void Flush() {
    if (count_ == 0) return;
    std::string k;
    if (keys_ & kUp) k += 'U';
    if (keys_ & kLeft) k += 'L';
    if (keys_ & kRight) k += 'R';
    if (keys_ & kFire) k += 'F';
    if (keys_ & kAutoFire) k += 'f';
    std::cout << count_ << " " << (k.empty() ? "-" : k) << "\n";
    count_ = 0;
  }

 private:
  unsigned keys_ = 0;
  int count_ = 0;
};

int Pilot(const std::string& routePath, const std::string& folder) {
  Script s = ReadScript(routePath, true);
  Game g(folder, s.header);
  Keyboard kb;
  StepWriter out;
  std::cout << "world " << s.header.world << "\nhero " << int(s.header.hero) << "\nscore " << s.header.score
            << "\ntime " << s.header.time << "\nclock " << s.header.startClock << "\nseed " << s.header.seed << "\n";
  double cruise = 4;
  for (const Step& st : s.steps) {
    if (st.kind == Step::Speed) {
      cruise = st.speed;
      continue;
    }
    if (st.kind == Step::Hunt) {
      for (int n = 0; n < st.frames; ++n) {
        const Form1& f = *g.form1;
        // Won, or destroyed: nothing more to hunt.
        if (f.rivalX == kNoRival || f.worldState <= kStateDestroyed) break;
        unsigned keys = HuntKeys(f, st.still);
        out.Hold(keys);
        g.Run(kb.Frame(keys));
      }
      std::fprintf(stderr, "hunt ends at frame %llu, health %d, rival %d, state %d\n", (unsigned long long)g.frame,
                   g.form1->health, g.form1->rivalHealth, g.form1->worldState);
      continue;
    }
    if (st.kind != Step::Goto) {
      std::vector<InputRecord> frames;
      AppendStep(kb, st, frames);
      if (st.kind == Step::Hold) {
        for (int i = 0; i < st.frames; ++i) out.Hold(st.keys);
      } else {
        std::ostringstream line;
        line << (st.kind == Step::Type ? "type " + st.text : "key " + std::to_string(st.code));
        out.Line(line.str());
      }
      for (const InputRecord& r : frames) g.Run(r);
      continue;
    }
    double tx = 45.0 * st.column + 22.5, ty = 45.0 * st.row + 22.5;
    for (int n = 0;; ++n) {
      const Form1& f = *g.form1;
      double dist = std::hypot(tx - f.shipX, ty - f.shipY);
      double speed = std::hypot(f.shipVelX, f.shipVelY);
      if (st.stop ? dist < 12 && speed < 0.5 : !st.land && dist < 25) break;
      if (st.land && (f.worldState <= kStateCompleted && f.worldState >= kStateCompletedDone)) break;
      if (n > 3000 || (f.worldState < -293 && f.worldState > -301)) {
        std::fprintf(stderr, "pilot: gave up on goto %g %g: ", st.column, st.row);
        g.Print(stderr);
        out.Flush();
        return 1;
      }
      unsigned keys = PilotKeys(f, tx, ty, st.land || st.stop, cruise);
      out.Hold(keys);
      g.Run(kb.Frame(keys));
    }
    std::fprintf(stderr, "reached %g %g at frame %llu, health %d, state %d\n", st.column, st.row,
                 (unsigned long long)g.frame, g.form1->health, g.form1->worldState);
  }
  out.Flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if ((a.size() == 3 || a.size() == 4) && a[0] == "make") {
    Replay r = Compile(ReadScript(a[1], false));
    // With the game folder, the replay carries its world file's check sum (format version 3).
    if (a.size() == 4) {
      std::string why;
      const std::string world = a[3] + "/world" + std::to_string(r.world) + ".wld";
      r.worldSum = WorldFileSum(world, &why);
      if (!r.worldSum) Die(plat::FileProblem(world, why.empty() ? "does not exist" : why));
    }
    std::string why;
    if (!plat::ReplaceFile(a[2], r.Serialize(), &why)) Die(plat::FileProblem(a[2], "cannot be written: " + why));
    return 0;
  }
  if ((a.size() == 3 || a.size() == 4) && a[0] == "trace")
    return Trace(a[1], a[2], a.size() == 4 ? std::atoi(a[3].c_str()) : 25);
  if (a.size() == 3 && a[0] == "pilot") return Pilot(a[1], a[2]);
  if ((a.size() == 3 || (a.size() == 4 && a[3] == "compose")) && a[0] == "pictures")
    return Pictures(a[1], a[2], a.size() == 4);
  std::fprintf(stderr,
               "usage: orvanto_replay_script make SCRIPT OUT [GAME] | trace SCRIPT GAME [N] | pilot ROUTE GAME | pictures "
               "SCRIPT GAME [compose]\n");
  return 2;
}
