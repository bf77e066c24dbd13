// The ending signal a run has been asked to stop by, for the long loops to
// look at.
#ifndef PARABEFF_BASE_STOP_SIGNAL_H_
#define PARABEFF_BASE_STOP_SIGNAL_H_

#include <atomic>

#include "base/failure.h"

/// The first ending signal (SIGINT, SIGTERM, SIGHUP) noted while a set of
/// files was open; 0 for none. Set by a signal handler on one thread and
/// read by the helper threads too: an atomic that takes no lock, so that a
/// handler may set it (a volatile sig_atomic_t is only for the thread that
/// the handler interrupts).
inline std::atomic<int> noted_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets noted_signal");

/// Notes `signal` unless one was noted before (for a signal handler).
inline void note_first_signal(int signal) {
  int none = 0;
  noted_signal.compare_exchange_strong(none, signal);
}

/// True when the run is to stop at once: every long loop (feeds,
/// frequencies, focal lengths, tilts, elevations, band steps) asks between
/// two of its steps and ends with stop_failure().
inline bool stop_requested() { return noted_signal.load() != 0; }

/// The failure of a run stopped by a signal.
inline failure stop_failure() {
  return make_failure(failure_code::stopped, "stopped by a signal");
}

#endif  // PARABEFF_BASE_STOP_SIGNAL_H_
