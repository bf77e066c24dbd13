// How numbers are written into an EPS file.
#ifndef PARABEFF_PLOT_EPS_PRIMITIVES_H_
#define PARABEFF_PLOT_EPS_PRIMITIVES_H_

#include <string>

/// The text of `value` in general notation (C's %g) with `digits` (1 to 17)
/// significant digits; a value that is not finite is written as 0, so the
/// file never holds a non-number.
std::string general_text(double value, int digits);

/// Largest coordinate written, millimetres: far off any page, yet within
/// what a PostScript interpreter can scale without overflow. A point beyond
/// it (only from absurd pattern data) is drawn at this distance instead.
constexpr double MAX_COORDINATE = 1e30;

/// `coordinate` limited to +-MAX_COORDINATE.
inline double limited(double coordinate) {
  if (coordinate > MAX_COORDINATE) return MAX_COORDINATE;
  if (coordinate < -MAX_COORDINATE) return -MAX_COORDINATE;
  return coordinate;
}

/// Rounds a value computed in double precision to single precision, once:
/// the plot geometry is held in single precision. Beyond the single range
/// the result is infinite, as the hardware gives it.
float single(double value);

#endif  // PARABEFF_PLOT_EPS_PRIMITIVES_H_
