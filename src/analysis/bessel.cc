#include "analysis/bessel.h"

#include <algorithm>
#include <cmath>

namespace {

/// An even order past x by enough that the tail the recurrence leaves out
/// is below the last bit.
int start_order(double x) { return 2 * (static_cast<int>(x + 6 * std::cbrt(x) + 20) / 2); }

/// Below this an argument is taken as 0: J0 = 1, J1 = x/2.
constexpr double TINY = 1e-8;

}  // namespace

bessel_pair bessel_j01(double x) {
  bessel_pair b;
  if (!(x > TINY)) {
    b.j1 = x > 0 ? 0.5 * x : 0;
    return b;
  }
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
    largest = std::max(largest, x[i]);
    two_over[i] = x[i] > TINY ? 2 / x[i] : 0;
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
    const double norm = here[i] + 2 * even[i];
    out[i].j0 = here[i] / norm;
    out[i].j1 = above[i] / norm;
  }
}
