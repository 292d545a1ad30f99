#include "game/form1.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/app.h"
#include "platform/files.h"
#include "platform/system.h"

const Handling kHeroHandling[2] = {
    {0.8f, 9.0f, 10.0f, 1.0f},   // Mr Zarvell: quick, 20-degree turns, slow missiles
    {0.6f, 18.0f, 20.0f, 0.5f},  // Quillon: heavier, finer turns, stronger armour
};
const Handling kStrongRival = {1.0f, 9.0f, 27.0f, 0.4f};

namespace {
// A frame's wait is slept to just past its 0.04 s, where the next reading lies beyond it.
constexpr double kPastTheFrame = 1e-6;
}  // namespace

Form1::Form1(Trans& t) : trans(t) {
  name = "Form1";
  caption = "Orvanto";
  backColor = plat::RGB(0, 0, 0);
  showInTaskbar = false;
  gameKeys = true;  // the player's key map gives the five game keys their codes
  visible = false;
  drawsOnCanvas = false;  // everything is drawn by the picture boxes

  Picture2.name = "Picture2";
  Picture2.width = 545;
  Picture2.height = 433;
  Picture2.backColor = plat::RGB(0, 0, 0);
  Picture2.SetSize(545, 433);

  Picture4.name = "Picture4";
  Picture4.left = 0;
  Picture4.top = 8;
  Picture4.backColor = plat::RGB(0, 0, 0);
  Picture4.SetSize(47, 410);

  Picture1.name = "Picture1";
  Picture1.left = 56;
  Picture1.top = 0;
  Picture1.borderStyle = 2;
  Picture1.backColor = plat::RGB(64, 64, 64);
  Picture1.drawWidth = 5;
  Picture1.font = plat::FontSpec{"Arial Black", 8.25, false};
  Picture1.SetSize(433, 433);

  Picture3.name = "Picture3";
  Picture3.left = 496;
  Picture3.top = 8;
  Picture3.backColor = plat::RGB(0, 0, 0);
  Picture3.SetSize(47, 410);

  Add(&Picture2);
  Picture2.Add(&Picture4);
  Picture2.Add(&Picture1);
  Picture2.Add(&Picture3);

  for (int i = 0; i < kMissiles; ++i) missileX[i] = -1, missileY[i] = 0, missileAngle[i] = 0;
  for (int i = 0; i < kHunters; ++i) hunterX[i] = -1, hunterY[i] = 0, hunterHomeX[i] = 0, hunterHomeY[i] = 0;
  for (int i = 0; i < kShots; ++i) shotX[i] = -1, shotY[i] = 0, shotAngle[i] = 0, shotHomeX[i] = 0, shotHomeY[i] = 0;
  for (int i = 0; i < kRivalMissiles; ++i) rivalMissileX[i] = -1, rivalMissileY[i] = 0, rivalMissileAngle[i] = 0;
  for (int i = 0; i < kUfos; ++i) ufoX[i] = -1, ufoY[i] = 0, ufoState[i] = 126;
  for (int i = 0; i < kTrail; ++i) trailX[i] = 23, trailY[i] = 23;
  collisionMask.assign(size_t(73) * 100 * 100, 0);
}

Form1::~Form1() {
  if (timerId >= 0 && trans.sys.app) trans.sys.app->SetTimerEnabled(timerId, false);
}

void Form1::Activate() {
  int screenW = trans.sys.app ? trans.sys.app->Width() : width;
  int screenH = trans.sys.app ? trans.sys.app->Height() : height;
  Picture2.left = (screenW - Picture2.width) / 2.0;
  Picture2.top = (screenH - Picture2.height) / 2.0;
  Changed();
}

namespace {

void ShowProgress(Trans& trans, int percent) {
  if (!trans.intro) return;
  std::string text = trans.PickText("Spel wordt geladen...", "Loading the game...");
  text += ' ';
  text += std::to_string(percent);
  text += " %";
  trans.intro->SetCaptionText(text);
  trans.intro->RepaintCaption();
}

// A picture that cannot be loaded stays empty; every drawing of it is then a no-op.
void LoadPicture(plat::Picture& pic, const std::string& path) {
  if (!pic.Load(path)) pic.Reset();
}

}  // namespace

void Form1::Load() {
  if (loaded) return;  // created once; a second LeaveIntro changes nothing
  loaded = true;
  const std::string& dir = trans.appFolder;

  snd.Load(trans);
  worldState = kStateNoWorld;

  for (int i = 0; i < 18; ++i) {
    std::string path = dir + "tile" + std::to_string(i) + ".gif";
    if (plat::FileExists(path)) LoadPicture(Temper[i], path);
  }
  LoadPicture(pctFrozen, dir + "frozen.gif");
  LoadPicture(pctShield, dir + "shield.gif");
  LoadPicture(pctBomb, dir + "bomb.gif");
  LoadPicture(pctTile9, dir + "tile9.gif");
  LoadPicture(pctTile14, dir + "tile14.gif");
  LoadPicture(pctHealth, dir + "health.jpg");
  for (int k = 1; k <= 7; ++k) LoadPicture(pctExplo[k - 1], dir + "explo " + std::to_string(k) + ".gif");

  trans.OpenMidi(dir + "tarquel-jaywalkin.mid", "orvmid1");
  ShowProgress(trans, 7);
  trans.OpenMidi(dir + "tarquel-the_chaos_warrior.mid", "orvmid2");
  ShowProgress(trans, 14);
  trans.OpenMidi(dir + "tarquel-the_great_river_race.mid", "orvmid3");
  ShowProgress(trans, 21);

  // Hero 0 flies in 20-degree steps and has only the odd frames; hero 1 has all of 37..72.
  for (int n = 0; n <= 72; ++n) {
    if (n % 2 == 0 && n <= 36) continue;
    LoadPicture(SH1[n], dir + "SH1 " + std::to_string(n) + ".bmp");
    LoadPicture(SH2[n], dir + "SH2 " + std::to_string(n) + ".bmp");
    ShowProgress(trans, n + 27);
  }

  // zwart.ini: for each frame with pictures, columns 1..99 of 100 rows; a short file leaves
  // the rest clear.
  collisionMask.assign(size_t(73) * 100 * 100, 0);
  if (auto bytes = plat::ReadFileOrTell(dir + "zwart.ini", 1u << 20)) {
    size_t pos = 0;
    for (int f = 1; f <= 72 && pos < bytes->size(); ++f) {
      if (f % 2 == 0 && f <= 36) continue;
      for (int x = 1; x <= 99 && pos < bytes->size(); ++x)
        for (int y = 0; y <= 99 && pos < bytes->size(); ++y)
          collisionMask[(size_t(f) * 100 + size_t(x)) * 100 + size_t(y)] = (*bytes)[pos++] != 0;
    }
  }

  if (trans.sys.app && timerId < 0) timerId = trans.sys.app->AddTimer(0.04, [this] { FrameTick(); });
}

void Form1::Begin(const std::string& Level, int16_t LevelNr, uint8_t H0P1, int16_t zScore, float TotalT) {
  worldNumber = LevelNr;
  // Any hero other than 0 is the second one; the frame tables have room for two heroes only.
  hero = H0P1 == 0 ? 0 : 1;
  score = zScore;
  totalTime = TotalT;
  keys = 0;
  const Handling& h = kHeroHandling[hero];
  thrustAccel = h.thrustAccel;
  turnDivisor = h.turnDivisor;
  missileSpeed = h.missileSpeed;
  armourFactor = h.armourFactor;
  for (float& x : missileX) x = -1;
  for (float& x : hunterX) x = -1;
  for (float& x : rivalMissileX) x = -1;
  for (float& x : shotX) x = -1;
  shieldTime = -126;
  stunTime = -126;
  rivalX = kNoRival;
  paused = false;
  // A snapshot belongs to the blast of one world.
  snapshot = plat::Picture();
  snapshotInMemory = snapshotOnFile = false;
  if (!LaadWereld(Level)) {
    // A world that cannot be read is lost at once, as if the player had quit it: the next
    // second tick counts -299 on to -300 and shows the failure panel, instead of leaving a
    // running game on a stale map.
    worldState = kUnreadableWorld;
  }
}

void Form1::FrameTick() {
  plat::Clock* clock = trans.sys.clock;
  if (!clock) return;
  // Frames start 0.04 s apart; the absolute difference lets a backwards jump (midnight)
  // through at once instead of stalling.
  // Two switches for the benchmarks only: ORVANTO_SPIN_PACING=1 is busy-wait pacing (a
  // 1 ms timer and a busy wait on the clock), ORVANTO_FRAME_LOG=path logs each frame's start.
  static const bool spin = [] {
    const char* v = std::getenv("ORVANTO_SPIN_PACING");
    return v && std::string(v) == "1";
  }();
  static std::FILE* frameLog = [] {
    const char* v = std::getenv("ORVANTO_FRAME_LOG");
    return v && *v ? std::fopen(v, "w") : nullptr;
  }();
  // The log keeps the wall's time whatever clock the game runs on (an assist speed, a replay's
  // frame clock): it shows when each frame was really started.
  static const std::unique_ptr<plat::Clock> wall = frameLog ? plat::MakeSystemClock() : nullptr;
  // The assist speed slows the game's clock while this screen is shown, and the timer with it.
  if (AssistClock* assist = trans.comfort.clock) {
    assist->SetPace(trans.ScreenShown(*this) ? trans.comfort.assistSpeed : 100);
    if (trans.sys.app && timerId >= 0 && !spin && assist->Pace() != timerPace) {
      timerPace = assist->Pace();
      trans.sys.app->SetTimerInterval(timerId, FrameSeconds(timerPace));
    }
  }
  if (spin) {
    if (trans.sys.app && timerId >= 0) trans.sys.app->SetTimerInterval(timerId, 0.001);
    while (std::fabs(clock->Now() - lastFrameTime) <= 0.04) {
    }
    lastFrameTime = clock->Now();
    if (frameLog) std::fprintf(frameLog, "%.6f\n", wall->Now());
  } else {
    // Slept out precisely: the wait ends at the first reading more than 0.04 s from the last
    // frame's start, and a frame that started late is followed a whole frame later, never
    // sooner. A clock that sleeping does not move is stepped from outside (a replay's frames):
    // its reading is the frame's.
    double now = clock->Now();
    while (std::fabs(now - lastFrameTime) <= 0.04) {
      clock->Sleep(0.04 - std::fabs(now - lastFrameTime) + kPastTheFrame);
      const double later = clock->Now();
      if (later == now) break;
      now = later;
    }
    lastFrameTime = clock->Now();
    if (frameLog) std::fprintf(frameLog, "%.6f\n", wall->Now());
    // The timer comes back when the next frame is due, so that the loop, not this call, waits
    // for it (and takes the input meanwhile).
    if (trans.sys.app && timerId >= 0) {
      const int pace = trans.comfort.clock ? trans.comfort.clock->Pace() : 100;
      trans.sys.app->DelayTimer(timerId, (0.04 + kPastTheFrame - std::fabs(clock->Now() - lastFrameTime)) * 100.0 / pace);
    }
  }
  SecondTick();
  if (!trans.ScreenShown(*this) || paused) return;
  if (trans.intro && trans.ScreenShown(trans.intro->View())) return;
  if (worldState == kStateStopped || worldState == kStateNoWorld) return;  // no world to run
  RunFrame();
}

void Form1::RunFrame() {
  if (InBlast(worldState)) {
    // The bomb goes off: only the shaking snapshot and the instruments are drawn.
    if (!BlastDisplay()) return;
  } else {
    if (InDestruction(worldState) || InSuccess(worldState))
      arrowKeyDown[plat::vk::Left] = arrowKeyDown[plat::vk::Up] = arrowKeyDown[plat::vk::Right] = false;
    if (stunTime < 1) StepFlight();
    DrawMapPass();
    if (rivalX != kNoRival) StepRivalMissiles();
    StepMissiles();
    StepHunters();
    StepShots();
    if (ufoCount > 0) StepUfos();
    if (CheckShipCollision()) CollisionResponse();
    if (rivalX != kNoRival) StepRival();
    PushTrail();
    if (!InDestruction(worldState)) DrawShip();
    UpdateSafeTile();
    ExitTest();
  }
  if (timerTag == "1") return;  // the snapshot frame carries no instruments
  EndOfWorldTexts();
  DrawHud();
}

