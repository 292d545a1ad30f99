// The window and the display: the logical screen, the view inside the window, full screen.
#include "platform/app.h"

#include <algorithm>

#include "app_impl.h"

namespace plat {

int LogicalScale(int displayWidth, int displayHeight) {
  int k = 1;
  while (displayWidth / (k + 1) >= 800 && displayHeight / (k + 1) >= 600) ++k;
  return k;
}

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

}  // namespace plat
