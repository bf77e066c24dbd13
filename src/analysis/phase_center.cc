// Edge taper, phase-centre estimate, phase error for a shift, combined pattern.
#include <cmath>
#include <iomanip>
#include <iostream>

#include "run/analysis_record.h"
#include "run/console_number.h"

namespace {

/// The -10 dB level as relative power.
const double EDGE_LEVEL = std::pow(10.0, -10 * 0.1);

/// Last index of the leading run of angles whose power is above the -10 dB
/// level; 0 when there is no such run. Never reads past index 180.
int edge_index(const double (&power)[GRID_SIZE]) {
  int edge = 0;
  for (int i = 0; i < GRID_SIZE && power[i] > EDGE_LEVEL; ++i) edge = i;
  return edge;
}

/// Prints the estimate line of one plane and returns the estimate: the phase
/// at the edge over the path phase of a unit shift there. With no edge off
/// boresight the divisor is 0; that, or a result that is not finite, gives
/// 0, with a line that says why.
double plane_estimate(const char* plane, const double (&power)[GRID_SIZE],
                      const double (&phase)[GRID_SIZE], int edge) {
  double estimate = (phase[edge] - phase[0]) /
                    ((1 - std::cos(edge / DEG_PER_RAD)) * 2 * PI_APPROX);
  const bool usable = std::isfinite(estimate);
  if (!usable) estimate = 0.0;
  std::cout << ' ' << plane << " estimated phase center is " << std::fixed
            << std::setprecision(3) << fixed_number{estimate}
            << " wavelengths toward dish"
            << "\n";
  if (!usable) {
    std::cout << ' ' << plane;
    if (!(power[0] > EDGE_LEVEL)) {
      std::cout << " power is not above -10 dB even at boresight";
    } else if (edge == 0) {
      std::cout << " power falls to -10 dB within 1 degree of boresight";
    } else {
      std::cout << " phases give no finite estimate";
    }
    std::cout << ": no estimate, 0 is used." << "\n";
  }
  return estimate;
}

}  // namespace

void analysis_record::estimate_phase_center() {
  const int e = edge_index(e_power);
  std::cout << "E-plane 10 dB edge taper is at " << e << " degrees half-angle"
            << "\n";
  const int h = edge_index(h_power);
  std::cout << "H-plane 10 dB edge taper is at " << h << " degrees half-angle"
            << "\n";
  const double pc_e = plane_estimate("E-plane", e_power, e_phase, e);
  const double pc_h = plane_estimate("H-plane", h_power, h_phase, h);
  std::cout << " Negative phase center is inside feed aperture." << "\n";
  phase_center = (pc_e + pc_h) * 0.5;
}

void analysis_record::apply_phase_center_shift(double shift) {
  // 1 - cos of each angle, worked out once: the sweep calls this 101 times.
  static const struct path_factors {
    path_factors() {
      for (int i = 0; i <= 100; ++i) value[i] = 1 - std::cos(i / DEG_PER_RAD);
    }
    double value[101];
  } factor;
  const double ref = e_phase[0];
  for (int i = 0; i <= 100; ++i) {
    const double path = factor.value[i] * (shift * 2 * PI_APPROX);
    e_phase_error[i] = (e_phase[i] - path) - ref;
    h_phase_error[i] = (h_phase[i] - path) - ref;
  }
}

void analysis_record::combine_planes() {
  for (int i = 0; i < GRID_SIZE; ++i) {
    mean_amplitude[i] = std::sqrt((e_power[i] + h_power[i]) * 0.5);
    const double r = (e_power[i] * std::cos(e_phase_error[i]) +
                      h_power[i] * std::cos(h_phase_error[i])) *
                     0.5;
    inphase_amplitude[i] = r >= 0 ? std::sqrt(r) : -std::sqrt(-r);
  }
}
