// orvanto.sav and the slot list HigToner: ten saved hand-over records, for saving and loading.
#include "frontend/menu_form.h"
#include "platform/files.h"

namespace {

constexpr size_t kRecordSize = 9;

}  // namespace

bool MenuForm::Saving() const { return Label5.caption == trans.PickText("SPEL OPSLAAN", "SAVE GAME"); }
bool MenuForm::Loading() const { return Label5.caption == trans.PickText("SPEL LADEN", "LOAD GAME"); }

void MenuForm::FillSaveSlots() {
  for (int i = 0; i < 10; ++i) {
    slotWorld[i] = 1;
    slotHero[i] = uint8_t(i % 2);
    slotScore[i] = 0;
    slotTime[i] = 0;
  }
  if (auto file = plat::ReadFileOrTell(trans.ReadPath("orvanto.sav"), 4096)) {
    // A short file keeps the default slots for the records it does not hold whole.
    plat::Reader in(*file);
    for (int i = 0; i < 10 && in.Left() >= kRecordSize; ++i) {
      in.I16(slotWorld[i]);
      in.U8(slotHero[i]);
      in.I16(slotScore[i]);
      in.F32(slotTime[i]);
    }
  }
  for (int i = 0; i < 10; ++i)
    Topper[i].SetCaption(std::string(HeroName(slotHero[i])) + trans.PickText(" in wereld", " in world") +
                         Trans::NumberText(slotWorld[i]) + trans.PickText(" met", " with") +
                         Trans::NumberText(slotScore[i]) + trans.PickText(" punten", " points"));
}

void MenuForm::OpenSlotList(bool saving) {
  FillSaveSlots();
  HigToner.visible = true;
  Label5.SetCaption(saving ? trans.PickText("SPEL OPSLAAN", "SAVE GAME") : trans.PickText("SPEL LADEN", "LOAD GAME"));
}

plat::Bytes MenuForm::SaveSlotBytes() const {
  plat::Writer out;
  for (int i = 0; i < 10; ++i) {
    out.I16(slotWorld[i]);
    out.U8(slotHero[i]);
    out.I16(slotScore[i]);
    out.F32(slotTime[i]);
  }
  return out.bytes;
}

void MenuForm::TopperMouseDown(int i, int button) {
  if (button == 1 && i >= 0 && i < 10) SlotClicked(i);
}

void MenuForm::SlotClicked(int i) {
  if (Saving()) {
    slotWorld[i] = trans.pendingWorld;
    slotHero[i] = trans.pendingHero;
    slotScore[i] = trans.pendingScore;
    slotTime[i] = trans.pendingTime;
    // The confirming sound only for a save that was kept; the list, read back from the file,
    // then shows what really is there.
    const bool saved = plat::WriteInPlace(trans.WritePath("orvanto.sav"), SaveSlotBytes());
    // The slot's layout has no room for it: the settings file remembers an assisted run's save.
    if (saved) trans.comfort.MarkSave(trans.WritePath("orvanto.sav"), i, SlotBytes(i), trans.comfort.runAssisted);
    if (saved && trans.soundOn != 0) trans.PlayWave("baf.wav", true);
    FillSaveSlots();  // the list stays open for saving
  } else if (Loading()) {
    trans.pendingWorld = slotWorld[i];
    trans.pendingHero = slotHero[i] != 0 ? 1 : 0;  // any other value is Quillon; the game knows two heroes
    trans.pendingScore = slotScore[i];
    trans.pendingTime = slotTime[i];
    trans.comfort.runAssisted = trans.comfort.SaveIsAssisted(trans.WritePath("orvanto.sav"), i, SlotBytes(i));
    HigToner.visible = false;
    PlayPendingWorld();
  }
}

plat::Bytes MenuForm::SlotBytes(int i) const {
  const plat::Bytes all = SaveSlotBytes();
  return plat::Bytes(all.begin() + 9 * i, all.begin() + 9 * (i + 1));
}

void MenuForm::CancelSlotList() {
  HigToner.visible = false;
  if (Saving()) Picture3.visible = true;
  else if (Loading()) Picture2.visible = true;
}
