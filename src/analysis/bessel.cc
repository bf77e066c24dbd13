#include "analysis/bessel.h"

#include <cmath>

bessel_pair bessel_j01(double x) {
  bessel_pair b;
  if (!(x > 1e-8)) {
    b.j1 = x > 0 ? 0.5 * x : 0;
    return b;
  }
  // The start: an even order past x by enough that the neglected tail is
  // below the last bit.
  const int start = 2 * (static_cast<int>(x + 8 * std::cbrt(x) + 24) / 2);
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
