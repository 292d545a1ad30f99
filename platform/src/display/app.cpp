// The application: its screens, their order, and setting up and closing the window.
#include "platform/app.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cstdlib>

#include "display/app_impl.h"
#include "input/gamepad.h"

namespace plat {

// --- Screen ---

void Screen::Draw(Picture& target, int ox, int oy) const {
  PaintUnderChildren(target, ox, oy, [&] {
    // The back colour shows only where the canvas does not reach.
    if (width > 0 && height > 0 && (canvas.Width() < width || canvas.Height() < height))
      target.FillBox(ox, oy, ox + width - 1, oy + height - 1, backColor);
    target.Blit(canvas, ox, oy);
  });
  DrawChildren(target, ox, oy);
}

uint64_t Screen::DeepVersion() const {
  uint64_t h = Element::DeepVersion();
  return h * 0x100000001B3ull ^ (canvas.Version() + (uint64_t(backColor) << 40));
}

// --- App ---

App::App() : impl_(new Impl) {}
App::~App() {
  Shutdown();
  delete impl_;
}

bool App::Init(const AppOptions& options) {
  Impl& m = *impl_;
  m.options = options;
  if (options.headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // The unaccelerated X11 path costs a fraction of Mesa's software GL under Xvfb.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, options.accelerated ? "1" : "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallCloseSignals();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Sleeps end within a microsecond of their time instead of the default 50: the frames keep
  // to their 0.04 s.
  prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
  m.videoUp = true;
  StartGamepads();  // pads plugged in now arrive as device-added events

  int dw = 1024, dh = 768;
  if (int w = 0, h = 0; DisplaySize(w, h)) {
    dw = w;
    dh = h;
  }
  if (options.forceWidth > 0 && options.forceHeight > 0) {
    m.logicalW = options.forceWidth;
    m.logicalH = options.forceHeight;
    m.scale = std::max(1, std::min(dw / m.logicalW, dh / m.logicalH));
  } else {
    LogicalScreen ls = ChooseLogicalScreen(dw, dh, options.scale);
    m.logicalW = ls.width;
    m.logicalH = ls.height;
    m.scale = ls.scale;
  }
  if (options.headless) m.scale = 1;

  if (!options.headless) {
    m.fullscreen = !options.windowed;
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | (m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    int ww = dw, wh = dh;
    if (!m.fullscreen) {
      // Hidden until it has its place on the work area.
      flags = (flags & ~Uint32(SDL_WINDOW_SHOWN)) | SDL_WINDOW_HIDDEN;
      ww = std::min(int(std::lround(m.logicalW * m.scale)), dw);
      wh = std::min(int(std::lround(m.logicalH * m.scale)), dh);
    }
    m.window = SDL_CreateWindow("Orvanto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!m.window) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      m.videoUp = false;
      return false;
    }
    if (!m.fullscreen) {
      m.PlaceWindow();
      SDL_ShowWindow(m.window);
    }
    SDL_StartTextInput();
    m.xwait.Attach(m.window);
  }
  m.frame.Resize(m.logicalW, m.logicalH, 0);
  m.ComputeView();
  m.windowDirty = true;
  m.lastTop = nullptr;
  SDL_ShowCursor(m.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return true;
}

void App::Shutdown() {
  Impl& m = *impl_;
  if (m.cursor) {
    SDL_FreeCursor(m.cursor);
    m.cursor = nullptr;
  }
  if (m.cursorSurface) {
    SDL_FreeSurface(m.cursorSurface);
    m.cursorSurface = nullptr;
  }
  if (m.window) {
    m.xwait = XWait();
    SDL_DestroyWindow(m.window);
    m.window = nullptr;
  }
  if (m.videoUp) {
    StopGamepads();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m.videoUp = false;
  }
}

int App::Width() const { return impl_->logicalW; }
int App::Height() const { return impl_->logicalH; }
double App::Scale() const { return impl_->scale; }

// --- Screens ---

void App::AddScreen(Screen* s) {
  if (!s) return;
  Impl& m = *impl_;
  if (std::find(m.screens.begin(), m.screens.end(), s) == m.screens.end()) m.screens.insert(m.screens.begin(), s);
  s->visible = false;
  if (s->width <= 0 || s->height <= 0) {
    s->width = m.logicalW;
    s->height = m.logicalH;
  }
  if (s->canvas.Empty() && s->drawsOnCanvas) s->canvas.Resize(s->width, s->height, s->backColor);
}

void App::BringToFront(Screen* s) {
  Impl& m = *impl_;
  auto it = std::find(m.screens.begin(), m.screens.end(), s);
  if (it == m.screens.end()) return;
  m.screens.erase(it);
  m.screens.push_back(s);
  m.CheckActivate();
}

void App::Show(Screen* s) {
  if (!s) return;
  s->visible = true;
  BringToFront(s);
}

void App::Hide(Screen* s) {
  if (!s) return;
  s->visible = false;
  impl_->CheckActivate();
}

bool App::IsShown(const Screen* s) const { return s && s->visible; }

Screen* App::Top() const {
  for (auto it = impl_->screens.rbegin(); it != impl_->screens.rend(); ++it)
    if ((*it)->visible) return *it;
  return nullptr;
}

void App::Impl::CheckActivate() {
  // Activate runs when a screen becomes the topmost shown one; its handler may show or hide
  // screens in turn, which is settled here too (a few rounds at most).
  if (activating) return;
  ++activating;
  for (int round = 0; round < 8; ++round) {
    Screen* top = nullptr;
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
      if ((*it)->visible) {
        top = *it;
        break;
      }
    if (top == active) break;
    active = top;
    if (top) top->Activate();
  }
  --activating;
}

}  // namespace plat
