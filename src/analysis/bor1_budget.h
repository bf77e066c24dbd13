// The BOR1 factorisation of the aperture efficiency from the E-plane and
// H-plane fields: spillover, polarization, illumination and phase.
#ifndef PARABEFF_ANALYSIS_BOR1_BUDGET_H_
#define PARABEFF_ANALYSIS_BOR1_BUDGET_H_

#include <complex>

#include "pattern/grid.h"

/// The factors of one dish, as fractions.
struct bor1_budget {
  double spillover = 0;
  double polarization = 0;
  double illumination = 0;
  double phase = 0;
  double blockage = 1;
  double surface = 1;   ///< Ruze's factor of the dish's surface
  double aperture = 0;  ///< the product of them all
};

/// The weights of the budget's integrals for one dish: the integral of f
/// sin(theta) over 0..t0 is the sum of sin_weight[i] f[i] over the grid,
/// the same with tan(theta/2) (tan_weight), and over 0..tb (blocked_tan_
/// weight, zero without blockage); worked out once for many feed shifts.
struct bor1_weights {
  int last = 0;  ///< the last grid entry a sum takes: the whole degree above t0
  double sin_weight[GRID_SIZE] = {};
  double tan_weight[GRID_SIZE] = {};
  double blocked_tan_weight[GRID_SIZE] = {};
  bool blocked = false;          ///< tb < t0: the blockage factor is not 0
  double two_cot_squared = 0;    ///< 2 cot^2(t0/2)
};
/// The weights for a dish of `half_angle` degrees (above 0, at most 100)
/// whose feed's shadow is `blocked_half_angle` degrees.
bor1_weights bor1_weights_for(double half_angle, double blocked_half_angle);

/// The budget of a dish of `half_angle` degrees (above 0, at most 100) for
/// a feed whose planes have the complex co-polar fields E_E = `e_field` and
/// E_H = `h_field` (amplitude and phase error, on the 1-degree grid, entries
/// 0 up to the whole degree above the half-angle) and the spillover
/// efficiency `spillover` (bor1_spillover_parts). With CO = (E_E + E_H)/2 and
/// XP = (E_E - E_H)/2 (the cross-polar field in the 45-degree plane):
///   spillover    = int_0^t0 (|E_E|^2+|E_H|^2) sin / int_0^pi (same)
///   polarization = int_0^t0 |CO|^2 sin / int_0^t0 (|CO|^2+|XP|^2) sin
///   illumination = 2 cot^2(t0/2) (int_0^t0 |CO| tan(theta/2))^2
///                  / int_0^t0 |CO|^2 sin
///   phase        = |int_0^t0 CO tan(theta/2)|^2 / (int_0^t0 |CO| tan)^2
///   blockage     = (1 - int_0^tb |CO| tan / int_0^t0 |CO| tan)^2, 0 when
///                  tb >= t0, with tb the half-angle of the feed's shadow
/// integrated by Simpson's rule on the grid (the 3/8 rule for an odd count,
/// a straight piece for the fraction of a degree beyond the last), each
/// integral to its exact upper angle, as sums of the fields against the
/// weights of `weights` (bor1_weights_for the dish), in one pass.
bor1_budget compute_bor1_budget(const std::complex<double>* e_field,
                                const std::complex<double>* h_field,
                                const bor1_weights& weights, double spillover);

/// The parts of the spillover efficiency (the first line of the budget
/// above) that do not change with the dish, for a feed whose planes have
/// the powers `e_power`, `h_power` on the 1-degree grid: (P_E + P_H) sin
/// theta into `both_sin` and its integral over 0..180 degrees into `total`.
/// A dish of t0 spills bor1_integral(both_sin, t0) / total.
void bor1_spillover_parts(const grid& e_power, const grid& h_power, grid& both_sin,
                          double& total);
/// The integral of `f` over 0..`upper` degrees as the budget integrates.
double bor1_integral(const grid& f, double upper);

/// The half-angle (degrees) of the rays from the focus that a central disc
/// of `feed_diameter` takes out of the aperture of a dish of
/// `dish_diameter` (same units) and `half_angle` degrees: a ray at theta
/// meets the paraboloid at the radius 2 f tan(theta/2), and D = 4 f
/// tan(t0/2), so tb = 2 atan((d/D) tan(t0/2)).
double blocked_half_angle(double dish_diameter, double feed_diameter, double half_angle);

#endif  // PARABEFF_ANALYSIS_BOR1_BUDGET_H_
