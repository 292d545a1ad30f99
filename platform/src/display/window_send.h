#pragma once
// Sending the changed rectangles of the window's surface to the screen.
#include <SDL.h>

namespace plat {

// The rectangles (in the window surface's pixels) that changed since the last send.
void SendWindowRects(SDL_Window* window, SDL_Surface* surface, const SDL_Rect* rects, int count);

}  // namespace plat
