// The golden-section search that every search of the analysis uses.
#ifndef PARABEFF_ANALYSIS_GOLDEN_SEARCH_H_
#define PARABEFF_ANALYSIS_GOLDEN_SEARCH_H_

#include <cmath>

/// The argument in [lo, hi] where `f` is largest (f unimodal there), by
/// golden sections until the bracket is narrower than `tolerance`: the
/// middle of the last bracket.
template <typename F>
double golden_max(F f, double lo, double hi, double tolerance) {
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
  double fa = f(a), fb = f(b);
  while (hi - lo > tolerance) {
    if (fa > fb) {
      hi = b;
      b = a;
      fb = fa;
      a = hi - ratio * (hi - lo);
      fa = f(a);
    } else {
      lo = a;
      a = b;
      fa = fb;
      b = lo + ratio * (hi - lo);
      fb = f(b);
    }
  }
  return (lo + hi) / 2;
}

#endif  // PARABEFF_ANALYSIS_GOLDEN_SEARCH_H_
