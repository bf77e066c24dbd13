// Dish efficiency and its factors against the dish half-angle.
#ifndef PARABEFF_ANALYSIS_EFFICIENCY_TABLE_H_
#define PARABEFF_ANALYSIS_EFFICIENCY_TABLE_H_

#include "base/failure.h"
#include "pattern/grid.h"

/// First and last half-angle of the table, degrees.
constexpr int FIRST_HALF_ANGLE = 20;
constexpr int LAST_HALF_ANGLE = 90;

/// The efficiency table, indexed by the half-angle in whole degrees: filled
/// for 20..90, 0 below.
struct efficiency_table {
  double fd_ratio[HALF_ANGLE_SIZE];    ///< f/D = 1 / (4 tan(k/2))
  double edge_db[HALF_ANGLE_SIZE];     ///< combined level at the rim, dB
  double no_phase[HALF_ANGLE_SIZE];    ///< TOTAL: without phase error
  double illum[HALF_ANGLE_SIZE];       ///< illumination efficiency
  double spill[HALF_ANGLE_SIZE];       ///< spillover efficiency
  double block[HALF_ANGLE_SIZE];       ///< feed-blockage efficiency
  double with_phase[HALF_ANGLE_SIZE];  ///< Phase: TOTAL with phase error
};

/// What can stop a row, a table or a sweep step: a failure with the code
/// zero_edge (the combined amplitude at the rim is not above 0, so it has no
/// log) or not_finite (a result is not a finite number), `at` the dish's
/// half-angle in degrees.
failure efficiency_failure(failure_code code, double half_angle);

/// One row of the table, at any half-angle.
struct efficiency_row {
  double fd_ratio = 0, edge_db = 0, no_phase = 0, illum = 0, spill = 0, block = 0,
         with_phase = 0;
};

struct strip_table;

/// The row of a dish of `half_angle` degrees (above 0, at most 180) from
/// the strips of the combined pattern and the pattern itself: the strips up
/// to its whole degrees, then the strip cut at the half-angle, counted with
/// the width that is left and the values at its own middle (interpolated on
/// the grid), so that the row is continuous in the half-angle; the edge at
/// the exact half-angle, f/D from it. The blocked strips are whole degrees,
/// as in the table. At a whole half-angle it is the row of the table, to the
/// bit. `inphase_amplitude` is read at the whole degree above the
/// half-angle.
result<efficiency_row> efficiency_at(const strip_table& strips, const grid& mean_amplitude,
                                     const grid& inphase_amplitude, double dish_diameter,
                                     double feed_diameter, double half_angle);

/// The row's efficiency with phase error alone, efficiency_at(...).with_phase
/// to the last bit, with none of its checks: for a caller that knows the
/// row holds (its faults depend on the mean amplitude, not on the in-phase).
double with_phase_at(const strip_table& strips, const grid& inphase_amplitude,
                     double dish_diameter, double feed_diameter, double half_angle);

/// The table for half-angles 20..90 from the combined pattern, for a dish of
/// `dish_diameter` and a feed (or support) of `feed_diameter` wavelengths.
/// At half-angle k the feed's radius is seen under beta = atan2(feed, 2 dish
/// f/D); the strips up to beta (whole degrees) are blocked and left out of
/// TOTAL and Phase. A zero edge at any row is the failure; else the first
/// row that is not finite.
result<efficiency_table> compute_efficiency_table(const grid& mean_amplitude,
                                                  const grid& inphase_amplitude,
                                                  double dish_diameter, double feed_diameter);

/// One step of the displacement sweep: the efficiency with phase error of a
/// dish of `half_angle` degrees (above 0, at most 180), no strips blocked,
/// the strips up to its whole degrees, f/D from the exact half-angle.
struct shift_efficiency {
  double efficiency = 0;
  double fd_ratio = 0;
};
result<shift_efficiency> compute_shift_efficiency(const grid& mean_amplitude,
                                                  const grid& inphase_amplitude,
                                                  double half_angle);

/// The feed shift of step `step` (0..100) of a sweep out to
/// `largest_shift` wavelengths either way: (2 step / 100 - 1) largest_shift.
inline double sweep_shift(int step, double largest_shift) {
  return (2 * step * 0.01 - 1) * largest_shift;
}

/// The displacement sweep of a dish of `half_angle` degrees: step s
/// (0..100) shifts the feed by (2 s / 100 - 1) x `largest_shift`
/// wavelengths. Each step gives what phase_error_for_shift, combine_planes
/// and compute_shift_efficiency give, to the last bit; only what moves with
/// the shift is worked out again (the in-phase amplitude up to the
/// half-angle or LAST_PHASE_ERROR degrees, whichever is less; the power and
/// its strips do not move).
struct sweep_result {
  double shift[SWEEP_SIZE] = {};
  double efficiency[SWEEP_SIZE] = {};
  double fd_ratio = 0;
};

/// Stops at the first step with a fault: its failure has the step (`step`).
result<sweep_result> compute_displacement_sweep(const grid& e_power, const grid& h_power,
                                                const grid& e_phase, const grid& h_phase,
                                                double half_angle, int largest_shift);

#endif  // PARABEFF_ANALYSIS_EFFICIENCY_TABLE_H_
