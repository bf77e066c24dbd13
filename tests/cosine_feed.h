// The feed of the physics tests: cos^q power in each plane.
#ifndef PARABEFF_TESTS_COSINE_FEED_H_
#define PARABEFF_TESTS_COSINE_FEED_H_

#include <algorithm>
#include <cmath>

#include "analysis/feed_budget.h"

/// A feed of cos^q_e power in the E-plane and cos^q_h in the H-plane out to
/// 90 degrees and `floor` (added throughout) behind it, with the phase of a
/// phase centre `d` wavelengths from the focus (2 pi d (1 - cos theta))
/// plus a boresight phase.
inline feed_grid cosine_feed(double q_e, double q_h, double d = 0, double boresight = 0,
                             double floor = 0) {
  feed_grid feed;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * PI / 180);
    feed.e_power[i] = (i <= 90 ? std::pow(std::max(c, 0.0), q_e) : 0) + floor;
    feed.h_power[i] = (i <= 90 ? std::pow(std::max(c, 0.0), q_h) : 0) + floor;
    feed.e_phase[i] = feed.h_phase[i] = boresight + 2 * PI_APPROX * d * (1 - c);
  }
  return feed;
}

/// The same with a floor of 60 dB down in power everywhere, in phase.
inline feed_grid floored_feed(double q_e, double q_h) { return cosine_feed(q_e, q_h, 0, 0, 1e-6); }

#endif  // PARABEFF_TESTS_COSINE_FEED_H_
