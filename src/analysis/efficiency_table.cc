#include "analysis/efficiency_table.h"

#include <cmath>

#include "analysis/phase_center.h"
#include "analysis/strips.h"
#include "pattern/core_math.h"

efficiency_fault efficiency_at(const strip_table& strips, const grid& mean_amplitude,
                               double dish_diameter, double feed_diameter,
                               double half_angle, efficiency_row& row) {
  const int whole = static_cast<int>(half_angle);
  const double w = strips.total_power;
  const double t = core_math::tan(half_angle / (2 * DEG_PER_RAD));
  row.fd_ratio = 1 / (4 * t);
  const double beta = core_math::atan2(feed_diameter, 2 * dish_diameter * row.fd_ratio);
  const int blocked = static_cast<int>(beta * DEG_PER_RAD);
  double sum_a = 0, sum_p = 0, sum_a_open = 0, sum_b_open = 0;
  for (int l = 1; l <= whole; ++l) {
    sum_a += strips.aperture[l];
    sum_p += strips.power[l];
    if (l > blocked) {
      sum_a_open += strips.aperture[l];
      sum_b_open += strips.inphase[l];
    }
  }
  sum_a /= DEG_PER_RAD;
  sum_p /= DEG_PER_RAD;
  sum_a_open /= DEG_PER_RAD;
  sum_b_open /= DEG_PER_RAD;
  const double c = 2 / (t * t);
  if (!(mean_amplitude[whole] > 0)) return efficiency_fault::zero_edge;
  row.edge_db = 20 * core_math::log10(mean_amplitude[whole]);
  const double x = c * sum_a * sum_a / w;
  row.illum = c * sum_a * sum_a / sum_p;
  row.spill = x / row.illum;
  row.no_phase = c * sum_a_open * sum_a_open / w;
  row.block = row.no_phase / (row.illum * row.spill);
  row.with_phase = c * sum_b_open * sum_b_open / w;
  const double values[] = {row.fd_ratio, row.edge_db, row.no_phase, row.illum,
                           row.spill,    row.block,   row.with_phase};
  for (double value : values) {
    if (!std::isfinite(value)) return efficiency_fault::not_finite;
  }
  return efficiency_fault::none;
}

efficiency_result compute_efficiency_table(const grid& mean_amplitude,
                                           const grid& inphase_amplitude,
                                           double dish_diameter, double feed_diameter,
                                           efficiency_table& table) {
  strip_table strips;
  compute_strips(mean_amplitude, inphase_amplitude, strips);
  for (int k = 0; k <= LAST_HALF_ANGLE; ++k) {
    table.fd_ratio[k] = table.edge_db[k] = table.no_phase[k] = table.illum[k] =
        table.spill[k] = table.block[k] = table.with_phase[k] = 0.0;
  }
  // A zero edge anywhere ends the table before a result that is not finite
  // at a lower half-angle is looked at.
  efficiency_result first_not_finite;
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    efficiency_row row;
    const efficiency_fault fault =
        efficiency_at(strips, mean_amplitude, dish_diameter, feed_diameter, k, row);
    if (fault == efficiency_fault::zero_edge) return {fault, k};
    if (fault == efficiency_fault::not_finite &&
        first_not_finite.fault == efficiency_fault::none) {
      first_not_finite = {fault, k};
    }
    table.fd_ratio[k] = row.fd_ratio;
    table.edge_db[k] = row.edge_db;
    table.no_phase[k] = row.no_phase;
    table.illum[k] = row.illum;
    table.spill[k] = row.spill;
    table.block[k] = row.block;
    table.with_phase[k] = row.with_phase;
  }
  return first_not_finite;
}

shift_efficiency compute_shift_efficiency(const grid& mean_amplitude,
                                          const grid& inphase_amplitude,
                                          double half_angle) {
  shift_efficiency step;
  const int whole = static_cast<int>(half_angle);
  strip_table strips;
  compute_strips(mean_amplitude, inphase_amplitude, strips);
  const double t = core_math::tan(half_angle / (2 * DEG_PER_RAD));
  step.fd_ratio = 1 / (4 * t);
  double sum_b = 0;
  for (int i = 1; i <= whole; ++i) sum_b += strips.inphase[i];
  sum_b /= DEG_PER_RAD;
  if (!(mean_amplitude[whole] > 0)) {
    step.fault = efficiency_fault::zero_edge;
    return step;
  }
  const double c = 2 / (t * t);
  step.efficiency = c * sum_b * sum_b / strips.total_power;
  if (!std::isfinite(step.efficiency) || !std::isfinite(step.fd_ratio)) {
    step.fault = efficiency_fault::not_finite;
  }
  return step;
}

sweep_result compute_displacement_sweep(const grid& e_power, const grid& h_power,
                                        const grid& e_phase, const grid& h_phase,
                                        grid& e_error, grid& h_error, double half_angle,
                                        int largest_shift) {
  sweep_result sweep;
  const int whole = static_cast<int>(half_angle);
  grid mean, inphase;
  combine_planes(e_power, h_power, e_error, h_error, mean, inphase);
  strip_table strips;
  compute_strips(mean, inphase, strips);
  const double t = core_math::tan(half_angle / (2 * DEG_PER_RAD));
  sweep.fd_ratio = 1 / (4 * t);
  const double c = 2 / (t * t);
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    const double shift = (2 * s * 0.01 - 1) * largest_shift;
    phase_error_for_shift(e_phase, h_phase, shift, e_error, h_error);
    for (int i = 0; i <= whole; ++i) {
      const double r = (e_power[i] * core_math::cos(e_error[i]) + h_power[i] * core_math::cos(h_error[i])) * 0.5;
      inphase[i] = r >= 0 ? std::sqrt(r) : -std::sqrt(-r);
    }
    compute_inphase_strips(inphase, whole, strips);
    double sum_b = 0;
    for (int i = 1; i <= whole; ++i) sum_b += strips.inphase[i];
    sum_b /= DEG_PER_RAD;
    if (!(mean[whole] > 0)) {
      sweep.fault = efficiency_fault::zero_edge;
      sweep.fault_step = s;
      return sweep;
    }
    sweep.shift[s] = shift;
    sweep.efficiency[s] = c * sum_b * sum_b / strips.total_power;
    if (!std::isfinite(sweep.efficiency[s]) || !std::isfinite(sweep.fd_ratio)) {
      sweep.fault = efficiency_fault::not_finite;
      sweep.fault_step = s;
      return sweep;
    }
  }
  return sweep;
}
