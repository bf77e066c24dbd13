/*
 * Integrates samples taken at whole degrees over the polar angle and turns the integrals into the
 * factors of the BOR1 budget. The quadrature stands here twice: integrate sums a grid directly,
 * for the spillover, and add_weights spells the same rule out as one weight per sample, so that
 * compute_bor1_budget needs a single pass over the fields. A change to one has to be made in the
 * other, or the factors would rest on different integrals.
 */
#include "analysis/bor1_budget.h"
#include "pattern/grid.h"
#include "pattern/core_math.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double STEP = PI / 180;  ///< one degree, radians

/// The integral of f over 0..`upper` degrees, f sampled at whole degrees
/// (f[i] at i degrees, up to the whole degree at or above `upper`).
template <typename T>
T integrate(const T* f, double upper) {
  const int whole = static_cast<int>(upper);
  T sum = T();
  int n = whole;  // intervals integrated by Simpson's rules
  if (n == 1) {
    sum = (f[0] + f[1]) * (STEP / 2);
  } else if (n >= 2) {
    // Simpson's 1/3 rule needs an even number of intervals, so an odd count leaves its last three
    // to the 3/8 rule: of 45 intervals, 42 go here and 3 below.
    int simpson = n % 2 == 0 ? n : n - 3;
    T s = f[0] + f[simpson];
    for (int i = 1; i < simpson; ++i) s += f[i] * (i % 2 ? 4.0 : 2.0);
    sum = s * (STEP / 3);
    if (simpson != n) {
      sum += (f[simpson] + 3.0 * f[simpson + 1] + 3.0 * f[simpson + 2] + f[simpson + 3]) *
             (3 * STEP / 8);
    }
  }
  const double fraction = upper - whole;
  // The test also keeps f[whole + 1] unread at a whole upper angle, so an integral to 180 stays
  // inside the grid. At 60.5 the end value is the mean of f[60] and f[61].
  if (fraction > 0) {
    const T end = f[whole] + (f[whole + 1] - f[whole]) * fraction;
    sum += (f[whole] + end) * (fraction * STEP / 2);
  }
  return sum;
}

/// sin(theta) and tan(theta/2) at whole degrees (tan taken as 0 at 180,
/// where no dish reaches), worked out once.
struct grid_geometry {
  grid_geometry() {
    for (int i = 0; i < GRID_SIZE; ++i) {
      sin_full[i] = core_math::sin(i * STEP);
      tan_half[i] = i < 180 ? core_math::tan(i * STEP / 2) : 0.0;
    }
  }
  double sin_full[GRID_SIZE];
  double tan_half[GRID_SIZE];
};

}  // namespace

void bor1_spillover_parts(const grid& e_power, const grid& h_power, grid& both_sin,
                          double& total) {
  static const grid_geometry geometry;
  for (int i = 0; i < GRID_SIZE; ++i) {
    both_sin[i] = (e_power[i] + h_power[i]) * geometry.sin_full[i];
  }
  total = integrate(both_sin, 180.0);
}

double bor1_integral(const grid& f, double upper) { return integrate(f, upper); }

namespace {

/// Adds to `w` the weights that make sum w[i] f[i] the integral that
/// `integrate` gives of f over 0..`upper` degrees, each term as it has it.
void add_weights(double upper, double* w) {
  const int whole = static_cast<int>(upper);
  const int n = whole;
  if (n == 1) {
    w[0] += STEP / 2;
    w[1] += STEP / 2;
  } else if (n >= 2) {
    // The two rules meet at w[simpson], which collects a share from both: with 5 intervals w[2]
    // gets STEP / 3 and then 3 STEP / 8. Hence the terms are added, and w must start at zero.
    const int simpson = n % 2 == 0 ? n : n - 3;
    w[0] += STEP / 3;
    w[simpson] += STEP / 3;
    for (int i = 1; i < simpson; ++i) w[i] += (i % 2 ? 4.0 : 2.0) * (STEP / 3);
    if (simpson != n) {
      const double e = 3 * STEP / 8;
      w[simpson] += e;
      w[simpson + 1] += 3 * e;
      w[simpson + 2] += 3 * e;
      w[simpson + 3] += e;
    }
  }
  const double fraction = upper - whole;
  if (fraction > 0) {
    // (f[whole] + f[whole] + (f[whole + 1] - f[whole]) fraction) fraction / 2
    const double half = fraction * STEP / 2;
    w[whole] += (2 - fraction) * half;
    w[whole + 1] += fraction * half;
  }
}

}  // namespace

bor1_weights bor1_weights_for(double half_angle, double blocked_half_angle) {
  static const grid_geometry geometry;
  bor1_weights weights;
  weights.last = std::min(static_cast<int>(half_angle) + 1, GRID_SIZE - 1);
  // One entry more than the grid, so that w[whole + 1] exists even when whole is the last grid
  // index.
  double w[GRID_SIZE + 1] = {};
  add_weights(half_angle, w);
  for (int i = 0; i <= weights.last; ++i) {
    weights.sin_weight[i] = w[i] * geometry.sin_full[i];
    weights.tan_weight[i] = w[i] * geometry.tan_half[i];
  }
  // Also true without any shadow: the blocked weights then stay zero and the blockage factor comes
  // out as 1.
  weights.blocked = blocked_half_angle < half_angle;
  if (weights.blocked && blocked_half_angle > 0) {
    double wb[GRID_SIZE + 1] = {};
    add_weights(blocked_half_angle, wb);
    for (int i = 0; i <= weights.last; ++i) {
      weights.blocked_tan_weight[i] = wb[i] * geometry.tan_half[i];
    }
  }
  const double cot = 1 / core_math::tan(half_angle * STEP / 2);
  weights.two_cot_squared = 2 * cot * cot;
  return weights;
}

bor1_budget compute_bor1_budget(const std::complex<double>* e_field,
                                const std::complex<double>* h_field,
                                const bor1_weights& weights, double spillover) {
  double co_power = 0, cross_power = 0, co_amplitude = 0, blocked_amplitude = 0;
  double field_re = 0, field_im = 0;
  for (int i = 0; i <= weights.last; ++i) {
    const double co_re = (e_field[i].real() + h_field[i].real()) * 0.5;
    const double co_im = (e_field[i].imag() + h_field[i].imag()) * 0.5;
    const double xp_re = (e_field[i].real() - h_field[i].real()) * 0.5;
    const double xp_im = (e_field[i].imag() - h_field[i].imag()) * 0.5;
    const double co_norm = co_re * co_re + co_im * co_im;
    const double amplitude = std::sqrt(co_norm);
    co_power += weights.sin_weight[i] * co_norm;
    cross_power += weights.sin_weight[i] * (xp_re * xp_re + xp_im * xp_im);
    co_amplitude += weights.tan_weight[i] * amplitude;
    blocked_amplitude += weights.blocked_tan_weight[i] * amplitude;
    field_re += weights.tan_weight[i] * co_re;
    field_im += weights.tan_weight[i] * co_im;
  }
  bor1_budget budget;
  budget.spillover = spillover;
  budget.polarization = co_power / (co_power + cross_power);
  budget.illumination = weights.two_cot_squared * co_amplitude * co_amplitude / co_power;
  // At most 1 but for rounding, since the weights are not negative; it reaches 1 when the co-polar
  // field has the same phase at all angles that count.
  budget.phase = (field_re * field_re + field_im * field_im) / (co_amplitude * co_amplitude);
  double blockage = 0;
  if (weights.blocked) {
    // A shadow that takes a tenth of the amplitude integral leaves 0.9 of it, a factor of 0.81.
    const double open = 1 - blocked_amplitude / co_amplitude;
    blockage = open * open;
  }
  budget.blockage = blockage;
  // The surface factor is not in this product; dish_evaluator::figures multiplies it in
  // afterwards.
  budget.aperture = budget.spillover * budget.polarization * budget.illumination *
                    budget.phase * blockage;
  return budget;
}

double blocked_half_angle(double dish_diameter, double feed_diameter, double half_angle) {
  if (!(feed_diameter > 0)) return 0;
  // A feed a tenth of the dish's diameter, at a half-angle of 90 degrees, gives 2 atan(0.1), about
  // 11.4 degrees.
  return 2 * core_math::atan(feed_diameter / dish_diameter *
                             core_math::tan(half_angle * STEP / 2)) / STEP;
}
