// Writes the staged situations the mix is measured in, each into its own copy of the game
// folder (made by capture.sh): a walled room to thrust into and fire in, a ufo beside the start,
// and a bomb about to go off. The room's input is found by flying the world here, headless,
// so the recorded replay keeps the vehicle bumping the walls below damaging speed.
// Usage: orvanto_mix_scenes <scene> <scene folder>   (scene: walls, ufo, bomb)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/form1.h"
#include "game/replay.h"
#include "shell/lifecycle.h"
#include "shell/trans.h"
#include "world_text.h"

namespace {

constexpr uint16_t kLeft = 37, kUp = 38, kSpace = 32;

// A walled room from column/row lo to hi, with the start in its middle and extra tiles.
std::string RoomWorld(const std::string& state, int lo, int hi, const std::vector<std::pair<std::string, char>>& extra) {
  std::string grid[40];
  for (int r = 0; r < 40; ++r) {
    grid[r].assign(40, '#');
    if (r >= lo && r <= hi)
      for (int c = lo; c <= hi; ++c) grid[r][c] = '.';
  }
  grid[20][20] = 'S';
  for (const auto& [at, ch] : extra) grid[std::stoi(at.substr(0, 2))][std::stoi(at.substr(3))] = ch;
  std::string text = "title: Mix scene\nstate: " + state + "\ncolour: #3C9CFF\nbackground: space01.jpg\nmap:\n";
  for (const std::string& row : grid) text += row + "\n";
  return text;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // A link into the game folder is replaced, not written through.
  std::filesystem::remove(path);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

bool WriteWorld(const std::string& dir, const std::string& text) {
  std::string error;
  auto world = worlds::ParseText(text, &error);
  if (!world) {
    std::fprintf(stderr, "orvanto_mix_scenes: %s\n", error.c_str());
    return false;
  }
  return WriteBytes(dir + "/world1.wld", worlds::Compile(*world));
}

// The game's settings file: language, music, sound.
bool WriteSettings(const std::string& dir, bool music) {
  const int16_t music_on = music ? -1 : 0;
  return WriteBytes(dir + "/orvanto2.ini", {0, 0, uint8_t(music_on), uint8_t(music_on >> 8), 0xff, 0xff});
}

// Plays world 1 of the scene folder headless, as a replay would, asking `input` for every
// frame's keys; returns the replay of what was played.
template <typename Input>
Replay Fly(const std::string& dir, int frames, Input input, Form1** seen = nullptr) {
  Replay replay;
  replay.world = 1;
  replay.seed = 12345;
  replay.worldSum = WorldFileSum(dir + "/world1.wld");
  FrameClock clock;
  auto random = plat::MakeRandom(clock);
  Trans trans;
  trans.sys.clock = &clock;
  trans.sys.random = random.get();
  trans.appFolder = dir + "/";
  trans.dataFolder = trans.appFolder;
  Form1 form1(trans);
  trans.form1 = &form1;
  form1.Load();
  trans.ShowScreen(form1);
  clock.start = replay.startClock;
  random->Seed(replay.seed);
  form1.Begin(dir + "/world1.wld", 1, 0, 0, 0);
  form1.lastFrameTime = clock.Now();
  trans.lastSecondTick = clock.Now();
  for (int f = 0; f < frames; ++f) {
    InputRecord rec = input(form1, f);
    ApplyInput(form1, rec);
    ++clock.frame;
    form1.FrameTick();
    replay.frames.push_back(rec);
  }
  if (seen) input(form1, -1);
  return replay;
}

// Flies the room for 30 s: thrust while slower than 4 px a frame (hits do no harm up to 5),
// turn now and then, and fire twice a second, so the walls are hit again and again.
bool WriteWallReplay(const std::string& dir) {
  bool thrust = false, turn = false;
  int bounces = 0, health = 0;
  float lastVx = 0, lastVy = 0;
  Form1* unused = nullptr;
  Replay replay = Fly(dir, 30 * 25, [&](Form1& form1, int f) {
    InputRecord rec;
    bounces += (form1.shipVelX * lastVx < 0) || (form1.shipVelY * lastVy < 0);
    lastVx = form1.shipVelX;
    lastVy = form1.shipVelY;
    health = form1.health;
    if (f < 0) return rec;
    const bool wantThrust = std::hypot(form1.shipVelX, form1.shipVelY) < 4;
    if (wantThrust != thrust) rec.push_back({wantThrust ? InputEvent::KeyDown : InputEvent::KeyUp, kUp});
    thrust = wantThrust;
    const bool wantTurn = f % 37 < 4;
    if (wantTurn != turn) rec.push_back({wantTurn ? InputEvent::KeyDown : InputEvent::KeyUp, kLeft});
    turn = wantTurn;
    if (f % 12 == 0) rec.push_back({InputEvent::KeyDown, kSpace});
    if (f % 12 == 1) rec.push_back({InputEvent::KeyUp, kSpace});
    return rec;
  }, &unused);
  std::printf("walls: %d bounces in 30 s, health %d\n", bounces, health);
  return bounces >= 10 && health > 0 && WriteBytes(dir + "/walls.rpl", replay.Serialize());
}

// The ufo must stay in contact for the whole capture without the vehicle being destroyed.
bool CheckUfoContact(const std::string& dir) {
  int touching = 0, health = 0;
  Form1* unused = nullptr;
  Fly(dir, 12 * 25, [&](Form1& form1, int f) {
    if (f >= 0 && std::hypot(form1.ufoX[0] - form1.shipX, form1.ufoY[0] - form1.shipY) < 30) ++touching;
    health = form1.health;
    return InputRecord{};
  }, &unused);
  std::printf("ufo: contact in %d of %d frames, health %d\n", touching, 12 * 25, health);
  return touching > 11 * 25 && health > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvanto_mix_scenes <walls|ufo|bomb> <scene folder>\n");
    return 2;
  }
  const std::string scene = argv[1], dir = argv[2];
  if (scene == "walls")
    return WriteWorld(dir, RoomWorld("-100", 16, 24, {})) && WriteSettings(dir, true) && WriteWallReplay(dir) ? 0 : 1;
  // A ufo one tile from the start follows the still vehicle after ten frames; the shields
  // around the start keep the contact going for longer than the capture.
  if (scene == "ufo")
    return WriteWorld(dir, RoomWorld("-100", 17, 23, {{"20,21", 'U'}, {"19,20", 'o'}, {"21,20", 'o'}, {"20,19", 'o'}})) &&
                   WriteSettings(dir, false) && CheckUfoContact(dir)
               ? 0
               : 1;
  // A bomb out of reach with three seconds on its timer.
  if (scene == "bomb")
    return WriteWorld(dir, RoomWorld("3", 17, 23, {{"23,23", 'B'}})) && WriteSettings(dir, true) ? 0 : 1;
  std::fprintf(stderr, "orvanto_mix_scenes: unknown scene %s\n", scene.c_str());
  return 2;
}
