// Carrying the points of a pattern file onto the 1-degree grid.
#ifndef PARABEFF_PATTERN_RESAMPLE_H_
#define PARABEFF_PATTERN_RESAMPLE_H_

#include "pattern/grid.h"
#include "pattern/pattern_file.h"

/// How a resampling went.
struct resampling {
  int bogus_angle = -1;  ///< the angle of a bogus value, or -1 for none
  int bad_brackets = 0;  ///< evaluations that met two equal angles
};

/// Writes the spline of `points.power` at 0..180 degrees into `power`. A
/// value below -0.1 (or infinite) is bogus: its angle is returned and
/// `power` is incomplete; a smaller negative value, or one that is not a
/// number, becomes 1e-6; 0 stays 0. Needs 2 <= points.count.
resampling resample_power(const raw_pattern& points, grid& power);

/// The same for `points.phase` into `phase`: a value that is not finite
/// (from points too close together for the spline) is bogus.
resampling resample_phase(const raw_pattern& points, grid& phase);

#endif  // PARABEFF_PATTERN_RESAMPLE_H_
