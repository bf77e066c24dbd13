#include "analysis/bessel.h"

#include <algorithm>
#include <cmath>

#include "pattern/core_math.h"

namespace {

/// An even order past x by enough that the tail the recurrence leaves out
/// is below the last bit.
int start_order(double x) { return 2 * (static_cast<int>(x + 6 * std::cbrt(x) + 20) / 2); }

/// Below this an argument is taken as 0: J0 = 1, J1 = x/2.
constexpr double TINY = 1e-8;

/// From this argument on, Hankel's asymptotic expansion instead of the
/// recurrence, whose rounding grows with the order it starts from.
constexpr double HANKEL_FROM = 25;

/// J0 and J1 at x >= HANKEL_FROM by Hankel's asymptotic expansion
/// (Abramowitz and Stegun, Handbook of Mathematical Functions, 9.2.5 and
/// 9.2.9-10): J_nu = sqrt(2 / (pi x)) (P cos chi - Q sin chi), chi = x -
/// (nu/2 + 1/4) pi, P and Q the alternating sums of the even and the odd
/// terms t_k = t_(k-1) (4 nu^2 - (2k - 1)^2) / (8 k x), summed while they
/// fall below 1e-17 (at x = 25 by the fifteenth; to about 1e-15 of the
/// envelope there, less beyond).
bessel_pair hankel(double x) {
  double p[2] = {1, 1}, q[2] = {0, 0};
  for (int nu = 0; nu < 2; ++nu) {
    const double mu = 4.0 * nu * nu;
    double term = 1;
    for (int k = 1; k < 60; ++k) {
      const double odd = 2.0 * k - 1;
      const double next = term * (mu - odd * odd) / (8.0 * k * x);
      if (std::fabs(next) >= std::fabs(term) && k > 2) break;  // past its smallest
      term = next;
      // t_1 - t_3 + t_5 ... into Q, t_0 - t_2 + t_4 ... into P.
      const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;
      (k % 2 == 1 ? q[nu] : p[nu]) += sign * term;
      if (std::fabs(term) < 1e-17) break;
    }
  }
  const double c = core_math::cos(x), s = core_math::sin(x);
  const double root_half = 0.70710678118654752440;
  // chi = x - pi/4 for J0, x - 3 pi/4 for J1.
  const double c0 = (c + s) * root_half, s0 = (s - c) * root_half;
  const double c1 = (s - c) * root_half, s1 = -(s + c) * root_half;
  const double envelope = std::sqrt(2 / (3.14159265358979323846 * x));
  bessel_pair b;
  b.j0 = envelope * (p[0] * c0 - q[0] * s0);
  b.j1 = envelope * (p[1] * c1 - q[1] * s1);
  return b;
}

}  // namespace

bessel_pair bessel_j01(double x) {
  bessel_pair b;
  if (!(x > TINY)) {
    b.j1 = x > 0 ? 0.5 * x : 0;
    return b;
  }
  if (x >= HANKEL_FROM) return hankel(x);
  const int start = start_order(x);
  // `here` is the unscaled J(k - 1) after step k, `above` J(k); `even`
  // sums the unscaled J2 + J4 + ...
  double above = 0, here = 1e-30, even = 0;
  for (int k = start; k >= 1; --k) {
    const double below = 2 * k / x * here - above;
    above = here;
    here = below;
    if (k >= 3 && k % 2 == 1) even += here;
    if (std::fabs(here) > 1e200) {  // keep the numbers in range
      here *= 1e-200;
      above *= 1e-200;
      even *= 1e-200;
    }
  }
  const double norm = here + 2 * even;
  b.j0 = here / norm;
  b.j1 = above / norm;
  return b;
}

void bessel_j01_4(const double* x, bessel_pair* out) {
  double largest = 0;
  double two_over[4];
  for (int i = 0; i < 4; ++i) {
    // The large ones by Hankel's expansion, after; the recurrence runs for
    // the others (a large one's lane carries a small stand-in).
    const double in_recurrence = x[i] < HANKEL_FROM ? x[i] : 1.0;
    largest = std::max(largest, in_recurrence);
    two_over[i] = in_recurrence > TINY ? 2 / in_recurrence : 0;
  }
  const int start = start_order(largest);  // even
  double above[4] = {0, 0, 0, 0}, here[4] = {1e-30, 1e-30, 1e-30, 1e-30}, even[4] = {0, 0, 0, 0};
  // Two steps a turn: from the even order k to k - 1 (odd) and k - 2
  // (even, added to the sum while it is 2 or more).
  for (int k = start; k >= 2; k -= 2) {
    double biggest = 0;
    for (int i = 0; i < 4; ++i) {
      const double odd = k * two_over[i] * here[i] - above[i];
      const double next = (k - 1) * two_over[i] * odd - here[i];
      above[i] = odd;
      here[i] = next;
      if (k >= 4) even[i] += next;
      biggest = std::max(biggest, std::fabs(next));
    }
    if (biggest > 1e200) {  // keep the numbers in range
      for (int i = 0; i < 4; ++i) {
        const double scale = std::fabs(here[i]) > 1e100 ? 1e-200 : 1.0;
        here[i] *= scale;
        above[i] *= scale;
        even[i] *= scale;
      }
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (!(x[i] > TINY)) {
      out[i] = bessel_pair();
      out[i].j1 = x[i] > 0 ? 0.5 * x[i] : 0;
      continue;
    }
    if (x[i] >= HANKEL_FROM) {
      out[i] = hankel(x[i]);
      continue;
    }
    const double norm = here[i] + 2 * even[i];
    out[i].j0 = here[i] / norm;
    out[i].j1 = above[i] / norm;
  }
}
