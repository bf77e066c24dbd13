#include "pattern/resample.h"

#include <cmath>

#include "pattern/spline.h"

namespace {

/// The spline of `values` (at the points' angles) at 0..180 degrees into
/// `out`, each value passed through `take`, which may mend it and returns
/// false for a bogus one (its angle is then returned, `out` incomplete).
template <typename Take>
resampling resample(const raw_pattern& points, const double* values, grid& out, Take take) {
  resampling result;
  const int n = points.count - 1;
  double y2[GRID_SIZE];
  spline(points.angle, values, n, y2);
  for (int i = 0; i < GRID_SIZE; ++i) {
    double v;
    if (!splint(points.angle, values, y2, n, static_cast<double>(i), v)) {
      ++result.bad_brackets;
    }
    if (!take(v)) {
      result.bogus_angle = i;
      return result;
    }
    out[i] = v;
  }
  return result;
}

}  // namespace

resampling resample_power(const raw_pattern& points, grid& power) {
  return resample(points, points.power, power, [](double& v) {
    if (!(v >= 0)) {
      if (std::fabs(v) >= 0.1) return false;
      v = 1e-6;
    } else if (std::isinf(v)) {
      return false;
    }
    return true;
  });
}

resampling resample_phase(const raw_pattern& points, grid& phase) {
  return resample(points, points.phase, phase, [](double& v) { return std::isfinite(v); });
}
