// The window and the display: the logical screen, the view inside the window, full screen.
#include "platform/app.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/app_impl.h"

namespace plat {

int LogicalScale(int displayWidth, int displayHeight) {
  int k = 1;
  while (displayWidth / (k + 1) >= 800 && displayHeight / (k + 1) >= 600) ++k;
  return k;
}

bool ParseScaleChoice(const std::string& text, ScaleChoice& choice) {
  if (text == "fill") {
    choice = {ScaleChoice::Mode::Fill, 0};
    return true;
  }
  if (text == "sharp") {
    choice = {ScaleChoice::Mode::Sharp, 0};
    return true;
  }
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '8') {
    choice = {ScaleChoice::Mode::Whole, text[0] - '0'};
    return true;
  }
  return false;
}

std::string ScaleChoiceText(const ScaleChoice& choice) {
  switch (choice.mode) {
    case ScaleChoice::Mode::Sharp:
      return "sharp";
    case ScaleChoice::Mode::Whole:
      return std::to_string(choice.factor);
    default:
      return "fill";
  }
}

LogicalScreen ChooseLogicalScreen(int dw, int dh, const ScaleChoice& choice) {
  if (dw < 800 || dh < 600) return {std::max(1, dw), std::max(1, dh), 1.0};
  if (choice.mode == ScaleChoice::Mode::Fill) {
    // Halves only: at 1.5 two logical pixels make three physical ones, so the sharp scaler
    // blends one physical row in three, and 2.5, 3.5 keep that share lower still.
    int halves = std::max(2, std::min(2 * dw / 800, 2 * dh / 600));
    return {2 * dw / halves, 2 * dh / halves, halves / 2.0};
  }
  int k = LogicalScale(dw, dh);
  if (choice.mode == ScaleChoice::Mode::Whole) k = std::clamp(choice.factor, 1, k);
  return {dw / k, dh / k, double(k)};
}

LogicalScreen WindowLogicalScreen(const LogicalScreen& full, int aw, int ah, const ScaleChoice& choice) {
  if (choice.mode == ScaleChoice::Mode::Fill || (full.width <= aw && full.height <= ah)) return full;
  if (aw < 800 || ah < 600) return full;
  return {std::min(full.width, aw), std::min(full.height, ah), full.scale};
}

double WindowScale(int lw, int lh, int aw, int ah, const ScaleChoice& choice) {
  if (lw <= 0 || lh <= 0 || aw <= 0 || ah <= 0) return 1.0;
  const double fit = std::min(double(aw) / lw, double(ah) / lh);
  if (fit < 1.0) return fit;
  const double step = choice.mode == ScaleChoice::Mode::Fill ? 0.5 : 1.0;
  double s = std::floor(fit / step) * step;
  if (choice.mode == ScaleChoice::Mode::Whole) s = std::min(s, double(std::max(1, choice.factor)));
  // A window that covers the whole area would look like full screen: one step smaller.
  if (lw * s >= aw && lh * s >= ah && s - step >= 1.0) s -= step;
  return s;
}

View FitView(int lw, int lh, int ww, int wh, const ScaleChoice& choice) {
  View v;
  if (lw <= 0 || lh <= 0 || ww <= 0 || wh <= 0) return v;
  const double fit = std::min(double(ww) / lw, double(wh) / lh);
  if (fit >= 1.0 && choice.mode != ScaleChoice::Mode::Fill) {
    const int k = int(fit);
    v.w = lw * k;
    v.h = lh * k;
  } else {
    v.w = std::clamp(int(std::lround(lw * fit)), 1, ww);
    v.h = std::clamp(int(std::lround(lh * fit)), 1, wh);
    // A logical screen made for this display fills it: a pixel or two of rounding is spread
    // over the picture instead of showing as a bar.
    if (ww - v.w <= 2) v.w = ww;
    if (wh - v.h <= 2) v.h = wh;
  }
  v.x = (ww - v.w) / 2;
  v.y = (wh - v.h) / 2;
  return v;
}

bool ViewToLogical(const View& v, int lw, int lh, int wx, int wy, int& lx, int& ly) {
  if (v.w <= 0 || v.h <= 0) {
    lx = wx;
    ly = wy;
    return true;
  }
  // The centre of the window pixel, in logical pixels.
  lx = int(std::floor((double(wx - v.x) + 0.5) * lw / v.w));
  ly = int(std::floor((double(wy - v.y) + 0.5) * lh / v.h));
  return wx >= v.x && wy >= v.y && wx < v.x + v.w && wy < v.y + v.h;
}

void App::Impl::ComputeView() {
  int ww = int(std::lround(logicalW * scale)), wh = int(std::lround(logicalH * scale));
  if (window) {
    SDL_Surface* ws = SDL_GetWindowSurface(window);
    if (ws) {
      ww = ws->w;
      wh = ws->h;
    } else
      SDL_GetWindowSize(window, &ww, &wh);
  }
  View v = FitView(logicalW, logicalH, ww, wh, options.scale);
  viewX = v.x;
  viewY = v.y;
  viewW = v.w;
  viewH = v.h;
  scale = double(viewW) / std::max(1, logicalW);
}

// --- Window ---

void App::Impl::FitLogicalToWorkArea() {
  // The frame is asked of the window manager before the window shows; none without one.
  FrameSize frame;
  if (AskFrameSize(window, 0.5, frame)) SDL_PumpEvents();  // SDL reads the frame's size too
  SDL_Rect area{0, 0, 0, 0};
  const int index = std::max(0, SDL_GetWindowDisplayIndex(window));
  if (SDL_GetDisplayUsableBounds(index, &area) != 0 || area.w <= 0 || area.h <= 0) {
    if (SDL_GetDisplayBounds(index, &area) != 0) return;
  }
  const LogicalScreen ls = WindowLogicalScreen({logicalW, logicalH, scale}, area.w - frame.left - frame.right,
                                               area.h - frame.top - frame.bottom, options.scale);
  logicalW = ls.width;
  logicalH = ls.height;
}

void App::Impl::PlaceWindow() {
  // The work area of the display the window is on, less the frame a window manager puts
  // around it (known once the window has been framed; none without a window manager).
  int index = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(index, &area) != 0 || area.w <= 0 || area.h <= 0) {
    if (SDL_GetDisplayBounds(index, &area) != 0) area = {0, 0, logicalW, logicalH};
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  const int aw = std::max(1, area.w - left - right), ah = std::max(1, area.h - top - bottom);
  const double s = WindowScale(logicalW, logicalH, aw, ah, options.scale);
  const int w = std::clamp(int(std::floor(logicalW * s + 1e-9)), 1, aw);
  const int h = std::clamp(int(std::floor(logicalH * s + 1e-9)), 1, ah);
  SDL_SetWindowSize(window, w, h);
  SDL_SetWindowPosition(window, area.x + left + (aw - w) / 2, area.y + top + (ah - h) / 2);
  // Framed later: placed again once the frame's size is known.
  refitOnFrame = top + left + bottom + right == 0;
}

void App::ToggleFullscreen() {
  Impl& m = *impl_;
  if (!m.window) return;
  m.fullscreen = !m.fullscreen;
  if (m.fullscreen) {
    // Cover the display first: without a window manager nobody else would.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m.window)), &bounds) == 0) {
      SDL_SetWindowPosition(m.window, bounds.x, bounds.y);
      SDL_SetWindowSize(m.window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(m.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    m.refitOnFrame = false;
  } else {
    SDL_SetWindowFullscreen(m.window, 0);
    m.PlaceWindow();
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

}  // namespace plat
