// orvanto.hig: reading as written, the rank rule, the name entry and the file byte by byte.
#include <cstring>

#include "frontend_fixture.h"

using fe::FrontEnd;

namespace {

void Put16(plat::Bytes& b, int16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(uint16_t(v) >> 8));
}

void PutRow(plat::Bytes& b, const std::string& name, uint8_t hero, int16_t score, float time) {
  Put16(b, int16_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(hero);
  Put16(b, score);
  uint8_t f[4];
  std::memcpy(f, &time, 4);
  b.insert(b.end(), f, f + 4);
}

struct Row {
  std::string name;
  uint8_t hero;
  int16_t score;
  float time;
};

plat::Bytes TableFile(const std::vector<Row>& rows, bool signature = true) {
  plat::Bytes b;
  for (const Row& r : rows) PutRow(b, r.name, r.hero, r.score, r.time);
  if (signature) b.resize(b.size() + 42, 'x');
  return b;
}

std::vector<Row> DefaultRows() {
  std::vector<Row> rows;
  for (int r = 1; r <= 10; ++r) rows.push_back({" ", uint8_t(r % 2), 0, 0});
  return rows;
}

}  // namespace

class HighScores : public FrontEnd {
 protected:
  // Finishes the game with this result and presses CONTINUE on the finished-game panel.
  void Finish(int16_t score, float time, uint8_t hero = 0) {
    trans.pendingScore = score;
    trans.pendingTime = time;
    trans.pendingHero = hero;
    menu->Uitgespeeld();
    Press(20);
  }
  // The file holds exactly these rows, then a 42-character signature.
  void ExpectTableFile(const std::vector<Row>& rows, const std::string& what = "") const {
    plat::Bytes file = FileBytes("orvanto.hig");
    plat::Bytes expected = TableFile(rows, false);
    ASSERT_EQ(file.size(), expected.size() + 42) << what;
    EXPECT_EQ(plat::Bytes(file.begin(), file.begin() + long(expected.size())), expected) << what;
    for (size_t i = expected.size(); i < file.size(); ++i) EXPECT_TRUE(file[i] >= 32 && file[i] < 127) << what;
  }
  std::vector<Row> Table() const {
    std::vector<Row> rows;
    for (int r = 1; r <= 10; ++r) rows.push_back({menu->topName[r], menu->topHero[r], menu->topScore[r], menu->topTime[r]});
    return rows;
  }
};

TEST_F(HighScores, RankRule) {
  // Scores 100, 50 (40 s), 50 (60 s), then 30 down to 0 in steps of 5.
  std::vector<Row> rows = {{"A", 0, 100, 10}, {"B", 1, 50, 40}, {"C", 0, 50, 60}};
  for (int i = 0; i < 7; ++i) rows.push_back({std::string(1, char('D' + i)), 1, int16_t(30 - 5 * i), 10});
  struct Case { const char* what; int16_t score; float time; int rank; };
  const Case cases[] = {
      {"best of all", 101, 999, 1},
      {"equal score and time: below that row", 50, 40, 3},
      {"equal score, shorter time: above", 50, 39, 2},
      {"equal score, between the times", 50, 50, 3},
      {"beats only row 10", 1, 0, 10},
      {"equal to row 10 with a longer time", 0, 11, 0},
      {"below everything", -126, 0, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder + "orvanto.hig");
    WriteFile("orvanto.hig", TableFile(rows));
    Start();
    services.dialogs.answers = {std::string("New")};
    Finish(c.score, c.time);
    std::vector<Row> now = Table();
    if (c.rank == 0) {
      EXPECT_TRUE(services.dialogs.prompts.empty()) << c.what;
      EXPECT_EQ(FileBytes("orvanto.hig"), TableFile(rows)) << c.what;
      continue;
    }
    std::vector<Row> expected = rows;
    expected.insert(expected.begin() + (c.rank - 1), {"New", 0, c.score, c.time});
    expected.pop_back();
    ExpectTableFile(expected, c.what);
    services.dialogs.prompts.clear();
  }
}

TEST_F(HighScores, DefaultTableTakesFiveAtTheTopAndNeverZero) {
  Start();
  services.dialogs.answers = {std::string("Eva")};
  Finish(5, 300, 1);
  ASSERT_EQ(services.dialogs.prompts.size(), 1u);
  EXPECT_EQ(services.dialogs.prompts[0], "High score: You have a high score. Please fill in your name below. [Quillon]");
  std::vector<Row> expected = DefaultRows();
  expected.insert(expected.begin(), {"Eva", 1, 5, 300});
  expected.pop_back();
  ExpectTableFile(expected);
  EXPECT_TRUE(menu->RealHigh.visible);
  EXPECT_FALSE(menu->Einde.visible);

  std::filesystem::remove(folder + "orvanto.hig");
  services.dialogs.prompts.clear();
  Start();
  Finish(0, 0);
  EXPECT_TRUE(services.dialogs.prompts.empty());
  EXPECT_FALSE(Exists("orvanto.hig"));
}

TEST_F(HighScores, CancelStoresABlankAndTheFileReadsBack) {
  Start();
  services.dialogs.answers = {std::nullopt};
  Finish(40, 100);
  plat::Bytes file = FileBytes("orvanto.hig");
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(file[0], 1);
  EXPECT_EQ(file[1], 0);
  EXPECT_EQ(file[2], ' ');
  Start();
  Press(6);  // HIGH SCORES: reads, never asks, never writes
  EXPECT_EQ(menu->topName[1], " ");
  EXPECT_EQ(menu->topScore[1], 40);
  EXPECT_EQ(menu->topScore[2], 0);
  EXPECT_EQ(menu->topHero[10], 1);  // the old row 9 moved down
  EXPECT_EQ(FileBytes("orvanto.hig"), file);
}

TEST_F(HighScores, WriteKeepsTheTailOfALongerOldFileAndTheSignature) {
  plat::Bytes old = TableFile(DefaultRows());
  old.resize(old.size() + 300, 0xEE);  // an older, longer file: its tail stays
  WriteFile("orvanto.hig", old);
  Start();
  services.dialogs.answers = {std::string("Al")};
  Finish(9, 9);
  plat::Bytes file = FileBytes("orvanto.hig");
  ASSERT_EQ(file.size(), old.size());
  size_t rowsEnd = old.size() - 300 - 42 + 1;  // "Al" is one byte longer than " "
  std::string signature(file.begin() + long(rowsEnd), file.begin() + long(rowsEnd) + 42);
  EXPECT_EQ(signature.size(), 42u);
  EXPECT_EQ(signature.find('\0'), std::string::npos);
  for (size_t i = rowsEnd + 42; i < file.size(); ++i) ASSERT_EQ(file[i], 0xEE) << i;
}

TEST_F(HighScores, NamesAreOneCodePageBytePerCharacter) {
  struct Case { std::string typed; std::string stored; std::string shown; };
  const Case cases[] = {
      {"Zoë €5", "Zo\xEB \x80" "5", "Zoë €5"},
      {"名前 ok", "?? ok", "?? ok"},  // outside Windows-1252
      {std::string(60, 'x'), std::string(60, 'x'), std::string(60, 'x')},  // stored as typed, however long
      {"ééééééééééééééééééééééé", std::string(23, '\xE9'), "ééééééééééééééééééééééé"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder + "orvanto.hig");
    Start();
    services.dialogs.answers = {c.typed};
    Finish(10, 10);
    plat::Bytes file = FileBytes("orvanto.hig");
    ASSERT_GE(file.size(), 2 + c.stored.size());
    EXPECT_EQ(file[0] | (file[1] << 8), int(c.stored.size()));
    EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 2 + long(c.stored.size())), c.stored);
    Start();
    Press(6);
    EXPECT_EQ(menu->topName[1], c.shown);
  }
}

// A long name is kept whole; its drawing stops where the hero column starts at x 130.
TEST_F(HighScores, ALongNameIsDrawnOnlyInTheNameColumn) {
  WriteFile("orvanto.hig", TableFile({{std::string(40, 'W'), 0, 7, 7}}));
  MenuForm& m = Start();
  Press(6);
  EXPECT_EQ(m.topName[1], std::string(40, 'W'));
  const plat::Picture& pic = m.RealHigh.pic;
  bool nearTheEdge = false, pastTheEdge = false;
  for (int y = 40; y < 67; ++y) {
    for (int x = 120; x < 130; ++x) nearTheEdge |= pic.GetPixel(x, y) != 0;
    for (int x = 130; x < 210; ++x) pastTheEdge |= pic.GetPixel(x, y) != 0;
  }
  EXPECT_TRUE(nearTheEdge);
  EXPECT_FALSE(pastTheEdge);
}

TEST_F(HighScores, DamagedRowLengthsAreReadWithoutHarm) {
  plat::Bytes file;
  Put16(file, 0);    // row 1: no name, score 0, hero and time as they were
  Put16(file, -5);   // row 2: score -5
  Put16(file, 30000);  // row 3 claims far more than the file holds
  file.insert(file.end(), 20, 'q');
  WriteFile("orvanto.hig", file);
  MenuForm& m = Start();
  Press(6);
  EXPECT_EQ(m.topName[1], "");
  EXPECT_EQ(m.topScore[1], 0);
  EXPECT_EQ(m.topName[2], "");
  EXPECT_EQ(m.topScore[2], -5);
  EXPECT_EQ(m.topHero[2], 0);
  for (int r = 3; r <= 10; ++r) {
    EXPECT_EQ(m.topName[r], " ") << r;
    EXPECT_EQ(m.topScore[r], 0) << r;
    EXPECT_EQ(m.topHero[r], r % 2) << r;
  }
  EXPECT_TRUE(m.RealHigh.visible);

  // The next entry repairs the file: empty names are written as one blank.
  services.dialogs.answers = {std::string("Max")};
  Finish(1, 1);
  plat::Bytes repaired = FileBytes("orvanto.hig");
  EXPECT_EQ(repaired[0], 3);  // "Max" entered at row 1 (it beats 0 in row 1)
  std::vector<Row> rows = Table();
  EXPECT_EQ(rows[1].name, "");  // row 2 was row 1
  Start();
  Press(6);
  EXPECT_EQ(menu->topName[2], " ");
  EXPECT_EQ(menu->topScore[3], -5);
}

TEST_F(HighScores, TableShowsTheIconOfEachHero) {
  MenuForm& m = Start();
  const plat::Rgb quillonIcon = plat::RGB(1, 2, 3);
  m.icon[1] = plat::Picture(40, 20, quillonIcon);
  m.icon[1].SetPixel(0, 0, fe::kSeeThrough);  // the corner colour is see-through
  Press(6);  // default table: Quillon in row 1, Mr Zarvell (no icon picture here) in row 2
  EXPECT_EQ(m.RealHigh.pic.GetPixel(131, 41), int64_t(quillonIcon));
  EXPECT_EQ(m.RealHigh.pic.GetPixel(130, 40), 0);
  EXPECT_EQ(m.RealHigh.pic.GetPixel(131, 68), 0);
  EXPECT_FALSE(m.Picture2.visible);
  // Headings in yellow on the top line only.
  bool yellowHeading = false, yellowBelow = false;
  for (int y = 0; y < m.RealHigh.pic.Height(); ++y)
    for (int x = 0; x < m.RealHigh.pic.Width(); ++x)
      if (m.RealHigh.pic.GetPixel(x, y) == int64_t(fe::kLitText)) (y < 27 ? yellowHeading : yellowBelow) = true;
  EXPECT_TRUE(yellowHeading);
  EXPECT_FALSE(yellowBelow);
  Press(19);
  EXPECT_TRUE(m.Picture2.visible);
  EXPECT_FALSE(m.RealHigh.visible);
}
