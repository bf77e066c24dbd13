// The golden-section search that every search of the analysis uses.
#ifndef PARABEFF_ANALYSIS_GOLDEN_SEARCH_H_
#define PARABEFF_ANALYSIS_GOLDEN_SEARCH_H_

#include <algorithm>
#include <cmath>
#include <vector>

/// The argument in [lo, hi] where `f` is largest (f unimodal there), by
/// golden sections until the bracket is narrower than `tolerance`: the
/// middle of the last bracket (Kiefer, "Sequential minimax search for a
/// maximum", 1953; Press et al., Numerical Recipes, "Golden Section Search
/// in One Dimension"). Each step keeps 0.618 of the bracket: to within
/// `tolerance` of the maximum of a unimodal f, half of it at best.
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

/// Where a search over a range found its largest value, and whether that
/// lies at an end of the range (within the search's tolerance): then the
/// optimum may lie beyond it.
struct range_max {
  double at = 0;
  bool at_bound = false;
};

/// The argument in [lo, hi] where `f` is largest: a scan in steps of at
/// most `step` (both ends included), then golden sections between the
/// neighbours of the best point of the scan to `tolerance`; the better of
/// the section's answer and the scan's. Finds the global maximum of any f
/// whose peaks are wider than the step. The scan's values are worked out
/// by `scan(points, values)`, which sets values[i] to f(points[i]) for every
/// i, in any order (at once, where f allows).
template <typename F, typename Scan>
range_max scanned_max(F f, Scan scan, double lo, double hi, double step, double tolerance) {
  const int steps = std::max(1, static_cast<int>(std::ceil((hi - lo) / step - 1e-9)));
  const double h = (hi - lo) / steps;
  std::vector<double> points(static_cast<size_t>(steps) + 1), values(points.size());
  points[0] = lo;
  for (int i = 1; i <= steps; ++i) points[static_cast<size_t>(i)] = i == steps ? hi : lo + i * h;
  scan(static_cast<const std::vector<double>&>(points), values);
  int best = 0;
  double best_value = values[0];
  for (int i = 1; i <= steps; ++i) {
    const double v = values[static_cast<size_t>(i)];
    if (v > best_value) {
      best_value = v;
      best = i;
    }
  }
  const double a = std::max(lo, lo + (best - 1) * h), b = std::min(hi, lo + (best + 1) * h);
  range_max found;
  found.at = golden_max(f, a, b, tolerance);
  if (!(f(found.at) >= best_value)) found.at = best == steps ? hi : lo + best * h;
  found.at_bound = found.at - lo <= tolerance || hi - found.at <= tolerance;
  return found;
}

/// The same with the scan's values f's, one after another.
template <typename F>
range_max scanned_max(F f, double lo, double hi, double step, double tolerance) {
  return scanned_max(
      f,
      [&](const std::vector<double>& points, std::vector<double>& values) {
        for (size_t i = 0; i < points.size(); ++i) values[i] = f(points[i]);
      },
      lo, hi, step, tolerance);
}

#endif  // PARABEFF_ANALYSIS_GOLDEN_SEARCH_H_
