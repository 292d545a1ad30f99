// The X11 side of the loop's wait and of placing the window (see x11_wait.h). Xlib's names
// stay inside this file.
#include "system/x11_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <chrono>
#include <thread>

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

bool AskFrameSize(SDL_Window* window, double seconds, FrameSize& frame) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return false;
  Display* d = info.info.x11.display;
  const Window w = info.info.x11.window, root = DefaultRootWindow(d);
  // A window manager names its check window on the root; without one nobody would answer.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool managed = XGetWindowProperty(d, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                          &data) == Success && count == 1;
  if (data) XFree(data);
  if (!managed) return false;
  const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  XSendEvent(d, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(d);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    data = nullptr;
    count = 0;
    if (XGetWindowProperty(d, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 4 && format == 32) {
      const long* v = reinterpret_cast<const long*>(data);
      frame = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
      XFree(data);
      return true;
    }
    if (data) XFree(data);
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
#else
  (void)window;
  (void)seconds;
  (void)frame;
  return false;
#endif
}

}  // namespace plat
