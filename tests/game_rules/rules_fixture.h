#pragma once
// A game screen on an empty map with fake services, the vehicle resting in the middle of tile
// (20, 20), and helpers to give the vehicle a shape and to read what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "game/form1.h"
#include "shell/trans.h"
#include "support/fakes.h"

constexpr double kPi = std::numbers::pi;

class RulesTest : public ::testing::Test {
 protected:
  fake::Services services;
  Trans trans;
  std::unique_ptr<Form1> form;

  void SetUp() override {
    trans.sys = services.System();
    trans.soundOn = -1;
    form = std::make_unique<Form1>(trans);
    form->snd.Load(trans);
    services.effects.calls.clear();
    Form1& f = *form;
    for (auto& column : f.tileMap)
      for (auto& code : column) code = tile::Empty;
    f.worldState = kStateBombDefused;
    f.hero = 0;
    f.thrustAccel = 0.8f, f.turnDivisor = 9, f.missileSpeed = 10, f.armourFactor = 1;
    f.health = 100, f.shieldTime = -126, f.stunTime = -126, f.keys = 0, f.score = 0;
    f.shipX = 922, f.shipY = 922, f.shipVelX = 0, f.shipVelY = 0;
    f.shipAngle = float(kPi / 2);
    f.safeTileX = 20, f.safeTileY = 20;
    f.rivalX = kNoRival;
    f.ufoCount = 0;
    for (float& x : f.missileX) x = -1;
    for (float& x : f.hunterX) x = -1;
    for (float& x : f.shotX) x = -1;
    for (float& x : f.rivalMissileX) x = -1;
    for (int i = 0; i < kTrail; ++i) f.trailX[i] = f.shipX, f.trailY[i] = f.shipY;
  }

  // The vehicle's current frame becomes a 100 x 100 picture whose opaque part is the square of
  // side 2*half around its centre pixel (50, 50), which sits on the vehicle's position.
  void GiveShipSquare(int half) {
    Form1& f = *form;
    int frame = 36 * f.hero + Form1::FrameNumber(f.shipAngle);
    f.SH1[frame].Resize(100, 100, 0);
    for (int px = 0; px < 100; ++px)
      for (int py = 0; py < 100; ++py)
        f.collisionMask[(size_t(frame) * 100 + size_t(px)) * 100 + size_t(py)] =
            (px >= 50 - half && px < 50 + half && py >= 50 - half && py < 50 + half) ? 1 : 0;
    f.opaquePixels = {};
  }

  int Plays(int32_t handle) const {
    int n = 0;
    for (int32_t h : services.effects.Played()) n += h == handle;
    return n;
  }
  // Volumes asked for, in order.
  std::vector<int32_t> Volumes() const {
    std::vector<int32_t> out;
    for (auto& c : services.effects.calls)
      if (c.op == "volume") out.push_back(c.value);
    return out;
  }
  int BusyShots() const {
    int n = 0;
    for (float x : form->shotX) n += x != -1;
    return n;
  }
};
