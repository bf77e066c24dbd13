#include "pattern/resample.h"

#include <cmath>

#include "pattern/spline.h"

namespace {

/// The spline of `values` (at the points' angles) at 0..180 degrees, each
/// value passed through `take`, which may mend it and returns false for a
/// bogus one.
template <typename Take>
result<resampled> resample(const raw_pattern& points, const double* values, Take take) {
  resampled result;
  grid& out = result.values;
  const int n = points.count - 1;
  double y2[GRID_SIZE];
  spline(points.angle, values, n, y2);
  for (int i = 0; i < GRID_SIZE; ++i) {
    double v;
    if (!splint(points.angle, values, y2, n, static_cast<double>(i), v)) {
      ++result.bad_brackets;
    }
    if (!take(v)) {
      failure why(failure_code::bogus_value);
      why.at = i;
      return why;
    }
    out[i] = v;
  }
  return result;
}

}  // namespace

result<resampled> resample_power(const raw_pattern& points) {
  return resample(points, points.power, [](double& v) {
    if (!(v >= 0)) {
      if (std::fabs(v) >= 0.1) return false;
      v = 1e-6;
    } else if (std::isinf(v)) {
      return false;
    }
    return true;
  });
}

result<resampled> resample_phase(const raw_pattern& points) {
  return resample(points, points.phase, [](double& v) { return std::isfinite(v); });
}
