// Ufos: sleeping, waking, waiting, riding the vehicle's trail and draining health on contact.
#include <vector>

#include "game_rules/rules_fixture.h"

namespace {

class UfoTest : public RulesTest {
 protected:
  // Slots are filled in the order of the calls, and the slot number later decides how far a
  // follower sits from the track.
  void AddUfo(float x, float y, uint8_t state) {
    int s = form->ufoCount++;
    form->ufoX[s] = x, form->ufoY[s] = y, form->ufoState[s] = state;
  }
};

// State 126 is asleep, waking sets 1, and each waiting frame adds one up to 10. From 10 on the ufo
// takes its place from trail entry 9.
TEST_F(UfoTest, WakesNearThenWaitsNineFramesThenJumpsToTheTrail) {
  AddUfo(922 + 70, 922, 126);  // 70 px: still asleep
  AddUfo(922 + 60, 922, 126);
  form->trailX[9] = 500, form->trailY[9] = 500;
  form->StepUfos();
  EXPECT_EQ(form->ufoState[0], 126);
  EXPECT_EQ(form->ufoState[1], 1);
  for (int frame = 2; frame <= 10; ++frame) {
    form->StepUfos();
    EXPECT_EQ(form->ufoState[1], frame);
    EXPECT_EQ(form->ufoX[1], 982) << "still waiting in frame " << frame;
  }
  form->StepUfos();
  EXPECT_EQ(form->ufoX[1], 504);  // slot 1 sits 4 px down and right of the track
  EXPECT_EQ(form->ufoY[1], 504);
  EXPECT_EQ(form->ufoX[0], 992);
}

TEST_F(UfoTest, FollowerRidesWhereTheVehicleWasTenFramesBefore) {
  AddUfo(922 + 65, 922, 126);
  std::vector<float> shipAt;
  for (int frame = 0; frame < 16; ++frame) {
    form->shipX = 922 + 20.0f * frame;  // flying fast to the right
    form->StepUfos();
    // PushTrail runs after the step and puts the newest position in entry 0. In frame 10 ten
    // positions have been pushed, so entry 9 holds that of frame 0: 922 + 2 = 924.
    float expected = frame >= 10 ? shipAt[size_t(frame - 10)] + 2 : 987;
    EXPECT_EQ(form->ufoX[0], expected) << "frame " << frame;
    form->PushTrail();
    shipAt.push_back(form->shipX);
    EXPECT_EQ(form->trailX[0], form->shipX);
  }
}

TEST_F(UfoTest, FollowersSitTwoPixelsApartOnOneTrack) {
  for (int i = 0; i < 10; ++i) AddUfo(0, 0, 10);
  form->trailX[9] = 500, form->trailY[9] = 600;
  form->StepUfos();
  for (int s = 0; s < 10; ++s) {
    // Slot 0 is 2 px off the track and slot 9 is 20 px off, in both x and y.
    EXPECT_EQ(form->ufoX[s], 500 + 2 * (s + 1));
    EXPECT_EQ(form->ufoY[s], 600 + 2 * (s + 1));
  }
}

TEST_F(UfoTest, ContactDrainsHealthEveryFrameUnlessShielded) {
  struct Case {
    uint8_t state;
    float armour;
    int16_t shield, health;
  } cases[] = {
      {10, 1.0f, -126, 98},
      {10, 0.5f, -126, 99},
      {10, 1.0f, 0, 100},
      {126, 1.0f, -126, 98},  // a sleeping ufo touches too
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << int(c.state) << " " << c.armour << " " << c.shield);
    form->armourFactor = c.armour;
    form->shieldTime = c.shield;
    AddUfo(form->shipX + 20, form->shipY + 20, c.state);  // followers land at +2, +2 of a standing vehicle
    form->StepUfos();
    EXPECT_EQ(form->health, c.health);
    form->StepUfos();
    // The second step drains the same amount again: 2 points at armour 1 lead from 98 to 96. The
    // sound plays in both steps, even when the shield prevents the loss.
    EXPECT_EQ(form->health, 100 - 2 * (100 - c.health));
    EXPECT_EQ(Plays(form->snd.sndUfo), 2);
  }
}

TEST_F(UfoTest, DrawnCentredOnItsPosition) {
  form->Picture1.pic.Clear(0);
  // The fill colour is the see-through one, so only the green corner pixel shows and (293, 293)
  // keeps the background.
  form->Temper[17].Resize(45, 45, plat::RGB(255, 0, 128));
  form->Temper[17].SetPixel(0, 0, plat::RGB(0, 255, 0));
  AddUfo(form->shipX + 100, form->shipY + 100, 126);
  form->StepUfos();
  // ufoX - 22 - shipX + 214.5 = 292.5, rounded to even.
  EXPECT_EQ(form->Picture1.pic.GetPixel(292, 292), int64_t(plat::RGB(0, 255, 0)));
  EXPECT_EQ(form->Picture1.pic.GetPixel(293, 293), 0);
}

}  // namespace
