// Flight, the frame's pacing, and the geometry of the map view.
#include <algorithm>
#include <cmath>

#include "game_fixture.h"

using namespace gametest;

namespace {

class FlightTest : public GameTest {};

TEST(SpeedLimit, ScalesXThenYAgainstTheNewSpeed) {
  struct Row {
    float vx, vy, wantX, wantY;
  };
  for (Row r : {Row{20, 20, 17.677670f, 18.731716f}, Row{30, 0, 25, 0}, Row{0, -40, 0, -25}, Row{10, 10, 10, 10},
                Row{-20, -20, -17.677670f, -18.731716f}}) {
    float vx = r.vx, vy = r.vy;
    Form1::LimitSpeed(vx, vy);
    EXPECT_NEAR(vx, r.wantX, 1e-5) << r.vx << "," << r.vy;
    EXPECT_NEAR(vy, r.wantY, 1e-5) << r.vx << "," << r.vy;
  }
}

TEST_F(FlightTest, HeadingFoldsBackPastTwoPiInTheFourteenthFrame) {
  Start(WorldFile(), 0);
  game->arrowKeyDown[37] = true;
  for (int frame = 1; frame <= 13; ++frame) game->StepFlight();
  EXPECT_NEAR(game->shipAngle, M_PI / 2 + 13 * M_PI / 9, 1e-5);
  game->StepFlight();
  EXPECT_NEAR(game->shipAngle, 0.1745, 1e-4);
  // Right turns fold at minus two pi the same way.
  game->arrowKeyDown[37] = false;
  game->arrowKeyDown[39] = true;
  for (int frame = 0; frame < 19; ++frame) game->StepFlight();
  EXPECT_GT(game->shipAngle, -6.2831855);
  EXPECT_LT(game->shipAngle, 0);
}

TEST_F(FlightTest, ThrustAddsAlongTheHeadingAfterTheLimitAndOnlyALiveVehicleMoves) {
  Start(WorldFile(), 1);
  game->shipX = 500, game->shipY = 500;
  game->arrowKeyDown[38] = true;
  game->StepFlight();  // heading pi/2: up the screen
  EXPECT_NEAR(game->shipVelX, 0, 1e-6);
  EXPECT_NEAR(game->shipVelY, -0.6, 1e-6);
  EXPECT_NEAR(game->shipY, 499.4, 1e-4);
  game->shipVelX = 0, game->shipVelY = -25;
  game->StepFlight();
  EXPECT_NEAR(game->shipVelY, -25.6, 1e-5);  // the limit came first
  game->health = 0;
  game->StepFlight();
  EXPECT_NEAR(game->shipY, 499.4 - 25.6, 1e-3);
}

TEST(FrameNumber, RoundsTheHeadingToTenDegreeFrames) {
  struct Row {
    double angle;
    int frame;
  };
  for (Row r : {Row{0, 36}, Row{-M_PI / 2, 27}, Row{M_PI / 2, 9}, Row{M_PI, 18}, Row{2 * M_PI, 36}, Row{-2 * M_PI, 36},
                Row{6.5, 1}, Row{-6.9, 32}, Row{1e9, 0}}) {
    int f = Form1::FrameNumber(float(r.angle));
    if (r.frame == 0) {
      EXPECT_TRUE(f >= 1 && f <= 36) << f;
    } else {
      EXPECT_EQ(f, r.frame) << r.angle;
    }
  }
}

TEST_F(FlightTest, AimAtShipPointsFromThePointToTheVehicle) {
  game->shipX = 248, game->shipY = 248;
  struct Row {
    float x, y;
  };
  for (Row r : {Row{248, 400}, Row{400, 248}, Row{248, 100}, Row{100, 248}, Row{300, 200}, Row{300, 300}, Row{200, 300},
                Row{200, 200}}) {
    double a = game->AimAtShip(r.x, r.y);
    double dx = 248 - r.x, dy = 248 - r.y, d = std::hypot(dx, dy);
    EXPECT_NEAR(std::cos(a), dx / d, 1e-5) << r.x << "," << r.y;
    EXPECT_NEAR(std::sin(a), dy / d, 1e-5) << r.x << "," << r.y;
  }
  EXPECT_EQ(Form1::ArcCos(1), 0);
  EXPECT_EQ(Form1::ArcCos(-1), 3.1415927f);
  EXPECT_EQ(Form1::ArcCos(0), 1.5707964f);
  EXPECT_EQ(Form1::ArcCos(1.5f), 0);
  EXPECT_NEAR(Form1::ArcCos(0.5f), M_PI / 3, 1e-6);
}

plat::Rgb At(const plat::Picture& p, int x, int y) { return plat::Rgb(p.GetPixel(x, y)); }

TEST_F(FlightTest, TheTilePassFromTheCornerSkipsTilesOutsideTheMap) {
  Start(WorldFile());  // no start marker: the vehicle waits at (23, 23)
  game->DrawMapPass();
  const plat::Picture& pic = game->Picture1.pic;
  // Tile (0, 0) lands at nearest(191.5) = 192; left of and above it only the view's own colour.
  EXPECT_EQ(At(pic, 192 + 5, 192 + 5), At(game->Temper[0], 5, 5));
  EXPECT_EQ(At(pic, 150, 300), plat::RGB(64, 64, 64));
  EXPECT_EQ(At(pic, 300, 150), plat::RGB(64, 64, 64));
  EXPECT_EQ(At(pic, 191, 191), plat::RGB(64, 64, 64));
  // The last column in range, 238 div 45 = 5, at nearest(416.5) = 416: halves go to even.
  EXPECT_EQ(At(pic, 416 + 5, 192 + 5), At(game->Temper[0], 5, 5));
  EXPECT_EQ(At(pic, 415, 192 + 5), At(game->Temper[0], 44 - 1, 5));
}

// The map pass leaves the background out under the solid tiles; the view must come out as if
// the background had been drawn everywhere first and every tile copied over it.
TEST_F(FlightTest, TheViewIsTheSameAsWithTheBackgroundDrawnEverywhere) {
  WorldFile w;
  const uint8_t codes[] = {tile::Wall, tile::Breakable, tile::Door, tile::ScoreItem, tile::Empty,
                           tile::Key,  tile::Wall,      tile::Mine, tile::Empty,     tile::Bomb};
  for (int c = 1; c < 39; ++c)
    for (int r = 1; r < 39; ++r) w.map[c][r] = codes[(c * 7 + r * 3) % 10];
  Start(w);
  // A background smaller than a tile, with every pixel different; a breakable tile that does not
  // fill its square, so the background shows around it; a score item with holes of the key.
  game->BG = plat::Picture(31, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 31; ++x) game->BG.SetPixel(x, y, plat::RGB(x * 8, y * 15, 77));
  game->Temper[tile::Breakable - 1] = plat::Picture(30, 44, plat::RGB(9, 9, 9));
  game->Temper[tile::ScoreItem - 1] = plat::Picture(45, 45, keyColour);
  game->Temper[tile::ScoreItem - 1].FillBox(10, 10, 30, 30, plat::RGB(200, 200, 0));
  struct Place {
    float x, y;
  };
  // Whole places put the tiles' edges on halves (214.5 + whole), which round to even: columns
  // then lie 44 or 46 apart. Near the map's edges the view shows the outside; a negative place
  // gives a negative background offset.
  for (Place at : {Place{23, 23}, Place{248, 300}, Place{600.25f, 611.75f}, Place{1777, 1790}, Place{-10, -30},
                   Place{1000.5f, 45.5f}}) {
    game->shipX = at.x, game->shipY = at.y;
    game->DrawMapPass();
    const plat::Picture& view = game->Picture1.pic;
    const int W = view.Width(), H = view.Height(), BW = game->BG.Width(), BH = game->BG.Height();
    plat::Picture want(W, H);
    const int ox = Nearest(at.x / 2.0) % BW, oy = Nearest(at.y / 2.0) % BH;
    for (int i = -1; i <= W / BW + 1; ++i)
      for (int j = -1; j <= H / BH + 1; ++j) want.Blit(game->BG, i * BW - ox, j * BH - oy);
    for (int c = std::max(0, Nearest(at.x - W / 2.0) / 45); c <= std::min(39, Nearest(at.x + W / 2.0) / 45); ++c)
      for (int r = std::max(0, Nearest(at.y - H / 2.0) / 45); r <= std::min(39, Nearest(at.y + H / 2.0) / 45); ++r) {
        const uint8_t k = game->tileMap[c][r];
        if (k == tile::Empty) continue;
        const int x = Nearest(45.0 * c - at.x + W / 2.0), y = Nearest(45.0 * r - at.y + H / 2.0);
        const plat::Picture& img = game->Temper[k - 1];
        if (tile::kSolid[k])
          want.Blit(img, x, y, 0, 0, 45, 45);
        else
          game->BlitKeyed(want, img, x, y, keyColour);
      }
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) wrong += view.GetPixel(x, y) != want.GetPixel(x, y);
    EXPECT_EQ(wrong, 0) << at.x << "," << at.y;
  }
}

TEST_F(FlightTest, TurretBarrelsPointAtTheVehicle) {
  WorldFile w;
  w.map[5][7] = tile::Hatch;     // straight below the vehicle
  w.map[7][5] = tile::Launcher;  // straight to its right
  Start(w);
  game->shipX = 248, game->shipY = 248;  // the centre convention of turrets
  game->DrawMapPass();
  const plat::Picture& pic = game->Picture1.pic;
  const plat::Rgb red = plat::RGB(255, 0, 0);
  // Hatch centre in the view: (214.5, 304.5); the barrel reaches 20 px up and 10 px down.
  EXPECT_EQ(At(pic, 214, 286), red);
  EXPECT_EQ(At(pic, 214, 312), red);
  EXPECT_NE(At(pic, 214, 318), red);
  // Launcher centre (304.5, 214.5): the barrel points left.
  EXPECT_EQ(At(pic, 286, 214), red);
  EXPECT_NE(At(pic, 318, 214), red);
}

// A clock whose sleeps end early or late by turns, as a busy machine's may.
class UnevenClock : public plat::Clock {
 public:
  double now = 36000.0;
  double Now() override { return now; }
  void Sleep(double seconds) override {
    static constexpr double kShare[] = {0.5, 1.0, 1.3, 0.1, 1.02};
    now += seconds * kShare[sleeps++ % 5];
  }
  int sleeps = 0;
};

// A frame starts at the first reading more than 0.04 s after the last frame's start, however
// its sleep ends and however late its timer comes; a late frame is followed a whole frame
// after it, not on a grid of the frames before.
TEST_F(FlightTest, NoFrameStartsWithinAFrameOfTheLast) {
  Start(WorldFile());
  UnevenClock clock;
  trans.sys.clock = &clock;
  game->lastFrameTime = trans.lastSecondTick = clock.now;
  // How long after the last frame's start its next call comes (the loop's wake, the frame's
  // own work): in time, a little late, or after the frame was due.
  constexpr double kCallAfter[] = {0, 0.005, 0.0399, 0.04, 0.0401, 0.045, 0.02, 0.1, 0.0001, 0.079};
  double last = game->lastFrameTime;
  for (int f = 0; f < 200; ++f) {
    const double call = last + kCallAfter[f % 10];
    clock.now = call;
    game->FrameTick();
    const double start = game->lastFrameTime;
    EXPECT_GT(start - last, 0.04) << "frame " << f;
    if (call - last > 0.04) EXPECT_EQ(start, call) << "frame " << f << ": due already, it starts at once";
    else EXPECT_LT(start - last, 0.04 + 0.03) << "frame " << f;  // the sleep's own lateness, no more
    last = start;
  }
  EXPECT_GT(clock.sleeps, 100);
  // Past midnight the clock reads small again: the frame runs at once.
  game->lastFrameTime = 86399.99;
  clock.now = 0.005;
  game->FrameTick();
  EXPECT_EQ(clock.now, 0.005);
  EXPECT_EQ(game->lastFrameTime, 0.005);
  trans.sys.clock = &fakes.clock;
}

TEST_F(FlightTest, ActivateCentresThePlayArea) {
  game->width = 1024, game->height = 768;
  game->Activate();
  EXPECT_EQ(game->Picture2.left, (1024 - 545) / 2.0);
  EXPECT_EQ(game->Picture2.top, (768 - 433) / 2.0);
  EXPECT_EQ(game->Picture1.ScaleWidth(), 429);
  EXPECT_EQ(game->Picture1.ScaleHeight(), 429);
}

}  // namespace
