// Carrying the raw points of the latest pattern file onto the 1-degree grid.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "pattern/spline.h"
#include "run/analysis_record.h"

namespace {

[[noreturn]] void bogus_interpolation(int angle) {
  std::cout << std::flush;
  std::cerr << " Bogus interpolation at " << angle << "degrees" << "\n";
  std::exit(1);
}

}  // namespace

// A power below -0.1 (or infinite) ends the run with its message; a smaller
// negative value, or one that is not a number, becomes 1e-6; 0 stays 0.
void analysis_record::resample_power() {
  const int n = point_count - 1;
  spline(raw_angle, raw_power, n, spline_y2);
  double* power = files_read == 1 ? e_power : h_power;
  for (int i = 0; i <= 180; ++i) {
    double v;
    splint(raw_angle, raw_power, spline_y2, n, static_cast<double>(i), v);
    if (!(v >= 0)) {
      if (std::fabs(v) >= 0.1) bogus_interpolation(i);
      v = 1e-6;
    } else if (std::isinf(v)) {
      bogus_interpolation(i);
    }
    power[i] = v;
  }
}

// The phase is stored as interpolated; a value that is not finite (from
// points too close together for the spline) ends the run like a bogus power.
void analysis_record::resample_phase() {
  const int n = point_count - 1;
  spline(raw_angle, raw_phase, n, spline_y2);
  double* phase = files_read == 1 ? e_phase : h_phase;
  for (int i = 0; i <= 180; ++i) {
    double v;
    splint(raw_angle, raw_phase, spline_y2, n, static_cast<double>(i), v);
    if (!std::isfinite(v)) bogus_interpolation(i);
    phase[i] = v;
  }
}
