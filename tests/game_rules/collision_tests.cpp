// The vehicle against the tiles: pixel-exact contact, the bounce and its damage, doors, mines,
// pick-ups, magnets, the safe tile and the exit.
#include "game_rules/rules_fixture.h"

namespace {

// The vehicle's right edge reaches 4 px into tile (21, 20) from tile (20, 20).
class CollisionTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    form->shipX = 940;
    form->shipY = 922;
    form->tileMap[21][20] = tile::Wall;
    GiveShipSquare(10);
  }
  bool Touch() {
    bool hit = form->CheckShipCollision();
    if (hit) form->CollisionResponse();
    return hit;
  }
};

struct HitCase {
  float velX, velY, armour;
  int16_t health;
};

TEST_F(CollisionTest, DamageAboveSpeedFiveRoundsHalvesToEven) {
  const HitCase cases[] = {
      {3, 4, 1.0f, 100},    // exactly 5: no damage
      {6, 0, 1.0f, 98},     // 6 / 3
      {6, 0, 0.5f, 99},
      {7.5f, 0, 1.0f, 98},  // 97.5 -> 98
      {7.5f, 0, 0.5f, 99},  // 98.75 -> 99
      {4.5f, 6, 1.0f, 98},  // 7.5 on a slant
  };
  for (const HitCase& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << c.velX << "," << c.velY << " armour " << c.armour);
    form->shipVelX = c.velX;
    form->shipVelY = c.velY;
    form->armourFactor = c.armour;
    ASSERT_TRUE(Touch());
    EXPECT_EQ(form->hitTileX, 21);
    EXPECT_EQ(form->hitTileY, 20);
    EXPECT_EQ(form->health, c.health);
    // One step back, and only the component that crossed into the wall's column turns round.
    EXPECT_FLOAT_EQ(form->shipX, 940 - c.velX);
    EXPECT_FLOAT_EQ(form->shipY, 922 - c.velY);
    EXPECT_FLOAT_EQ(form->shipVelX, -c.velX);
    EXPECT_FLOAT_EQ(form->shipVelY, c.velY);
    EXPECT_EQ(Plays(form->snd.sndBump), 1);
  }
}

TEST_F(CollisionTest, ShieldTakesNoDamageButStillBounces) {
  form->shieldTime = 0;
  form->shipVelX = 7.5f;
  ASSERT_TRUE(Touch());
  EXPECT_EQ(form->health, 100);
  EXPECT_FLOAT_EQ(form->shipVelX, -7.5f);
  EXPECT_FLOAT_EQ(form->shipX, 932.5f);
}

TEST_F(CollisionTest, HitInsideTheSafeTileStepsBackTwiceWithoutDamageOrBounce) {
  form->safeTileX = 21;
  form->shipVelX = 7.5f;
  ASSERT_TRUE(Touch());
  EXPECT_EQ(form->health, 100);
  EXPECT_FLOAT_EQ(form->shipX, 925);
  EXPECT_FLOAT_EQ(form->shipVelX, 7.5f);
}

TEST_F(CollisionTest, HeldTurnKeysAreTakenBack) {
  form->arrowKeyDown[37] = true;
  float before = form->shipAngle;
  ASSERT_TRUE(Touch());
  EXPECT_FLOAT_EQ(form->shipAngle, float(before - kPi / 9));
}

TEST_F(CollisionTest, NoPixelsNoContact) {
  form->tileMap[21][20] = tile::Wall;
  form->SH1[Form1::FrameNumber(form->shipAngle)].Reset();  // an empty picture has no size
  EXPECT_FALSE(form->CheckShipCollision());
  GiveShipSquare(10);
  form->shipX = 930;  // the right edge now ends inside tile 20
  EXPECT_FALSE(form->CheckShipCollision());
}

// The scan leaves out the tiles that do not reach the box around the opaque pixels; contact and
// the tile hit must still be those of every opaque pixel tried against every tile around, for
// a lopsided sprite at places all around a wall, edges on fractions included.
TEST_F(RulesTest, ContactIsThatOfEveryPixelAgainstEveryTileAround) {
  Form1& f = *form;
  f.tileMap[21][20] = tile::Wall;
  f.tileMap[20][21] = tile::Breakable;
  const int frame = 36 * f.hero + Form1::FrameNumber(f.shipAngle);
  f.SH1[frame].Resize(100, 100, 0);
  for (int px = 0; px < 100; ++px)
    for (int py = 0; py < 100; ++py)
      f.collisionMask[(size_t(frame) * 100 + size_t(px)) * 100 + size_t(py)] =
          (px >= 30 && px < 78 && py >= 44 && py < 50) || (px >= 70 && px < 74 && py >= 20 && py < 90);
  f.opaquePixels = {};
  const int w = f.ViewW(), h = f.ViewH();
  int hits = 0;
  for (float x = 880; x <= 1000; x += 3.25f)
    for (float y = 860; y <= 1000; y += 4.5f) {
      f.shipX = x, f.shipY = y;
      f.hitTileX = f.hitTileY = -1;
      const bool hit = f.CheckShipCollision();
      // Every opaque pixel in scan order, every tile around in scan order.
      bool want = false;
      float wantX = -1, wantY = -1;
      const int c0 = Nearest(x) / 45, r0 = Nearest(y) / 45;
      for (int px = 0; px < 100 && !want; ++px)
        for (int py = 0; py < 100 && !want; ++py) {
          if (!f.Mask(frame, px, py)) continue;
          const float vx = float((w - 100) / 2.0 + px), vy = float((h - 100) / 2.0 + py);
          for (int c = c0 - 1; c <= c0 + 1 && !want; ++c)
            for (int r = r0 - 1; r <= r0 + 1 && !want; ++r) {
              const float left = float(45.0 * c - x + w / 2.0), top = float(45.0 * r - y + h / 2.0);
              if (left < vx && vx < float(double(left) + 45.0) && top < vy && vy < float(double(top) + 45.0) &&
                  f.IsSolidTile(c, r))
                want = true, wantX = float(c), wantY = float(r);
            }
        }
      ASSERT_EQ(hit, want) << x << "," << y;
      if (want) {
        EXPECT_EQ(f.hitTileX * 100 + f.hitTileY, wantX * 100 + wantY) << x << "," << y;
      }
      hits += hit;
    }
  EXPECT_GT(hits, 50);  // the sweep does touch the walls
}

// Hits on a corner tile: the neighbours decide which component turns round.
TEST_F(RulesTest, CornerHitKeepsTheComponentAlongTheWall) {
  struct Case {
    bool right, below;  // solid: (21, 20) and (20, 21)
    float velX, velY;
  } cases[] = {
      {false, false, -3, -4},
      {true, true, -3, -4},
      {false, true, 3, -4},  // a floor: only the vertical component turns
      {true, false, -3, 4},  // a wall: only the horizontal one
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << c.right << c.below);
    form->tileMap[21][21] = tile::Wall;
    form->tileMap[21][20] = c.right ? tile::Wall : tile::Empty;
    form->tileMap[20][21] = c.below ? tile::Wall : tile::Empty;
    form->hitTileX = 21, form->hitTileY = 21;
    form->shipVelX = 3, form->shipVelY = 4;
    form->CollisionResponse();
    EXPECT_FLOAT_EQ(form->shipVelX, c.velX);
    EXPECT_FLOAT_EQ(form->shipVelY, c.velY);
  }
}

TEST_F(CollisionTest, StunEmitterStunsAndAStunnedVehicleTakesOneMoreStep) {
  form->tileMap[21][20] = tile::StunEmitter;
  form->shipVelX = 2;
  ASSERT_TRUE(Touch());
  EXPECT_EQ(form->stunTime, 3);
  EXPECT_EQ(Plays(form->snd.sndLaser), 1);
  EXPECT_FLOAT_EQ(form->shipX, 938);

  // Already stunned: one more step with the velocity as it is after the bounce.
  form->shipX = 940;
  form->shipVelX = 2;
  form->stunTime = 2;
  ASSERT_TRUE(Touch());
  EXPECT_EQ(form->stunTime, 3);
  EXPECT_FLOAT_EQ(form->shipX, 940);
  EXPECT_FLOAT_EQ(form->shipVelX, -2);
}

TEST_F(CollisionTest, DoorOpensWithAKeyAndIsAWallWithout) {
  form->tileMap[21][20] = tile::Door;
  form->shipVelX = 6;
  ASSERT_TRUE(Touch());
  EXPECT_EQ(form->tileMap[21][20], tile::Door);
  EXPECT_EQ(form->health, 98);
  EXPECT_EQ(Plays(form->snd.sndDoor), 0);

  SetUp();
  form->tileMap[21][20] = tile::Door;
  form->keys = 1;
  form->shipVelX = 6;
  EXPECT_FALSE(Touch());  // passes: no bounce
  EXPECT_EQ(form->keys, 0);
  EXPECT_EQ(form->tileMap[21][20], tile::Empty);
  EXPECT_FLOAT_EQ(form->shipVelX, 6);
  EXPECT_EQ(Plays(form->snd.sndDoor), 1);
  EXPECT_EQ(Plays(form->snd.sndBump), 0);
}

TEST_F(CollisionTest, OfTwoDoorsOnlyTheFirstPixelFoundOpens) {
  // The vehicle straddles rows 20 and 21 and touches doors in both; its upper half has a notch
  // at the columns that first reach tile 21, so the first pixel to touch is in the lower door.
  form->shipY = 945;
  const int frame = Form1::FrameNumber(form->shipAngle);
  for (int px = 56; px <= 57; ++px)
    for (int py = 40; py <= 49; ++py) form->collisionMask[(size_t(frame) * 100 + size_t(px)) * 100 + size_t(py)] = 0;
  form->opaquePixels = {};
  form->tileMap[21][20] = tile::Door;
  form->tileMap[21][21] = tile::Door;
  form->keys = 2;
  EXPECT_FALSE(form->CheckShipCollision());
  EXPECT_EQ(form->keys, 1);
  EXPECT_EQ(form->tileMap[21][21], tile::Empty);
  EXPECT_EQ(form->tileMap[21][20], tile::Door);
}

TEST_F(CollisionTest, MineBurstsEveryContactAndBounces) {
  form->tileMap[21][20] = tile::Mine;
  form->shipVelX = 1;
  ASSERT_TRUE(Touch());
  EXPECT_EQ(BusyShots(), 8);
  EXPECT_EQ(form->tileMap[21][20], tile::Mine);
  EXPECT_FLOAT_EQ(form->shipVelX, -1);
  form->shipX = 940;
  ASSERT_TRUE(Touch());
  EXPECT_EQ(BusyShots(), 16);
}

TEST_F(CollisionTest, PickUpIsCollectedOnlyWhereItsPictureShows) {
  // A repair whose left 25 columns are transparent.
  form->tileMap[21][20] = tile::Repair;
  form->Temper[tile::Repair - 1].Resize(45, 45, plat::RGB(255, 0, 128));
  form->Temper[tile::Repair - 1].FillBox(25, 0, 44, 44, plat::RGB(0, 200, 0));
  form->health = 95;
  EXPECT_FALSE(form->CheckShipCollision());
  EXPECT_EQ(form->tileMap[21][20], tile::Repair);
  EXPECT_EQ(form->health, 95);

  form->shipX = 965;  // now over columns 10..29 of the picture
  EXPECT_FALSE(form->CheckShipCollision());
  EXPECT_EQ(form->tileMap[21][20], tile::Empty);
  EXPECT_EQ(form->health, 115);  // the cap to 100 comes after the frame
  EXPECT_EQ(Plays(form->snd.sndRepair), 1);
}

TEST_F(CollisionTest, EachPickUpHasItsEffectAndSound) {
  struct Case {
    uint8_t code;
    int16_t health, shieldTime, score, keys;
    int32_t SoundBank::*sound;
  } cases[] = {
      {tile::Repair, 120, -126, 0, 0, &SoundBank::sndRepair},
      {tile::Shield, 100, 20, 0, 0, &SoundBank::sndShield},
      {tile::ScoreItem, 100, -126, 1, 0, &SoundBank::sndPick},
      {tile::Key, 100, -126, 0, 1, &SoundBank::sndPick},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(int(c.code));
    form->tileMap[21][20] = c.code;
    form->Temper[c.code - 1].Resize(45, 45, plat::RGB(1, 2, 3));
    EXPECT_FALSE(form->CheckShipCollision());
    EXPECT_EQ(form->tileMap[21][20], tile::Empty);
    EXPECT_EQ(form->health, c.health);
    EXPECT_EQ(form->shieldTime, c.shieldTime);
    EXPECT_EQ(form->score, c.score);
    EXPECT_EQ(form->keys, c.keys);
    EXPECT_EQ(Plays(form->snd.*c.sound), 1);  // once, though many pixels touch it
  }
}

TEST_F(CollisionTest, PickUpBeforeAWallInScanOrderIsStillCollected) {
  form->tileMap[21][20] = tile::Wall;
  form->tileMap[19][20] = tile::ScoreItem;  // on the left: its pixels come first
  form->Temper[tile::ScoreItem - 1].Resize(45, 45, plat::RGB(1, 2, 3));
  form->shipX = 922;
  GiveShipSquare(30);  // reaches into both neighbours
  EXPECT_TRUE(form->CheckShipCollision());
  EXPECT_EQ(form->score, 1);
}

TEST_F(RulesTest, SafeTileFollowsTheCentreExceptOverWalls) {
  form->shipX = 1000, form->shipY = 922;  // tile (22, 20)
  form->UpdateSafeTile();
  EXPECT_EQ(form->safeTileX, 22);
  form->tileMap[23][20] = tile::Wall;
  form->shipX = 1050;
  form->UpdateSafeTile();
  EXPECT_EQ(form->safeTileX, 22);
  form->shipX = -50;  // off the map: taken as it is
  form->UpdateSafeTile();
  EXPECT_EQ(form->safeTileX, -1);
  EXPECT_EQ(form->safeTileY, 20);
}

TEST_F(RulesTest, ExitWinsOnlySlowAndWhileTheStateAllows) {
  struct Case {
    float speed;
    int16_t state;
    bool won;
  } cases[] = {{1.4f, 30, true}, {1.5f, 30, false}, {1.4f, kStateBombDefused, true}, {1.4f, -127, false}};
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.state);
    form->tileMap[20][20] = tile::Exit;
    form->shipVelY = c.speed;
    form->worldState = c.state;
    form->ExitTest();
    EXPECT_EQ(form->worldState, c.won ? kStateCompleted : c.state);
    EXPECT_EQ(Plays(form->snd.sndWellDone), c.won ? 1 : 0);
  }
  SetUp();
  form->safeTileX = -1;  // a safe tile off the map is no exit
  form->ExitTest();
  EXPECT_EQ(form->worldState, kStateBombDefused);
}

TEST_F(RulesTest, MagnetPullsHarderWhenNearAndKeepsTheSpeedLimit) {
  // Magnet at (20, 20), centre (923, 923); the vehicle 30 px to its right, aim angle 0.
  form->shipX = 953, form->shipY = 923;
  form->MagnetPull(20, 20, 0);
  EXPECT_NEAR(form->shipVelX, -1, 1e-6);
  EXPECT_NEAR(form->shipVelY, 0, 1e-6);

  form->shipX = 923 + 300;  // out of reach
  form->shipVelX = 0;
  form->MagnetPull(20, 20, 0);
  EXPECT_EQ(form->shipVelX, 0);

  form->shipX = 953;
  form->shipVelX = -30;
  form->MagnetPull(20, 20, 0);
  EXPECT_NEAR(form->shipVelX, -25, 1e-5);
}

}  // namespace
