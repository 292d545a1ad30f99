#pragma once
// Form1, the game screen: it owns the whole state of the world being played, as plain
// fields, and the routines of the frame. The routines are spread over files by topic:
//   form1.cpp        creation, layout, loading of the assets, Begin, the frame routine
//   world.cpp        LaadWereld, getTile, setTile, IsSolidTile, the tile images
//   flight.cpp       player flight and the speed limit
//   map_view.cpp     DrawMapPass, DrawShip, PrintOutlined, ArcCos, AimAtShip
//   keyboard.cpp     KeyDown, KeyUp, KeyPress and the cheat codes
//   world_state.cpp  SecondTick, the blast display, the end-of-world texts, the hand-over
//   hud.cpp          DrawHud
//   assists.cpp      the player's assists: dial marks, edge arrows (and the shots' outline)
//   collision.cpp    CheckShipCollision, the collision response, the safe tile, MagnetPull, ExitTest
//   projectiles.cpp  the four pools, launchers, hatches, BurstAt, ExplodeProjectile
//   ufos.cpp         StepUfos, PushTrail
//   rival.cpp        StepRival, TurnsClockwise, HeadingTo
#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/sound_bank.h"
#include "game/replay.h"
#include "game/tiles.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/picture.h"
#include "shell/screens.h"
#include "shell/trans.h"

// worldState values.
constexpr int16_t kStateBombBlast = 0;
constexpr int16_t kStateBombFailed = -6;
constexpr int16_t kStateBombDefused = -126;
constexpr int16_t kStateLastInPlay = -293;  // below it only the destroyed and won sequences
constexpr int16_t kStateDestroyed = -294;
constexpr int16_t kStateQuit = -299;
constexpr int16_t kStateDestroyedFailed = -300;
constexpr int16_t kStateCompleted = -400;
constexpr int16_t kStateCompletedDone = -406;
constexpr int16_t kStateStopped = -32000;
constexpr int16_t kStateNoWorld = -32766;
constexpr int16_t kUnreadableWorld = kStateQuit;  // where Begin leaves a world it cannot read
constexpr float kNoRival = -12600.0f;  // rivalX of a world without a rival

// The stretches of worldState that the frame treats alike.
constexpr bool InPlay(int16_t s) { return s >= kStateLastInPlay; }  // the blast included
constexpr bool InBlast(int16_t s) { return s >= kStateBombFailed && s <= kStateBombBlast; }
constexpr bool InDestruction(int16_t s) { return s >= kStateDestroyedFailed && s <= kStateDestroyed; }
constexpr bool InSuccess(int16_t s) { return s >= kStateCompletedDone && s <= kStateCompleted; }

constexpr int kMissiles = 26, kHunters = 26, kShots = 266, kRivalMissiles = 26, kUfos = 10, kTrail = 10;

// The handling values of a hero (or of the rival).
struct Handling {
  float thrustAccel, turnDivisor, missileSpeed, armourFactor;
};
extern const Handling kHeroHandling[2];  // hero 0 (Mr Zarvell), hero 1 (Quillon)
extern const Handling kStrongRival;      // the rival from tile 4

class Form1 : public plat::Screen, public GameScreen {
 public:
  explicit Form1(Trans& trans);
  ~Form1() override;

  // GameScreen
  plat::Screen& View() override { return *this; }
  void Load() override;
  bool Loaded() const override { return loaded; }
  void Begin(const std::string& Level, int16_t LevelNr, uint8_t H0P1, int16_t zScore, float TotalT) override;

  void PauseWorld() override;
  void GiveUpWorld() override;

  // plat::Screen
  void KeyDown(int keyCode, int shift) override;
  void KeyUp(int keyCode, int shift) override;
  void KeyPress(int charCode) override;
  void Activate() override;

  // ---- Player vehicle
  float shipX = 0, shipY = 0, shipVelX = 0, shipVelY = 0, shipAngle = 0;
  int16_t health = 100, shieldTime = -126, stunTime = -126, keys = 0, score = 0;
  float safeTileX = 0, safeTileY = 0, hitTileX = 0, hitTileY = 0;
  // ---- Hero and handling
  int16_t hero = 0;
  float thrustAccel = 0.8f, turnDivisor = 9, missileSpeed = 10, armourFactor = 1;
  // ---- World
  int16_t worldNumber = 0;
  uint8_t tileMap[40][40] = {};  // (x, y)
  int32_t worldColour = 0;       // 0x00BBGGRR
  std::string backgroundFile;
  int16_t worldState = kStateNoWorld;
  float rivalX = kNoRival, rivalY = 0, rivalAngle = 0, rivalVelX = 0, rivalVelY = 0;
  int16_t rivalHealth = 100;
  float rivalThrustAccel = 0, rivalTurnDivisor = 9, rivalMissileSpeed = 10, rivalArmourFactor = 1;
  uint8_t ufoCount = 0;
  // ---- Game
  float totalTime = 0;
  bool paused = false;  // the flag True = -1 is kept as a bool
  // ---- Input
  bool arrowKeyDown[40] = {};  // entries 37..39 used
  bool fireReady = true;
  std::string cheatBuffer = std::string(15, ' ');
  // ---- Pools
  float missileX[kMissiles], missileY[kMissiles], missileAngle[kMissiles];
  float hunterX[kHunters], hunterY[kHunters], hunterHomeX[kHunters], hunterHomeY[kHunters];
  float shotX[kShots], shotY[kShots], shotAngle[kShots], shotHomeX[kShots], shotHomeY[kShots];
  float rivalMissileX[kRivalMissiles], rivalMissileY[kRivalMissiles], rivalMissileAngle[kRivalMissiles];
  float ufoX[kUfos], ufoY[kUfos];
  uint8_t ufoState[kUfos];
  float trailX[kTrail], trailY[kTrail];
  // ---- Sound
  SoundBank snd;
  // ---- Frame pacing
  double lastFrameTime = 0;
  std::string timerTag = "0";  // Timer1's tag: "1" during the snapshot frame
  // While a world is recorded, every key that reaches the screen is also written here.
  InputRecord* recordInput = nullptr;

  // ---- Visual elements
  plat::PictureBox Picture2;  // the play area, centred when shown
  plat::PictureBox Picture1;  // the map view, 433 x 433 with a 2-px sunken border (429 x 429 inside)
  plat::PictureBox Picture3;  // right side panel: the player's health
  plat::PictureBox Picture4;  // left side panel: the rival's health
  // Hidden picture holders.
  plat::Picture Temper[18];        // tile images 0..17
  plat::Picture SH1[73], SH2[73];  // vehicle frames 1..72
  plat::Picture pctFrozen, pctShield, pctBomb, pctTile9, pctTile14, pctHealth;
  plat::Picture pctExplo[7];
  plat::Picture BG;        // the world's background
  plat::Picture EchtTemp;  // scratch picture for the bomb snapshot
  plat::Picture snapshot;  // the snapshot, also kept in memory
  bool snapshotInMemory = false;  // this world's snapshot is in `snapshot`
  bool snapshotOnFile = false;    // and was written to its file
  bool blastLoaded = false;  // EchtTemp holds the snapshot of the running blast
  static constexpr plat::Rgb kExploBack = plat::RGB(192, 192, 255);  // background of the blast pictures
  // collisionMask[f][px][py], f = 1..72, px, py = 0..99; set = opaque.
  std::vector<uint8_t> collisionMask;  // 73 * 100 * 100
  bool Mask(int f, int px, int py) const {
    return collisionMask[(size_t(f) * 100 + size_t(px)) * 100 + size_t(py)] != 0;
  }
  // The opaque pixels of each frame in scan order (column outer, row inner), made from
  // collisionMask the first time the frame is tested at that size (collision.cpp).
  struct OpaquePixels {
    bool built = false;
    int w = 0, h = 0;
    std::vector<uint16_t> pixels;  // px * 256 + py
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the box around them, both corners included
  };
  std::array<OpaquePixels, 73> opaquePixels;
  bool loaded = false;
  int timerId = -1;
  int timerPace = 100;  // the assist speed the frame timer's interval was set for

  // ---- World file and tile map (world.cpp)
  // False when the file cannot be read as a world (missing, wrong magic, cut short): the map
  // and the world's values then stay as they were.
  bool LaadWereld(const std::string& Wereld);
  uint8_t getTile(int errX, int errY) const;       // 1 (a wall) outside the map
  void setTile(int errX, int errY, uint8_t errT);  // ignored outside the map
  bool IsSolidTile(int x, int y) const;            // outside the map: solid (getTile gives a wall)
  void DrawTileImages();                           // redraws images 0, 2, 3, 5, 7, 10..13, 15, 16
  // Components of the generated tile images along the diagonal p = x + y (0..88).
  static int WallShade(int c, int p) { return Nearest(double(c) / 89 * (88 - p)); }
  static int BreakableShade(int c, int p) { return Nearest((p * (c - 255) + 22440) / 88.0); }
  static int MagnetShade(int c, int p) { return Nearest(((88 - p) * c + 64 * p) / 88.0); }

  // ---- Frame (form1.cpp, flight.cpp)
  void FrameTick();                              // Timer1: pacing, SecondTick, the thirteen sections
  void RunFrame();                               // the sections after pacing and the early stop
  void StepFlight();                             // section 3
  static void LimitSpeed(float& vx, float& vy);  // the two-step speed limit of 25

  // ---- Map view (map_view.cpp)
  void DrawMapPass();
  struct ViewRect {
    int x, y, w, h;
  };
  const std::vector<ViewRect>& UncoveredView(int c0, int c1, int r0, int r1);
  std::vector<ViewRect> covered, uncovered;  // UncoveredView's working lists, kept between frames
  std::vector<int> bandEdges;
  std::vector<std::pair<int, int>> bandSpans;
  void DrawShip();
  void PrintOutlined(const std::string& text);
  // Colour-key copy of the whole of `src` through TRANS's blitSource; an empty picture draws nothing.
  void BlitKeyed(plat::Picture& dst, const plat::Picture& src, int x, int y, plat::Rgb key);
  void SetViewFont(double points, bool bold);
  static float ArcCos(float v);
  float AimAtShip(float x, float y) const;
  static int FrameNumber(float angle);  // nearest(angle*18/pi) brought into 1..36
  int ViewW() const { return Picture1.ScaleWidth(); }
  int ViewH() const { return Picture1.ScaleHeight(); }

  // ---- Keyboard and cheat codes (keyboard.cpp)
  void QuitWorld();  // the second Esc: the failure panel at once

  // ---- Tile interactions (collision.cpp)
  bool CheckShipCollision();
  void CollisionResponse();
  void UpdateSafeTile();
  void MagnetPull(int c, int r, float a);
  void ExitTest();

  // ---- Projectiles (projectiles.cpp)
  void LaunchTests(int c, int r);  // launcher 12 and hatch 3, called by the map pass
  void BurstAt(int column, int row);
  void ExplodeProjectile(float x, float y);
  void StepRivalMissiles();
  void StepMissiles();
  void StepHunters();
  void StepShots();
  void FireMissile();  // the fire key

  // ---- Ufos and trail (ufos.cpp)
  void StepUfos();
  void PushTrail();

  // ---- Rival (rival.cpp)
  void StepRival();
  static bool TurnsClockwise(float current, float target);
  float HeadingTo(float px, float py) const;  // NaN when the point is the rival itself

  // ---- World state (world_state.cpp)
  void SecondTick();
  bool BlastDisplay();  // section 1; false when the frame ends there
  // The bomb's snapshot of the view into `snapshot`: a frame drawn with the bomb still armed,
  // by the timer's routine when `nested` (the second tick's), else by the sections alone.
  void TakeSnapshot(bool nested);
  void EndOfWorldTexts();
  void DestructionTest();
  void HandOver();
  bool InCountdown() const;  // the states the second tick counts down

  // ---- HUD (hud.cpp)
  void DrawHud();
  // A side panel is drawn only when what it shows differs from what it last showed: another
  // value, another bar picture or colour, or a panel picture changed since (resized, cleared,
  // drawn on); its picture then stays exactly as drawing it again would leave it.
  struct PanelShown {
    bool drawn = false;
    int value = 0;         // the health shown, or kBlankPanel
    uint64_t version = 0;  // the panel picture's version when it was drawn
    uint64_t art = 0;      // pctHealth's version then
    plat::Rgb back = 0;
  };
  static constexpr int kBlankPanel = INT32_MIN;  // the panel cleared, no bar (no rival)
  PanelShown shownHealth, shownRivalHealth;
  void DrawHealthPanel(plat::PictureBox& panel, int value, PanelShown& shown);
  static constexpr int kDialPen = 5;  // the map view's pen width, which the dial's rings keep
  // ---- Assists (assists.cpp), drawn only when the player turned them on
  static constexpr double kLandingSpeed = 1.5;  // the exit wants a speed below it
  static constexpr double kHurtingSpeed = 5;    // a wall hit above it costs health
  void DrawDialMarks(plat::Picture& pic, int cy);
  void DrawEdgeArrow(plat::Picture& pic, double mapX, double mapY, plat::Rgb colour);
  void DrawEdgeArrows(plat::Picture& pic);
  static void FillRings(plat::Picture& pic, int cx, int cy, const plat::Rgb (&ring)[51]);
  // The status texts, rebuilt only when what they show changes (no text work per frame).
  struct HudText {
    int key = INT32_MIN;
    int16_t language = -1;
    std::string text;
  };
  HudText hudBomb, hudScore, hudKeys;

  // Sound through the bank. SoundVolume is taken by reference: a variable handed in holds the
  // volume that was played (a volume of 0 or less is raised to 1); a plain number such as 100
  // binds to a temporary.
  template <class Volume>
    requires std::same_as<std::remove_cvref_t<Volume>, int32_t>
  void PlaySound(int32_t SoundIndex, Volume&& SoundVolume) {
    snd.PlaySound(trans, SoundIndex, SoundVolume);
  }

  Trans& trans;
};
