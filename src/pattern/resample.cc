#include "pattern/resample.h"

#include <cmath>

#include "pattern/spline.h"

resampling resample_power(const raw_pattern& points, grid& power) {
  resampling result;
  const int n = points.count - 1;
  double y2[GRID_SIZE];
  spline(points.angle, points.power, n, y2);
  for (int i = 0; i <= 180; ++i) {
    double v;
    if (!splint(points.angle, points.power, y2, n, static_cast<double>(i), v)) {
      ++result.bad_brackets;
    }
    if (!(v >= 0)) {
      if (std::fabs(v) >= 0.1) {
        result.bogus_angle = i;
        return result;
      }
      v = 1e-6;
    } else if (std::isinf(v)) {
      result.bogus_angle = i;
      return result;
    }
    power[i] = v;
  }
  return result;
}

resampling resample_phase(const raw_pattern& points, grid& phase) {
  resampling result;
  const int n = points.count - 1;
  double y2[GRID_SIZE];
  spline(points.angle, points.phase, n, y2);
  for (int i = 0; i <= 180; ++i) {
    double v;
    if (!splint(points.angle, points.phase, y2, n, static_cast<double>(i), v)) {
      ++result.bad_brackets;
    }
    if (!std::isfinite(v)) {
      result.bogus_angle = i;
      return result;
    }
    phase[i] = v;
  }
  return result;
}
