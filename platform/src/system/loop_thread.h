#pragma once
// The loop's thread on a busy machine: how it asks to be woken on time for each frame.
#include <string>

namespace plat {

// Asks, for the calling thread only (threads it starts later keep the usual), for the
// shortest time slice the kernel grants and SDL's high priority (nice -10 where the account
// may, or through RealtimeKit on the system bus). Neither needs root and either may be
// refused; a thread started under another policy (idle, real time) or at a nice of its own is
// left as the player chose. What holds is returned in words ("slice 0.1 ms, nice 0"), for the
// timing log.
std::string PrepareLoopThread();

}  // namespace plat
