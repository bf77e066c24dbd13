// The main thread's stack claimed at the start of a run. Under a limit of
// the address space (ulimit -v) the stack grows into what the heap has
// left; when nothing is left, as the heap or a helper thread's start takes
// it, the next deeper call faults and ends the process. Claimed at the
// start, the stack needs nothing later.
#ifndef PARABEFF_BASE_CLAIM_STACK_H_
#define PARABEFF_BASE_CLAIM_STACK_H_

#include <cstddef>

/// Room for the deepest calls of a run on the main thread, four times what
/// the helper threads' pieces were measured to need (between 64 and 128
/// kB: the tests pass on helpers with 128 kB stacks, not with 64).
constexpr size_t CLAIMED_STACK_BYTES = size_t(512) << 10;

/// Claims CLAIMED_STACK_BYTES of the calling thread's stack below this
/// call: a frame that deep is made and its deepest byte written, which
/// makes the system extend the stack's mapping to it (one page of memory,
/// the rest only address space). The byte lies above the stack pointer
/// when it is written: systems that extend a stack only down to its pointer
/// (Linux before 4.20 on x86, valgrind) fault on a byte below it. For a
/// program's main, first thing. Does nothing outside Linux with GCC or
/// Clang, whose stacks grow as they are used there too.
#if defined(__linux__) && defined(__GNUC__)
__attribute__((noinline)) inline void claim_stack() {
  volatile char frame[CLAIMED_STACK_BYTES];
  frame[0] = 0;                 // the lowest address of the frame
  static_cast<void>(frame[0]);  // read back: the frame is used
}
#else
inline void claim_stack() {}
#endif

#endif  // PARABEFF_BASE_CLAIM_STACK_H_
