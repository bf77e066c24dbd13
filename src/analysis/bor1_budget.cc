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

double bor1_spillover(const grid& e_power, const grid& h_power, double half_angle) {
  static const grid_geometry geometry;
  double both_sin[GRID_SIZE];
  for (int i = 0; i < GRID_SIZE; ++i) {
    both_sin[i] = (e_power[i] + h_power[i]) * geometry.sin_full[i];
  }
  return integrate(both_sin, half_angle) / integrate(both_sin, 180.0);
}

bor1_budget compute_bor1_budget(const std::complex<double>* e_field,
                                const std::complex<double>* h_field, double half_angle,
                                double blocked_half_angle, double spillover) {
  static const grid_geometry geometry;
  // The fields are needed up to the whole degree at or above the half-angle.
  const int last = std::min(static_cast<int>(half_angle) + 1, GRID_SIZE - 1);
  double co_sin[GRID_SIZE], cross_sin[GRID_SIZE];
  double co_tan[GRID_SIZE];
  std::complex<double> co_field_tan[GRID_SIZE];
  for (int i = 0; i <= last; ++i) {
    const double s = geometry.sin_full[i], t = geometry.tan_half[i];
    const std::complex<double> co = (e_field[i] + h_field[i]) * 0.5,
                               xp = (e_field[i] - h_field[i]) * 0.5;
    co_sin[i] = std::norm(co) * s;
    cross_sin[i] = std::norm(xp) * s;
    co_tan[i] = std::sqrt(std::norm(co)) * t;
    co_field_tan[i] = co * t;
  }
  bor1_budget budget;
  const double co_power = integrate(co_sin, half_angle);
  const double cross_power = integrate(cross_sin, half_angle);
  const double co_amplitude = integrate(co_tan, half_angle);
  const std::complex<double> co_field = integrate(co_field_tan, half_angle);
  budget.spillover = spillover;
  budget.polarization = co_power / (co_power + cross_power);
  const double cot = 1 / core_math::tan(half_angle * STEP / 2);
  budget.illumination = 2 * cot * cot * co_amplitude * co_amplitude / co_power;
  budget.phase = std::norm(co_field) / (co_amplitude * co_amplitude);
  double blockage = 0;
  if (blocked_half_angle < half_angle) {
    const double open = 1 - (blocked_half_angle > 0
                                 ? integrate(co_tan, blocked_half_angle) / co_amplitude
                                 : 0.0);
    blockage = open * open;
  }
  budget.blockage = blockage;
  budget.aperture = budget.spillover * budget.polarization * budget.illumination *
                    budget.phase * blockage;
  return budget;
}

double blocked_half_angle(double dish_diameter, double feed_diameter, double half_angle) {
  if (!(feed_diameter > 0)) return 0;
  return 2 * core_math::atan(feed_diameter / dish_diameter *
                             core_math::tan(half_angle * STEP / 2)) / STEP;
}
