// orvanto.hig: the ten best finished games, the rank rule, the name entry and the table.
#include <optional>
#include <string_view>

#include "frontend/menu_form.h"
#include "frontend/text_code.h"
#include "platform/files.h"
#include "platform/font.h"

namespace {

constexpr std::string_view kSignature = "Orvanto high-score table, the Orvanto team";
static_assert(kSignature.size() == 42);
constexpr int kHeroColumn = 130;  // x of the hero column; the names keep to its left
constexpr size_t kFileLimit = 1u << 20;  // ten rows of the longest names fit many times over

}  // namespace

void MenuForm::SetDefaultHighScores() {
  for (int r = 1; r <= 10; ++r) {
    topName[r] = " ";
    topHero[r] = r % 2 == 1 ? 1 : 0;
    topScore[r] = 0;
    topTime[r] = 0;
  }
}

void MenuForm::ReadHighScores() {
  auto file = plat::ReadFileOrTell(trans.ReadPath("orvanto.hig"), kFileLimit);
  if (!file) return SetDefaultHighScores();
  ParseHighScores(*file);
}

void MenuForm::ParseHighScores(const plat::Bytes& file) {
  plat::Reader in(file);
  int r = 1;
  for (; r <= 10; ++r) {
    int16_t length = 0;
    if (!in.I16(length)) break;
    if (length <= 0) {
      // A row without a name has no further bytes; its hero and time stay as they were.
      topName[r].clear();
      topScore[r] = length;
      continue;
    }
    std::string name;
    uint8_t hero = 0;
    int16_t score = 0;
    float time = 0;
    // A row that does not fit in what is left of the file ends the readable part.
    if (!in.Chars(size_t(length), name) || !in.U8(hero) || !in.I16(score) || !in.F32(time)) break;
    topName[r] = Cp1252ToUtf8(name);
    topHero[r] = hero;
    topScore[r] = score;
    topTime[r] = time;
  }
  // A damaged or short file keeps the default rows from the first one it could not read.
  for (; r <= 10; ++r) {
    topName[r] = " ";
    topHero[r] = r % 2 == 1 ? 1 : 0;
    topScore[r] = 0;
    topTime[r] = 0;
  }
}

int MenuForm::FindRank() const {
  for (int r = 1; r <= 10; ++r)
    if (topScore[r] < trans.pendingScore || (topScore[r] == trans.pendingScore && trans.pendingTime < topTime[r]))
      return r;
  return 0;
}

void MenuForm::EnterHighScore() {
  int r = FindRank();
  if (r == 0) return;
  for (int k = 10; k > r; --k) {
    topName[k] = topName[k - 1];
    topHero[k] = topHero[k - 1];
    topScore[k] = topScore[k - 1];
    topTime[k] = topTime[k - 1];
  }
  const std::string hero = HeroName(trans.pendingHero);
  topName[r] = hero;
  std::optional<std::string> answer = hero;
  if (trans.sys.dialogs)
    answer = trans.sys.dialogs->InputBox(
        trans.PickText("Je hebt een topscore. Vul je naam hieronder in.",
                       "You have a high score. Please fill in your name below."),
        trans.PickText("Topscore", "High score"), hero);
  // Stored as typed, as the file will hold it: one code-page byte per character. The table
  // cuts the drawing of a long name, never the name.
  topName[r] = Cp1252ToUtf8(Utf8ToCp1252(answer.value_or("")));
  topHero[r] = trans.pendingHero;
  topScore[r] = trans.pendingScore;
  topTime[r] = trans.pendingTime;
  WriteHighScores();
}

plat::Bytes MenuForm::HighScoreBytes() const {
  plat::Writer out;
  for (int r = 1; r <= 10; ++r) {
    std::string name = Utf8ToCp1252(topName[r]);
    if (name.empty()) name = " ";
    if (name.size() > 32767) name.resize(32767);  // what the length field can say
    out.I16(int16_t(name.size()));
    out.Chars(name);
    out.U8(topHero[r]);
    out.I16(topScore[r]);
    out.F32(topTime[r]);
  }
  out.Chars(std::string(kSignature));
  return out.bytes;
}

bool MenuForm::WriteHighScores() const { return plat::WriteInPlace(trans.WritePath("orvanto.hig"), HighScoreBytes()); }

void MenuForm::ShowHighScores() {
  RealHigh.Cls();
  plat::Picture& pic = RealHigh.pic;
  const plat::Font& font = plat::Font::Get(RealHigh.font);
  pic.Text(font, 0, 0, trans.PickText("Naam", "Name"), menu::kYellow);
  pic.Text(font, kHeroColumn, 0, trans.PickText("Personage", "Character"), menu::kYellow);
  pic.Text(font, 210, 0, "Score", menu::kYellow);
  pic.Text(font, 260, 0, trans.PickText("Tijd (sec.)", "Time (sec.)"), menu::kYellow);
  for (int r = 1; r <= 10; ++r) {
    int y = 27 * r + 13;
    // A long name is cut where the hero column starts, so it never runs under the icon or the
    // numbers.
    pic.SetClip(0, 0, kHeroColumn, pic.Height());
    pic.Text(font, 0, y, topName[r], menu::kWhite);
    pic.ResetClip();
    const plat::Picture& vehicle = icon[topHero[r] == 0 ? 0 : 1];
    // The icon's corner is its see-through colour.
    if (!vehicle.Empty())
      pic.TransparentBlit(vehicle, kHeroColumn, y, 0, 0, vehicle.Width(), vehicle.Height(), plat::Rgb(vehicle.GetPixel(0, 0)));
    pic.Text(font, 210, y, Trans::NumberText(topScore[r]), menu::kWhite);
    pic.Text(font, 260, y, Trans::NumberText(topTime[r]), menu::kWhite);
  }
  Picture2.visible = false;
  Einde.visible = false;
  RealHigh.visible = true;
}
