// The X11 side of the loop's wait (see x11_wait.h). Xlib's names stay inside this file.
#include "system/x11_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cmath>
#include <ctime>

namespace plat {

bool XWait::Attach(SDL_Window* window) {
  display_ = nullptr;
  fd_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return false;
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
  return true;
#else
  (void)window;
  return false;
#endif
}

bool XWait::Sleep(double seconds) const {
  if (!display_ || seconds <= 0) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* d = static_cast<Display*>(display_);
  XFlush(d);  // which also reads what has come in so far
  if (XEventsQueued(d, QueuedAlready) > 0) return true;
  const double whole = std::floor(seconds);
  timespec t{time_t(whole), long((seconds - whole) * 1e9)};
  pollfd p{fd_, POLLIN, 0};
  return ppoll(&p, 1, &t, nullptr) != 0;  // a signal ends it early (EINTR): the loop takes it
#else
  return true;
#endif
}

}  // namespace plat
