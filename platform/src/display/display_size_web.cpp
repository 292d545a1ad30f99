// In the page the canvas fills the browser window, which stands for the display: the logical
// screen is chosen for the window's size when the game starts, and kept when it changes (a
// resize or full screen scales it, as a window does on the desktop).
#include <emscripten.h>

#include "display/app_impl.h"

namespace plat {

bool DisplaySize(int& width, int& height) {
  width = EM_ASM_INT({ return window.innerWidth; });
  height = EM_ASM_INT({ return window.innerHeight; });
  return width > 0 && height > 0;
}

}  // namespace plat
