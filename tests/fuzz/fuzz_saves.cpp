// orvanto.sav, the ten saved games: the slots read are the file's whole records and the
// defaults after them; saving a slot rewrites the 90 bytes in place and keeps any tail;
// loading a slot starts a world the game can name, with one of the two heroes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_menu.h"

namespace {

int16_t I16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MenuRig rig;
  MenuForm& m = *rig.menu;
  rig.dir.Put("orvanto.sav", data, size);

  m.OpenSlotList(true);
  FUZZ_CHECK(m.Saving());
  const size_t whole = std::min<size_t>(std::min<size_t>(size, 4096) / 9, 10);
  for (size_t i = 0; i < 10; ++i) {
    const uint8_t* rec = data + 9 * i;
    FUZZ_CHECK(m.slotWorld[i] == (i < whole ? I16(rec) : 1));
    FUZZ_CHECK(m.slotHero[i] == (i < whole ? rec[2] : i % 2));
    FUZZ_CHECK(m.slotScore[i] == (i < whole ? I16(rec + 3) : 0));
    FUZZ_CHECK(!m.Topper[i].caption.empty());
  }

  // Save the game in hand into one slot.
  const int slot = size ? data[0] % 10 : 0;
  rig.trans.pendingWorld = int16_t(size > 1 ? data[1] : 3);
  rig.trans.pendingHero = size > 2 ? data[2] : 1;
  rig.trans.pendingScore = -126;
  rig.trans.pendingTime = 12.5f;
  const plat::Bytes before = m.SaveSlotBytes();
  m.SlotClicked(slot);
  plat::Bytes file = rig.dir.Get("orvanto.sav");
  FUZZ_CHECK(file.size() == std::max<size_t>(size, 90));
  const plat::Bytes slots = m.SaveSlotBytes();
  FUZZ_CHECK(std::equal(slots.begin(), slots.end(), file.begin()));
  FUZZ_CHECK(std::equal(file.begin() + 90, file.end(), data + std::min<size_t>(size, 90)));
  for (int i = 0; i < 10; ++i)
    if (i != slot) FUZZ_CHECK(std::equal(before.begin() + 9 * i, before.begin() + 9 * i + 9, slots.begin() + 9 * i));
  FUZZ_CHECK(m.slotWorld[slot] == rig.trans.pendingWorld && m.slotScore[slot] == -126);

  // Load another slot.
  m.CancelSlotList();
  m.OpenSlotList(false);
  FUZZ_CHECK(m.Loading());
  const int other = size > 3 ? data[3] % 10 : 1;
  rig.game.begun.clear();
  m.SlotClicked(other);
  FUZZ_CHECK(rig.game.begun.size() == 1);
  FUZZ_CHECK(rig.game.begun[0] == rig.dir.path + "world" + std::to_string(std::abs(int(m.slotWorld[other]))) + ".wld");
  FUZZ_CHECK(rig.game.lastHero <= 1);
  return 0;
}
