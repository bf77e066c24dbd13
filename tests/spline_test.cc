#include "pattern/spline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_support.h"

namespace {

double eval(const double* x, const double* y, const double* y2, int n,
            double v) {
  double result = 0;
  splint(x, y, y2, n, v, result);
  return result;
}

TEST(Spline, StraightLineIsExactInsideAndBeyondTheEnds) {
  const double x[] = {0, 3, 7, 20, 45, 90};
  double y[6];
  for (int i = 0; i < 6; ++i) y[i] = 2.5 * x[i] - 4;
  double y2[6];
  spline(x, y, 5, y2);
  for (double d : y2) EXPECT_NEAR(d, 0, 1e-12);
  for (double v : {-30.0, 0.0, 1.5, 12.0, 44.9, 90.0, 180.0}) {
    EXPECT_NEAR(eval(x, y, y2, 5, v), 2.5 * v - 4, 1e-9) << "at " << v;
  }
}

TEST(Spline, PassesThroughItsPoints) {
  const double x[] = {0, 5, 12, 30, 31, 60, 180};
  const double y[] = {1, 0.8, 0.3, 0.05, 0.04, 0.2, 0.001};
  double y2[7];
  spline(x, y, 6, y2);
  for (int i = 0; i <= 6; ++i) EXPECT_DOUBLE_EQ(eval(x, y, y2, 6, x[i]), y[i]);
}

TEST(Spline, TwoPointsGiveTheStraightLine) {
  const double x[] = {10, 30};
  const double y[] = {4, -6};
  double y2[2];
  spline(x, y, 1, y2);
  EXPECT_NEAR(y2[0], 0, 1e-15);
  EXPECT_NEAR(y2[1], 0, 1e-15);
  for (double v : {0.0, 10.0, 20.0, 30.0, 180.0}) {
    EXPECT_NEAR(eval(x, y, y2, 1, v), 4 - 0.5 * (v - 10), 1e-12);
  }
}

// Three points (0, 0), (1, 1), (3, 0), end slopes those of the end chords (1
// and -0.5). The moment equations of a clamped cubic spline,
//   2 M0 + M1 = 0,  M0 + 6 M1 + 2 M2 = -9,  M1 + 2 M2 = 0,
// give M = (1, -2, 1), hence the slope 0.5 at x = 1; the Hermite cubics with
// those slopes give 0.5625 at 0.5 and 0.75 at 2. Unequal intervals, one of
// width 2, so the weights of neighbours and the h^2 of the cubic term count.
TEST(Spline, CurvedDataOnUnequalIntervalsMatchesTheClampedSplineByHand) {
  const double x[] = {0, 1, 3};
  const double y[] = {0, 1, 0};
  double y2[3];
  spline(x, y, 2, y2);
  EXPECT_NEAR(y2[0], 1, 1e-12);
  EXPECT_NEAR(y2[1], -2, 1e-12);
  EXPECT_NEAR(y2[2], 1, 1e-12);
  EXPECT_NEAR(eval(x, y, y2, 2, 0.5), 0.5625, 1e-12);
  EXPECT_NEAR(eval(x, y, y2, 2, 2), 0.75, 1e-12);
}

// What makes it the spline parabeff resamples with, on a curved pattern with
// unequal spacing: the slope is continuous at every inner point, and at each
// end it equals the slope of the end interval's chord.
TEST(Spline, SlopeIsContinuousAndEndSlopesAreTheEndChords) {
  const double x[] = {0, 4, 10, 12, 30, 55, 90, 180};
  double y[8];
  for (int i = 0; i < 8; ++i) y[i] = std::exp(-x[i] / 25) * std::cos(x[i] / 40);
  double y2[8];
  spline(x, y, 7, y2);
  const double d = 1e-5;
  auto slope = [&](double from, double to) {
    return (eval(x, y, y2, 7, to) - eval(x, y, y2, 7, from)) / (to - from);
  };
  for (int i = 1; i < 7; ++i) {
    EXPECT_NEAR(slope(x[i] - d, x[i]), slope(x[i], x[i] + d), 1e-7) << "at " << x[i];
  }
  EXPECT_NEAR(slope(0, d), (y[1] - y[0]) / (x[1] - x[0]), 1e-7);
  EXPECT_NEAR(slope(180 - d, 180), (y[7] - y[6]) / (x[7] - x[6]), 1e-7);
}

TEST(Spline, ExtrapolatesWithTheEndCubicNotTheEndValue) {
  // A parabola sampled at four points: beyond the last point the result
  // keeps rising, it is not held at the end value.
  const double x[] = {0, 1, 2, 3};
  const double y[] = {0, 1, 4, 9};
  double y2[4];
  spline(x, y, 3, y2);
  EXPECT_GT(eval(x, y, y2, 3, 4), 12);
  EXPECT_LT(eval(x, y, y2, 3, -1), 0.5);
}

TEST(Spline, ZeroWidthBracketIsReportedAndGivesTheLowerValue) {
  // Two equal last abscissae: an abscissa of 10 or more brackets [1, 2].
  const double x[] = {0, 10, 10};
  const double y[] = {1, 2, 3};
  const double y2[] = {0, 0, 0};
  double result = 0;
  EXPECT_TRUE(splint(x, y, y2, 2, 5, result));
  EXPECT_EQ(result, 1.5);
  EXPECT_FALSE(splint(x, y, y2, 2, 10, result));
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(splint(x, y, y2, 2, 50, result));
  EXPECT_EQ(result, 2);
}

}  // namespace
