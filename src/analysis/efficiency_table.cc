#include "analysis/efficiency_table.h"

#include <cmath>

#include "analysis/strips.h"

efficiency_result compute_efficiency_table(const grid& mean_amplitude,
                                           const grid& inphase_amplitude,
                                           double dish_diameter, double feed_diameter,
                                           efficiency_table& table) {
  strip_table strips;
  compute_strips(mean_amplitude, inphase_amplitude, strips);
  const double w = strips.total_power;
  for (int k = 0; k <= LAST_HALF_ANGLE; ++k) {
    table.fd_ratio[k] = table.edge_db[k] = table.no_phase[k] = table.illum[k] =
        table.spill[k] = table.block[k] = table.with_phase[k] = 0.0;
  }
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    const double t = std::tan(k / (2 * DEG_PER_RAD));
    table.fd_ratio[k] = 1 / (4 * t);
    const double beta = std::atan2(feed_diameter, 2 * dish_diameter * table.fd_ratio[k]);
    const int blocked = static_cast<int>(beta * DEG_PER_RAD);
    double sum_a = 0, sum_p = 0, sum_a_open = 0, sum_b_open = 0;
    for (int l = 1; l <= k; ++l) {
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
    if (!(mean_amplitude[k] > 0)) return {efficiency_fault::zero_edge, k};
    table.edge_db[k] = 20 * std::log10(mean_amplitude[k]);
    const double x = c * sum_a * sum_a / w;
    table.illum[k] = c * sum_a * sum_a / sum_p;
    table.spill[k] = x / table.illum[k];
    table.no_phase[k] = c * sum_a_open * sum_a_open / w;
    table.block[k] = table.no_phase[k] / (table.illum[k] * table.spill[k]);
    table.with_phase[k] = c * sum_b_open * sum_b_open / w;
  }
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    const double row[] = {table.fd_ratio[k], table.edge_db[k], table.no_phase[k],
                          table.illum[k],    table.spill[k],   table.block[k],
                          table.with_phase[k]};
    for (double value : row) {
      if (!std::isfinite(value)) return {efficiency_fault::not_finite, k};
    }
  }
  return {};
}

shift_efficiency compute_shift_efficiency(const grid& mean_amplitude,
                                          const grid& inphase_amplitude,
                                          double half_angle) {
  shift_efficiency step;
  const int whole = static_cast<int>(half_angle);
  strip_table strips;
  compute_strips(mean_amplitude, inphase_amplitude, strips);
  const double t = std::tan(half_angle / (2 * DEG_PER_RAD));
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
