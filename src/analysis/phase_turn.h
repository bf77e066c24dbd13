// e^(j x) for the many phase turns of the aperture sums.
#ifndef PARABEFF_ANALYSIS_PHASE_TURN_H_
#define PARABEFF_ANALYSIS_PHASE_TURN_H_

#include <cmath>
#include <complex>

#include "pattern/grid.h"

/// e^(j x): x brought to within pi of 0, then the Taylor series of cos and
/// sin (Horner's form) to the 28th and 29th powers: within 3e-16 there.
/// Several times quicker than a general cos and sin, and the same in every
/// build.
inline std::complex<double> phase_turn(double x) {
  struct series_steps {
    series_steps() {
      for (int k = 2; k < 30; ++k) of[k] = 1.0 / (k * (k - 1));
    }
    double of[30] = {};
  };
  static const series_steps step;
  const double turns = std::round(x / (2 * PI));
  const double r = x - turns * (2 * PI);
  const double r2 = r * r;
  double c = 1, s = 1;
  for (int k = 28; k >= 2; k -= 2) c = 1 - r2 * step.of[k] * c;
  for (int k = 29; k >= 3; k -= 2) s = 1 - r2 * step.of[k] * s;
  return {c, r * s};
}

#endif  // PARABEFF_ANALYSIS_PHASE_TURN_H_
