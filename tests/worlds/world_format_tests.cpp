// The text form of a world and the binary world file the game reads.
#include "world_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using worlds::World;

// A small world: a walled box with a start, an exit and a few tiles at known places.
World Fixture() {
  World w;
  w.title = "Fixture";
  w.state = 75;
  w.colour = 0x112233;
  w.background = "space07.jpg";
  for (int i = 0; i < worlds::kSize; ++i) w.at(i, 0) = w.at(i, 39) = w.at(0, i) = w.at(39, i) = 1;
  // The border is drawn first and these tiles lie inside it. The last three have clearly different
  // x and y, so swapping the two would move them to other offsets.
  w.at(1, 1) = 2;
  w.at(38, 38) = 11;
  w.at(17, 3) = 7;
  w.at(5, 20) = 18;
  w.at(30, 2) = 16;
  return w;
}

TEST(WorldBinary, FixtureCompilesToTheDocumentedBytes) {
  const std::vector<uint8_t> b = worlds::Compile(Fixture());
  // The fixed part is 3 magic bytes, 1600 map bytes, 2 for the state, 4 for the colour and 1 for
  // the name length, 1610 in all; "space07.jpg" adds 11. The ASSERT protects the table below,
  // which reads up to offset 1620.
  ASSERT_EQ(b.size(), 1610u + 11u);
  struct Expect {
    size_t offset;
    uint8_t value;
    const char* what;
  };
  // A tile lies at 3 + 40 * y + x, so the bomb at (17,3) is byte 140; with x and y swapped it
  // would be byte 686.
  const Expect table[] = {
      {0, 'W', "magic"}, {1, 'L', "magic"}, {2, 'D', "magic"},
      {3 + 0, 1, "corner (0,0)"},
      {3 + 40 * 1 + 1, 2, "start (1,1)"},
      {3 + 40 * 3 + 17, 7, "bomb (17,3): column 17 of row 3"},
      {3 + 40 * 20 + 5, 18, "ufo (5,20): row 20, not column 20"},
      {3 + 40 * 2 + 30, 16, "door (30,2)"},
      {3 + 40 * 38 + 38, 11, "exit (38,38)"},
      {3 + 40 * 2 + 2, 0, "empty (2,2)"},
      {1603, 75, "state low byte"}, {1604, 0, "state high byte"},
      {1605, 0x11, "colour red first"}, {1606, 0x22, "colour green"}, {1607, 0x33, "colour blue"}, {1608, 0, "colour top byte"},
      {1609, 11, "name length"}, {1610, 's', "name"}, {1620, 'g', "name end"},
  };
  for (const auto& e : table) EXPECT_EQ(b[e.offset], e.value) << e.what << " at offset " << e.offset;
}

TEST(WorldBinary, NegativeStateIsLittleEndianTwosComplement) {
  World w = Fixture();
  w.state = -200;  // 0xFF38
  auto b = worlds::Compile(w);
  EXPECT_EQ(b[1603], 0x38);
  EXPECT_EQ(b[1604], 0xFF);
  // The reader has to restore the sign: the same two bytes taken as unsigned would give 65336.
  EXPECT_EQ(worlds::ReadBinary(b)->state, -200);
}

TEST(WorldBinary, TextToBinaryToTextKeepsEverythingTheFileStores) {
  World w = Fixture();
  w.narrow = "a one-tile slot on purpose";
  std::string text = worlds::ToText(w);
  auto back = worlds::ReadBinary(worlds::Compile(*worlds::ParseText(text)));
  ASSERT_TRUE(back);
  // The title and the narrow note live in the text only.
  EXPECT_TRUE(back->title.empty());
  back->title = w.title;
  back->narrow = w.narrow;
  // With the two text-only fields put back by hand, equality covers what went through the binary
  // form.
  EXPECT_EQ(*back, w);
  EXPECT_EQ(worlds::ToText(*back), text);
}

TEST(WorldBinary, ReaderRefusesDamagedFiles) {
  const std::vector<uint8_t> good = worlds::Compile(Fixture());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto wrongMagic = good;
  wrongMagic[2] = 'X';
  cases.push_back({"wrong magic", wrongMagic});
  cases.push_back({"empty file", {}});
  // The map fills bytes 3 to 1602, so 1000 bytes end in the middle of it.
  cases.push_back({"cut inside the map", std::vector<uint8_t>(good.begin(), good.begin() + 1000)});
  cases.push_back({"cut before the name length", std::vector<uint8_t>(good.begin(), good.begin() + 1609)});
  auto longName = good;
  // The length becomes 12 while only 11 name bytes follow, the smallest overrun there is.
  longName[1609] = uint8_t(good.size() - 1610 + 1);
  cases.push_back({"name length one past the end", longName});
  auto noName = std::vector<uint8_t>(good.begin(), good.begin() + 1610);
  noName[1609] = 255;
  cases.push_back({"name length with no name", noName});
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(worlds::ReadBinary(c.bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // Bytes after the name are not read, and a name of length 0 is still a file.
  auto tail = good;
  tail.push_back(0xAB);
  EXPECT_EQ(worlds::ReadBinary(tail)->background, "space07.jpg");
  // These 1610 bytes end exactly at the length byte, so a length of 0 fits where 255 was refused
  // above.
  auto empty = std::vector<uint8_t>(good.begin(), good.begin() + 1610);
  empty[1609] = 0;
  EXPECT_EQ(worlds::ReadBinary(empty)->background, "");
}

TEST(WorldBinary, ColourByteOrderRoundTrips) {
  EXPECT_EQ(worlds::RgbToFileColour(0xFF0000), 0x0000FFu);  // pure red is R in the low byte
  // Red and blue change places and green stays in the middle: 3C 9C FF becomes FF 9C 3C.
  EXPECT_EQ(worlds::RgbToFileColour(0x3C9CFF), 0xFF9C3Cu);
  EXPECT_EQ(worlds::FileColourToRgb(worlds::RgbToFileColour(0x123456)), 0x123456u);
}

class WorldTextTest : public ::testing::Test {
 protected:
  // A new fixture object is built for each test, so each one starts from its own unchanged text.
  std::string good = worlds::ToText(Fixture());
  // Replaces the first occurrence of `from` in the good text.
  std::string With(const std::string& from, const std::string& to) {
    // The text to replace must occur in the good text; otherwise find returns npos and replace
    // throws.
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  }
};

TEST_F(WorldTextTest, ParsesWhatItWrites) {
  auto w = worlds::ParseText(good);
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, Fixture());
  // Windows line ends and trailing comments are fine.
  std::string crlf;
  for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(*worlds::ParseText(crlf + "; the end\n"), Fixture());
}

TEST_F(WorldTextTest, RefusesMalformedText) {
  // This is row 1 of the fixture, 40 characters with the start at x = 1. Only that row holds the
  // start, so replacing it cannot hit another row. The unknown-character case keeps the length at
  // 40, leaving the character as its only fault.
  const std::string row1 = "#S" + std::string(37, '.') + "#";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"short row", With(row1, row1.substr(1))},
      {"long row", With(row1, row1 + ".")},
      {"unknown tile character", With(row1, "#S?" + std::string(36, '.') + "#")},
      {"missing row", With(row1 + "\n", "")},
      {"extra row", good + row1 + "\n"},
      {"bad colour", With("#112233", "#11223")},
      {"colour not hex", With("#112233", "#11G233")},
      {"state not a number", With("state: 75", "state: soon")},
      {"state out of range", With("state: 75", "state: 40000")},
      {"no state", With("state: 75\n", "")},
      {"no background", With("background: space07.jpg\n", "")},
      {"unknown key", With("title:", "name:")},
      {"no map", good.substr(0, good.find("map:"))},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(worlds::ParseText(c.text, &error)) << c.name;
    // A refusal must also say where it happened, so each message has to contain the word "line".
    EXPECT_NE(error.find("line"), std::string::npos) << c.name << ": " << error;
  }
}

TEST(WorldLegend, EveryCodeHasItsOwnCharacter) {
  // Going there and back also proves the characters distinct: if two codes shared one, at least
  // one of them would come back wrong.
  for (int k = 0; k < worlds::kCodes; ++k) EXPECT_EQ(worlds::CodeOfChar(worlds::CharOfCode(uint8_t(k))), k);
  EXPECT_EQ(worlds::CodeOfChar('?'), -1);
  EXPECT_EQ(worlds::CharOfCode(19), '?');
}

}  // namespace
