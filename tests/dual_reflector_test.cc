// Dual-reflector dishes: the design equations give back every parameter
// from any pair of them, and a ray traced here from the feed through the
// subreflector and the main dish (the conic's own normal, not its focal
// property) leaves the aperture parallel to the axis at the radius of the
// equivalent paraboloid, 2 M F tan(theta / 2).
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/dual_reflector.h"

namespace {

const double PI = std::acos(-1.0);
const double RAD = PI / 180;

struct v2 {
  double x, z;
};
v2 operator-(v2 a, v2 b) { return {a.x - b.x, a.z - b.z}; }
v2 operator+(v2 a, v2 b) { return {a.x + b.x, a.z + b.z}; }
v2 operator*(v2 a, double s) { return {a.x * s, a.z * s}; }
double dot(v2 a, v2 b) { return a.x * b.x + a.z * b.z; }
double length(v2 a) { return std::sqrt(dot(a, a)); }
v2 unit(v2 a) { return a * (1 / length(a)); }

/// A ray from the feed at `theta` degrees off the axis: where it leaves the
/// main dish (its x) and its direction after it.
struct traced {
  double sub_x, main_x;
  v2 out;
};
traced trace(const dual_geometry& g, double theta) {
  const bool cassegrain = g.kind == dual_kind::cassegrain;
  const v2 f1{0, g.focal}, f2{0, g.focal - g.focal_distance};
  const double a = g.semi_axis;
  // The conic: |P - F2| - |P - F1| = 2a (hyperboloid) or |P - F2| + |P - F1|
  // = 2a (ellipsoid), found along the ray by bisection.
  const v2 d{std::sin(theta * RAD) * (cassegrain ? 1 : -1), std::cos(theta * RAD)};
  auto conic = [&](v2 p) {
    return cassegrain ? length(p - f2) - length(p - f1) - 2 * a : length(p - f2) + length(p - f1) - 2 * a;
  };
  double lo = 1e-9, hi = 4 * (g.focal_distance + 2 * a);
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    if ((conic(f2 + d * mid) < 0) == (conic(f2 + d * lo) < 0)) lo = mid; else hi = mid;
  }
  const v2 s = f2 + d * lo;
  // Its normal: the conic's gradient, by central differences.
  const double h = 1e-7 * g.focal;
  v2 n{(conic({s.x + h, s.z}) - conic({s.x - h, s.z})) / (2 * h),
       (conic({s.x, s.z + h}) - conic({s.x, s.z - h})) / (2 * h)};
  n = unit(n);
  const v2 r = d - n * (2 * dot(d, n));
  // On to the main dish z = x^2 / 4F.
  double t0 = 0, t1 = 10 * g.focal;
  auto below = [&](double t) {
    const v2 p = s + r * t;
    return p.z - p.x * p.x / (4 * g.focal);
  };
  for (int i = 0; i < 200; ++i) {
    const double mid = (t0 + t1) / 2;
    if ((below(mid) > 0) == (below(t0) > 0)) t0 = mid; else t1 = mid;
  }
  const v2 m = s + r * t0;
  v2 nm = unit({-m.x / (2 * g.focal), 1});
  const v2 out = r - nm * (2 * dot(r, nm));
  return {s.x, m.x, out};
}

TEST(DualReflector, ARayThroughBothReflectorsLeavesAsFromTheEquivalentParaboloid) {
  for (const dual_kind kind : {dual_kind::cassegrain, dual_kind::gregorian}) {
    for (const double fd : {0.3, 0.4}) {
      dual_given given;
      given.sub_diameter = 3;
      given.feed_angle = 12;
      const result<dual_geometry> g = dual_geometry_of(kind, 30, fd * 30, given);
      ASSERT_TRUE(g.ok()) << g.why().what;
      for (const double theta : {2.0, 6.0, 11.0, 12.0}) {
        SCOPED_TRACE(testing::Message() << (kind == dual_kind::cassegrain ? "cassegrain " : "gregorian ")
                                        << fd << " " << theta);
        const traced t = trace(*g, theta);
        EXPECT_NEAR(std::fabs(t.main_x), 2 * g->equivalent_focal * std::tan(theta * RAD / 2), 1e-5);
        EXPECT_NEAR(t.out.x, 0, 1e-6);
        EXPECT_GT(t.out.z, 0);
      }
      // The sub's edge and the main dish's rim.
      const traced edge = trace(*g, 12);
      EXPECT_NEAR(std::fabs(edge.sub_x), 1.5, 1e-6);
      EXPECT_NEAR(std::fabs(edge.main_x), 15, 1e-5);
      EXPECT_NEAR(g->magnification, std::tan(g->main_half_angle * RAD / 2) / std::tan(12 * RAD / 2), 1e-12);
    }
  }
}

TEST(DualReflector, EveryPairOfParametersGivesBackTheOthers) {
  for (const dual_kind kind : {dual_kind::cassegrain, dual_kind::gregorian}) {
    dual_given first;
    first.sub_diameter = 2.4;
    first.feed_angle = 15;
    const dual_geometry g = dual_geometry_of(kind, 25, 9, first).value();
    auto pair = [&](int i, int j) {
      dual_given d;
      const double values[5] = {g.sub_diameter, g.feed_angle, g.magnification, g.eccentricity,
                                g.focal_distance};
      double* slots[5] = {&d.sub_diameter, &d.feed_angle, &d.magnification, &d.eccentricity,
                          &d.focal_distance};
      *slots[i] = values[i];
      *slots[j] = values[j];
      return d;
    };
    for (int i = 0; i < 5; ++i) {
      for (int j = i + 1; j < 5; ++j) {
        if (i == 1 && (j == 2 || j == 3)) continue;  // the angle and M or e say the same
        if (i == 2 && j == 3) continue;
        SCOPED_TRACE(testing::Message() << i << " " << j);
        const result<dual_geometry> back = dual_geometry_of(kind, 25, 9, pair(i, j));
        ASSERT_TRUE(back.ok()) << back.why().what;
        EXPECT_NEAR(back->sub_diameter, g.sub_diameter, 1e-9);
        EXPECT_NEAR(back->feed_angle, g.feed_angle, 1e-9);
        EXPECT_NEAR(back->eccentricity, g.eccentricity, 1e-9);
        EXPECT_NEAR(back->focal_distance, g.focal_distance, 1e-9);
      }
    }
    EXPECT_EQ(kind == dual_kind::cassegrain, g.eccentricity > 1);
    EXPECT_NEAR(g.feed_to_sub_vertex, (g.focal_distance + 2 * g.semi_axis) / 2, 1e-12);
  }
}

TEST(DualReflector, ImpossibleSetsAreRefusedNamingTheParameter) {
  struct case_ {
    dual_kind kind;
    dual_given given;
    const char* names;
  };
  auto make = [](double ds, double te, double m, double e, double c2) {
    dual_given d;
    d.sub_diameter = ds;
    d.feed_angle = te;
    d.magnification = m;
    d.eccentricity = e;
    d.focal_distance = c2;
    return d;
  };
  const double n = std::nan("");
  const case_ cases[] = {
      {dual_kind::cassegrain, make(2, n, n, n, n), "--dual"},
      {dual_kind::cassegrain, make(2, 10, 3, n, n), "--dual"},
      {dual_kind::cassegrain, make(2, n, 0.8, n, n), "--magnification"},
      {dual_kind::cassegrain, make(2, n, n, 0.5, n), "--eccentricity"},
      {dual_kind::gregorian, make(2, n, n, 1.5, n), "--eccentricity"},
      {dual_kind::cassegrain, make(2, 80, n, n, n), "--feed-angle"},
      {dual_kind::cassegrain, make(40, 10, n, n, n), "--sub-diameter"},
      {dual_kind::cassegrain, make(2, n, n, n, 0.01), "--focal-distance"},
  };
  for (const case_& c : cases) {
    const result<dual_geometry> g = dual_geometry_of(c.kind, 25, 9, c.given);
    ASSERT_FALSE(g.ok()) << c.names;
    EXPECT_EQ(g.why().code, failure_code::usage);
    EXPECT_EQ(g.why().name, c.names) << g.why().what;
  }
}

}  // namespace
