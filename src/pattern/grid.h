// The constants and the angle grid that every stage of the analysis shares.
#ifndef PARABEFF_PATTERN_GRID_H_
#define PARABEFF_PATTERN_GRID_H_

/// Degrees per radian: every conversion between degrees and radians uses it.
constexpr double DEG_PER_RAD = 57.29577951;
/// The 8-digit pi of every conversion and path phase (not the full-precision pi).
constexpr double PI_APPROX = 3.1415927;
/// Pi to the precision of a double: the reporting programs' geometry, the
/// math functions of our own, the NEC-2 fields and the SVG page's turns.
constexpr double PI = 3.14159265358979323846;

/// Entries of a table on the angle grid: index = whole degrees off the feed axis.
constexpr int GRID_SIZE = 181;
/// Entries of a table on the half-angle grid (filled for 20 to 90 degrees).
constexpr int HALF_ANGLE_SIZE = 91;
/// Entries of a table of the displacement sweep: one per step, 0 to 100.
constexpr int SWEEP_SIZE = 101;

/// A table on the angle grid, 0 to 180 degrees.
using grid = double[GRID_SIZE];

#endif  // PARABEFF_PATTERN_GRID_H_
