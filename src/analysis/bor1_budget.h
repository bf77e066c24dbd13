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
  double two_cot_squared = 0;    ///< 1 / int_0^t0 tan^2(theta/2) / sin, about 2 cot^2(t0/2)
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
///   spillover    = int_0^t0 (|E_E|^2+|E_H|^2) sin / int_0^pi (same), by
///                  bor1_power_integral
///   polarization = int_0^t0 |CO|^2 sin / int_0^t0 (|CO|^2+|XP|^2) sin
///   illumination = (int_0^t0 |CO| tan(theta/2))^2 / int_0^t0 |CO|^2 sin
///                  / int_0^t0 tan^2(theta/2) / sin (the last 1 / (2
///                  cot^2(t0/2)) in closed form, here by the same rule)
///   phase        = |int_0^t0 CO tan(theta/2)|^2 / (int_0^t0 |CO| tan)^2
///   blockage     = (1 - int_0^tb |CO| tan / int_0^t0 |CO| tan)^2, 0 when
///                  tb >= t0, with tb the half-angle of the feed's shadow
/// the fields' integrals by Simpson's rule on the grid (the 3/8 rule for an
/// odd count, a straight piece for the fraction of a degree beyond the
/// last; Abramowitz and Stegun, Handbook of Mathematical Functions, 25.4.5
/// and 25.4.13; within 0.005 points of the closed forms of cos^q feeds, as
/// the tests check), each to its exact upper angle, as sums of the fields
/// against the weights of `weights` (bor1_weights_for the dish), in one
/// pass. With positive weights, Cauchy and Schwarz keep the polarization,
/// the illumination and the phase at or below 1 whatever the fields.
bor1_budget compute_bor1_budget(const std::complex<double>* e_field,
                                const std::complex<double>* h_field,
                                const bor1_weights& weights, double spillover);

/// The parts of the spillover efficiency (the first line of the budget
/// above) that do not change with the dish, for a feed whose planes have
/// the powers `e_power`, `h_power` on the 1-degree grid: P_E + P_H into
/// `both` and the integral of (P_E + P_H) sin theta over 0..180 degrees
/// into `total`, and (when given) the integral over 0..i degrees at each
/// whole degree i into `cumulative`, each term as bor1_power_integral sums
/// it. A dish of t0 spills bor1_power_integral(both, t0, cumulative) / total.
void bor1_spillover_parts(const grid& e_power, const grid& h_power, grid& both,
                          double& total, grid* cumulative = nullptr);
/// The integral of P sin(theta) over 0..`upper` degrees for the power P
/// (0 or more) on the grid, degree by degree, each degree counted once in
/// the rim's integral and in the sphere's, so that a dish never catches
/// more than the feed radiates. A degree where log P and its neighbours are
/// smooth takes the exponential of the cubic through the four values of
/// log P (exact for a Gaussian beam: a narrow feed keeps its accuracy); else
/// where P sin and its neighbours are smooth (within a factor of 2 of each
/// other) the cubic through the four, integrated over its middle degree
/// (weights -1, 13, 13, -1 over 24; Lagrange interpolation as in
/// Abramowitz and Stegun, Handbook of Mathematical Functions, chapter 25;
/// fourth order); a step (a change ten times its neighbours') is a straight
/// line in dB, integrated exactly, so that it stays in its degree and is
/// not smeared across its neighbours; anything else (a fall to a null) a
/// straight line in power. For cos^q feeds (q 1 to 10, and 150 and 600)
/// the spillover is within 0.01 points of 1 - cos^(q+1) t0 at half-angles
/// 1 to 90 degrees (1 to 30 for the narrow ones; the tests check it).
/// `cumulative`, from bor1_spillover_parts of the same power (its entries
/// up to the whole degree of `upper` at least), gives the whole degrees'
/// sum at once (the same bits).
double bor1_power_integral(const grid& power, double upper, const double* cumulative = nullptr);

/// The half-angle (degrees) of the rays from the focus that a central disc
/// of `feed_diameter` takes out of the aperture of a dish of
/// `dish_diameter` (same units) and `half_angle` degrees: a ray at theta
/// meets the paraboloid at the radius 2 f tan(theta/2), and D = 4 f
/// tan(t0/2), so tb = 2 atan((d/D) tan(t0/2)).
double blocked_half_angle(double dish_diameter, double feed_diameter, double half_angle);

#endif  // PARABEFF_ANALYSIS_BOR1_BUDGET_H_
