// Gauss-Legendre quadrature: the nodes and weights of n points.
#ifndef PARABEFF_ANALYSIS_GAUSS_LEGENDRE_H_
#define PARABEFF_ANALYSIS_GAUSS_LEGENDRE_H_

#include <cmath>
#include <vector>

#include "pattern/core_math.h"
#include "pattern/grid.h"

/// The Gauss-Legendre nodes and weights of `n` points on [-1, 1], by
/// Newton's method on the Legendre polynomial from the usual first guesses
/// (Press et al., Numerical Recipes, "Gauss-Legendre" quadrature; Abramowitz
/// and Stegun, Handbook of Mathematical Functions, 25.4.29): exact for
/// polynomials of degree 2n - 1; the nodes to the last bit.
struct gauss_legendre {
  explicit gauss_legendre(int n) : node(n), weight(n) {
    for (int i = 0; i < n; ++i) {
      double x = core_math::cos(PI * (i + 0.75) / (n + 0.5)), derivative = 1;
      for (int turn = 0; turn < 100; ++turn) {
        double p0 = 1, p1 = x;  // P_0, P_1, then up to P_n
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        derivative = n * (x * p1 - p0) / (x * x - 1);
        const double step = p1 / derivative;
        x -= step;
        if (std::fabs(step) < 1e-16) break;
      }
      node[i] = x;
      weight[i] = 2 / ((1 - x * x) * derivative * derivative);
    }
  }
  std::vector<double> node, weight;
};

/// The 4-point rule moved to [0, 1], written out (the nodes and weights
/// above for n = 4, mapped; Abramowitz and Stegun, 25.4.29): exact for
/// cubics on the unit interval, for the budgets' pieces of a degree.
inline constexpr double GL4_UNIT_NODE[4] = {0.06943184420297371, 0.33000947820757187,
                                            0.66999052179242813, 0.93056815579702629};
inline constexpr double GL4_UNIT_WEIGHT[4] = {0.17392742256872693, 0.32607257743127307,
                                              0.32607257743127307, 0.17392742256872693};

#endif  // PARABEFF_ANALYSIS_GAUSS_LEGENDRE_H_
