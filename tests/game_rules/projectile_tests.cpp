// The projectile pools: launching tiles, bursts, the steps of each pool, impacts and blasts.
#include "game_rules/rules_fixture.h"

namespace {

using ProjectileTest = RulesTest;

// The centre of tile (20, 20) is 20 * 45 + 23 = 923, where the shot starts. A launcher has one
// shot in flight at a time: firing turns it into a SpentLauncher, and the end of that shot arms it
// again.
TEST_F(ProjectileTest, LauncherWaitsForItsShotThenFiresAgain) {
  // Launcher at (20, 20); the vehicle 100 px straight below its centre.
  form->tileMap[20][20] = tile::Launcher;
  form->shipX = 923, form->shipY = 1023;
  form->LaunchTests(20, 20);
  ASSERT_EQ(form->tileMap[20][20], tile::SpentLauncher);
  ASSERT_EQ(BusyShots(), 1);
  EXPECT_EQ(form->shotX[0], 923);
  EXPECT_EQ(form->shotY[0], 923);
  EXPECT_NEAR(form->shotAngle[0], kPi / 2, 1e-6);

  // A shot moves 25 px a step, so three steps take it from y = 923 to 998. That is still 25 px
  // short of the vehicle, which is no hit. The launch test repeated in between must leave the
  // spent launcher alone.
  for (int frame = 0; frame < 3; ++frame) {
    form->StepShots();
    form->LaunchTests(20, 20);
    EXPECT_EQ(BusyShots(), 1) << "frame " << frame;
  }
  EXPECT_EQ(form->health, 100);
  form->StepShots();  // reaches the vehicle: r = int(6 * 0.5) = 3
  EXPECT_EQ(form->health, 87);
  EXPECT_EQ(BusyShots(), 0);
  EXPECT_EQ(form->tileMap[20][20], tile::Launcher);
  form->LaunchTests(20, 20);
  EXPECT_EQ(BusyShots(), 1);
}

TEST_F(ProjectileTest, FullPoolsLeaveLaunchersAndHatchesArmed) {
  form->tileMap[20][20] = tile::Launcher;
  form->tileMap[21][20] = tile::Hatch;
  // An x of -1 marks a free slot, so any other value keeps the slot busy. Without a free slot the
  // tile has to stay armed: were it marked spent, there would be no projectile whose end could arm
  // it again.
  for (float& x : form->shotX) x = 5;
  for (float& x : form->hunterX) x = 5;
  form->LaunchTests(20, 20);
  form->LaunchTests(21, 20);
  EXPECT_EQ(form->tileMap[20][20], tile::Launcher);
  EXPECT_EQ(form->tileMap[21][20], tile::Hatch);

  // The one freed slot is taken, starting at 21 * 45 + 23 = 968. The hunter keeps the hatch's tile
  // as its home, because its end uses that to re-arm the hatch.
  form->hunterX[7] = -1;
  form->LaunchTests(21, 20);
  EXPECT_EQ(form->tileMap[21][20], tile::SpentHatch);
  EXPECT_EQ(form->hunterX[7], 968);
  EXPECT_EQ(form->hunterHomeX[7], 21);
  EXPECT_EQ(form->hunterHomeY[7], 20);

  // Slot and hatch are reset by hand, so that distance is the only thing left to hold the hunter
  // back.
  form->hunterX[7] = -1;
  form->tileMap[21][20] = tile::Hatch;
  form->shipX = 968 + 150;  // just beyond 150 px
  form->LaunchTests(21, 20);
  EXPECT_EQ(form->tileMap[21][20], tile::Hatch);
}

// A burst wants eight shots, direction k at k * pi / 4, and hands out free slots in rising order.
// With three slots free, directions 0, 1 and 2 land in slots 3, 10 and 200, and the other five are
// dropped.
TEST_F(ProjectileTest, BurstFillsTheFreeSlotsInDirectionOrder) {
  for (float& x : form->shotX) x = 5;
  form->shotX[3] = form->shotX[10] = form->shotX[200] = -1;
  form->BurstAt(4, 6);
  EXPECT_FLOAT_EQ(form->shotAngle[3], 0);
  EXPECT_FLOAT_EQ(form->shotAngle[10], float(kPi / 4));
  EXPECT_FLOAT_EQ(form->shotAngle[200], float(kPi / 2));
  for (int slot : {3, 10, 200}) {
    EXPECT_EQ(form->shotX[slot], 4 * 45 + 23);
    EXPECT_EQ(form->shotY[slot], 6 * 45 + 23);
    EXPECT_EQ(form->shotHomeX[slot], 4);
    EXPECT_EQ(form->shotHomeY[slot], 6);
  }
}

TEST_F(ProjectileTest, ShotsDoNotEndInsideTheirHomeTile) {
  // A mine walled in on all sides: the straight shots leave it at once and hit the walls, the
  // diagonal ones are still inside the (solid) mine after their first step.
  form->shipX = 300, form->shipY = 300;
  form->tileMap[20][20] = tile::Mine;
  for (int c = 19; c <= 21; ++c)
    for (int r = 19; r <= 21; ++r)
      if (c != 20 || r != 20) form->tileMap[c][r] = tile::Wall;
  form->BurstAt(20, 20);
  form->StepShots();
  // The mine's tile covers 900..944 and the burst starts at 923. Even directions are straight and
  // reach 948 or 898, inside a wall. Odd ones move 25 * 0.707 = 17.7 px along each axis, to about
  // 940.7 or 905.3, so they have not left home yet.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(form->shotX[k] != -1, k % 2 == 1) << "direction " << k;
}

TEST_F(ProjectileTest, ShotInsideItsHomeTileHurtsAndFliesOn) {
  form->tileMap[20][20] = tile::Mine;
  form->shipX = 941, form->shipY = 941;
  services.random.queue = {0.99};  // r = 5
  form->BurstAt(20, 20);
  // Other shots pass close by as well: the right one comes to (948, 923), about 19 px from the
  // vehicle, and could blur the health count.
  for (int k = 0; k < 8; ++k)
    if (k != 1) form->shotX[k] = -1;  // keep the down-right shot only
  form->StepShots();
  // The first step ends near (940.7, 940.7), under 1 px from the vehicle, and costs 10 + 5 = 15
  // points. A hit inside the home tile does not use the shot up, so its slot stays busy.
  EXPECT_EQ(form->health, 85);
  EXPECT_NE(form->shotX[1], -1);
  form->StepShots();  // out of the mine and 24 px from the vehicle: on it goes
  EXPECT_EQ(form->health, 85);
  EXPECT_NE(form->shotX[1], -1);
}

TEST_F(ProjectileTest, ShotFromABorderMineEndsBeyondTheLeftEdge) {
  // The left shot of a mine in column 0 is at x = -2 after its first step, still inside its
  // home tile; it must go on and leave the map rather than hang there.
  form->shipX = 600, form->shipY = 600;
  form->tileMap[0][20] = tile::Mine;
  form->BurstAt(0, 20);
  // Direction 4 is 4 * pi / 4 = pi, straight left. The others are freed so that their blasts
  // cannot add to the volume count at the end.
  for (int k = 0; k < 8; ++k)
    if (k != 4) form->shotX[k] = -1;
  form->StepShots();
  EXPECT_FLOAT_EQ(form->shotX[4], -2);
  form->StepShots();  // -27: column 0, still home
  form->StepShots();  // -52: off the map
  // Truncation toward zero gives -27 / 45 = 0 but -52 / 45 = -1, so only the third step leaves the
  // home column.
  EXPECT_EQ(form->shotX[4], -1);
  EXPECT_EQ(Volumes().size(), 1u);  // it ended with a blast
}

TEST_F(ProjectileTest, HunterEndsHarmlesslyOnAWallWhereAShotHurts) {
  // The vehicle at (940, 922) with a wall in the next column; the point (951, 922) is inside the
  // wall, 11 px from the vehicle.
  form->shipX = 940;
  form->tileMap[21][20] = tile::Wall;
  form->tileMap[25][25] = tile::SpentHatch;
  form->tileMap[26][26] = tile::SpentLauncher;
  // The hunter moves 4 px towards the vehicle, from 955 to 951. Its home is a tile other than the
  // wall, so the re-armed hatch shows that the stored home is used and not the place where it
  // ended.
  form->hunterX[0] = 955, form->hunterY[0] = 922;
  form->hunterHomeX[0] = 25, form->hunterHomeY[0] = 25;
  form->StepHunters();
  EXPECT_EQ(form->hunterX[0], -1);
  EXPECT_EQ(form->health, 100);
  EXPECT_EQ(form->tileMap[25][25], tile::Hatch);  // re-armed

  // One step of 25 px from 976 reaches the same point, 951. For a shot the contact with the
  // vehicle counts even inside a wall: 10 + 3 = 13 points at armour 1.
  form->shotX[0] = 976, form->shotY[0] = 922, form->shotAngle[0] = float(kPi);
  form->shotHomeX[0] = 26, form->shotHomeY[0] = 26;
  form->StepShots();
  EXPECT_EQ(form->shotX[0], -1);
  EXPECT_EQ(form->health, 87);
  EXPECT_EQ(form->tileMap[26][26], tile::Launcher);
}

TEST_F(ProjectileTest, ShieldEndsProjectilesWithoutDamage) {
  // A shieldTime of 0 still counts as shielded, while the fixture's -126 means no shield.
  form->shieldTime = 0;
  services.random.queue = {0.1};
  // Rival missiles move only while a rival exists, so one is parked far away.
  form->rivalX = 300, form->rivalY = 300;
  form->hunterX[0] = 930, form->hunterY[0] = 922;
  form->shotX[0] = 897, form->shotY[0] = 922, form->shotAngle[0] = 0, form->shotHomeX[0] = 5;
  form->rivalMissileX[0] = 895, form->rivalMissileY[0] = 922, form->rivalMissileAngle[0] = 0;
  form->rivalMissileSpeed = 27;
  // One step brings each projectile into contact: the missile to 895 + 27 = 922, the hunter to 926
  // and the shot to 897 + 25 = 922.
  form->StepRivalMissiles();
  form->StepHunters();
  form->StepShots();
  EXPECT_EQ(form->health, 100);
  EXPECT_EQ(form->rivalMissileX[0], -1);
  EXPECT_EQ(form->hunterX[0], -1);
  EXPECT_EQ(form->shotX[0], -1);
  EXPECT_EQ(services.random.queue.size(), 1u);  // no damage roll without damage
}

TEST_F(ProjectileTest, RivalMissileHitsTheVehicle) {
  form->rivalX = 300, form->rivalY = 300;
  form->armourFactor = 0.5f;
  form->rivalMissileSpeed = 27;
  form->rivalMissileX[0] = 895, form->rivalMissileY[0] = 922, form->rivalMissileAngle[0] = 0;
  form->StepRivalMissiles();
  EXPECT_EQ(form->health, 95);
  EXPECT_EQ(form->rivalMissileX[0], -1);
}

TEST_F(ProjectileTest, MissileMeetsTheTileUnderIt) {
  // Each case gives the tile and world state before the hit, and the tile, the missile's fate and
  // the state after it. A bomb is defused from state 3 and from -200 alike, but a world already
  // completed or destroyed keeps its state even though the bomb tile is cleared.
  struct Case {
    uint8_t code;
    int16_t state;
    uint8_t after;
    bool flies;
    int16_t stateAfter;
  } cases[] = {
      {tile::Breakable, kStateBombDefused, tile::Empty, false, kStateBombDefused},
      {tile::Launcher, kStateBombDefused, tile::Empty, false, kStateBombDefused},
      {tile::SpentLauncher, kStateBombDefused, tile::Empty, false, kStateBombDefused},
      {tile::Bomb, 3, tile::Empty, false, kStateBombDefused},
      {tile::Bomb, -200, tile::Empty, false, kStateBombDefused},
      {tile::Wall, kStateBombDefused, tile::Wall, false, kStateBombDefused},
      {tile::Hatch, kStateBombDefused, tile::Hatch, false, kStateBombDefused},
      {tile::Repair, kStateBombDefused, tile::Repair, true, kStateBombDefused},
      // A late missile leaves a finished world finished.
      {tile::Bomb, kStateCompleted - 2, tile::Empty, false, kStateCompleted - 2},
      {tile::Bomb, kStateDestroyed - 1, tile::Empty, false, kStateDestroyed - 1},
  };
  for (const Case& c : cases) {
    // SetUp builds a new form, so pools, map and health start afresh for each case. The services
    // object stays the same; only its recorded effect calls are cleared.
    SetUp();
    SCOPED_TRACE(testing::Message() << int(c.code) << " in state " << c.state);
    form->shipX = 300, form->shipY = 300;
    form->worldState = c.state;
    form->tileMap[20][20] = c.code;
    form->missileX[0] = 913, form->missileY[0] = 923, form->missileAngle[0] = 0;
    form->StepMissiles();
    EXPECT_FLOAT_EQ(form->missileX[0], c.flies ? 923 : -1);
    EXPECT_EQ(form->tileMap[20][20], c.after);
    EXPECT_EQ(form->worldState, c.stateAfter);
  }
}

TEST_F(ProjectileTest, MissileThatEndsOnAMineSetsItOff) {
  form->shipX = 300, form->shipY = 300;
  form->tileMap[20][20] = tile::Mine;
  form->missileX[0] = 913, form->missileY[0] = 923, form->missileAngle[0] = 0;
  form->StepMissiles();
  EXPECT_EQ(form->missileX[0], -1);
  // The missile's end triggers a full burst of eight shots, and the mine stays on the map, unlike
  // a breakable tile.
  EXPECT_EQ(BusyShots(), 8);
  EXPECT_EQ(form->tileMap[20][20], tile::Mine);
}

TEST_F(ProjectileTest, MissileHurtsTheRivalUnlessATileTakesIt) {
  for (bool breakable : {false, true}) {
    SetUp();
    form->rivalX = 1000, form->rivalY = 922;
    form->rivalArmourFactor = 0.5f;
    if (breakable) form->tileMap[22][20] = tile::Breakable;
    // The missile arrives at 990, the first pixel of column 22 and 10 px from the rival, so tile
    // and rival compete for it. The breakable tile wins and the rival keeps 100; otherwise the hit
    // costs 10 * 0.5 = 5.
    form->missileX[0] = 980, form->missileY[0] = 922, form->missileAngle[0] = 0;
    form->StepMissiles();
    EXPECT_EQ(form->missileX[0], -1);
    EXPECT_EQ(form->rivalHealth, breakable ? 100 : 95);
    EXPECT_EQ(form->tileMap[22][20], tile::Empty);
  }
}

// Halves must round to even here: -44.5 becomes -44, and -44 / 45 is column 0, whereas rounding
// away from zero would give -45 and column -1. The start at 4.5 arrives at -45.5, which becomes
// -46 and falls off the map.
TEST_F(ProjectileTest, TileOfAPointRoundsThenTruncatesTowardZero) {
  // Breakable tiles at (0, 20) and (20, 20); a missile moving 50 px to the left.
  struct Case {
    float startX;
    int broken;  // the column whose tile breaks, -1 for none
  } cases[] = {
      {5.5f, 0},      // arrives at -44.5: still column 0
      {4.5f, -1},     // -45.5: off the map
      {949.6f, 20},   // 899.6 rounds to 900
      {949.4f, -1},   // 899.4 is column 19, open
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.startX);
    form->tileMap[0][20] = form->tileMap[20][20] = tile::Breakable;
    form->missileSpeed = 50;
    form->missileX[0] = c.startX, form->missileY[0] = 922, form->missileAngle[0] = float(kPi);
    form->StepMissiles();
    EXPECT_EQ(form->tileMap[0][20], c.broken == 0 ? tile::Empty : tile::Breakable);
    EXPECT_EQ(form->tileMap[20][20], c.broken == 20 ? tile::Empty : tile::Breakable);
  }
}

TEST_F(ProjectileTest, BlastVolumeFallsWithDistanceToOne) {
  // The volumes fit 100 - distance / 4, rounded with halves to even and kept at 1 or more: 2 px
  // gives 99.5, so 100; 6 px gives 98.5, so 98; 398 px gives 0.5, which rounds to 0 and is raised
  // to 1.
  struct Case {
    float distance;
    int32_t volume;
  } cases[] = {{0, 100}, {2, 100}, {6, 98}, {200, 50}, {398, 1}, {400, 1}, {1000, 1}};
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.distance);
    form->ExplodeProjectile(form->shipX + c.distance, form->shipY);
    ASSERT_EQ(Volumes().size(), 1u);
    EXPECT_EQ(Volumes()[0], c.volume);
  }
}

TEST_F(ProjectileTest, BlastIsDrawnCentredOnThePoint) {
  form->Picture1.pic.Clear(plat::RGB(64, 64, 64));
  // Only the middle pixel (2, 2) has a colour, so finding it at the blast's point proves the
  // centring.
  form->Temper[1].Resize(5, 5, 0);
  form->Temper[1].SetPixel(2, 2, plat::RGB(255, 255, 0));
  form->ExplodeProjectile(form->shipX + 10, form->shipY - 20);
  int cx = form->ViewW() / 2 + 10, cy = form->ViewH() / 2 - 20;  // 214.5 rounds to 214
  EXPECT_EQ(form->Picture1.pic.GetPixel(cx, cy), int64_t(plat::RGB(255, 255, 0)));
  EXPECT_EQ(form->Picture1.pic.GetPixel(cx - 2, cy - 2), int64_t(plat::RGB(64, 64, 64)));  // black is see-through
}

TEST_F(ProjectileTest, EachPoolDrawsItsTraceAndLeavesTheWidthAtFive) {
  enum Pool { kMissile, kRivalMissile, kHunter, kShot };
  struct Case {
    Pool pool;
    plat::Rgb colour;
  } cases[] = {{kMissile, plat::RGB(190, 190, 190)},
               {kRivalMissile, plat::RGB(190, 190, 190)},
               {kHunter, plat::RGB(90, 90, 90)},
               {kShot, plat::RGB(150, 150, 150)}};
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(int(c.pool));
    form->rivalX = 300, form->rivalY = 300;
    form->rivalMissileSpeed = 10;
    form->Picture1.pic.Clear(0);
    // The pointers reach into the form that SetUp has just replaced, so they have to be taken anew
    // in each case.
    float *x = nullptr, *y = nullptr;
    switch (c.pool) {
      case kMissile: x = &form->missileX[0], y = &form->missileY[0]; break;
      case kRivalMissile: x = &form->rivalMissileX[0], y = &form->rivalMissileY[0]; break;
      case kHunter: x = &form->hunterX[0], y = &form->hunterY[0]; break;
      case kShot: x = &form->shotX[0], y = &form->shotY[0], form->shotHomeX[0] = 5; break;
    }
    *x = 922 + 100, *y = 922 + 50;
    // All four steps run although one pool is in use, because they share the picture's pen: the
    // width must be back at 5 after the last.
    form->StepRivalMissiles();
    form->StepMissiles();
    form->StepHunters();
    form->StepShots();
    ASSERT_NE(*x, -1);
    EXPECT_EQ(form->Picture1.drawWidth, 5);
    // The vehicle sits at the centre of the view, so a map point is drawn at its offset from 922
    // plus half the view. The position is read after the step, as the trace reaches the new point.
    int px = Nearest(*x - 922 + form->ViewW() / 2.0), py = Nearest(*y - 922 + form->ViewH() / 2.0);
    EXPECT_EQ(form->Picture1.pic.GetPixel(px, py), int64_t(c.colour));
  }
}

TEST_F(ProjectileTest, FireKeyTakesTheLowestFreeSlot) {
  form->missileX[0] = 5;
  form->FireMissile();
  EXPECT_EQ(form->missileX[1], form->shipX);
  EXPECT_FLOAT_EQ(form->missileAngle[1], form->shipAngle);
  EXPECT_FALSE(form->fireReady);

  for (float& x : form->missileX) x = 5;
  form->fireReady = true;
  form->FireMissile();
  EXPECT_TRUE(form->fireReady);  // nothing fired: the key is still ready
}

TEST_F(ProjectileTest, RivalMissilesStayPutWithoutARival) {
  // Without a rival the missile is neither moved nor freed; once there is one, the same missile
  // flies on by 27 px.
  form->rivalMissileX[0] = 500, form->rivalMissileY[0] = 500;
  form->rivalMissileSpeed = 27;
  form->StepRivalMissiles();
  EXPECT_EQ(form->rivalMissileX[0], 500);
  form->rivalX = 300, form->rivalY = 300;
  form->StepRivalMissiles();
  EXPECT_FLOAT_EQ(form->rivalMissileX[0], 527);
}

}  // namespace

// A hunter hurts by 15 and a shot by 10, each plus a whole random 0..5, times the armour,
// to the nearest whole point (halves to even).
TEST_F(ProjectileTest, HuntersAndShotsHurtByTheirBasePlusARandomPart) {
  // Two cases end on a half: a hunter with r = 0 at armour 0.5 costs 7.5, which counts as 8 and
  // leaves 92, while a shot with r = 3 costs 6.5, which counts as 6 and leaves 94.
  struct Case {
    bool hunter;
    double random;  // r = int(6 * random)
    float armour;
    int health;
  } cases[] = {
      {true, 0.0, 1.0f, 85},  {true, 0.99, 1.0f, 80},  {true, 0.5, 0.5f, 91}, {true, 0.0, 0.5f, 92},
      {false, 0.0, 1.0f, 90}, {false, 0.99, 1.0f, 85}, {false, 0.5, 0.5f, 94},
  };
  for (const Case& c : cases) {
    SetUp();
    form->armourFactor = c.armour;
    services.random.queue = {c.random};
    if (c.hunter) {
      form->hunterX[0] = 930, form->hunterY[0] = 922;  // 4 px from the vehicle after its step
      form->StepHunters();
      EXPECT_EQ(form->hunterX[0], -1);
    } else {
      form->shotX[0] = 897, form->shotY[0] = 922, form->shotAngle[0] = 0;
      form->shotHomeX[0] = 5, form->shotHomeY[0] = 5;
      form->StepShots();
      EXPECT_EQ(form->shotX[0], -1);
    }
    EXPECT_EQ(form->health, c.health) << (c.hunter ? "hunter" : "shot") << " r " << int(6 * c.random) << " armour "
                                      << c.armour;
  }
}
