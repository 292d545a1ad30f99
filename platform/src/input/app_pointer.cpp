// The pointer: the game's own arrow picture behind a show/hide counter.
#include "platform/app.h"

#include <algorithm>
#include <cmath>

#include "display/app_impl.h"
#include "display/picture_impl.h"

namespace plat {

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
  // The arrow grows with the picture, so it keeps its size against the screens.
  const int w = cursorArrow.Width(), h = cursorArrow.Height();
  const double k = std::max(1.0, scale);
  const int size = int(std::lround(w * k));  // remembered in cursorScale
  if (!window || cursorArrow.Empty() || size == cursorScale) return;
  const int sw = size, sh = std::max(1, int(std::lround(h * k)));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      auto c = uint32_t(cursorArrow.GetPixel(std::min(w - 1, int(x / k)), std::min(h - 1, int(y / k))));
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
  cursorScale = size;
}

void App::GetCursorPos(int& x, int& y) const {
  x = impl_->mouseX;
  y = impl_->mouseY;
}

}  // namespace plat
