#include <SDL.h>

#include "display/app_impl.h"

namespace plat {

bool DisplaySize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  width = mode.w;
  height = mode.h;
  return true;
}

}  // namespace plat
