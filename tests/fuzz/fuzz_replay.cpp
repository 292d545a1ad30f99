// The replay reader: a replay that reads must write back to exactly the bytes it came from;
// a short one is then played on a small world with every kind of tile, key codes and all.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_game.h"
#include "game/replay.h"

namespace {

constexpr size_t kMaxPlayedFrames = 60;

// Border walls, a start, and one of each tile around it; one ufo and a rival.
plat::Bytes TestWorld() {
  uint8_t map[40][40] = {};
  for (int i = 0; i < 40; ++i) map[i][0] = map[i][39] = map[0][i] = map[39][i] = 1;
  map[5][5] = 2;
  const uint8_t ring[] = {1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18};
  int k = 0;
  for (uint8_t code : ring) map[3 + 2 * (k % 7)][8 + 2 * (k / 7)] = code, ++k;
  map[20][20] = 13;
  plat::Writer w;
  w.Chars("WLD");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) w.U8(map[x][y]);
  w.I16(30);
  w.I32(0x00C08040);
  w.U8(6);
  w.Chars("bg.bmp");
  return w.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const plat::Bytes bytes(data, data + size);
  auto replay = Replay::Parse(bytes);
  if (!replay) return 0;
  FUZZ_CHECK(replay->Serialize() == bytes);
  if (replay->frames.size() > kMaxPlayedFrames) return 0;

  static FrameClock clock;
  static fuzz::GameRig rig(&clock);
  static const bool written = plat::WriteInPlace(rig.folder + "test.wld", TestWorld());
  FUZZ_CHECK(written);
  rig.trans.ShowScreen(*rig.game);
  PlayReplay(*rig.game, *replay, clock, rig.fakes.random, rig.folder + "test.wld");
  // The same replay gives the same game.
  uint64_t first = StateChecksum(*rig.game);
  PlayReplay(*rig.game, *replay, clock, rig.fakes.random, rig.folder + "test.wld");
  FUZZ_CHECK(StateChecksum(*rig.game) == first);
  rig.trans.HideScreen(*rig.game);
  return 0;
}
