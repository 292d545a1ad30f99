// The window, its screens, the main loop with its timers, the input and the pointer.
#include "platform/app.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app_impl.h"
#include "gamepad.h"
#include "font_impl.h"
#include "picture_impl.h"
#include "platform/system.h"

namespace plat {

namespace {

constexpr Rgb kCursorKey = RGB(255, 0, 128);
constexpr int kWindowedW = 1024, kWindowedH = 768;

int Round(double v) { return int(std::nearbyint(v)); }

}  // namespace

int LogicalScale(int displayWidth, int displayHeight) {
  int k = 1;
  while (displayWidth / (k + 1) >= 800 && displayHeight / (k + 1) >= 600) ++k;
  return k;
}

int VirtualKeyFromScancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return 48;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_LEFT:
      return 37;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_RIGHT:
      return 39;
    case SDL_SCANCODE_DOWN:
      return 40;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return 18;
    case SDL_SCANCODE_PAUSE:
      return 19;
    case SDL_SCANCODE_CAPSLOCK:
      return 20;
    case SDL_SCANCODE_PAGEUP:
      return 33;
    case SDL_SCANCODE_PAGEDOWN:
      return 34;
    case SDL_SCANCODE_END:
      return 35;
    case SDL_SCANCODE_HOME:
      return 36;
    case SDL_SCANCODE_PRINTSCREEN:
      return 44;
    case SDL_SCANCODE_INSERT:
      return 45;
    case SDL_SCANCODE_DELETE:
      return 46;
    case SDL_SCANCODE_LGUI:
      return 91;
    case SDL_SCANCODE_RGUI:
      return 92;
    case SDL_SCANCODE_APPLICATION:
      return 93;
    case SDL_SCANCODE_KP_0:
      return 96;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 106;
    case SDL_SCANCODE_KP_PLUS:
      return 107;
    case SDL_SCANCODE_KP_MINUS:
      return 109;
    case SDL_SCANCODE_KP_PERIOD:
      return 110;
    case SDL_SCANCODE_KP_DIVIDE:
      return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 144;
    case SDL_SCANCODE_SCROLLLOCK:
      return 145;
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_EQUALS:
      return 187;
    case SDL_SCANCODE_COMMA:
      return 188;
    case SDL_SCANCODE_MINUS:
      return 189;
    case SDL_SCANCODE_PERIOD:
      return 190;
    case SDL_SCANCODE_SLASH:
      return 191;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_BACKSLASH:
      return 220;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 226;
    default:
      return 0;
  }
}

int ShiftMask(int mod) {
  return ((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_CTRL) ? 2 : 0) | ((mod & KMOD_ALT) ? 4 : 0);
}

// --- Screen ---

void Screen::Draw(Picture& target, int ox, int oy) const {
  // The back colour shows only where the canvas does not reach.
  if (width > 0 && height > 0 && (canvas.Width() < width || canvas.Height() < height))
    target.FillBox(ox, oy, ox + width - 1, oy + height - 1, backColor);
  target.Blit(canvas, ox, oy);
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Sleeps end within a microsecond of their time instead of the default 50: the frames keep
  // to their 0.04 s.
  prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
  m.videoUp = true;
  StartGamepads();  // pads plugged in now arrive as device-added events

  int dw = 1024, dh = 768;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    dw = mode.w;
    dh = mode.h;
  }
  if (options.forceWidth > 0 && options.forceHeight > 0) {
    m.logicalW = options.forceWidth;
    m.logicalH = options.forceHeight;
    m.scale = std::max(1, std::min(dw / m.logicalW, dh / m.logicalH));
  } else if (options.windowed) {
    m.logicalW = kWindowedW;
    m.logicalH = kWindowedH;
    m.scale = 1;
  } else {
    m.scale = LogicalScale(dw, dh);
    m.logicalW = dw / m.scale;
    m.logicalH = dh / m.scale;
  }
  if (options.headless) m.scale = 1;

  if (!options.headless) {
    m.fullscreen = !options.windowed;
    int ww = m.fullscreen ? dw : std::min(m.logicalW * m.scale, dw),
        wh = m.fullscreen ? dh : std::min(m.logicalH * m.scale, dh);
    Uint32 flags = SDL_WINDOW_SHOWN | (m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    m.window = SDL_CreateWindow("Orvanto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!m.window) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      m.videoUp = false;
      return false;
    }
    SDL_StartTextInput();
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
int App::Scale() const { return impl_->scale; }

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
  if (s->canvas.Empty()) s->canvas.Resize(s->width, s->height, s->backColor);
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

// --- Timers ---

int App::AddTimer(double intervalSeconds, std::function<void()> fn) {
  Impl& m = *impl_;
  Impl::Timer t;
  t.id = m.nextTimerId++;
  t.interval = std::max(0.001, intervalSeconds);
  t.next = m.Now() + t.interval;
  t.fn = std::move(fn);
  m.timers.push_back(std::move(t));
  return m.timers.back().id;
}

void App::SetTimerInterval(int id, double intervalSeconds) {
  for (auto& t : impl_->timers)
    if (t.id == id) {
      t.interval = std::max(0.001, intervalSeconds);
      t.next = impl_->Now() + t.interval;
    }
}

void App::SetTimerEnabled(int id, bool on) {
  for (auto& t : impl_->timers)
    if (t.id == id) {
      if (on && !t.enabled) t.next = impl_->Now() + t.interval;
      t.enabled = on;
    }
}

void App::DelayTimer(int id, double secondsFromNow) {
  for (auto& t : impl_->timers)
    if (t.id == id) t.next = std::max(t.next, impl_->Now() + secondsFromNow);
}

void App::RunDueTimers() {
  Impl& m = *impl_;
  double now = m.Now();
  // By index: a callback may add timers.
  for (size_t i = 0; i < m.timers.size(); ++i) {
    if (!m.timers[i].enabled || now < m.timers[i].next) continue;
    Impl::Timer& t = m.timers[i];
    // Rescheduled before the call, so the callback's own DelayTimer wins.
    t.next = (now - t.next >= t.interval) ? now + t.interval : t.next + t.interval;
    auto fn = t.fn;
    if (fn) fn();
    if (m.quit) return;
  }
}

double App::Impl::NextDeadline() const {
  double best = 1e300;
  for (const auto& t : timers)
    if (t.enabled) best = std::min(best, t.next);
  return best;
}

// --- Loop ---

void App::Impl::WaitEvents(App& app, double seconds) {
  SDL_Event e;
  // Events are waited for in whole milliseconds, which would wake a timer up to a millisecond
  // late and let the frames drift; the last stretch before a deadline is slept precisely.
  constexpr double kPrecise = 0.002;
  if (seconds > kPrecise) {
    int ms = int(std::floor((std::min(seconds, 0.5) - kPrecise / 2) * 1000.0));
    if (SDL_WaitEventTimeout(&e, std::max(ms, 1))) Handle(app, e);
  } else if (seconds > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  while (!quit && SDL_PollEvent(&e)) Handle(app, e);
}

void App::Run() {
  Impl& m = *impl_;
  m.quit = false;
  while (!m.quit) {
    RunDueTimers();
    if (m.quit) break;
    Present();
    m.WaitEvents(*this, m.NextDeadline() - m.Now());
  }
}

void App::Quit() { impl_->quit = true; }
bool App::Quitting() const { return impl_->quit; }

void App::PumpEvents() {
  if (!impl_->videoUp) return;
  impl_->WaitEvents(*this, 0);
}

void App::Impl::WindowToLogical(int wx, int wy, int& lx, int& ly) const {
  if (viewW <= 0 || viewH <= 0) {
    lx = wx;
    ly = wy;
    return;
  }
  lx = int(std::floor(double(wx - viewX) * logicalW / viewW));
  ly = int(std::floor(double(wy - viewY) * logicalH / viewH));
}

void App::Impl::Handle(App& app, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit = true;
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
        ComputeView();
        UpdateCursor();
        windowDirty = true;
      }
      return;
    default:
      break;
  }
  if (e.type == SDL_MOUSEMOTION) WindowToLogical(e.motion.x, e.motion.y, mouseX, mouseY);
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
    WindowToLogical(e.button.x, e.button.y, mouseX, mouseY);
  // A pad speaks the keyboard's keys; they take the keyboard's own way below, dialogs included.
  if (HandleGamepadEvent(e, !app.CursorVisible(), [&](const SDL_Event& key) { Handle(app, key); })) return;
  if (modal) {
    modal(e);
    return;
  }
  switch (e.type) {
    case SDL_KEYDOWN: {
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      int shift = ShiftMask(e.key.keysym.mod);
      if ((vk == vk::F11 && !e.key.repeat) || (vk == vk::Enter && (shift & 4))) {
        if (!e.key.repeat) app.ToggleFullscreen();
        return;
      }
      if (vk == 0) return;
      if (Screen* top = app.Top()) top->KeyDown(vk, shift);
      // These keys type a character of their own; Space's text event is left out below.
      if ((vk == vk::Enter || vk == vk::Escape || vk == vk::Back || vk == vk::Space || vk == vk::Tab) && !(shift & 6))
        if (Screen* top = app.Top()) top->KeyPress(vk);
      return;
    }
    case SDL_KEYUP: {
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      if (vk == vk::F11) return;
      if (vk != 0)
        if (Screen* top = app.Top()) top->KeyUp(vk, ShiftMask(e.key.keysym.mod));
      return;
    }
    case SDL_TEXTINPUT:
      for (uint32_t cp : DecodeUtf8(e.text.text)) {
        int code = CodePointToCp1252(cp);
        if (code <= 32 || code == 127) continue;
        if (Screen* top = app.Top()) top->KeyPress(code);
      }
      return;
    case SDL_MOUSEMOTION:
      if (Screen* top = app.Top()) top->MouseMove(mouseX, mouseY);
      return;
    case SDL_MOUSEBUTTONDOWN: {
      int button = e.button.button == SDL_BUTTON_LEFT     ? 1
                   : e.button.button == SDL_BUTTON_RIGHT  ? 2
                   : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                          : 0;
      if (button) app.InjectMouseDown(button, mouseX, mouseY);
      return;
    }
    default:
      return;
  }
}

// --- Presenting ---

void App::Impl::ComputeView() {
  int ww = logicalW * scale, wh = logicalH * scale;
  if (window) {
    SDL_Surface* ws = SDL_GetWindowSurface(window);
    if (ws) {
      ww = ws->w;
      wh = ws->h;
    } else
      SDL_GetWindowSize(window, &ww, &wh);
  }
  int k = std::min(ww / std::max(1, logicalW), wh / std::max(1, logicalH));
  if (k >= 1) {
    scale = k;
    viewW = logicalW * k;
    viewH = logicalH * k;
  } else {
    // A window smaller than the logical screen: shrink to fit, keeping the shape.
    double f = std::min(double(ww) / logicalW, double(wh) / logicalH);
    viewW = std::max(1, int(logicalW * f));
    viewH = std::max(1, int(logicalH * f));
  }
  viewX = (ww - viewW) / 2;
  viewY = (wh - viewH) / 2;
}

void App::Impl::ToWindow(const Picture& pic, bool full) {
  if (!window || pic.Empty()) return;
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  if (!ws) return;
  (void)full;
  ComputeView();
  SDL_FillRect(ws, nullptr, 0);
  SDL_Rect dst{viewX, viewY, viewW, viewH};
  if (viewW == logicalW && viewH == logicalH)
    SDL_BlitSurface(pic.impl()->surface, nullptr, ws, &dst);
  else
    SDL_BlitScaled(pic.impl()->surface, nullptr, ws, &dst);
  SDL_UpdateWindowSurface(window);
  windowDirty = false;
}

bool App::Impl::WindowMirrorsFrame() const {
  if (!window || frame.Empty() || viewW != logicalW || viewH != logicalH) return false;
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  return ws && ws->format->format == frame.impl()->surface->format->format && viewX >= 0 && viewY >= 0 &&
         viewX + viewW <= ws->w && viewY + viewH <= ws->h;
}

void App::Impl::ChangesToWindow(int rx, int ry, int rw, int rh) {
  if (!window) return;
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  if (!ws) return;
  int k = viewW / std::max(1, logicalW);
  if (k < 1 || viewW != logicalW * k || viewH != logicalH * k) {
    ToWindow(frame, true);
    return;
  }
  const bool mirror = k == 1 && WindowMirrorsFrame();
  // Bands of rows, each cut to the columns of tiles that differ.
  constexpr int kBand = 16, kTile = 32;
  std::vector<SDL_Rect> rects;
  const int tiles = (rw + kTile - 1) / kTile;
  for (int y0 = 0; y0 < rh; y0 += kBand) {
    int y1 = std::min(rh, y0 + kBand), lo = tiles, hi = -1;
    for (int y = y0; y < y1; ++y) {
      const uint32_t* a = frame.impl()->Row(ry + y) + rx;
      const uint32_t* b = mirror ? reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(ws->pixels) +
                                                                   size_t(viewY + ry + y) * size_t(ws->pitch)) +
                                       viewX + rx
                                 : scratch.impl()->Row(y);
      if (std::memcmp(a, b, size_t(rw) * 4) == 0) continue;
      for (int t = 0; t < tiles; ++t) {
        if (t >= lo && t <= hi) continue;
        int x = t * kTile, n = std::min(kTile, rw - x);
        if (std::memcmp(a + x, b + x, size_t(n) * 4) != 0) {
          lo = std::min(lo, t);
          hi = std::max(hi, t);
        }
      }
    }
    if (hi < 0) continue;
    SDL_Rect r{rx + lo * kTile, ry + y0, std::min(rw, (hi + 1) * kTile) - lo * kTile, y1 - y0};
    if (!rects.empty() && rects.back().x == r.x && rects.back().w == r.w && rects.back().y + rects.back().h == r.y)
      rects.back().h += r.h;
    else
      rects.push_back(r);
  }
  if (rects.empty()) return;
  for (SDL_Rect& r : rects) {
    SDL_Rect src = r, dst{viewX + r.x * k, viewY + r.y * k, r.w * k, r.h * k};
    if (k == 1)
      SDL_BlitSurface(frame.impl()->surface, &src, ws, &dst);
    else
      SDL_BlitScaled(frame.impl()->surface, &src, ws, &dst);
    r = dst;
  }
  SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
}

namespace {

uint64_t Fold(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}

// What of the screen itself shows: its own settings, its canvas's size and which children it
// has. What is drawn on the canvas comes from the canvas's own record of where it changed.
uint64_t OwnPrint(const Screen& s) {
  uint64_t h = Fold(s.version, uint64_t(s.backColor) << 1 | uint64_t(s.visible));
  h = Fold(h, uint64_t(uint32_t(s.canvas.Width())) << 32 | uint32_t(s.canvas.Height()));
  h = Fold(h, uint64_t(uint32_t(Round(s.left))) << 32 | uint32_t(Round(s.top)));
  h = Fold(h, uint64_t(uint32_t(s.width)) << 32 | uint32_t(s.height));
  for (const Element* c : s.children) h = Fold(h, reinterpret_cast<uintptr_t>(c));
  return h;
}

}  // namespace

void App::Present(bool force) {
  Impl& m = *impl_;
  if (m.frame.Empty()) return;
  if (m.window) {
    // A size change whose event has not come (or never comes, without a window manager).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m.window, &ww, &wh);
    if (ww != m.windowW || wh != m.windowH) {
      m.windowW = ww;
      m.windowH = wh;
      m.ComputeView();
      m.UpdateCursor();
      m.windowDirty = true;
    }
  }
  Screen* top = Top();
  const int fw = m.frame.Width(), fh = m.frame.Height();
  uint64_t own = top ? OwnPrint(*top) : 0;
  // Where the top screen drew on its canvas since the last present (taken even when the whole
  // frame is redrawn, so that it always means "since the last present").
  const Picture::Rect drawn = top ? top->canvas.TakeDamage() : Picture::Rect{};
  std::vector<Impl::ChildPrint> prints;
  if (top) {
    prints.reserve(top->children.size());
    int ox = Round(top->left), oy = Round(top->top);
    for (const Element* c : top->children)
      prints.push_back({c, c->visible ? c->DeepVersion() : 0x5EED, ox + Round(c->left), oy + Round(c->top),
                        c->ShownWidth(), c->ShownHeight()});
  }
  const bool newTop = top != m.lastTop;
  bool full = force || m.windowDirty || top != m.lastTop || own != m.lastOwn || prints.size() != m.prints.size();
  int x0 = fw, y0 = fh, x1 = 0, y1 = 0;  // the changed rectangle, [x0, x1) x [y0, y1)
  auto grow = [&](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x + w);
    y1 = std::max(y1, y + h);
  };
  if (!full) {
    if (top) grow(Round(top->left) + drawn.x, Round(top->top) + drawn.y, drawn.w, drawn.h);
    for (size_t i = 0; i < prints.size(); ++i) {
      const auto &a = m.prints[i], &b = prints[i];
      if (a.element != b.element) {
        full = true;
        break;
      }
      if (a.print == b.print && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h) continue;
      grow(a.x, a.y, a.w, a.h);
      grow(b.x, b.y, b.w, b.h);
    }
  }
  m.lastTop = top;
  m.lastOwn = own;
  m.prints = std::move(prints);
  if (full) {
    x0 = 0;
    y0 = 0;
    x1 = fw;
    y1 = fh;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, fw);
  y1 = std::min(y1, fh);
  if (x0 >= x1 || y0 >= y1) return;
  const int rw = x1 - x0, rh = y1 - y0;

  bool wholeWindow = m.windowDirty || force;
  if (m.window && !wholeWindow && !m.WindowMirrorsFrame()) {
    if (m.scratch.Width() < rw || m.scratch.Height() < rh)
      m.scratch.Resize(std::max(rw, m.scratch.Width()), std::max(rh, m.scratch.Height()));
    m.scratch.Blit(m.frame, 0, 0, x0, y0, rw, rh);
  }
  m.frame.SetClip(x0, y0, rw, rh);
  if (!top || top->width < fw || top->height < fh || top->left != 0 || top->top != 0)
    m.frame.FillBox(x0, y0, x1 - 1, y1 - 1, 0);
  if (top) top->Draw(m.frame, Round(top->left), Round(top->top));
  m.frame.ResetClip();
  if (!m.window) {
    m.windowDirty = false;
    return;
  }
  if (wholeWindow)
    m.ToWindow(m.frame, true);
  else
    m.ChangesToWindow(x0, y0, rw, rh);
  if (newTop && top) TimingMark("present " + top->name);
}

const Picture& App::Frame() const { return impl_->frame; }

// --- Pointer ---

int App::ShowCursor(bool show) {
  Impl& m = *impl_;
  m.cursorCount += show ? 1 : -1;
  if (m.videoUp) SDL_ShowCursor(m.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return m.cursorCount;
}

bool App::CursorVisible() const { return impl_->cursorCount >= 0; }

void App::SetCursorPicture(const Picture& arrow) {
  Impl& m = *impl_;
  if (arrow.Empty()) return;
  m.cursorArrow = arrow.Clone();
  m.cursorScale = 0;
  m.UpdateCursor();
}

void App::Impl::UpdateCursor() {
  // The arrow grows with the whole-number scale, so it keeps its size against the screens.
  int k = std::max(1, viewW / std::max(1, logicalW));
  if (!window || cursorArrow.Empty() || k == cursorScale) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, cursorArrow.Width() * k, cursorArrow.Height() * k, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      auto c = uint32_t(cursorArrow.GetPixel(x / k, y / k));
      row[x] = c == kCursorKey ? 0u : (0xFF000000u | c);
    }
  }
  SDL_Cursor* c = SDL_CreateColorCursor(s, 0, 0);
  if (!c) {
    SDL_FreeSurface(s);
    return;
  }
  SDL_SetCursor(c);
  if (cursor) SDL_FreeCursor(cursor);
  if (cursorSurface) SDL_FreeSurface(cursorSurface);
  cursor = c;
  cursorSurface = s;
  cursorScale = k;
}

void App::GetCursorPos(int& x, int& y) const {
  x = impl_->mouseX;
  y = impl_->mouseY;
}

// --- Window ---

void App::ToggleFullscreen() {
  Impl& m = *impl_;
  if (!m.window) return;
  m.fullscreen = !m.fullscreen;
  if (m.fullscreen) {
    // Move to the display's corner first: without a window manager nobody else would.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m.window)), &bounds) == 0)
      SDL_SetWindowPosition(m.window, bounds.x, bounds.y);
    SDL_SetWindowFullscreen(m.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(m.window, 0);
    SDL_SetWindowSize(m.window, kWindowedW, kWindowedH);
    SDL_SetWindowPosition(m.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  m.ComputeView();
  m.UpdateCursor();
  m.windowDirty = true;
  if (onFullscreenChanged) onFullscreenChanged(m.fullscreen);
}

bool App::Fullscreen() const { return impl_->fullscreen; }

void App::Minimize() {
  if (impl_->window) SDL_MinimizeWindow(impl_->window);
}

// --- Injected input ---

void App::InjectKeyDown(int keyCode) {
  if (Screen* top = Top()) top->KeyDown(keyCode, 0);
  if (keyCode == vk::Enter || keyCode == vk::Escape || keyCode == vk::Back || keyCode == vk::Space ||
      keyCode == vk::Tab)
    if (Screen* top = Top()) top->KeyPress(keyCode);
}

void App::InjectKeyUp(int keyCode) {
  if (Screen* top = Top()) top->KeyUp(keyCode, 0);
}

void App::InjectChar(int charCode) {
  if (Screen* top = Top()) top->KeyPress(charCode);
}

void App::InjectMouseDown(int button, int x, int y) {
  impl_->mouseX = x;
  impl_->mouseY = y;
  Screen* top = Top();
  if (!top) return;
  const Element* hit = top->HitTest(x - Round(top->left), y - Round(top->top));
  top->MouseDown(button, x, y, hit);
}

void App::InjectMouseMove(int x, int y) {
  impl_->mouseX = x;
  impl_->mouseY = y;
  if (Screen* top = Top()) top->MouseMove(x, y);
}

}  // namespace plat
