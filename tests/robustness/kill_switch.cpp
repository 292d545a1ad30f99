/*
 * Takes the place of six C library file calls with wrappers that ask Trips whether to die and
 * otherwise issue the raw system call, so no wrapper calls itself. Arm restarts the count; while
 * armedAt is 0 nothing is counted. A tripped call dies before its own system call, except write,
 * which first passes on part of its buffer.
 */
#include "kill_switch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace {

int armedAt = 0;  // 0: pass every call through
int calls = 0;

[[noreturn]] void Die() {
  syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
  for (;;) pause();
}

bool Trips() { return armedAt > 0 && ++calls == armedAt; }

}  // namespace

namespace killswitch {
void Arm(int n) {
  calls = 0;
  armedAt = n;
}
void Disarm() { armedAt = 0; }
}  // namespace killswitch

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = mode_t(va_arg(ap, int));
    va_end(ap);
  }
  if (Trips()) Die();
  return int(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

ssize_t write(int fd, const void* buf, size_t n) {
  if (Trips()) {
    // Integer division rounds down: a 7-byte write leaves 3 bytes behind, a 1-byte write none.
    syscall(SYS_write, fd, buf, n / 2);
    Die();
  }
  return syscall(SYS_write, fd, buf, n);
}

int fsync(int fd) {
  if (Trips()) Die();
  return int(syscall(SYS_fsync, fd));
}

int close(int fd) {
  if (Trips()) Die();
  return int(syscall(SYS_close, fd));
}

int rename(const char* from, const char* to) {
  if (Trips()) Die();
  return int(syscall(SYS_rename, from, to));
}

int unlink(const char* path) {
  if (Trips()) Die();
  return int(syscall(SYS_unlink, path));
}

}  // extern "C"
