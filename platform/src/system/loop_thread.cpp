// The loop's thread on a busy machine (see loop_thread.h).
//
// When every core is busy, a thread that wakes from its sleep does not always get a core at
// once: the kernel's scheduler lets the running program finish its time slice unless the woken
// thread's slice is shorter, and a slice ends only at the next scheduler tick (4 ms on most
// kernels). So a frame woken on time could start one or two ticks late. A short slice of its
// own (the kernel's shortest, 0.1 ms) lets the loop's thread take a core as soon as it wakes;
// it buys no larger share of the machine, and costs nothing while the machine is idle.
#include "system/loop_thread.h"

#include <SDL.h>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace plat {

namespace {

#if defined(__linux__)
// The kernel's own record for sched_setattr(2), its first version; the C library has no
// wrapper for the call.
struct SchedAttr {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;  // for the normal policy: the time slice, in ns (kernels from 6.12)
  uint64_t deadline;
  uint64_t period;
};
static_assert(sizeof(SchedAttr) == 48);
constexpr uint64_t kResetOnFork = 0x01;      // threads started later get the usual slice
constexpr uint64_t kShortestSlice = 100000;  // 0.1 ms
#endif

}  // namespace

std::string PrepareLoopThread() {
  std::string granted;
  bool asIs = true;  // a policy and nice of the player's own choosing are left alone
#if defined(__linux__)
  SchedAttr a{};
  if (syscall(SYS_sched_getattr, 0, &a, unsigned(sizeof a), 0) == 0 && (a.policy == SCHED_OTHER || a.policy == SCHED_BATCH)) {
    asIs = a.nice != 0;
    a.size = sizeof a;
    a.flags = kResetOnFork;
    a.runtime = kShortestSlice;
    // Older kernels take the call and ignore the slice; it is read back to say what holds.
    SchedAttr b{};
    if (syscall(SYS_sched_setattr, 0, &a, 0) == 0 && syscall(SYS_sched_getattr, 0, &b, unsigned(sizeof b), 0) == 0 &&
        b.runtime == kShortestSlice)
      granted = "slice 0.1 ms";
  }
#else
  asIs = false;
#endif
  // Refused without a word where the account may not raise it and no RealtimeKit answers.
  if (!asIs) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
#if defined(__linux__)
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
  if (errno == 0) granted += (granted.empty() ? "" : ", ") + std::string("nice ") + std::to_string(nice);
#endif
  return granted.empty() ? "nothing" : granted;
}

}  // namespace plat
