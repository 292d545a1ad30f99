#pragma once
// The inside of a Picture: an SDL surface of 32-bit XRGB pixels and the clip rectangle every
// drawing call keeps to (the whole picture unless a container narrows it).
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/picture.h"

namespace plat {

struct Picture::Impl {
  SDL_Surface* surface = nullptr;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // [x0, x1) x [y0, y1)
  // For colour-key copies from this picture: each row's columns [from, to) outside which every
  // pixel is `key`, made when the picture is copied a second time at the same version (its
  // drawing calls all move the version, so they are never stale).
  struct KeyRows {
    uint64_t version = 0, seen = ~uint64_t(0);
    Rgb key = 0;
    bool built = false;
    std::vector<uint16_t> from, to;
  } keyRows;

  ~Impl() {
    if (surface) SDL_FreeSurface(surface);
  }
  int W() const { return surface ? surface->w : 0; }
  int H() const { return surface ? surface->h : 0; }
  uint32_t* Row(int y) const {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
  }
  void ResetClip() {
    clipX0 = clipY0 = 0;
    clipX1 = W();
    clipY1 = H();
  }
};

// A new XRGB8888 surface (never null for positive sizes unless memory runs out).
SDL_Surface* NewXrgbSurface(int w, int h);

}  // namespace plat
