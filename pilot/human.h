#pragma once
// A pilot with a person's limits, for measuring how fair a world is. It flies with the same
// route finder as the autopilot, but what it knows and what it does pass through the limits
// of a player at the keyboard:
//   - it sees only the map view around the vehicle, and remembers the tiles it has seen;
//     a world's unseen parts are taken to be open and explored until the exit is in sight;
//   - it acts on what it saw a reaction time ago, knowing only the keys it has pressed since
//     (it carries its own vehicle forward in its head, as a person does);
//   - it misjudges headings and speeds a little, in slowly wandering errors;
//   - its fingers hold a key for whole frames, at least a few, and change keys only a few
//     times a second.
// It knows the rules as the help file teaches them: turrets act when the vehicle comes
// "close", which it reads as three tiles, not the game's exact range.
//
// The figures behind the defaults (also listed in data/worlds/README.md):
//   reaction time: a simple visual reaction takes about 0.2 to 0.25 s (Welford, "Reaction
//     Times", 1980; Jain et al., Int. J. Appl. Basic Med. Res. 5(2), 2015: 247 ms mean for
//     visual stimuli); a choice among several answers takes longer (Hick, Q. J. Exp. Psychol.
//     4, 1952), so a novice is given 0.28 s and a practised player 0.24 s;
//   key holding: a typed key stays down about 0.1 s (Dhakal et al., CHI 2018, 136 million
//     keystrokes: keypress durations around 100 to 120 ms), and a finger taps at most about
//     five times a second in the finger-tapping test (Halstead-Reitan norms: about 50 taps
//     in 10 s with the index finger);
//   aim: the error of judging a direction by eye is a few degrees, larger for oblique
//     directions (the "oblique effect", Appelle, Psychol. Bull. 78, 1972);
//   speed: speed discrimination has a Weber fraction of about 5 to 10 % for a trained
//     observer (McKee, Vision Res. 21, 1981), more for a beginner judging drift on a screen;
//   time: a span of some seconds, counted without a clock, is judged with a spread of about
//     15 % of its length, the same fraction for short and long spans (the scalar property of
//     interval timing: Gibbon, Psychol. Rev. 84, 1977; Rakitin et al., J. Exp. Psychol. Anim.
//     Behav. Process. 24, 1998), so the shield's 20 s are felt as 17 to 23 s.
// In a duel it fights as the help advises: under a shield it waits where the rival last swung
// by nearest the middle and fires as the rival comes at it, and it fetches the next shield
// some seconds before it judges the one it has to run out.
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pilot/pilot.h"

class Form1;

namespace pilot {

enum class Skill { Novice, Practised };

struct HumanParams {
  // The map view the player looks at, in map pixels; 0 takes the game's own view (429 by
  // 429 inside the 433-px box, the same at a 1024x768 and a 1280x720 logical screen).
  int viewW = 0, viewH = 0;
  double reactionSeconds = 0.25;  // how late what is seen reaches the fingers
  int minHoldFrames = 2;          // a key stays down, or up, at least this many frames
  int maxPressesPerSecond = 6;    // key presses over all keys in one second
  double aimNoiseDegrees = 4;     // spread of the judged heading of the vehicle
  double speedNoise = 0.10;       // relative spread of the judged speed
  double noiseSeconds = 0.4;      // how long one misjudgement lasts before the next
  double cruise = 1.0;            // factor on the autopilot's travelling speed
  double closeTiles = 3;          // how near "close" to a hatch or launcher is read to be
  double sprayDegrees = 12;       // in a duel, fire when the nose is this near the rival
  double waitPx = 100;            // under a shield, wait this near where the rival last swung by (0: never)
  int closeInShield = 4;          // seconds of shield left that the player still fights in the open with
  double gentleSpeed = 4.5;       // the speed (px a frame) the player keeps below, away from ufos
  double timingNoise = 0.15;      // relative spread of the player's sense of the shield's 20 s
  double shieldLead = 6;          // seconds before the shield is judged to end that the next is sought

  static HumanParams For(Skill skill);
};

class HumanPilot : public Driver {
 public:
  HumanPilot(const HumanParams& params, uint64_t seed);
  ~HumanPilot() override;
  InputRecord Step(const Form1& game) override;
  std::string Status() const override;

  // What the player has seen so far (column*40+row), for tests and traces.
  bool Seen(int c, int r) const { return seen_[c][r]; }

 private:
  struct Frame;  // what was on the screen at the end of one frame
  void Start(const Form1& game);
  void Look(const Frame& f);
  void Picture(const Frame& f);
  void Predict(const Frame& f);
  void ChooseExploreGoals();
  InputRecord Fingers(const Form1& game, const Control& want);

  HumanParams p_;
  int delay_ = 6;  // frames
  std::mt19937_64 rng_;
  std::mt19937_64 clockRng_;  // the sense of time, apart so that it leaves the other noise as it is
  std::unique_ptr<Form1> mind_;  // the world as the player believes it is
  Pilot brain_;
  std::deque<Frame> frames_;
  struct Applied {
    int turn = 0;
    bool thrust = false;
  };
  std::deque<Applied> applied_;  // the keys held in each of the last frames, newest last
  bool seen_[40][40] = {};
  uint8_t memory_[40][40] = {};
  int exploreTarget_ = -1;
  float rememberedRival_[5] = {};
  bool rivalSeen_ = false;
  float ufoX_[10] = {}, ufoY_[10] = {};
  uint8_t ufoState_[10] = {};
  bool ufoSeen_[10] = {};
  double aimError_ = 0, speedError_ = 0, driftError_ = 0;
  int frame_ = 0;
  int lastChange_[40] = {};
  std::deque<int> changes_;  // frames of the last key presses
  bool spaceDown_ = false;
  bool started_ = false;
  int shieldSeenAt_ = -1;        // the frame the player saw the shield come on
  double shieldJudged_ = 20;     // how long the player takes that shield to last, in seconds
  int16_t lastSeenShield_ = -126;
  Vec station_{922, 922};        // where the player waits for the rival: the middle, at first
  Vec passPoint_{922, 922};      // the point of the swing going on nearest the middle
  double passNearest_ = 1e18;    // and its distance from the middle
  Control lastWant_;
};

// The "fire-spam" player of a duel: the nose turned at the rival and Space hammered as fast
// as a finger taps, never thrusting.
class FireSpam : public Driver {
 public:
  InputRecord Step(const Form1& game) override;

 private:
  int frame_ = 0;
  int lastTurnChange_ = -100;
  int lastSpace_ = -100;
  bool spaceDown_ = false;
};

// Hands off the keys.
class Idle : public Driver {
 public:
  InputRecord Step(const Form1&) override { return {}; }
};

}  // namespace pilot
