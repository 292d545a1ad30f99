/*
 * Turns SVG text into pixel images, makes them opaque or rotates them, and writes them out as GIF,
 * JPEG, BMP or PNG. RenderSvg hands over straight-alpha pixels, which Flatten or FlattenOver can
 * make opaque in place. The GIF, JPEG and BMP writers ignore alpha and store the bare RGB, so
 * see-through or soft edges have to be settled before saving; PNG keeps them. SaveGif reduces rich
 * pictures to a 256-colour palette by median cut, while JPEG and BMP share one conversion to an
 * SDL surface. No state is kept between calls, and failures are thrown as std::runtime_error.
 */
#include "imgio.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>
#include <librsvg/rsvg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace imgio {

// Binary mode keeps the bytes as stored, line ends included. An empty file gives an empty string,
// not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cairo holds colours multiplied by their alpha, so each one is divided back before it is stored:
// red 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128. The handle, surface and context are
// plain C objects, which is why the failure path frees them by hand before throwing.
Image RenderSvg(const std::string& svg, int w, int h) {
  GError* err = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!handle) {
    std::string msg = err ? err->message : "unknown";
    if (err) g_error_free(err);
    throw std::runtime_error("svg: " + msg);
  }
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surf);
  RsvgRectangle viewport{0, 0, double(w), double(h)};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &err)) {
    std::string msg = err ? err->message : "render";
    if (err) g_error_free(err);
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    g_object_unref(handle);
    throw std::runtime_error("svg render: " + msg);
  }
  // Cairo may still hold pending drawing; the pixels can be read directly only after a flush.
  cairo_surface_flush(surf);
  Image img(w, h, 0);
  const unsigned char* data = cairo_image_surface_get_data(surf);
  int stride = cairo_image_surface_get_stride(surf);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];  // premultiplied ARGB
      uint32_t a = p >> 24;
      // Alpha 0 would divide by zero below, and such a pixel has no colour to recover.
      if (a == 0) { img.at(x, y) = 0; continue; }
      // Adding a / 2 rounds to nearest instead of down, and the clamp keeps the result within its
      // eight bits.
      uint32_t r = std::min(255u, (((p >> 16) & 255) * 255 + a / 2) / a);
      uint32_t g = std::min(255u, (((p >> 8) & 255) * 255 + a / 2) / a);
      uint32_t b = std::min(255u, ((p & 255) * 255 + a / 2) / a);
      img.at(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surf);
  g_object_unref(handle);
  return img;
}

void Flatten(Image& img, uint32_t key, int threshold, bool avoid) {
  key |= 0xFF000000u;
  for (auto& p : img.px) {
    if (int(p >> 24) < threshold) { p = key; continue; }
    p |= 0xFF000000u;
    // Flipping the lowest blue bit cannot overflow into green: with a black key, opaque black
    // becomes 0xFF000001, and blue 255 would become 254.
    if (avoid && p == key) p = (p & 0xFFFFFF00u) | ((p & 0xFF) ^ 1u);
  }
}

// Expects straight alpha. White at alpha 128 over black gives (255 * 128 + 127) / 255 = 128; the
// 127 rounds to nearest.
void FlattenOver(Image& img, uint32_t background) {
  for (auto& p : img.px) {
    uint32_t a = p >> 24;
    auto mix = [&](int s) { return (((p >> s) & 255) * a + ((background >> s) & 255) * (255 - a) + 127) / 255; };
    p = 0xFF000000u | (mix(16) << 16) | (mix(8) << 8) | mix(0);
  }
}

namespace {

// A group of colours that will share one palette entry.
struct Box { std::vector<std::pair<uint32_t, uint32_t>> cols; };  // colour, count

// Weighted by pixel count, so a common colour pulls the entry towards itself. The result carries
// no alpha, like the palette it goes into.
uint32_t Average(const Box& b) {
  double r = 0, g = 0, bl = 0, n = 0;
  for (auto [c, k] : b.cols) { r += ((c >> 16) & 255) * double(k); g += ((c >> 8) & 255) * double(k); bl += (c & 255) * double(k); n += k; }
  if (n == 0) return 0;
  return (uint32_t(std::lround(r / n)) << 16) | (uint32_t(std::lround(g / n)) << 8) | uint32_t(std::lround(bl / n));
}

// Median cut over the colours that are not kept exactly.
std::vector<uint32_t> MedianCut(std::vector<std::pair<uint32_t, uint32_t>> cols, size_t want) {
  std::vector<Box> boxes{Box{std::move(cols)}};
  while (boxes.size() < want) {
    // best == boxes.size() means no box can be split. The strict comparison below leaves out boxes
    // without any spread and gives ties to the earlier box and channel.
    size_t best = boxes.size(); int bestRange = 0; int bestCh = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].cols.size() < 2) continue;
      for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        for (auto [c, k] : boxes[i].cols) { int v = (c >> (16 - 8 * ch)) & 255; lo = std::min(lo, v); hi = std::max(hi, v); }
        if (hi - lo > bestRange) { bestRange = hi - lo; best = i; bestCh = ch; }
      }
    }
    // Fewer boxes than wanted is a valid result.
    if (best == boxes.size()) break;
    auto& v = boxes[best].cols;
    int sh = 16 - 8 * bestCh;
    std::sort(v.begin(), v.end(), [sh](auto a, auto b) { return ((a.first >> sh) & 255) < ((b.first >> sh) & 255); });
    // The cut falls where half the pixels, not half the colours, lie on either side. Counts 3, 3,
    // 4, 2 total 12, so the run stops at 6 and cut is 2. Counts 10, 1, 1 would stop at 0, which is
    // raised to 1; the loop bound keeps the last entry back, so neither half is ever empty.
    uint64_t total = 0; for (auto& e : v) total += e.second;
    uint64_t run = 0; size_t cut = 0;
    while (cut < v.size() - 1 && run + v[cut].second <= total / 2) run += v[cut++].second;
    if (cut == 0) cut = 1;
    Box other{std::vector<std::pair<uint32_t, uint32_t>>(v.begin() + long(cut), v.end())};
    v.resize(cut);
    // Adding a box may move the whole vector, so the reference v must not be used after this.
    boxes.push_back(std::move(other));
  }
  std::vector<uint32_t> out;
  for (auto& b : boxes) out.push_back(Average(b));
  return out;
}

}  // namespace

void SaveGif(const std::string& path, const Image& img, const std::vector<uint32_t>& keepIn) {
  std::vector<uint32_t> keep;
  for (auto k : keepIn) keep.push_back(k & 0xFFFFFF);
  std::unordered_map<uint32_t, uint32_t> hist;
  for (auto p : img.px) hist[p & 0xFFFFFF]++;
  std::vector<uint32_t> palette;
  // With at most 256 distinct colours every one gets its own entry and the picture is stored
  // exactly. Sorting makes the palette independent of the hash map's order.
  if (hist.size() <= 256) {
    for (auto& [c, n] : hist) palette.push_back(c);
    std::sort(palette.begin(), palette.end());
  } else {
    std::vector<std::pair<uint32_t, uint32_t>> rest;
    for (auto& [c, n] : hist)
      if (std::find(keep.begin(), keep.end(), c) == keep.end()) rest.push_back({c, n});
    palette = keep;
    // Kept colours take the first slots and the cut fills what is left: one kept colour leaves
    // 255.
    auto cut = MedianCut(std::move(rest), 256 - keep.size());
    for (auto c : cut) {
      // A quantised colour must not land on a kept colour.
      while (std::find(keep.begin(), keep.end(), c) != keep.end()) c ^= 1;
      palette.push_back(c);
    }
  }
  // Remembers the answer per colour, so the palette is searched once for each distinct colour, not
  // for each pixel.
  std::unordered_map<uint32_t, uint8_t> index;
  // A kept colour finds itself at distance 0. Any other colour skips the kept entries even when
  // they are closer: with black kept, 0x000001 is only 3 away from it but still goes to another
  // entry. Green differences weigh most, then blue, then red.
  auto nearest = [&](uint32_t c) -> uint8_t {
    auto it = index.find(c);
    if (it != index.end()) return it->second;
    bool kept = std::find(keep.begin(), keep.end(), c) != keep.end();
    int best = 0; long bestD = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
      uint32_t q = palette[i];
      if (!kept && std::find(keep.begin(), keep.end(), q) != keep.end()) continue;
      long dr = long((c >> 16) & 255) - long((q >> 16) & 255), dg = long((c >> 8) & 255) - long((q >> 8) & 255), db = long(c & 255) - long(q & 255);
      long d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
      if (bestD < 0 || d < bestD) { bestD = d; best = int(i); if (d == 0) break; }
    }
    index[c] = uint8_t(best);
    return uint8_t(best);
  };
  // A GIF colour table has a power-of-two size: 5 colours need 3 bits and 8 slots. The spare slots
  // stay black and no pixel refers to them.
  int bits = 1;
  while ((1 << bits) < int(palette.size())) ++bits;
  std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.size(); ++i)
    colours[i] = GifColorType{GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};
  int err = 0;
  // giflib's own open makes the file private (0600); the game folder's files are world-readable.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("gif open " + path);
  // The mode given to open is narrowed by the umask and ignored for a file that already exists, so
  // it is set again here.
  fchmod(fd, 0644);
  GifFileType* gif = EGifOpenFileHandle(fd, &err);
  // Until giflib has taken the descriptor it must be closed here; afterwards EGifCloseFile does
  // that.
  if (!gif) { close(fd); throw std::runtime_error("gif open " + path); }
  ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, img.w, img.h, bits, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, img.w, img.h, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(size_t(img.w));
  for (int y = 0; ok && y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) line[size_t(x)] = nearest(img.at(x, y) & 0xFFFFFF);
    ok = EGifPutLine(gif, line.data(), img.w) == GIF_OK;
  }
  // giflib made its own copy of the map for the screen descriptor, so this one can go.
  GifFreeMapObject(map);
  // Closing writes the end of the file, so its failure counts too. It runs even after an earlier
  // error, to release the handle.
  if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
  if (!ok) throw std::runtime_error("gif write " + path);
}

namespace {
// Alpha is dropped without blending. The caller owns the surface and must free it.
SDL_Surface* ToSurface(const Image& img) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) throw std::runtime_error(SDL_GetError());
  for (int y = 0; y < img.h; ++y) {
    // Rows are found by pitch because SDL may pad them beyond 3 * w bytes.
    auto* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch;
    for (int x = 0; x < img.w; ++x) {
      uint32_t p = img.at(x, y);
      row[3 * x] = uint8_t(p >> 16); row[3 * x + 1] = uint8_t(p >> 8); row[3 * x + 2] = uint8_t(p);
    }
  }
  return s;
}
}  // namespace

void SaveJpg(const std::string& path, const Image& img, int quality) {
  SDL_Surface* s = ToSurface(img);
  int rc = IMG_SaveJPG(s, path.c_str(), quality);
  // Freed before the result is checked, so a failed write does not leak the surface.
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error("jpg write " + path);
}

void SaveBmp(const std::string& path, const Image& img) {
  SDL_Surface* s = ToSurface(img);
  int rc = SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error("bmp write " + path);
}

void SavePng(const std::string& path, const Image& img) {
  // This format has the same 32-bit layout as Image, so whole rows can be copied with their alpha.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(SDL_GetError());
  for (int y = 0; y < img.h; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch, &img.px[size_t(y) * img.w], size_t(img.w) * 4);
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error("png write " + path);
}

// Walks the target and looks up the source for each pixel, which leaves no holes. At 90 degrees on
// 100 x 100, target (0, 0) reads source (99, 0): the top right corner moves to the top left.
Image Rotate(const Image& src, double degrees, int w, int h, uint32_t fill) {
  Image out(w, h, fill);
  double a = degrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
  double scx = src.w / 2.0, scy = src.h / 2.0, dcx = w / 2.0, dcy = h / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The half steps measure from pixel centres, so 0 degrees at equal size copies the picture
      // exactly.
      double dx = x + 0.5 - dcx, dy = y + 0.5 - dcy;
      // Counter-clockwise on screen (y down): inverse map rotates clockwise.
      double sx = ca * dx - sa * dy + scx, sy = sa * dx + ca * dy + scy;
      // floor, since a plain cast would turn -0.3 into 0 and smear the edge pixels outwards.
      int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      if (src.inside(ix, iy)) out.at(x, y) = src.at(ix, iy);
    }
  return out;
}

void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("open " + path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that it runs even after a short write; it also
  // flushes, so a full disk may only show up here.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw std::runtime_error("write " + path);
}

}  // namespace imgio
