#include "display/window_send.h"

namespace plat {

void SendWindowRects(SDL_Window* window, SDL_Surface*, const SDL_Rect* rects, int count) {
  SDL_UpdateWindowSurfaceRects(window, rects, count);
}

}  // namespace plat
