// Starting a world: the hero's handling, the world file and its markers, the tile map and the
// tile images drawn in the world's colour.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "game_fixture.h"

using namespace gametest;

namespace {

// Checks how a world starts by filling a WorldFile in memory, starting the game from it and
// reading the game's fields back. The maps are indexed column first, 40 by 40 tiles of 45 pixels,
// and markers are consumed into positions, so a marked tile reads as empty afterwards. Many tests
// put stale values into the game before the start, so that a reset that did not happen shows up.
// Time moves through the fake clock and explicit ticks. The later tests read pixels of the tile
// images in Temper, which are ready once a world has begun, and the last one hashes a whole drawn
// map.
class WorldTest : public GameTest {};

// Every pool slot gets a position of 5 and the counters get leftovers first, so the expected -1,
// -126 and 0 can come from the start alone. The loop runs both heroes on the same game object, so
// the second start also has to replace the first hero's handling.
TEST_F(WorldTest, BeginSetsTheHeroesHandlingAndFreesEveryPool) {
  struct Row {
    uint8_t hero;
    float thrust, turn, missile, armour;
  };
  for (Row r : {Row{0, 0.8f, 9, 10, 1.0f}, Row{1, 0.6f, 18, 20, 0.5f}}) {
    SCOPED_TRACE(int(r.hero));
    for (float& x : game->missileX) x = 5;
    for (float& x : game->hunterX) x = 5;
    for (float& x : game->shotX) x = 5;
    for (float& x : game->rivalMissileX) x = 5;
    game->keys = 4;
    game->shieldTime = 7;
    game->stunTime = 2;
    game->paused = true;
    Start(WorldFile(), r.hero, -208);
    EXPECT_FLOAT_EQ(game->thrustAccel, r.thrust);
    EXPECT_FLOAT_EQ(game->turnDivisor, r.turn);
    EXPECT_FLOAT_EQ(game->missileSpeed, r.missile);
    EXPECT_FLOAT_EQ(game->armourFactor, r.armour);
    for (float x : game->missileX) EXPECT_EQ(x, -1);
    for (float x : game->hunterX) EXPECT_EQ(x, -1);
    for (float x : game->shotX) EXPECT_EQ(x, -1);
    for (float x : game->rivalMissileX) EXPECT_EQ(x, -1);
    EXPECT_EQ(game->shieldTime, -126);
    EXPECT_EQ(game->stunTime, -126);
    EXPECT_EQ(game->keys, 0);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->rivalX, kNoRival);
    EXPECT_EQ(game->score, -208);  // a cheater's score is carried on
    EXPECT_EQ(game->health, 100);
  }
}

// The map is scanned row by row, the second index being the row. Start at column 3, row 4
// therefore beats the one at column 7, row 2, although its column is smaller. A marker puts its
// object at 45 * tile + 22, so the ship lands at x = 157, y = 202. The losing marker is emptied
// too.
TEST_F(WorldTest, MarkersPlaceTheVehicleUfosAndRivalAndLeaveEmptyTiles) {
  WorldFile w;
  w.map[7][2] = tile::Start;
  w.map[3][4] = tile::Start;  // a later row: this one counts
  w.map[10][10] = tile::Ufo;
  w.map[11][10] = tile::Ufo;
  w.state = 45;
  w.colour = 0x123456;
  Start(w);
  EXPECT_FLOAT_EQ(game->shipX, 45 * 3 + 22);
  EXPECT_FLOAT_EQ(game->shipY, 45 * 4 + 22);
  EXPECT_FLOAT_EQ(game->shipAngle, float(M_PI / 2));
  EXPECT_EQ(game->ufoCount, 2);
  EXPECT_FLOAT_EQ(game->ufoX[1], 45 * 11 + 22);
  EXPECT_EQ(game->ufoState[0], 126);
  EXPECT_EQ(game->getTile(3, 4), tile::Empty);
  EXPECT_EQ(game->getTile(7, 2), tile::Empty);
  EXPECT_EQ(game->getTile(10, 10), tile::Empty);
  EXPECT_EQ(game->worldState, 45);
  EXPECT_EQ(game->worldColour, 0x123456);
  // The whole trail starts at the ship, so no point of it is left from an earlier position.
  for (int i = 0; i < kTrail; ++i) EXPECT_EQ(game->trailX[i], game->shipX);
}

TEST_F(WorldTest, NoStartLeavesTheVehicleInTheCorner) {
  // A leftover position, to show that the corner is set by the start and not just kept.
  game->shipX = 500;
  Start(WorldFile());
  EXPECT_FLOAT_EQ(game->shipX, 23);
  EXPECT_FLOAT_EQ(game->shipY, 23);
}

// The markers lie in one row and are taken from left to right, so index 9 is the one in column 10,
// at x = 472. Those in columns 11 and 12 get no slot, but their tiles are still cleared.
TEST_F(WorldTest, MoreThanTenUfosKeepTheFirstTen) {
  WorldFile w;
  for (int x = 1; x <= 12; ++x) w.map[x][5] = tile::Ufo;
  Start(w);
  EXPECT_EQ(game->ufoCount, 10);
  EXPECT_FLOAT_EQ(game->ufoX[9], 45 * 10 + 22);
  EXPECT_EQ(game->getTile(12, 5), tile::Empty);
}

// A normal rival gets the handling of the hero the player did not choose: with hero 0 it has the
// 0.6, 18, 20 and 0.5 that the first test expects for hero 1. A strong rival has its own set, the
// same against either hero.
TEST_F(WorldTest, TheRivalTakesTheOtherHeroOrTheStrongHandlingAndTheLaterMarker) {
  struct Row {
    uint8_t hero;
    uint8_t first, last;
    float thrust, turn, missile, armour;
  };
  const Row rows[] = {
      {0, tile::RivalStrong, tile::RivalNormal, 0.6f, 18, 20, 0.5f},
      {1, tile::RivalStrong, tile::RivalNormal, 0.8f, 9, 10, 1.0f},
      {0, tile::RivalNormal, tile::RivalStrong, 1.0f, 9, 27, 0.4f},
      {1, tile::RivalNormal, tile::RivalStrong, 1.0f, 9, 27, 0.4f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.hero) + " " + std::to_string(r.last));
    WorldFile w;
    // Row 3 is scanned before row 8, so this marker is met first and then overridden, although its
    // column is the higher one.
    w.map[20][3] = r.first;
    w.map[5][8] = r.last;  // a later row, so this marker wins
    game->rivalHealth = 3;
    Start(w, r.hero);
    EXPECT_FLOAT_EQ(game->rivalX, 45 * 5 + 22);
    EXPECT_FLOAT_EQ(game->rivalY, 45 * 8 + 22);
    EXPECT_FLOAT_EQ(game->rivalAngle, 4.712389f);
    EXPECT_EQ(game->rivalHealth, 100);
    EXPECT_FLOAT_EQ(game->rivalThrustAccel, r.thrust);
    EXPECT_FLOAT_EQ(game->rivalTurnDivisor, r.turn);
    EXPECT_FLOAT_EQ(game->rivalMissileSpeed, r.missile);
    EXPECT_FLOAT_EQ(game->rivalArmourFactor, r.armour);
    EXPECT_EQ(game->getTile(20, 3), tile::Empty);
    EXPECT_EQ(game->getTile(5, 8), tile::Empty);
  }
}

// A failed Begin must leave the running game as it was: the bomb tile and the health of 40 would
// not survive a real start, which sets health to 100. Just the state changes, to -299, and the
// next second's tick takes it to -300, opens the panel and hides the screen.
TEST_F(WorldTest, AnUnreadableWorldKeepsTheMapAndEndsAsFailedAtTheNextTick) {
  WorldFile good;
  good.map[9][9] = tile::Bomb;
  good.state = 30;
  Start(good);
  game->health = 40;
  game->SecondTick();  // takes the tick of this second
  const int16_t before = game->worldState;
  ASSERT_EQ(before, 29);

  plat::Bytes badMagic = good.Bytes();
  badMagic[0] = 'X';
  plat::Bytes cut = good.Bytes();
  cut.resize(1000);
  struct Case {
    const char* name;
    plat::Bytes bytes;
    bool write;
  };
  for (const Case& c :
       {Case{"missing", {}, false}, Case{"magic", badMagic, true}, Case{"cut", cut, true}, Case{"empty", {}, true}}) {
    SCOPED_TRACE(c.name);
    std::string path = Path(std::string(c.name) + ".wld");
    if (c.write) {
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    }
    // Each case ends with the state at -300 and the screen hidden, so both are put back, and the
    // log is emptied so that its size counts this case alone.
    game->worldState = before;
    trans.ShowScreen(*game);
    menu.log.clear();
    game->Begin(path, 2, 0, 0, 0);
    EXPECT_EQ(game->getTile(9, 9), tile::Bomb);
    EXPECT_EQ(game->health, 40);
    EXPECT_EQ(game->worldState, -299);  // lost, the FAILED panel one tick later
    fakes.clock.Advance(1.0);
    game->FrameTick();
    ASSERT_EQ(menu.log.size(), 1u);
    EXPECT_EQ(menu.log[0], "FAILED|You failed. Your space orvanto is destroyed. Try again.|-AGAIN-");
    EXPECT_FALSE(trans.ScreenShown(*game));
    EXPECT_EQ(game->worldState, -300);
    fakes.clock.Advance(1.0);
    game->FrameTick();
    EXPECT_EQ(game->worldState, -300);  // the hidden screen counts no more
    EXPECT_EQ(menu.log.size(), 1u);
  }
}

// The tile codes run from 0 to 18, so 19 is the first one out of range and 255 the last a byte can
// hold. Both become empty tiles rather than spoiling the whole world, and the state of -5000 is
// replaced by -293.
TEST_F(WorldTest, BadCodesBadNamesAndEndStatesInAFileAreDefused) {
  WorldFile w;
  w.map[4][4] = 19;
  w.map[5][4] = 255;
  w.state = -5000;
  w.background = "../secret.bmp";
  Start(w);
  EXPECT_EQ(game->getTile(4, 4), tile::Empty);
  EXPECT_EQ(game->getTile(5, 4), tile::Empty);
  EXPECT_EQ(game->worldState, -293);  // no bomb, and nothing that counts
  EXPECT_TRUE(game->BG.Empty());
  fakes.clock.Advance(1.0);
  game->FrameTick();
  EXPECT_EQ(game->worldState, -293);

  // A name length beyond the end of the file: no background, the rest of the world stands.
  WorldFile cut;
  cut.state = 12;
  plat::Bytes b = cut.Bytes();
  // The last byte is the length of the background name here, so 40 announces characters that the
  // file does not hold. The state of 12 is still taken, unlike with the cut file above, which
  // fails as a whole.
  b.back() = 40;
  std::ofstream(Path("cut.wld"), std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  game->Begin(Path("cut.wld"), 1, 0, 0, 0);
  EXPECT_EQ(game->worldState, 12);
  EXPECT_TRUE(game->BG.Empty());
  EXPECT_EQ(game->backgroundFile, "");
}

// Reads outside the map give code 1, which is solid, so the map behaves as if walled in. Writes
// outside are dropped: the corner tiles at (0, 0) and (39, 39) keep their 9 and 10 after them.
TEST_F(WorldTest, TileAccessIsBoundedAndSolidityFollowsTheTable) {
  struct At {
    int x, y;
    uint8_t want;
  };
  game->setTile(0, 0, 9);
  game->setTile(39, 39, 10);
  game->setTile(40, 0, 9);
  game->setTile(0, -1, 9);
  for (At a : {At{-1, 5, 1}, At{40, 0, 1}, At{5, 40, 1}, At{0, -1, 1}, At{0, 0, 9}, At{39, 39, 10}})
    EXPECT_EQ(game->getTile(a.x, a.y), a.want) << a.x << "," << a.y;
  // Indexed by tile code. A new code needs an entry here and a longer loop below; a code outside
  // the table, such as 200, counts as not solid.
  const bool solid[] = {false, true,  false, true, true, false, true, true, true, false,
                        false, false, true,  true, true, false, true, true, false};
  for (int k = 0; k < 19; ++k) {
    game->setTile(2, 2, uint8_t(k));
    EXPECT_EQ(game->IsSolidTile(2, 2), solid[k]) << k;
  }
  game->setTile(2, 2, 200);
  EXPECT_FALSE(game->IsSolidTile(2, 2));
  EXPECT_TRUE(game->IsSolidTile(-1, 0));
}

plat::Rgb At(const plat::Picture& p, int x, int y) { return plat::Rgb(p.GetPixel(x, y)); }

TEST_F(WorldTest, TileImagesAreShadedInTheWorldColour) {
  // The shade functions take one colour channel and a distance p along the diagonal, 0 at the top
  // left and 88 at the bottom right. Walls fade from nearly the full channel to 0, breakable tiles
  // from white to the channel, magnets from the channel to 64.
  for (auto [p, want] : {std::pair{0, 252}, {10, 223}, {44, 126}, {88, 0}})
    EXPECT_EQ(Form1::WallShade(255, p), want) << p;
  EXPECT_EQ(Form1::WallShade(0, 10), 0);
  EXPECT_EQ(Form1::BreakableShade(0, 0), 255);
  EXPECT_EQ(Form1::BreakableShade(37, 88), 37);
  EXPECT_EQ(Form1::MagnetShade(200, 0), 200);
  EXPECT_EQ(Form1::MagnetShade(200, 88), 64);

  WorldFile w;  // pure red
  Start(w);
  const plat::Rgb red = plat::RGB(255, 0, 0), black = 0;
  const plat::Picture* T = game->Temper;
  struct Px {
    int image, x, y;
    plat::Rgb want;
  };
  // For a plain wall pixel p is x + y: (5, 5) gives 10 and so 223, (22, 22) gives 44 and so 126.
  // The samples at 0 and 44 check the borders, which do not follow the fade.
  const Px table[] = {
      {0, 5, 5, plat::RGB(223, 0, 0)},
      {0, 22, 22, plat::RGB(126, 0, 0)},
      {0, 0, 30, red},
      {0, 44, 10, black},
      {0, 10, 44, black},
      {2, 22, 22, red},
      {2, 29, 22, red},
      {2, 30, 22, black},
      {2, 5, 5, plat::RGB(223, 0, 0)},
      {3, 22, 22, red},
      {13, 30, 22, black},
      {5, 5, 5, plat::RGB(255, 226, 226)},
      {5, 0, 20, plat::RGB(255, 255, 255)},
      {5, 44, 20, red},
      {11, 22, 22, red},
      {12, 30, 22, black},
      {11, 5, 5, plat::RGB(255, 226, 226)},
      {7, 30, 30, plat::RGB(125, 44, 44)},
      {7, 22, 22, plat::RGB(84, 84, 84)},
      {7, 44, 20, plat::RGB(64, 64, 64)},
      {10, 2, 2, red},
      {10, 4, 40, red},
      {10, 5, 38, black},
      {15, 5, 5, plat::RGB(223, 0, 0)},
      {16, 22, 22, black},
      {16, 23, 22, red},
      {16, 42, 22, plat::RGB(13, 0, 0)},
      {16, 0, 10, red},
      {16, 44, 44, black},
  };
  for (const Px& p : table)
    EXPECT_EQ(At(T[p.image], p.x, p.y), p.want) << "image " << p.image << " at " << p.x << "," << p.y;
  // The exit's text is printed in the world colour inside the black square.
  int lit = 0;
  for (int y = 12; y < 35; ++y)
    for (int x = 6; x < 40; ++x) lit += At(T[10], x, y) == red;
  // A loose lower bound, so the test does not depend on the exact shape of the letters.
  EXPECT_GT(lit, 20);
  // Images without a file stay empty.
  for (int i : {1, 4, 6, 8, 9, 14, 17}) EXPECT_TRUE(T[i].Empty()) << i;
}

// Pixels in the key colour RGB(255, 0, 128) let the shaded wall through, as at (5, 5), while the
// blue box covers it. The picture has to be on disk before Start, because the tile images are made
// there.
TEST_F(WorldTest, TheDoorPictureIsKeyedOntoTheWall) {
  plat::Picture door(45, 45, plat::RGB(255, 0, 128));
  door.FillBox(10, 10, 20, 20, plat::RGB(0, 0, 255));
  ASSERT_TRUE(door.SaveBmp(Path("door.gif")));  // pictures load by content, whatever the name
  Start(WorldFile());
  EXPECT_EQ(At(game->Temper[15], 15, 15), plat::RGB(0, 0, 255));
  EXPECT_EQ(At(game->Temper[15], 5, 5), plat::RGB(223, 0, 0));
  EXPECT_EQ(At(game->Temper[15], 44, 30), 0u);
}

// A background may live in a folder inside the program folder, never outside it; a backslash
// separates folders as a slash does.
TEST_F(WorldTest, ABackgroundNameIsRelativeToTheProgramFolderAndStaysInside) {
  std::filesystem::create_directories(Path("sky"));
  ASSERT_TRUE(plat::Picture(8, 8, plat::RGB(0, 0, 90)).SaveBmp(Path("sky/deep.bmp")));
  ASSERT_TRUE(plat::Picture(8, 8, plat::RGB(90, 0, 0)).SaveBmp(dir.path + "../orvanto-outside.bmp"));
  const struct {
    const char* name;
    bool shown;
  } cases[] = {{"sky/deep.bmp", true},
               {"sky/../sky/deep.bmp", false},
               {"../orvanto-outside.bmp", false},
               {"sky\\deep.bmp", true},
               {"sky\\..\\sky\\deep.bmp", false},
               {"..\\orvanto-outside.bmp", false},
               {"C:\\sky\\deep.bmp", false},
               {"\\tmp\\orvanto-outside.bmp", false},
               {"/tmp/orvanto-outside.bmp", false}};
  for (const auto& c : cases) {
    WorldFile w;
    w.background = c.name;
    Start(w);
    EXPECT_EQ(game->BG.Empty(), !c.shown) << c.name;
    if (c.shown) {
      EXPECT_EQ(game->BG.GetPixel(3, 3), plat::RGB(0, 0, 90)) << c.name;
    }
    EXPECT_EQ(game->backgroundFile, c.name);
  }
  std::remove((dir.path + "../orvanto-outside.bmp").c_str());
}

// The map pass as a whole against a stored checksum (ORVANTO_UPDATE_GOLDEN=1 rewrites it).
TEST_F(WorldTest, MapPassMatchesTheGoldenPicture) {
  plat::Picture bg(30, 20, plat::RGB(0, 40, 0));
  bg.FillBox(0, 0, 9, 9, plat::RGB(0, 90, 160));
  ASSERT_TRUE(bg.SaveBmp(Path("bg.bmp")));
  WorldFile w;
  w.colour = 0x40A0E0;  // RGB(224, 160, 64)
  w.background = "bg.bmp";
  const uint8_t row[] = {1, 3, 6, 8, 11, 12, 14, 16, 17, 7};
  for (int i = 0; i < 10; ++i) w.map[2 + i][3] = row[i];
  w.map[6][6] = tile::Start;
  Start(w);
  game->shipX = 290.4f;  // off the tile grid, so the rounding rules show
  game->shipY = 255.6f;
  game->DrawMapPass();
  const plat::Picture& pic = game->Picture1.pic;
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) {
      h ^= uint64_t(pic.GetPixel(x, y));
      h *= 1099511628211ull;
    }
  const std::string text = GoldenText(h);
  std::string want;
  if (RewriteGolden("map_pass.fnv", text, want)) GTEST_SKIP() << "golden rewritten: " << text;
  if (want != text) pic.SaveBmp("/tmp/orvanto-map_pass-actual.bmp");
  EXPECT_EQ(want, text) << "the actual picture is in /tmp/orvanto-map_pass-actual.bmp";
}

}  // namespace
