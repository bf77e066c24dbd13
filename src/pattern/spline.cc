/*
 * Solves a tridiagonal system for a cubic spline's second derivatives, then evaluates the spline
 * by bisection; evaluation needs the same x, y and n that produced y2.
 */
#include "pattern/spline.h"
#include "pattern/grid.h"

void spline(const double x[], const double y[], int n, double y2[]) {
  double u[GRID_SIZE];
  const double s0 = (y[1] - y[0]) / (x[1] - x[0]);
  const double sn = (y[n] - y[n - 1]) / (x[n] - x[n - 1]);
  if (s0 > 9.9e29) {
    y2[0] = 0.0;
    u[0] = 0.0;
  } else {
    y2[0] = -0.5;
    // The bracket cancels because s0 is this same quotient.
    u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - s0);
  }
  for (int i = 1; i <= n - 1; ++i) {
    // Increasing x keeps sig between 0 and 1 and p above 1, so the division holds.
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2.0;
    y2[i] = (sig - 1.0) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) -
           (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  double qn = 0.0;
  double un = 0.0;
  if (!(sn > 9.9e29)) {
    qn = 0.5;
    un = (3.0 / (x[n] - x[n - 1])) * (sn - (y[n] - y[n - 1]) / (x[n] - x[n - 1]));
  }
  y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + 1.0);
  // Until here y2 holds elimination factors; going downwards, each entry needs its finished upper
  // neighbour.
  for (int k = n - 1; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

bool splint(const double x[], const double y[], const double y2[], int n,
            double v, double& result) {
  int lo = 0;
  int hi = n;
  // With x = 0, 10, 20 and v = 10, lo ends at 1, giving a = 1, b = 0 and exactly y[1].
  while (hi - lo > 1) {
    const int mid = (hi + lo) / 2;
    if (x[mid] > v) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const double h = x[hi] - x[lo];
  if (h == 0.0) {
    result = y[lo];
    return false;
  }
  const double a = (x[hi] - v) / h;
  const double b = (v - x[lo]) / h;
  result = a * y[lo] + b * y[hi] +
           ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0;
  return true;
}
