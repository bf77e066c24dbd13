// The ending signal a run has been asked to stop by, for the long loops to
// look at.
#ifndef PARABEFF_BASE_STOP_SIGNAL_H_
#define PARABEFF_BASE_STOP_SIGNAL_H_

#include <csignal>

#include "base/failure.h"

/// The first ending signal (SIGINT, SIGTERM, SIGHUP) noted while a set of
/// files was open; 0 for none. Set by the file set's handler only.
inline volatile std::sig_atomic_t noted_signal = 0;

/// True when the run is to stop at once: every long loop (feeds,
/// frequencies, focal lengths, tilts, elevations, band steps) asks between
/// two of its steps and ends with stop_failure().
inline bool stop_requested() { return noted_signal != 0; }

/// The failure of a run stopped by a signal.
inline failure stop_failure() {
  return make_failure(failure_code::stopped, "stopped by a signal");
}

#endif  // PARABEFF_BASE_STOP_SIGNAL_H_
