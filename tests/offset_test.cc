// Offset dishes: the geometry from the rim, the budget against the
// prime-focus BOR1 budget, against a sum over the feed's directions, and
// the known behaviour of linear and circular feeds.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/feed_budget.h"
#include "cosine_feed.h"
#include "analysis/offset_dish.h"

namespace {

const double PI = std::acos(-1.0);
const double RAD = PI / 180;

// Cut from a known paraboloid: the rim's width and height from its points,
// the depth as the largest distance of the surface from the rim's plane,
// found by a search over the surface; they give f and c back.
TEST(OffsetGeometry, TheRimMeasurementsOfAKnownDishGiveItBack) {
  for (const offset_geometry known : {offset_geometry{0.35, 0.6, 0.05},
                                      offset_geometry{0.55, 0.8, 0.12},
                                      offset_geometry{0.25, 0.45, 0.0}}) {
    const double f = known.focal, c = known.clearance, d = known.diameter;
    auto surface = [&](double x, double y) { return (x * x + y * y) / (4 * f); };
    const double xc = c + d / 2, r = d / 2;
    // The rim's points at the ends of its two axes.
    const double near[3] = {c, 0, surface(c, 0)}, far[3] = {c + d, 0, surface(c + d, 0)};
    const double side[3] = {xc, r, surface(xc, r)}, other[3] = {xc, -r, surface(xc, -r)};
    const double height = std::sqrt(std::pow(far[0] - near[0], 2) + std::pow(far[2] - near[2], 2));
    const double width = side[1] - other[1];
    // The rim's plane through near, far and side; its unit normal.
    const double u[3] = {far[0] - near[0], far[1] - near[1], far[2] - near[2]};
    const double v[3] = {side[0] - near[0], side[1] - near[1], side[2] - near[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& k : n) k /= length;
    auto depth_at = [&](double x, double y) {
      return std::fabs((x - near[0]) * n[0] + (y - near[1]) * n[1] + (surface(x, y) - near[2]) * n[2]);
    };
    // The deepest point, by a coordinate search from a coarse grid.
    double bx = xc, by = 0, best = 0;
    for (int i = -20; i <= 20; ++i) {
      for (int j = -20; j <= 20; ++j) {
        const double x = xc + r * i / 21, y = r * j / 21;
        if (depth_at(x, y) > best) best = depth_at(x, y), bx = x, by = y;
      }
    }
    for (double h = r / 21; h > 1e-12; h /= 2) {
      for (int turn = 0; turn < 4; ++turn) {
        for (const auto& [dx, dy] : {std::make_pair(h, 0.0), std::make_pair(-h, 0.0),
                                     std::make_pair(0.0, h), std::make_pair(0.0, -h)}) {
          if (depth_at(bx + dx, by + dy) > best) best = depth_at(bx + dx, by + dy), bx += dx, by += dy;
        }
      }
    }
    const result<offset_geometry> g = geometry_from_rim(width, height, best);
    ASSERT_TRUE(g.ok());
    EXPECT_NEAR(g->focal, f, 1e-6);
    EXPECT_NEAR(g->clearance, c, 1e-6);
    EXPECT_NEAR(g->diameter, d, 1e-12);
  }
  // A rim as high as it is wide is a centred dish: f = W^2 / (16 depth),
  // the dish's near edge W/2 below the axis.
  const result<offset_geometry> centred = geometry_from_rim(0.6, 0.6, 0.05);
  ASSERT_TRUE(centred.ok());
  EXPECT_NEAR(centred->focal, 0.6 * 0.6 / (16 * 0.05), 1e-12);
  EXPECT_NEAR(centred->clearance, -0.3, 1e-12);
  EXPECT_FALSE(geometry_from_rim(0.6, 0.5, 0.05).ok());  // height below width
  EXPECT_FALSE(geometry_from_rim(0, 0.5, 0.05).ok());
  EXPECT_FALSE(geometry_from_rim(0.6, 0.7, 0).ok());
}

TEST(OffsetGeometry, AnglesOfACentredDishAreAPrimeFocusDish) {
  const offset_angles a = angles_of({10, 40, -20});  // f/D 0.25
  EXPECT_NEAR(a.near_rim, -90, 1e-9);
  EXPECT_NEAR(a.far_rim, 90, 1e-9);
  EXPECT_NEAR(a.bisector, 0, 1e-9);
  EXPECT_NEAR(a.equivalent_fd, 0.25, 1e-12);
  EXPECT_NEAR(a.near_distance, 20, 1e-9);  // f sec^2(45 degrees)
}

// A centred dish with the feed on the axis is the prime-focus dish: the
// factors within 0.05 points of the BOR1 budget's.
TEST(OffsetBudget, ACentredDishIsThePrimeFocusBudget) {
  for (const auto& [q_e, q_h] : {std::make_pair(2.0, 2.0), std::make_pair(3.0, 1.5)}) {
    const feed_grid feed = floored_feed(q_e, q_h);
    const double diameter = 20, focal = 8;  // f/D 0.4
    const result<offset_budget> offset =
        offset_efficiency(feed, {focal, diameter, -diameter / 2}, offset_feed());
    ASSERT_TRUE(offset.ok());
    budget_request request;
    request.dish_diameter = diameter;
    const double half_angle = 2 * std::atan(diameter / (4 * focal)) / RAD;
    const result<dish_figures> prime = dish_at(feed, request, half_angle, 0);
    ASSERT_TRUE(prime.ok());
    EXPECT_NEAR(100 * offset->spillover, 100 * prime->bor1.spillover, 0.05) << q_e;
    EXPECT_NEAR(100 * offset->polarization, 100 * prime->bor1.polarization, 0.05) << q_e;
    EXPECT_NEAR(100 * offset->illumination, 100 * prime->bor1.illumination, 0.05) << q_e;
    EXPECT_NEAR(100 * offset->phase, 100 * prime->bor1.phase, 0.05) << q_e;
    EXPECT_NEAR(100 * offset->aperture, 100 * prime->bor1.aperture, 0.05) << q_e;
  }
}

// The shadow of a feed of diameter d on a centred dish is the prime-focus
// dish's blockage: the disc of diameter d taken out of the aperture.
TEST(OffsetBudget, AFeedsShadowOnACentredDishIsThePrimeFocusBlockage) {
  const feed_grid feed = floored_feed(2.0, 2.0);
  const double diameter = 20, focal = 8;
  for (const double feed_diameter : {2.0, 4.0}) {
    offset_feed how;
    how.feed_diameter = feed_diameter;
    const result<offset_budget> offset =
        offset_efficiency(feed, {focal, diameter, -diameter / 2}, how);
    ASSERT_TRUE(offset.ok());
    budget_request request;
    request.dish_diameter = diameter;
    request.feed_diameter = feed_diameter;
    const double half_angle = 2 * std::atan(diameter / (4 * focal)) / RAD;
    const result<dish_figures> prime = dish_at(feed, request, half_angle, 0);
    ASSERT_TRUE(prime.ok());
    EXPECT_LT(offset->blockage, 0.99) << feed_diameter;
    EXPECT_NEAR(100 * offset->blockage, 100 * prime->bor1.blockage, 0.01) << feed_diameter;
  }
  // Off the axis the shadow falls partly on the dish, then beside it.
  offset_feed how;
  how.feed_diameter = 2;
  how.tilt = 30;
  const result<offset_budget> partly = offset_efficiency(feed, {focal, diameter, -0.5}, how);
  const result<offset_budget> beside = offset_efficiency(feed, {focal, diameter, 1.5}, how);
  ASSERT_TRUE(partly.ok());
  ASSERT_TRUE(beside.ok());
  EXPECT_LT(partly->blockage, 0.999);
  EXPECT_EQ(beside->blockage, 1);
}

// In a centred dish a circular feed made of the same E- and H-plane
// patterns spills and gathers as the linear one: its power is shared
// equally by two linear feeds at right angles, and each of them sees the
// same round dish.
TEST(OffsetBudget, ACircularFeedInACentredDishIsTheLinearOne) {
  const feed_grid feed = floored_feed(3.0, 1.5);
  const offset_geometry g{8, 20, -10};  // f/D 0.4
  offset_feed how;
  const result<offset_budget> linear = offset_efficiency(feed, g, how);
  how.circular = true;
  const result<offset_budget> circular = offset_efficiency(feed, g, how);
  ASSERT_TRUE(linear.ok());
  ASSERT_TRUE(circular.ok());
  EXPECT_NEAR(circular->spillover, linear->spillover, 1e-6);
  EXPECT_NEAR(circular->polarization, linear->polarization, 1e-6);
  EXPECT_NEAR(circular->aperture, linear->aperture, 1e-6);
  EXPECT_NEAR(circular->gain_dbi, linear->gain_dbi, 1e-5);
}

// The same efficiency summed over the feed's directions, for an offset
// dish, within 0.05 points.
TEST(OffsetBudget, TheApertureAndTheDirectionsAgree) {
  const feed_grid feed = floored_feed(4, 3);
  const offset_geometry g{12, 20, 2};
  offset_feed how;
  how.tilt = angles_of(g).bisector;
  how.shift = 0.1;
  const result<offset_budget> b = offset_efficiency(feed, g, how);
  ASSERT_TRUE(b.ok());
  EXPECT_NEAR(100 * b->aperture, 100 * offset_efficiency_over_directions(feed, g, how), 0.05);
}

// A linear feed in an offset dish makes a cross-polar field that grows
// with the offset; a circular one with E = H loses nothing to polarization.
TEST(OffsetBudget, LinearFeedsLosePolarizationCircularOnesDoNot) {
  const feed_grid feed = floored_feed(3, 3);
  double last = 1;
  for (double clearance : {-10.0, 0.0, 4.0, 10.0}) {
    const offset_geometry g{10, 20, clearance};
    offset_feed how;
    how.tilt = angles_of(g).bisector;
    const result<offset_budget> linear = offset_efficiency(feed, g, how);
    ASSERT_TRUE(linear.ok());
    EXPECT_LE(linear->polarization, last + 1e-12) << clearance;
    last = linear->polarization;
    how.circular = true;
    const result<offset_budget> circular = offset_efficiency(feed, g, how);
    ASSERT_TRUE(circular.ok());
    EXPECT_NEAR(circular->polarization, 1, 1e-9) << clearance;
  }
  EXPECT_LT(last, 0.995);  // the largest offset costs something
}

// The beam squint of a circular feed: sin(psi) = lambda sin(t0) / (4 pi f)
// within 5 %, t0 the feed's offset angle.
TEST(OffsetBudget, TheSquintOfACircularFeed) {
  const feed_grid feed = floored_feed(4, 4);
  for (const offset_geometry g : {offset_geometry{6, 10, 1}, offset_geometry{8, 12, 3}}) {
    offset_feed how;
    how.circular = true;
    how.tilt = angles_of(g).bisector;
    const result<offset_budget> b = offset_efficiency(feed, g, how);
    ASSERT_TRUE(b.ok());
    const double expected = std::asin(std::sin(how.tilt * RAD) / (4 * PI * g.focal)) / RAD;
    EXPECT_NEAR(std::fabs(b->squint), expected, 0.05 * expected) << g.clearance;
  }
}

// A feed whose phase centre sits d wavelengths along its axis (its phase
// 2 pi d (1 - cos t)) is best moved by d: the shift's path phase then takes
// the feed's away, in an offset dish as in a centred one. Shifts between the
// scan's steps of 0.1 and either side of them.
TEST(OffsetBudget, TheBestShiftTakesAPhaseCentreAway) {
  const offset_geometry g{12, 20, 2};
  offset_feed how;
  how.tilt = angles_of(g).bisector;
  for (const double d : {0.14, -0.06, 0.05, 0.33}) {
    const feed_grid feed = cosine_feed(4, 3, d, 0, 1e-6);
    // The feed's phase is written with 3.1415927 for pi.
    EXPECT_NEAR(best_offset_shift(feed, g, how), d * PI_APPROX / PI, 1e-4) << d;
  }
}

// The best tilt of a symmetric feed in a mildly offset dish is near the
// bisector.
TEST(OffsetBudget, TheBestTiltOfASymmetricFeedIsNearTheBisector) {
  const feed_grid feed = floored_feed(6, 6);
  for (const offset_geometry g : {offset_geometry{16, 20, 0.5}, offset_geometry{14, 20, 1.5}}) {
    const double best = best_offset_tilt(feed, g, offset_feed());
    const offset_angles a = angles_of(g);
    EXPECT_NEAR(best, a.bisector, 0.1 * a.half_angle) << g.focal;
  }
}

}  // namespace
