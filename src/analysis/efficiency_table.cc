#include "analysis/efficiency_table.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/phase_center.h"
#include "analysis/strips.h"
#include "pattern/core_math.h"

namespace {

/// The four strip sums of a row: up to the half-angle's whole degrees, and
/// those of them past the blocked strips, in the order of the strips.
struct strip_sums {
  double aperture = 0, power = 0, aperture_open = 0, inphase_open = 0;
};

/// The blocked strips of a dish of `half_angle` degrees, and its f/D.
int blocked_strips(double dish_diameter, double feed_diameter, double half_angle,
                   double& t, double& fd_ratio) {
  t = core_math::tan(half_angle / (2 * DEG_PER_RAD));
  fd_ratio = 1 / (4 * t);
  const double beta = core_math::atan2(feed_diameter, 2 * dish_diameter * fd_ratio);
  return static_cast<int>(beta * DEG_PER_RAD);
}

/// The in-phase strips' sum past the `blocked` ones up to `half_angle`
/// degrees: the whole strips in order, then the strip the rim cuts with its
/// width, its value taken at its middle (between the grid's entries).
double open_inphase_sum(const strip_table& strips, const grid& inphase_amplitude, int blocked,
                        double half_angle) {
  const int whole = static_cast<int>(half_angle);
  double sum = 0;
  for (int l = std::max(blocked, 0) + 1; l <= whole; ++l) sum += strips.inphase[l];
  const double width = half_angle - whole;
  if (width > 0 && whole < GRID_SIZE - 1 && whole + 1 > blocked) {
    const double middle = (whole + 0.5 * width) / DEG_PER_RAD;
    const double tan_half = core_math::tan(0.5 * middle);
    const double q = inphase_amplitude[whole] +
                     (inphase_amplitude[whole + 1] - inphase_amplitude[whole]) * (0.5 * width);
    sum += width * tan_half * q;
  }
  return sum;
}

/// The efficiency with phase error c B^2 / W of the in-phase strips' sum
/// past the blocked ones (`inphase_open`, degrees), c = 2 / t^2.
double phase_efficiency(double inphase_open, double t, double total_power) {
  const double sum_b_open = inphase_open / DEG_PER_RAD;
  const double c = 2 / (t * t);
  return c * sum_b_open * sum_b_open / total_power;
}

/// Fills the row from its sums; `edge` is the combined amplitude at the
/// rim. Returns the code of a fault, if any: zero_edge or not_finite.
std::optional<failure_code> row_from_sums(const strip_table& strips, double edge, double t,
                           strip_sums sums, efficiency_row& row) {
  const double w = strips.total_power;
  const double sum_a = sums.aperture / DEG_PER_RAD;
  const double sum_p = sums.power / DEG_PER_RAD;
  const double sum_a_open = sums.aperture_open / DEG_PER_RAD;
  const double c = 2 / (t * t);
  if (!(edge > 0)) return failure_code::zero_edge;
  row.edge_db = 20 * core_math::log10(edge);
  const double x = c * sum_a * sum_a / w;
  row.illum = c * sum_a * sum_a / sum_p;
  row.spill = x / row.illum;
  row.no_phase = c * sum_a_open * sum_a_open / w;
  row.block = row.no_phase / (row.illum * row.spill);
  row.with_phase = phase_efficiency(sums.inphase_open, t, w);
  const double values[] = {row.fd_ratio, row.edge_db, row.no_phase, row.illum,
                           row.spill,    row.block,   row.with_phase};
  for (double value : values) {
    if (!std::isfinite(value)) return failure_code::not_finite;
  }
  return std::nullopt;
}

}  // namespace

failure efficiency_failure(failure_code code, double half_angle) {
  failure why(code);
  why.at = half_angle;
  return why;
}

result<efficiency_row> efficiency_at(const strip_table& strips, const grid& mean_amplitude,
                                     const grid& inphase_amplitude, double dish_diameter,
                                     double feed_diameter, double half_angle) {
  efficiency_row row;
  const int whole = static_cast<int>(half_angle);
  double t;
  const int blocked =
      blocked_strips(dish_diameter, feed_diameter, half_angle, t, row.fd_ratio);
  strip_sums sums;
  for (int l = 1; l <= whole; ++l) {
    sums.aperture += strips.aperture[l];
    sums.power += strips.power[l];
    if (l > blocked) sums.aperture_open += strips.aperture[l];
  }
  sums.inphase_open = open_inphase_sum(strips, inphase_amplitude, blocked, half_angle);
  double edge = mean_amplitude[whole];
  const double width = half_angle - whole;  // of the cut strip past the whole degrees
  if (width > 0 && whole < GRID_SIZE - 1) {
    // The cut strip counts with its width, its values taken at its middle,
    // between the grid's entries on either side.
    auto at = [&](const grid& g, double fraction) {
      return g[whole] + (g[whole + 1] - g[whole]) * fraction;
    };
    const double middle = (whole + 0.5 * width) / DEG_PER_RAD;
    const double tan_half = core_math::tan(0.5 * middle);
    const double m = at(mean_amplitude, 0.5 * width);
    sums.aperture += width * tan_half * m;
    // Never more power than the whole strip it is cut from: where the
    // level falls steeply (a step) its middle's value would count more.
    sums.power += std::min(width * core_math::sin(middle) * m * m, strips.power[whole + 1]);
    if (whole + 1 > blocked) sums.aperture_open += width * tan_half * m;
    edge = at(mean_amplitude, width);
  }
  const std::optional<failure_code> fault = row_from_sums(strips, edge, t, sums, row);
  if (fault) return efficiency_failure(*fault, half_angle);
  return row;
}

double with_phase_at(const strip_table& strips, const grid& inphase_amplitude,
                     double dish_diameter, double feed_diameter, double half_angle) {
  double t, fd_ratio;
  const int blocked = blocked_strips(dish_diameter, feed_diameter, half_angle, t, fd_ratio);
  return phase_efficiency(open_inphase_sum(strips, inphase_amplitude, blocked, half_angle), t,
                          strips.total_power);
}

result<efficiency_table> compute_efficiency_table(const grid& mean_amplitude,
                                                  const grid& inphase_amplitude,
                                                  double dish_diameter, double feed_diameter) {
  efficiency_table table;
  const strip_table strips = compute_strips(mean_amplitude, inphase_amplitude);
  for (int k = 0; k <= LAST_HALF_ANGLE; ++k) {
    table.fd_ratio[k] = table.edge_db[k] = table.no_phase[k] = table.illum[k] =
        table.spill[k] = table.block[k] = table.with_phase[k] = 0.0;
  }
  // A zero edge anywhere ends the table before a result that is not finite
  // at a lower half-angle is looked at.
  // The sums of each row carry on from those of the row before, adding in
  // the same order as efficiency_at (so to the same bits); the open sums
  // start again where the blocked strips change.
  int first_not_finite = 0;  // the half-angle of the first, 0 for none
  strip_sums sums;
  int summed = 0;           // strips in sums.aperture and sums.power
  int open_from = -1;       // blocked strips of sums.*_open, -1: none yet
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    efficiency_row row;
    double t;
    const int blocked = blocked_strips(dish_diameter, feed_diameter, k, t, row.fd_ratio);
    for (; summed < k; ++summed) {
      sums.aperture += strips.aperture[summed + 1];
      sums.power += strips.power[summed + 1];
    }
    if (blocked != open_from) {
      sums.aperture_open = sums.inphase_open = 0;
      for (int l = blocked + 1; l <= k; ++l) {
        sums.aperture_open += strips.aperture[l];
        sums.inphase_open += strips.inphase[l];
      }
      open_from = blocked;
    } else if (k > blocked) {
      sums.aperture_open += strips.aperture[k];
      sums.inphase_open += strips.inphase[k];
    }
    const std::optional<failure_code> fault =
        row_from_sums(strips, mean_amplitude[k], t, sums, row);
    if (fault == failure_code::zero_edge) return efficiency_failure(*fault, k);
    if (fault == failure_code::not_finite && first_not_finite == 0) first_not_finite = k;
    table.fd_ratio[k] = row.fd_ratio;
    table.edge_db[k] = row.edge_db;
    table.no_phase[k] = row.no_phase;
    table.illum[k] = row.illum;
    table.spill[k] = row.spill;
    table.block[k] = row.block;
    table.with_phase[k] = row.with_phase;
  }
  if (first_not_finite != 0) {
    return efficiency_failure(failure_code::not_finite, first_not_finite);
  }
  return table;
}

result<shift_efficiency> compute_shift_efficiency(const grid& mean_amplitude,
                                                  const grid& inphase_amplitude,
                                                  double half_angle) {
  shift_efficiency step;
  const int whole = static_cast<int>(half_angle);
  const strip_table strips = compute_strips(mean_amplitude, inphase_amplitude);
  const double t = core_math::tan(half_angle / (2 * DEG_PER_RAD));
  step.fd_ratio = 1 / (4 * t);
  double sum_b = 0;
  for (int i = 1; i <= whole; ++i) sum_b += strips.inphase[i];
  sum_b /= DEG_PER_RAD;
  if (!(mean_amplitude[whole] > 0)) {
    return efficiency_failure(failure_code::zero_edge, half_angle);
  }
  const double c = 2 / (t * t);
  step.efficiency = c * sum_b * sum_b / strips.total_power;
  if (!std::isfinite(step.efficiency) || !std::isfinite(step.fd_ratio)) {
    return efficiency_failure(failure_code::not_finite, half_angle);
  }
  return step;
}

result<sweep_result> compute_displacement_sweep(const grid& e_power, const grid& h_power,
                                                const grid& e_phase, const grid& h_phase,
                                                double half_angle, int largest_shift) {
  sweep_result sweep;
  const int whole = static_cast<int>(half_angle);
  // Past LAST_PHASE_ERROR the phase errors are 0 whatever the shift.
  combined_pattern combined = combine_planes(e_power, h_power, phase_errors());
  const grid& mean = combined.mean_amplitude;
  grid& inphase = combined.inphase_amplitude;
  strip_table strips = compute_strips(mean, inphase);
  const double t = core_math::tan(half_angle / (2 * DEG_PER_RAD));
  sweep.fd_ratio = 1 / (4 * t);
  const double c = 2 / (t * t);
  // Past LAST_PHASE_ERROR the errors do not move with the shift, so the
  // in-phase amplitude there stays as combine_planes left it.
  const int moving = whole < LAST_PHASE_ERROR ? whole : LAST_PHASE_ERROR;
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    const double shift = sweep_shift(s, largest_shift);
    const phase_errors error = phase_error_for_shift(e_phase, h_phase, shift);
    combine_inphase(e_power, h_power, error.e, error.h, moving, inphase);
    compute_inphase_strips(inphase, whole, strips);
    double sum_b = 0;
    for (int i = 1; i <= whole; ++i) sum_b += strips.inphase[i];
    sum_b /= DEG_PER_RAD;
    auto fault_here = [&](failure_code code) {
      failure why = efficiency_failure(code, half_angle);
      why.step = s;
      return why;
    };
    if (!(mean[whole] > 0)) return fault_here(failure_code::zero_edge);
    sweep.shift[s] = shift;
    sweep.efficiency[s] = c * sum_b * sum_b / strips.total_power;
    if (!std::isfinite(sweep.efficiency[s]) || !std::isfinite(sweep.fd_ratio)) {
      return fault_here(failure_code::not_finite);
    }
  }
  return sweep;
}
