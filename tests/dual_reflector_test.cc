// Dual-reflector dishes: the design equations give back every parameter
// from any pair of them, and a ray traced here from the feed through the
// subreflector and the main dish (the conic's own normal, not its focal
// property) leaves the aperture parallel to the axis at the radius of the
// equivalent paraboloid, 2 M F tan(theta / 2).
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/dual_reflector.h"
#include "analysis/dual_trace.h"
#include "analysis/feed_budget.h"
#include "cosine_feed.h"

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

/// A 300-wavelength dish of f/D 0.35 with a sub of 30 wavelengths whose
/// edge the feed sees at `feed_angle` degrees.
dual_geometry dish_of(dual_kind kind, double feed_angle) {
  dual_given given;
  given.sub_diameter = 30;
  given.feed_angle = feed_angle;
  return dual_geometry_of(kind, 300, 105, given).value();
}

TEST(DualTrace, AtTheFocusItIsTheEquivalentParaboloidsBor1Budget) {
  // The rays traced through both surfaces and the BOR1 budget of the
  // equivalent paraboloid (its half-angle the feed angle) by its own
  // integrals on the grid: every factor to 0.02 points, for a narrow feed
  // of unequal planes, a phase centre off the focus, and the sub's shadow
  // (its factor for a feed in phase: the budget's takes the amplitude
  // alone, the trace the field).
  const feed_grid feed = cosine_feed(150, 110, 0.3), in_phase = cosine_feed(150, 110);
  for (const dual_kind kind : {dual_kind::cassegrain, dual_kind::gregorian}) {
    for (const double angle : {7.0, 10.0, 14.0}) {
      const dual_geometry g = dish_of(kind, angle);
      budget_request request;
      request.dish_diameter = 300;
      request.feed_diameter = 30;
      dish_evaluator bor1(feed, request);
      const bor1_budget b = bor1.figures(g.feed_angle, 0, true).value().bor1;
      const dual_trace_budget t = trace_dual(feed, g, 0, 30, 1);
      EXPECT_NEAR(t.edge_angle, angle, 1e-9);
      EXPECT_NEAR(100 * t.sub_spillover, 100 * b.spillover, 0.02) << angle;
      EXPECT_NEAR(t.main_spillover, 1, 1e-12);
      EXPECT_NEAR(100 * t.polarization, 100 * b.polarization, 0.02) << angle;
      EXPECT_NEAR(100 * t.illumination, 100 * b.illumination, 0.02) << angle;
      EXPECT_NEAR(100 * t.phase, 100 * b.phase, 0.02) << angle;
      // (The budget's blockage is within 0.02 points of its closed form
      // here, the trace within 1e-3: 95.548 at 14 degrees by a fine
      // midpoint sum of (1 - int_0^tb |CO| tan / int_0^t0 |CO| tan)^2.)
      EXPECT_NEAR(100 * trace_dual(in_phase, g, 0, 30, 1).blockage,
                  100 * dish_evaluator(in_phase, request).figures(g.feed_angle, 0, true).value().bor1.blockage, 0.03)
          << angle;
      EXPECT_NEAR(t.aperture, t.sub_spillover * t.main_spillover * t.polarization * t.illumination *
                                  t.phase * t.blockage * t.surface, 1e-15);
    }
  }
}

TEST(DualTrace, AnIsotropicFeedSpillsPastTheSubItsClosedFormWhereverItStands) {
  // Uniform power: the sub takes (1 - cos t_e) / 2 of it, t_e the angle the
  // feed sees the sub's rim at from where it stands, atan2(D_s / 2,
  // z_rim - z_feed).
  feed_grid feed;
  for (int i = 0; i < GRID_SIZE; ++i) {
    feed.e_power[i] = feed.h_power[i] = 1;
    feed.e_phase[i] = feed.h_phase[i] = 0;
  }
  for (const dual_kind kind : {dual_kind::cassegrain, dual_kind::gregorian}) {
    const dual_geometry g = dish_of(kind, 12);
    for (const double offset : {-3.0, 0.0, 2.0}) {
      const dual_trace_budget t = trace_dual(feed, g, offset, 0, 1);
      const double feed_z = g.focal - g.focal_distance + offset;
      const double edge = std::atan2(g.sub_diameter / 2, g.sub_edge_z - feed_z);
      EXPECT_NEAR(t.edge_angle, edge / RAD, 1e-9) << offset;
      EXPECT_NEAR(t.sub_spillover, (1 - std::cos(edge)) / 2, 1e-7) << offset;
    }
  }
}

TEST(DualTrace, AFeedMovedAlongTheAxisLosesWhatTheBor1BudgetsPathSays) {
  // Moved a little, the traced phase factor is that of the BOR1 budget's
  // path 2 pi d (1 - cos theta) to 0.01 points; moved toward a Cassegrain's
  // sub by several wavelengths, the rays near the sub's rim miss the main
  // dish, as no model of one reflector can say.
  const feed_grid feed = cosine_feed(150, 150);
  const dual_geometry g = dish_of(dual_kind::cassegrain, 10);
  budget_request request;
  request.dish_diameter = 300;
  dish_evaluator bor1(feed, request);
  for (const double d : {-0.4, 0.25}) {
    const double traced = trace_dual(feed, g, d, 0, 1).phase;
    EXPECT_NEAR(100 * traced, 100 * bor1.figures(g.feed_angle, d, true).value().bor1.phase, 0.01) << d;
  }
  EXPECT_LT(trace_dual(feed, g, 8, 0, 1).main_spillover, 1 - 1e-4);
  // The best place of a feed whose phase centre lies 0.3 wavelengths out,
  // against a scan of the place in steps of 0.01: not the BOR1 budget's
  // 0.3, as the sub's edge moves with the feed (at 80 wavelengths from
  // the sub a feed moved 0.36 toward it sees its edge 0.045 degrees wider,
  // and that spills less than the path costs).
  const feed_grid out = cosine_feed(150, 150, 0.3);
  double scanned = 0, best = 0;
  for (int k = -200; k <= 200; ++k) {
    const double a = trace_dual(out, g, k * 0.01, 0, 1).aperture;
    if (a > best) best = a, scanned = k * 0.01;
  }
  EXPECT_NEAR(best_dual_offset(out, g, 0, 2), scanned, 0.01);
}

}  // namespace
