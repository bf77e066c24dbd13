// The math functions of our own (the reporting programs' and the web
// page's) against the system's: within a few units in the last place over
// the ranges the analysis uses and beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <vector>

#include "pattern/core_math.h"

namespace {

/// How many units in the last place `a` is off `b` (0 when both are equal).
double ulps(double a, double b) {
  if (a == b) return 0;
  const double unit = std::fabs(std::nextafter(b, 2 * b + 1) - b);
  return std::fabs(a - b) / (unit > 0 ? unit : 5e-324);
}

TEST(CoreMath, FollowsTheSystemsFunctionsToAFewUnitsInTheLastPlace) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> angle(-20, 20), wide(-2000, 2000), unit(0, 1);
  double worst_sin = 0, worst_cos = 0, worst_tan = 0, worst_atan = 0, worst_log = 0,
         worst_exp = 0, worst_hypot = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = i % 2 ? angle(random) : wide(random);
    // sin and cos: off by a few units of the last place of 1 (the reduction
    // to +-pi/4 leaves that much), whatever their size.
    worst_sin = std::max(worst_sin, std::fabs(core_math::sin(x) - std::sin(x)) / 2.2e-16);
    worst_cos = std::max(worst_cos, std::fabs(core_math::cos(x) - std::cos(x)) / 2.2e-16);
    const double t = unit(random) * 3.1;  // the half-angles and strips: 0 to 178 degrees
    worst_tan = std::max(worst_tan, ulps(core_math::tan(t / 2), std::tan(t / 2)));
    const double y = std::tan(angle(random));
    worst_atan = std::max(worst_atan, ulps(core_math::atan(y), std::atan(y)));
    const double p = std::exp(wide(random) / 20);
    if (std::fabs(std::log10(p)) > 1e-3) worst_log = std::max(worst_log, ulps(core_math::log10(p), std::log10(p)));
    const double d = wide(random) / 10;
    worst_exp = std::max(worst_exp, ulps(core_math::exp10(d), std::pow(10.0, d)));
    worst_hypot = std::max(worst_hypot, ulps(core_math::hypot(x, y), std::hypot(x, y)));
  }
  std::cout << "worst: sin " << worst_sin << ", cos " << worst_cos << ", tan " << worst_tan
            << ", atan " << worst_atan << ", log10 " << worst_log << ", 10^x " << worst_exp
            << ", hypot " << worst_hypot << "\n";
  EXPECT_LE(worst_sin, 4);
  EXPECT_LE(worst_cos, 4);
  EXPECT_LE(worst_tan, 4);
  EXPECT_LE(worst_atan, 6);
  EXPECT_LE(worst_log, 4);
  EXPECT_LE(worst_exp, 8);
  EXPECT_LE(worst_hypot, 2);
}

TEST(CoreMath, QuadrantsAndSpecialValues) {
  const double pi = std::acos(-1.0);
  for (double y : {1.0, -1.0, 0.5, -2.0}) {
    for (double x : {1.0, -1.0, 0.25, -3.0}) {
      EXPECT_NEAR(core_math::atan2(y, x), std::atan2(y, x), 1e-15) << y << " " << x;
    }
  }
  EXPECT_EQ(core_math::atan2(0, 1), 0);
  EXPECT_NEAR(core_math::atan2(1, 0), pi / 2, 1e-16);
  EXPECT_NEAR(core_math::atan2(0, -1), pi, 1e-15);
  EXPECT_EQ(core_math::exp10(2), 100);
  EXPECT_EQ(core_math::exp10(0), 1);
  EXPECT_EQ(core_math::log10(1), 0);
  EXPECT_NEAR(core_math::log10(1000), 3, 1e-15);
  EXPECT_TRUE(std::isinf(core_math::log10(0)));
  EXPECT_TRUE(std::isnan(core_math::log10(-1)));
  EXPECT_EQ(core_math::exp10(-400), 0);
  EXPECT_EQ(core_math::sin(0), 0);
  EXPECT_EQ(core_math::cos(0), 1);
  EXPECT_EQ(core_math::hypot(3, 4), 5);
  EXPECT_NEAR(core_math::abs(std::complex<double>(3, -4)), 5, 1e-15);
  EXPECT_NEAR(core_math::arg(core_math::polar(2, 2.5)), 2.5, 1e-15);
}

}  // namespace

// sin and cos at once give the bits of each alone, in every quadrant, far
// out and at the values that are not numbers.
TEST(CoreMath, SincosIsSinBesideCos) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> near(-10, 10), far(-1e6, 1e6);
  std::vector<double> xs = {0.0, -0.0, M_PI / 4, -M_PI / 2, M_PI, 3 * M_PI / 2, 1e-300, 1e15,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 2000; ++i) xs.push_back(i % 2 ? near(random) : far(random));
  for (const double x : xs) {
    double s = 0, c = 0;
    core_math::sincos(x, s, c);
    const double sin_x = core_math::sin(x), cos_x = core_math::cos(x);
    if (std::isnan(sin_x)) {
      EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << x;
      continue;
    }
    EXPECT_EQ(std::memcmp(&s, &sin_x, sizeof s), 0) << x;
    EXPECT_EQ(std::memcmp(&c, &cos_x, sizeof c), 0) << x;
  }
}

// A turn of +0 leaves a field as it is, its imaginary part +0: what the
// NEC-2 reader takes for a phase of 0 without working out the sine and
// cosine (a phase of -0 it turns the whole way: not every sine keeps the
// sign of a zero).
TEST(CoreMath, PolarOfNoTurnIsTheMagnitude) {
  for (const double r : {0.0, 1.4723, 2.5e-300, 7.0e12}) {
    const std::complex<double> z = core_math::polar(r, 0.0);
    const double re = r, im = r * 0.0, z_re = z.real(), z_im = z.imag();
    EXPECT_EQ(std::memcmp(&z_re, &re, sizeof re), 0) << r;
    EXPECT_EQ(std::memcmp(&z_im, &im, sizeof im), 0) << r;
    EXPECT_FALSE(std::signbit(z_im)) << r;
  }
}

// The values worked out side by side have the bits of their own calls, for
// any count (groups of four and what is left), in every quadrant, far out,
// at whole powers of ten, past exp10's range and at the values that are
// not numbers; atan2's for pairs of all of these.
TEST(CoreMath, ManyAtOnceHaveTheBitsOfOneAtATime) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> near(-10, 10), far(-1e6, 1e6), power(-340, 320);
  std::vector<double> xs = {0.0, -0.0, M_PI / 4, -M_PI / 2, M_PI / 2, 3 * M_PI / 2, 1e-300, 3,
                            -2, 22, 23, -23, 309.5,
                            -331, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 3000; ++i) {
    xs.push_back(i % 3 == 0 ? near(random) : i % 3 == 1 ? far(random) : power(random));
  }
  auto same = [](double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (size_t start = 0; start + 9 <= xs.size(); start += 9) {
    for (int n = 0; n <= 9; ++n) {
      const double* x = xs.data() + start;
      // atan2's other arguments from elsewhere in the list: every pair of
      // kinds meets (zeros, infinities, NaN, quotients either side of 1).
      const double* y = xs.data() + (start * 7 + 4) % (xs.size() - 9);
      double s[9], c[9], e[9], t[9], a[9], a_reversed[9];
      core_math::sincos_many(x, s, c, n);
      core_math::exp10_many(x, e, n);
      core_math::tan_many(x, t, n);
      core_math::atan2_many(y, x, a, n);
      core_math::atan2_many(x, y, a_reversed, n);
      for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(same(a[i], core_math::atan2(y[i], x[i]))) << y[i] << " " << x[i];
        EXPECT_TRUE(same(a_reversed[i], core_math::atan2(x[i], y[i]))) << x[i] << " " << y[i];
        double s1 = 0, c1 = 0;
        core_math::sincos(x[i], s1, c1);
        EXPECT_TRUE(same(s[i], s1)) << x[i];
        EXPECT_TRUE(same(c[i], c1)) << x[i];
        EXPECT_TRUE(same(e[i], core_math::exp10(x[i]))) << x[i];
        EXPECT_TRUE(same(t[i], core_math::tan(x[i]))) << x[i];
      }
    }
  }
}
