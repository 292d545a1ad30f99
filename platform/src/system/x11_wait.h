#pragma once
// Waiting for the window's events on the X server's connection ourselves: to the microsecond,
// and without asking SDL (which asks the window system and the device monitors each time) more
// than once a wake.
#include <SDL.h>

namespace plat {

class XWait {
 public:
  // False when the window is not on X11 (or there is none): then SDL waits as it likes.
  bool Attach(SDL_Window* window);
  bool Attached() const { return display_ != nullptr; }
  // Sends the requests still buffered, then sleeps until the connection has input, a signal
  // comes or `seconds` have passed; not at all when input waits in Xlib's queue already.
  // False when the time ran out with nothing come in.
  bool Sleep(double seconds) const;

 private:
  void* display_ = nullptr;  // Display*
  int fd_ = -1;
};

// The frame a window manager will put around `window`, asked before the window is shown
// (_NET_REQUEST_FRAME_EXTENTS) and waited for at most `seconds`. False when there is no X11
// window manager, or it did not answer in time.
struct FrameSize {
  int left = 0, right = 0, top = 0, bottom = 0;
};
bool AskFrameSize(SDL_Window* window, double seconds, FrameSize& frame);

}  // namespace plat
