#pragma once
// The autopilot: each frame it looks at the game screen and answers with the keys a player
// would press or release in that frame. It never changes the game itself.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pilot/nav_grid.h"

class Form1;

namespace pilot {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kSpace = 32;

struct KeyEvent {
  bool down = false;
  int code = 0;
};

// The keys of one frame, in the order they are to be sent.
struct InputRecord {
  std::vector<KeyEvent> events;
};

// What the vehicle can do, read once from the game.
struct Handling {
  double turnStep = 0;  // radians per frame
  double thrust = 0;    // speed added per frame
  double missileSpeed = 0;
  double radius = 20;     // the farthest opaque pixel from the centre
  double halfWidth = 15;  // the farthest opaque pixel from the line of flight
};

// The wanted control of one frame.
struct Control {
  int turn = 0;  // +1 Left (counter-clockwise), -1 Right
  bool thrust = false;
  bool fire = false;
};

// Anything that sits at the keys for one frame at a time.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual InputRecord Step(const Form1& game) = 0;
  // What the driver is doing, for traces.
  virtual std::string Status() const { return ""; }
};

// How the route follower is tuned; the defaults are the machine's own.
struct Tuning {
  double cruise = 1.0;        // factor on the travelling speed
  double turretRange = 150;   // how close a hatch is taken to open (px from its centre)
  double shieldLead = 2;      // in a duel, seconds of shield left when the next shield is sought
};

class Pilot : public Driver {
 public:
  InputRecord Step(const Form1& game) override;
  // The wanted turn, thrust and fire of this frame, without sending any key.
  Control Decide(const Form1& game);
  std::string Status() const override { return status_; }
  void SetTuning(const Tuning& t) { tuning_ = t; }
  // Reads the vehicle's handling and size from the game (done by the first Decide otherwise).
  void Prepare(const Form1& game) {
    if (!ready_) Init(game);
  }
  // Tiles to head for while no exit is known (the map is only partly seen); the route
  // ends at the cheapest of them. RouteEnd() is the tile the current route leads to.
  void SetExploreGoals(std::vector<int> goals) { explore_ = std::move(goals); }
  int RouteEnd() const;
  const std::string& Goal() const { return goal_; }

  // The best turn and thrust of one frame to bring the velocity to `wanted`.
  static Control Steer(double heading, Vec velocity, Vec wanted, const Handling& h);

 private:
  void Init(const Form1& game);
  void Plan(const Form1& game);
  Control Travel(const Form1& game);
  Control Duel(const Form1& game);
  Vec FollowPath(const Form1& game, double* stopDistance);
  bool AimAt(const Form1& game, int target, double keepOut, Control* out, bool onlySafe = false);
  bool Dodge(const Form1& game, Vec* want) const;
  bool HitsRival(const Form1& game, double heading) const;
  bool FireHitsFrom(const Form1& game, Vec from, double heading, int* hitCode, int* hitTile) const;
  std::vector<int> LaunchersAhead(const Form1& game) const;
  bool FireHits(const Form1& game, double heading, int* hitCode, int* hitTile) const;
  double SafeSpeed(double distance) const;
  bool Chased(const Form1& game) const;
  bool InHatchRange(const Form1& game, Vec q, double margin) const;
  std::vector<int> Brushed(const Form1& game, const std::vector<Vec>& route, uint8_t code) const;

  bool ready_ = false;
  Handling h_;
  NavGrid grid_;
  std::vector<Vec> path_;
  size_t pathIndex_ = 0;
  bool stopAtEnd_ = true;      // land at the end of the route (the exit), or fly through it
  std::string goal_ = "exit";  // what the route leads to
  int breakTile_ = -1;         // a breakable wall on the route, to be shot open
  uint64_t mapHash_ = 0;       // the map the route was planned on
  int sinceReplan_ = 0;
  int frame_ = 0;
  int unstick_ = 0;  // frames left of backing off a wall
  Vec freeSpot_, lastSpot_;
  int contact_ = 0;  // frames in a row the vehicle was put back by a wall
  float lastX_ = -1, lastY_ = -1;
  int lastShot_ = -100;
  struct SpotMemo {
    int frame = -1000;
    bool found = false;
    Vec spot;
  };
  std::map<int, SpotMemo> spots_;  // a place to shoot each target from
  std::string status_;
  Tuning tuning_;
  std::vector<int> explore_;
};

}  // namespace pilot
