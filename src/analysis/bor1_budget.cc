#include "analysis/bor1_budget.h"
#include "analysis/gauss_legendre.h"
#include "pattern/grid.h"
#include "pattern/core_math.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double STEP = PI / 180;  ///< one degree, radians
constexpr double LN_10 = 2.302585092994045684;

/// sin(theta) and tan(theta/2) at whole degrees (tan taken as 0 at 180,
/// where no dish reaches), worked out once.
struct grid_geometry {
  grid_geometry() {
    double full[GRID_SIZE], half[GRID_SIZE];
    for (int i = 0; i < GRID_SIZE; ++i) {
      full[i] = i * STEP;
      half[i] = i * STEP / 2;
    }
    core_math::sincos_many(full, sin_full, cos_full, GRID_SIZE);
    core_math::tan_many(half, tan_half, GRID_SIZE - 1);
    tan_half[GRID_SIZE - 1] = 0.0;
  }
  double sin_full[GRID_SIZE];
  double cos_full[GRID_SIZE];
  double tan_half[GRID_SIZE];
};

/// The one grid_geometry, worked out at its first use.
const grid_geometry& geometry() {
  static const grid_geometry g;
  return g;
}

}  // namespace

namespace {

/// The integral of P(theta) sin(theta) over theta0..theta1 = theta0 +
/// width (radians; s and c their sines and cosines), P running from `a` to
/// `b`: as an exponential (a straight line in dB) when `exponential` and
/// both are above 0, P = a e^(k (theta - theta0)), giving [P (k sin - cos)]
/// / (k^2 + 1) between the ends, exact for a power that falls in a step
/// between two degrees; else as a straight line. The two parts of a piece
/// split anywhere add up to the whole.
double power_piece(double a, double b, bool exponential, double width, double s0, double c0,
                   double s1, double c1) {
  if (!exponential || !(a > 0) || !(b > 0)) {
    // int (a + (b - a) (theta - theta0) / width) sin theta
    const double ramp = -width * c1 + s1 - s0;  // int (theta - theta0) sin
    return a * (c0 - c1) + (b - a) / width * ramp;
  }
  const double k = core_math::log10(b / a) * LN_10 / width;
  return (b * (k * s1 - c1) - a * (k * s0 - c0)) / (k * k + 1);
}

/// P at the fraction `t` of the way from `a` to `b` on the same curve.
double power_between(double a, double b, bool exponential, double t) {
  if (!exponential || !(a > 0) || !(b > 0)) return a + (b - a) * t;
  return a * core_math::exp10(t * core_math::log10(b / a));
}

/// True when the degree i..i+1 of `f` is a step: its change is more than
/// ten times each neighbouring degree's (a straight fall to a null is not).
bool is_step(const grid& f, int i) {
  const double jump = std::fabs(f[i + 1] - f[i]);
  const double before = i >= 1 ? std::fabs(f[i] - f[i - 1]) : 0.0;
  const double after = i + 2 <= 180 ? std::fabs(f[i + 2] - f[i + 1]) : 0.0;
  return jump > 0 && 10 * before < jump && 10 * after < jump;
}

/// The integral of P sin(theta) over the first `fraction` (0 to 1) of the
/// degree i..i+1 where the piece and its neighbours are smooth in log P
/// (all four above 0, no step, the third difference of log10 P below 0.1:
/// no null near): P as the exponential of the cubic through the four
/// values of log P (Lagrange's; at the axis P taken on through 0 as the
/// cut's other half, P even), integrated by 4-point Gauss-Legendre
/// (Abramowitz and Stegun, 25.4.29), exact for a Gaussian beam and fourth
/// order otherwise, so that a narrow feed, whose power falls by more than
/// half within four degrees, keeps its accuracy; NaN elsewhere.
/// `logs`, where given, holds log10 of f at each degree where f is above 0.
double smooth_piece(const grid& f, int i, double fraction, const grid* logs = nullptr) {
  if (i + 2 > 180) return std::nan("");
  const int before = i >= 1 ? i - 1 : 1;
  const double fa = f[before];
  if (!(fa > 0 && f[i] > 0 && f[i + 1] > 0 && f[i + 2] > 0) || is_step(f, i)) return std::nan("");
  auto log_at = [&](int k) { return logs ? (*logs)[k] : core_math::log10(f[k]); };
  const double la = log_at(before), lb = log_at(i);
  const double lc = log_at(i + 1), ld = log_at(i + 2);
  // Not near a null, where log P runs off: its third difference small.
  if (!(std::fabs(la - 3 * lb + 3 * lc - ld) < 0.1)) return std::nan("");
  // The four nodes' powers and sines worked out side by side.
  double l[4], angle[4], power[4], sine[4], cosine[4];
  for (int k = 0; k < 4; ++k) {
    const double t = GL4_UNIT_NODE[k] * fraction;
    l[k] = -t * (t - 1) * (t - 2) / 6 * la + (t + 1) * (t - 1) * (t - 2) / 2 * lb -
           (t + 1) * t * (t - 2) / 2 * lc + (t + 1) * t * (t - 1) / 6 * ld;
    angle[k] = (i + t) * STEP;
  }
  core_math::exp10_many(l, power, 4);
  core_math::sincos_many(angle, sine, cosine, 4);
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += GL4_UNIT_WEIGHT[k] * power[k] * sine[k];
  return sum * fraction * STEP;
}

/// The integral of P sin(theta) over the degree i..i+1: smooth_piece where
/// it holds; else, where the piece and its two neighbours are smooth (P
/// sin within a factor of 2 of each other: no step, no null) by the cubic
/// through the four (weights -1, 13, 13, -1 over 24, fourth order, and
/// positive there); elsewhere by power_piece, exponential at a step,
/// straight otherwise.
double whole_piece(const grid& f, int i, const grid_geometry& g, const grid* logs = nullptr) {
  const double smooth = smooth_piece(f, i, 1, logs);
  if (std::isfinite(smooth)) return smooth;
  if (i >= 1 && i + 2 <= 180) {
    const double a = f[i - 1] * g.sin_full[i - 1], b = f[i] * g.sin_full[i];
    const double c = f[i + 1] * g.sin_full[i + 1], d = f[i + 2] * g.sin_full[i + 2];
    const double low = std::min(std::min(a, b), std::min(c, d));
    const double high = std::max(std::max(a, b), std::max(c, d));
    if (low > 0 && high <= 2 * low) return STEP / 24 * (13 * (b + c) - a - d);
  }
  return power_piece(f[i], f[i + 1], is_step(f, i), STEP, g.sin_full[i], g.cos_full[i],
                     g.sin_full[i + 1], g.cos_full[i + 1]);
}

}  // namespace

void bor1_spillover_parts(const grid& e_power, const grid& h_power, grid& both,
                          double& total, grid* cumulative) {
  for (int i = 0; i < GRID_SIZE; ++i) both[i] = e_power[i] + h_power[i];
  if (cumulative) {
    const grid_geometry& g = geometry();
    // Each degree's logarithm once, not once for each piece it is a node of.
    grid logs;
    for (int i = 0; i < GRID_SIZE; ++i) logs[i] = both[i] > 0 ? core_math::log10(both[i]) : 0.0;
    double sum = 0;
    (*cumulative)[0] = 0;
    for (int i = 0; i < GRID_SIZE - 1; ++i) {
      sum += whole_piece(both, i, g, &logs);
      (*cumulative)[i + 1] = sum;
    }
  }
  total = bor1_power_integral(both, 180.0, cumulative ? &(*cumulative)[0] : nullptr);
}

double bor1_power_integral(const grid& f, double upper, const double* cumulative) {
  const grid_geometry& g = geometry();
  const int whole = static_cast<int>(upper);
  double sum = 0;
  if (cumulative) {
    sum = cumulative[whole];
  } else {
    for (int i = 0; i < whole; ++i) sum += whole_piece(f, i, g);
  }
  const double fraction = upper - whole;
  if (fraction > 0) {
    const double smooth = smooth_piece(f, whole, fraction);
    if (std::isfinite(smooth)) {
      sum += smooth;
    } else {
      const double end = upper * STEP;
      const bool step = is_step(f, whole);
      sum += power_piece(f[whole], power_between(f[whole], f[whole + 1], step, fraction), step,
                         fraction * STEP, g.sin_full[whole], g.cos_full[whole],
                         core_math::sin(end), core_math::cos(end));
    }
  }
  return sum;
}

namespace {

/// Adds to `w` the weights that make sum w[i] f[i] the integral of f over
/// 0..`upper` degrees, f sampled at whole degrees (f[i] at i degrees, up to
/// the whole degree at or above `upper`): the whole degrees by Simpson's
/// rule (its 3/8 rule over the last three of an odd count; the trapezoid
/// over a single one), the part of a degree past them by the trapezoid to
/// f interpolated linearly at `upper`.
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
  const grid_geometry& g = geometry();
  bor1_weights weights;
  weights.last = std::min(static_cast<int>(half_angle) + 1, GRID_SIZE - 1);
  double w[GRID_SIZE + 1] = {};
  add_weights(half_angle, w);
  for (int i = 0; i <= weights.last; ++i) {
    weights.sin_weight[i] = w[i] * g.sin_full[i];
    weights.tan_weight[i] = w[i] * g.tan_half[i];
  }
  weights.blocked = blocked_half_angle < half_angle;
  if (weights.blocked && blocked_half_angle > 0) {
    double wb[GRID_SIZE + 1] = {};
    add_weights(blocked_half_angle, wb);
    for (int i = 0; i <= weights.last; ++i) {
      weights.blocked_tan_weight[i] = wb[i] * g.tan_half[i];
    }
  }
  // 1 / int_0^t0 tan^2(theta/2) / sin(theta), which is 2 cot^2(t0/2), by
  // the weights themselves: the illumination is then a ratio that Cauchy
  // and Schwarz keep at or below 1, whatever the pattern.
  double uniform = 0;
  for (int i = 1; i <= weights.last; ++i) {
    if (g.sin_full[i] > 0) {
      uniform += w[i] * g.tan_half[i] * g.tan_half[i] / g.sin_full[i];
    }
  }
  weights.two_cot_squared = 1 / uniform;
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
  budget.phase = (field_re * field_re + field_im * field_im) / (co_amplitude * co_amplitude);
  double blockage = 0;
  if (weights.blocked) {
    const double open = 1 - std::min(blocked_amplitude / co_amplitude, 1.0);
    blockage = open * open;
  }
  budget.blockage = blockage;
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
