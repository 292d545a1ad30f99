// The page's side of sending what changed. SDL's framebuffer for a canvas copies the whole
// surface through JavaScript on every update, whatever changed: a menu whose eyes move sends
// 1024 x 768 pixels a tick. Here only the changed rectangles go to the canvas, each gathered
// once into a row-packed copy with its alpha set and put there with putImageData; the pixels
// are the same as SDL's own copy gives.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/window_send.h"

namespace plat {

namespace {

// Puts w x h pixels (R, G, B, A bytes) at (x, y) on the canvas SDL draws into; false while the
// canvas is not yet of the surface's size (SDL's own first update sizes it).
EM_JS(int, PutOnCanvas, (const uint8_t* pixels, int w, int h, int x, int y, int sw, int sh), {
  var canvas = Module['canvas'];
  if (!canvas || canvas.width !== sw || canvas.height !== sh) return 0;
  var ctx = canvas.getContext('2d');
  if (!ctx) return 0;
  ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h), x, y);
  return 1;
});

}  // namespace

void SendWindowRects(SDL_Window* window, SDL_Surface* surface, const SDL_Rect* rects, int count) {
  if (!surface || surface->format->BytesPerPixel != 4) {
    SDL_UpdateWindowSurfaceRects(window, rects, count);
    return;
  }
  static std::vector<uint32_t> packed;
  for (int i = 0; i < count; ++i) {
    const int x0 = std::max(0, rects[i].x), y0 = std::max(0, rects[i].y);
    const int x1 = std::min(surface->w, rects[i].x + rects[i].w), y1 = std::min(surface->h, rects[i].y + rects[i].h);
    if (x1 <= x0 || y1 <= y0) continue;
    const int w = x1 - x0, h = y1 - y0;
    packed.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
      const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                          size_t(y0 + y) * size_t(surface->pitch)) + x0;
      uint32_t* dst = packed.data() + size_t(y) * size_t(w);
      for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;  // the canvas's alpha byte
    }
    if (!PutOnCanvas(reinterpret_cast<const uint8_t*>(packed.data()), w, h, x0, y0, surface->w, surface->h)) {
      SDL_UpdateWindowSurfaceRects(window, rects, count);  // the whole surface, sizing the canvas
      return;
    }
  }
}

}  // namespace plat
