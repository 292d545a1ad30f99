#pragma once
// A switch that kills this process at the n-th file-system call it makes: open, write, fsync,
// close, rename or unlink. The test executable defines those functions itself (they take
// precedence over the C library's), so the code under test runs unchanged. A write that
// trips the switch first writes half its bytes, as a crash in the middle of it would.
namespace killswitch {

// Counts calls from now on and kills the process at call number `n` (1 = the next one).
void Arm(int n);
void Disarm();

}  // namespace killswitch
