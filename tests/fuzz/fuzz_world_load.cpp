// The game's own world loader, through Begin as the front end calls it, followed by a few
// frames of flight. The bytes after the background name (which the loader never reads)
// steer the vehicle: one byte a frame, bits for left, thrust, right and fire.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_game.h"
#include "platform/files.h"

namespace {

constexpr size_t kFixed = 3 + 1600 + 2 + 4 + 1;
constexpr int kMaxFrames = 40;

bool IsMarker(uint8_t code) { return code == 2 || code == 4 || code == 13 || code == 18; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::GameRig rig;
  Form1& f = *rig.game;
  const std::string path = rig.folder + "world1.wld";
  rig.root.Put("game/world1.wld", data, size);

  // A map from a previous world, which a file that does not read must leave alone.
  std::memset(f.tileMap, 1, sizeof f.tileMap);
  f.tileMap[5][7] = 10;
  uint8_t before[40][40];
  std::memcpy(before, f.tileMap, sizeof before);

  const uint8_t hero = size > 3 ? data[size - 1] & 1 : 0;
  f.Begin(path, 1, hero, 0, 0);

  const bool reads = size >= kFixed && std::memcmp(data, "WLD", 3) == 0;
  if (!reads) {
    FUZZ_CHECK(std::memcmp(before, f.tileMap, sizeof before) == 0);
    FUZZ_CHECK(f.worldState == -299);
  } else {
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 40; ++y) FUZZ_CHECK(f.tileMap[x][y] < tile::kCodes && !IsMarker(f.tileMap[x][y]));
    FUZZ_CHECK(f.ufoCount <= kUfos);
    FUZZ_CHECK(f.health == 100);
    // A name that does not stay inside the game folder is never opened.
    if (!plat::IsNameInsideFolder(f.backgroundFile)) FUZZ_CHECK(f.BG.Empty());
  }

  // Fly: the screen shown, the clock running, keys from the tail.
  rig.trans.ShowScreen(f);
  f.lastFrameTime = rig.fakes.clock.now;
  rig.trans.lastSecondTick = rig.fakes.clock.now;
  size_t tail = reads ? std::min(size, kFixed + data[kFixed - 1]) : size;
  for (int frame = 0; frame < kMaxFrames && tail < size; ++frame, ++tail) {
    uint8_t keys = data[tail];
    auto key = [&](int bit, int code) {
      if (keys & bit) f.KeyDown(code, 0);
      else f.KeyUp(code, 0);
    };
    key(1, plat::vk::Left);
    key(2, plat::vk::Up);
    key(4, plat::vk::Right);
    if (keys & 8) f.KeyDown(plat::vk::Space, 0);
    if (keys & 16) f.KeyPress(keys);
    f.FrameTick();
    FUZZ_CHECK(std::isfinite(f.shipX) && std::isfinite(f.shipY));
  }
  rig.trans.HideScreen(f);
  return 0;
}
