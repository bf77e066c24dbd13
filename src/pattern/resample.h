// Carrying the points of a pattern file onto the 1-degree grid.
#ifndef PARABEFF_PATTERN_RESAMPLE_H_
#define PARABEFF_PATTERN_RESAMPLE_H_

#include "pattern/grid.h"
#include "pattern/pattern_file.h"

/// A plane's values on the grid.
struct resampled {
  grid values;
  int bad_brackets = 0;  ///< evaluations that met two equal angles
};

/// The spline of `points.power` at 0..180 degrees. A value below -0.1 (or
/// infinite) is bogus: a bogus_value failure at its angle (`at`); a smaller
/// negative value, or one that is not a number, becomes 1e-6; 0 stays 0.
/// Needs 2 <= points.count.
result<resampled> resample_power(const raw_pattern& points);

/// The same for `points.phase`: a value that is not finite (from points too
/// close together for the spline) is bogus.
result<resampled> resample_phase(const raw_pattern& points);

#endif  // PARABEFF_PATTERN_RESAMPLE_H_
