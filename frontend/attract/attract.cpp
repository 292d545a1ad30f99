#include "frontend/attract/attract.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "pilot/pilot.h"

namespace {

constexpr int kWorlds = 18;

// The states whose next second tick would hand the world over to the front end's end panel:
// the show moves on one tick before, once "GOOD WORK", the blast or "GAME OVER" has been seen.
bool AboutToHandOver(int16_t s) {
  return s == kStateCompletedDone + 1 || s == kStateCompletedDone || s == kStateDestroyedFailed + 1 ||
         s == kStateDestroyedFailed || s == kStateBombFailed + 1 || s == kStateBombFailed || s == kStateStopped ||
         s == kStateNoWorld;
}

// A blast in the show leaves its snapshot; the show keeps none of its files.
void RemoveSnapshot(const Trans& trans) {
  const std::string snapshot = trans.WritePath("tempfile.tmp");
  if (plat::FileExists(snapshot)) plat::RemoveFile(snapshot);
}

}  // namespace

AttractMode::View::View(AttractMode& owner) : owner_(owner) {
  name = "Attract";
  visible = false;
  drawsOnCanvas = false;  // the mirror draws it all
  Add(&mirror_);
  menu::SetUpText(label, "DemoLabel", 0, 0, 0, 30, plat::FontSpec{"Arial Black", 12, true}, plat::Align::Center);
  label.wordWrap = false;
  Add(&label);
}

void AttractMode::View::MouseMove(int x, int y) {
  // A move that only repeats where the pointer was (a window that comes up) is no move.
  if (x != owner_.startX_ || y != owner_.startY_) owner_.Stop();
}

void AttractMode::View::Activate() {
  const plat::PictureBox& area = owner_.game_.Picture2;
  mirror_.of = &area;
  mirror_.left = area.left;
  mirror_.top = area.top;
  mirror_.width = area.width;
  mirror_.height = area.height;
  // Under the play area, where it hides nothing of the map or the instruments.
  label.SetCaption(owner_.trans_.PickText("DEMO – druk op een toets", "DEMO – press any key"));
  label.left = area.left;
  label.top = area.top + area.height + 12;
  label.width = area.width;
  Changed();
}

AttractMode::AttractMode(Trans& trans, Form1& game, MenuForm& menu)
    : trans_(trans), game_(game), menu_(menu), view_(*this) {
  if (const char* s = std::getenv("ORVANTO_ATTRACT_SECONDS")) {
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end != s && v > 0) waitSeconds = v;
  }
  if (plat::App* app = trans_.sys.app) {
    app->AddScreen(&view_);
    watchTimer_ = app->AddTimer(0.1, [this] { WatchTick(); });
    frameTimer_ = app->AddTimer(0.04, [this] { FrameTick(); });
    app->SetTimerEnabled(frameTimer_, false);
  }
  if (trans_.sys.clock) quietSince_ = trans_.sys.clock->Now();
  seenInput_ = menu_.inputCount;
  seenX_ = menu_.mouseX;
  seenY_ = menu_.mouseY;
  if (trans_.sys.app) trans_.sys.app->GetCursorPos(seenX_, seenY_);
}

AttractMode::~AttractMode() {
  if (running_) Stop();
  if (plat::App* app = trans_.sys.app) {
    app->SetTimerEnabled(watchTimer_, false);
    app->SetTimerEnabled(frameTimer_, false);
  }
}

bool AttractMode::OnMainMenu() const {
  if (!menu_.loaded || !trans_.ScreenShown(menu_)) return false;
  if (trans_.intro && trans_.ScreenShown(trans_.intro->View())) return false;
  if (trans_.sys.app && trans_.sys.app->Top() != &menu_) return false;
  const MenuForm& m = menu_;
  return m.Picture2.visible && !m.Picture1.visible && !m.OPT.visible && !m.PctAbout.visible && !m.HigToner.visible &&
         !m.RealHigh.visible && !m.Picture3.visible && !m.Einde.visible;
}

void AttractMode::WatchTick() {
  if (running_ || !trans_.sys.clock) return;
  const double now = trans_.sys.clock->Now();
  int x = menu_.mouseX, y = menu_.mouseY;
  if (trans_.sys.app) trans_.sys.app->GetCursorPos(x, y);
  const bool quiet = OnMainMenu() && menu_.inputCount == seenInput_ && x == seenX_ && y == seenY_;
  seenInput_ = menu_.inputCount;
  seenX_ = x;
  seenY_ = y;
  // A clock that went back (midnight) starts the wait again.
  if (!quiet || now < quietSince_) {
    quietSince_ = now;
    return;
  }
  if (now - quietSince_ >= waitSeconds) Start();
}

void AttractMode::Start() {
  if (running_) return;
  if (!game_.Loaded()) game_.Load();
  pendingWorld_ = trans_.pendingWorld;
  pendingHero_ = trans_.pendingHero;
  pendingScore_ = trans_.pendingScore;
  pendingTime_ = trans_.pendingTime;
  // The show is silent apart from the music: effects need a component, and it is lent out.
  effects_ = trans_.sys.effects;
  trans_.sys.effects = nullptr;
  if (!BeginWorld(nextWorld)) {
    trans_.sys.effects = effects_;
    return;
  }
  running_ = true;
  plat::App* app = trans_.sys.app;
  // The game's own timer rests: the show runs each frame itself, the pilot's keys first.
  if (app && game_.timerId >= 0) app->SetTimerEnabled(game_.timerId, false);
  if (app) app->SetTimerEnabled(frameTimer_, true);
  startX_ = menu_.mouseX;
  startY_ = menu_.mouseY;
  if (app) app->GetCursorPos(startX_, startY_);
  trans_.ShowCursor(false);
  trans_.ShowScreen(game_);
  trans_.ShowScreen(view_);
  trans_.HideScreen(menu_);
}

bool AttractMode::BeginWorld(int first) {
  ReleaseKeys();
  // The worlds being played: the game's own, or a set of a player's worlds.
  const int worlds = trans_.worldSet.empty() ? kWorlds : trans_.LastWorld();
  for (int k = 0; k < worlds; ++k) {
    int n = (first - 1 + k) % worlds + 1;
    game_.Begin(trans_.WorldFile(n), int16_t(n), menu_.FirstHeroSelected() ? 0 : 1, 0, 0);
    if (game_.worldState == kUnreadableWorld) continue;  // no such world here
    world_ = n;
    nextWorld = n % worlds + 1;
    frames_ = 0;
    pilot_ = std::make_unique<pilot::Pilot>();
    return true;
  }
  game_.worldState = kStateStopped;
  return false;
}

void AttractMode::ReleaseKeys() {
  for (int key : {plat::vk::Space, plat::vk::Left, plat::vk::Up, plat::vk::Right}) game_.KeyUp(key, 0);
}

void AttractMode::FrameTick() {
  if (!running_) return;
  if (AboutToHandOver(game_.worldState) || frames_ >= maxFramesPerWorld) {
    RemoveSnapshot(trans_);
    if (!BeginWorld(nextWorld)) return Stop();
  }
  for (const pilot::KeyEvent& e : pilot_->Step(game_).events) {
    if (e.down)
      game_.KeyDown(e.code, 0);
    else
      game_.KeyUp(e.code, 0);
  }
  ++frames_;
  game_.FrameTick();
}

void AttractMode::Stop() {
  if (!running_) return;
  running_ = false;
  plat::App* app = trans_.sys.app;
  if (app) app->SetTimerEnabled(frameTimer_, false);
  ReleaseKeys();
  game_.worldState = kStateStopped;  // no world goes on behind the menu
  trans_.ShowScreen(menu_);
  trans_.HideScreen(view_);
  trans_.HideScreen(game_);
  trans_.ShowCursor(true);
  if (app && game_.timerId >= 0) {
    game_.lastFrameTime = trans_.sys.clock ? trans_.sys.clock->Now() : 0;
    app->SetTimerEnabled(game_.timerId, true);
  }
  trans_.sys.effects = effects_;
  trans_.pendingWorld = pendingWorld_;
  trans_.pendingHero = pendingHero_;
  trans_.pendingScore = pendingScore_;
  trans_.pendingTime = pendingTime_;
  RemoveSnapshot(trans_);
  pilot_.reset();
  if (trans_.sys.clock) quietSince_ = trans_.sys.clock->Now();
  seenInput_ = menu_.inputCount;
}
