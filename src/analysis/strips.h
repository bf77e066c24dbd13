// The 1-degree strips over which every efficiency integral is summed.
#ifndef PARABEFF_ANALYSIS_STRIPS_H_
#define PARABEFF_ANALYSIS_STRIPS_H_

#include "pattern/grid.h"

/// Integrands of strip i (i = 1..180, covering i-1 to i degrees) at its
/// midpoint, from the combined pattern; entry 0 is unused. The classic
/// budget sums them: the midpoint rule on the 1-degree grid, the
/// amplitude at a strip's middle the mean of its ends (second order; within
/// 0.1 points of the closed forms of cos^q feeds, as the tests check).
struct strip_table {
  double aperture[GRID_SIZE];  ///< A_i = tan(theta/2) x midpoint amplitude
  double power[GRID_SIZE];     ///< P_i = sin(theta) x midpoint amplitude^2
  double inphase[GRID_SIZE];   ///< B_i = tan(theta/2) x midpoint in-phase amp.
  double total_power;          ///< W = (P_1 + ... + P_180) / DEG_PER_RAD
};

/// The strips of the combined pattern (mean and in-phase amplitudes).
strip_table compute_strips(const grid& mean_amplitude, const grid& inphase_amplitude);

/// Rewrites only the in-phase strips 1..`last` of `strips` from
/// `inphase_amplitude` (entries 0..`last` read): what a new feed shift
/// changes, when the dish's strips end at `last`. The same values as
/// compute_strips gives.
void compute_inphase_strips(const grid& inphase_amplitude, int last, strip_table& strips);

#endif  // PARABEFF_ANALYSIS_STRIPS_H_
