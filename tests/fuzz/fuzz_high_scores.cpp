// orvanto.hig, the high-score table: any file reads into ten rows that the table can show;
// what the game writes reads back to the same table; an entry lands in the right place and
// survives a write and a read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MenuRig rig;
  MenuForm& m = *rig.menu;
  rig.dir.Put("orvanto.hig", data, size);

  m.ReadHighScores();
  m.ShowHighScores();
  FUZZ_CHECK(m.RealHigh.visible);

  // What the game writes, it reads back unchanged.
  const plat::Bytes written = m.HighScoreBytes();
  m.ParseHighScores(written);
  FUZZ_CHECK(m.HighScoreBytes() == written);

  // A finished game with a score and time from the input.
  const int16_t score = size >= 2 ? int16_t(data[0] | (data[1] << 8)) : 5;
  const float time = size >= 3 ? float(data[2]) : 100.0f;
  rig.trans.pendingScore = score;
  rig.trans.pendingTime = time;
  rig.trans.pendingHero = size >= 4 ? data[3] : 0;
  std::array<int16_t, 11> oldScores = m.topScore;
  const int rank = m.FindRank();
  if (rank > 0) {
    // Rows above the rank are at least as good; the row it displaces is worse.
    for (int r = 1; r < rank; ++r)
      FUZZ_CHECK(oldScores[r] > score || (oldScores[r] == score && !(time < m.topTime[r])));
  }
  m.EnterHighScore();
  if (rank > 0) {
    FUZZ_CHECK(m.topScore[rank] == score && m.topTime[rank] == time);
    const plat::Bytes table = m.HighScoreBytes();
    m.ReadHighScores();
    FUZZ_CHECK(m.HighScoreBytes() == table);
    FUZZ_CHECK(rig.dir.Get("orvanto.hig").size() == std::max(size, table.size()));
  }
  return 0;
}
