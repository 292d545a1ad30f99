// The picture loader on any bytes: it loads a picture of a size the game can draw, or it
// refuses and leaves the picture as it was.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Folder dir;
  dir.Put("picture.gif", data, size);
  FUZZ_CHECK(dir.Get("picture.gif") == plat::Bytes(data, data + size));
  plat::Picture pic(3, 2, plat::RGB(1, 2, 3));
  if (!pic.Load(dir.path + "picture.gif")) {
    FUZZ_CHECK(pic.Width() == 3 && pic.Height() == 2 && pic.GetPixel(2, 1) == plat::RGB(1, 2, 3));
    return 0;
  }
  FUZZ_CHECK(pic.Width() > 0 && pic.Height() > 0 && pic.Width() <= 8192 && pic.Height() <= 8192);
  FUZZ_CHECK(int64_t(pic.Width()) * pic.Height() <= int64_t(4096) * 4096);
  const int64_t corner = pic.GetPixel(pic.Width() - 1, pic.Height() - 1);
  FUZZ_CHECK(corner >= 0 && corner <= 0xFFFFFF);
  // Drawn onto another picture, as the game does with every picture it loads.
  plat::Picture canvas(64, 64);
  canvas.Blit(pic, -5, -5);
  canvas.TransparentBlit(pic, 10, 10, 0, 0, pic.Width(), pic.Height(), plat::RGB(255, 0, 128));
  return 0;
}
