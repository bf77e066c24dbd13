#include "analysis/phase_center.h"
#include "pattern/core_math.h"

#include <cmath>

namespace {

/// The -10 dB level as relative power.
const double EDGE_LEVEL = core_math::exp10(-10 * 0.1);

/// Last index of the leading run of angles whose power is above the -10 dB
/// level; 0 when there is no such run. Never reads past index 180.
int edge_index(const grid& power) {
  int edge = 0;
  for (int i = 0; i < GRID_SIZE && power[i] > EDGE_LEVEL; ++i) edge = i;
  return edge;
}

/// With no edge off boresight the divisor is 0; that, or a result that is
/// not finite, gives 0 and the reason.
plane_estimate estimate_plane(const grid& power, const grid& phase) {
  plane_estimate plane;
  plane.edge = edge_index(power);
  const int edge = plane.edge;
  plane.estimate = (phase[edge] - phase[0]) /
                   ((1 - core_math::cos(edge / DEG_PER_RAD)) * 2 * PI_APPROX);
  if (!std::isfinite(plane.estimate)) {
    plane.estimate = 0.0;
    plane.usable = failure(!(power[0] > EDGE_LEVEL) ? failure_code::weak_boresight
                           : edge == 0              ? failure_code::edge_at_boresight
                                                    : failure_code::not_finite);
  }
  return plane;
}

/// 1 - cos of each angle 0..100, worked out once: the sweep shifts 101 times.
struct path_factors {
  path_factors() {
    for (int i = 0; i <= LAST_PHASE_ERROR; ++i) value[i] = 1 - core_math::cos(i / DEG_PER_RAD);
  }
  double value[LAST_PHASE_ERROR + 1];
};

}  // namespace

phase_center_estimate estimate_phase_center(const grid& e_power, const grid& e_phase,
                                            const grid& h_power, const grid& h_phase) {
  phase_center_estimate result;
  result.e_plane = estimate_plane(e_power, e_phase);
  result.h_plane = estimate_plane(h_power, h_phase);
  result.center = (result.e_plane.estimate + result.h_plane.estimate) * 0.5;
  return result;
}

phase_errors phase_error_for_shift(const grid& e_phase, const grid& h_phase, double shift) {
  static const path_factors factor;
  phase_errors error;
  const double ref = e_phase[0];
  for (int i = 0; i <= LAST_PHASE_ERROR; ++i) {
    const double path = factor.value[i] * (shift * 2 * PI_APPROX);
    error.e[i] = (e_phase[i] - path) - ref;
    error.h[i] = (h_phase[i] - path) - ref;
  }
  return error;
}

combined_pattern combine_planes(const grid& e_power, const grid& h_power,
                                const phase_errors& error) {
  combined_pattern combined;
  for (int i = 0; i < GRID_SIZE; ++i) {
    combined.mean_amplitude[i] = std::sqrt((e_power[i] + h_power[i]) * 0.5);
  }
  combine_inphase(e_power, h_power, error.e, error.h, GRID_SIZE - 1,
                  combined.inphase_amplitude);
  return combined;
}

void combine_inphase(const grid& e_power, const grid& h_power, const grid& e_error,
                     const grid& h_error, int last, grid& inphase_amplitude) {
  for (int i = 0; i <= last; ++i) {
    const double r = (e_power[i] * core_math::cos(e_error[i]) +
                      h_power[i] * core_math::cos(h_error[i])) *
                     0.5;
    inphase_amplitude[i] = r >= 0 ? std::sqrt(r) : -std::sqrt(-r);
  }
}
