// Offset dishes: the geometry from the rim, the budget against the
// prime-focus BOR1 budget, against a sum over the feed's directions, and
// the known behaviour of linear and circular feeds.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/feed_budget.h"
#include "cosine_feed.h"
#include "analysis/golden_search.h"
#include "analysis/offset_dish.h"

namespace {

const double PI = std::acos(-1.0);
const double RAD = PI / 180;

/// One evaluation of a feed in a dish, and its searches.
result<offset_budget> offset_efficiency(const feed_grid& feed, const offset_geometry& g,
                                        const offset_feed& how) {
  return offset_evaluator(feed, g).efficiency(how);
}
double best_offset_tilt(const feed_grid& feed, const offset_geometry& g, const offset_feed& how) {
  return offset_evaluator(feed, g).best_tilt(how);
}
double best_offset_shift(const feed_grid& feed, const offset_geometry& g, const offset_feed& how) {
  return offset_evaluator(feed, g).best_shift(how);
}

/// A feed of cos^q_e power in its E-plane and cos^q_h in its H-plane out to
/// 90 degrees, `floor` added throughout, in phase: floored_feed's, in
/// closed form.
struct analytic_feed {
  double q_e, q_h, floor;
  /// The power it radiates, pi int (P_E + P_H) sin over the sphere.
  double power() const { return PI * (1 / (q_e + 1) + 1 / (q_h + 1) + 4 * floor); }
};

/// The aperture field (x, y, z) that the ray from the focus along the unit
/// direction `d` brings to the aperture plane, worked out here on its own:
/// the feed's field in its frame tilted by `tilt` degrees, E_E cos p t^ -
/// E_H sin p p^, reflected at the paraboloid of focal length `focal`
/// (E_r = 2 (n.E) n - E) and divided by the distance r; and r itself.
void reflected_field(const analytic_feed& feed, double focal, double tilt, const double d[3],
                     double field[3], double& r) {
  const double t = tilt * RAD;
  const double axis[3] = {std::sin(t), 0, -std::cos(t)};
  const double e_dir[3] = {std::cos(t), 0, std::sin(t)};
  const double h_dir[3] = {0, 1, 0};
  const double c = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
  const double s = std::sqrt(std::max(0.0, 1 - c * c));
  const double cp = s > 0 ? (d[0] * e_dir[0] + d[2] * e_dir[2]) / s : 1;
  const double sp = s > 0 ? d[1] / s : 0;
  const double amplitude_e = std::sqrt((c > 0 ? std::pow(c, feed.q_e) : 0) + feed.floor);
  const double amplitude_h = std::sqrt((c > 0 ? std::pow(c, feed.q_h) : 0) + feed.floor);
  double e[3];
  for (int k = 0; k < 3; ++k) {
    const double rho = cp * e_dir[k] + sp * h_dir[k];
    const double theta_hat = c * rho - s * axis[k];
    const double phi_hat = -sp * e_dir[k] + cp * h_dir[k];
    e[k] = amplitude_e * cp * theta_hat - amplitude_h * sp * phi_hat;
  }
  r = 2 * focal / (1 - d[2]);
  const double x = r * d[0], y = r * d[1];
  double normal[3] = {-x / (2 * focal), -y / (2 * focal), 1};
  const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + 1);
  for (double& v : normal) v /= length;
  const double along = normal[0] * e[0] + normal[1] * e[1] + normal[2] * e[2];
  for (int k = 0; k < 3; ++k) field[k] = (2 * along * normal[k] - e[k]) / r;
}

/// The aperture efficiency |int E_x dA|^2 / (A P) of a linear feed summed
/// over the feed's sphere of directions (steps of 0.25 degree of its own
/// angles), each direction whose ray meets the dish with the area r^2
/// dOmega, the shift's phase -2 pi shift (1 - cos t) on its field.
double efficiency_over_directions(const analytic_feed& feed, const offset_geometry& g,
                                  const offset_feed& how) {
  const double t = how.tilt * RAD;
  const double axis[3] = {std::sin(t), 0, -std::cos(t)};
  const double e_dir[3] = {std::cos(t), 0, std::sin(t)};
  const double radius = g.diameter / 2, centre = g.clearance + radius;
  const double step = 0.25;
  const int around = 1440;
  double re = 0, im = 0;
  for (double a = step / 2; a < 180; a += step) {
    const double st = std::sin(a * RAD), ct = std::cos(a * RAD);
    for (int k = 0; k < around; ++k) {
      const double p = (k + 0.5) * 2 * PI / around;
      const double d[3] = {ct * axis[0] + st * std::cos(p) * e_dir[0],
                           st * std::sin(p),
                           ct * axis[2] + st * std::cos(p) * e_dir[2]};
      if (d[2] >= 1 - 1e-12) continue;  // away from the dish
      double field[3], r;
      reflected_field(feed, g.focal, how.tilt, d, field, r);
      const double x = r * d[0], y = r * d[1];
      if ((x - centre) * (x - centre) + y * y > radius * radius) continue;
      const double area = r * r * st * (step * RAD) * (2 * PI / around);
      const double phase = -2 * PI * how.shift * (1 - ct);
      re += field[0] * std::cos(phase) * area;
      im += field[0] * std::sin(phase) * area;
    }
  }
  return (re * re + im * im) / (PI * radius * radius * feed.power());
}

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
// spillover, the phase and the total within 0.05 points of the BOR1
// budget's. The aperture field of the XP part, XP (cos 2p x^ + sin 2p y^),
// is half co-polar (its cos 2p x^ term gathers nothing on the axis): the
// co-polar share of the power on the dish is (1 + BOR1's polarization) / 2,
// and what the BOR1 budget counts as polarization loss beyond that the
// aperture's factors count as illumination loss.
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
    EXPECT_NEAR(100 * offset->polarization, 100 * (1 + prime->bor1.polarization) / 2, 0.05)
        << q_e;
    EXPECT_NEAR(100 * offset->polarization * offset->illumination,
                100 * prime->bor1.polarization * prime->bor1.illumination, 0.05)
        << q_e;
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
// same round dish. Its XP part goes wholly into the other hand, so its
// polarization is the BOR1 budget's, below the linear feed's.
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
  budget_request request;
  request.dish_diameter = 20;
  const result<dish_figures> prime = dish_at(feed, request, 2 * std::atan(20.0 / 32) / RAD, 0);
  ASSERT_TRUE(prime.ok());
  EXPECT_NEAR(100 * circular->polarization, 100 * prime->bor1.polarization, 0.05);
  EXPECT_NEAR(100 * linear->polarization, 100 * (1 + prime->bor1.polarization) / 2, 0.05);
  EXPECT_NEAR(circular->aperture, linear->aperture, 1e-6);
  EXPECT_NEAR(circular->gain_dbi, linear->gain_dbi, 1e-5);
}

// The same efficiency summed over the feed's directions, for an offset
// dish, within 0.05 points.
TEST(OffsetBudget, TheApertureAndTheDirectionsAgree) {
  const offset_geometry g{12, 20, 2};
  offset_feed how;
  how.tilt = angles_of(g).bisector;
  how.shift = 0.1;
  const result<offset_budget> b = offset_efficiency(floored_feed(4, 3), g, how);
  ASSERT_TRUE(b.ok());
  EXPECT_NEAR(100 * b->aperture, 100 * efficiency_over_directions({4, 3, 1e-6}, g, how), 0.05);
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
// within 5 %, t0 the feed's offset angle; toward +y for this feed's hand,
// as documented.
TEST(OffsetBudget, TheSquintOfACircularFeed) {
  const feed_grid feed = floored_feed(4, 4);
  for (const offset_geometry g : {offset_geometry{6, 10, 1}, offset_geometry{8, 12, 3}}) {
    offset_feed how;
    how.circular = true;
    how.tilt = angles_of(g).bisector;
    const result<offset_budget> b = offset_efficiency(feed, g, how);
    ASSERT_TRUE(b.ok());
    const double expected = std::asin(std::sin(how.tilt * RAD) / (4 * PI * g.focal)) / RAD;
    EXPECT_NEAR(b->squint, expected, 0.05 * expected) << g.clearance;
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

namespace {

/// The factors of a linearly polarized feed of cos^q_e power in its
/// E-plane and cos^q_h in its H-plane (in phase, nothing past 90 degrees)
/// tilted by `tilt` degrees in the dish `g`, integrated here on their own:
/// a square grid of n x n points over the aperture circle, each point's ray
/// from the focus found from the paraboloid, the feed's field there in its
/// own frame, reflected (E_r = 2 (n.E) n - E) and divided by the distance;
/// the feed's power in closed form, pi (1/(q_e + 1) + 1/(q_h + 1)). The
/// blockage of a feed's shadow, the disc of `shadow_radius` round the
/// parent's axis: the co-polar sum without the points inside it, squared,
/// over the whole one squared.
offset_budget independent_offset_budget(double q_e, double q_h, const offset_geometry& g,
                                        double tilt, int n, double shadow_radius = 0) {
  const analytic_feed feed{q_e, q_h, 0};
  const double radius = g.diameter / 2, centre = g.clearance + radius;
  const double cell = g.diameter / n;
  double power = 0, co_power = 0, co_abs = 0, co = 0, area = 0, co_open = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = centre - radius + (i + 0.5) * cell, y = -radius + (j + 0.5) * cell;
      if ((x - centre) * (x - centre) + y * y > radius * radius) continue;
      const double p[3] = {x, y, (x * x + y * y) / (4 * g.focal) - g.focal};  // from the focus
      const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      const double d[3] = {p[0] / length, p[1] / length, p[2] / length};
      double field[3], r;
      reflected_field(feed, g.focal, tilt, d, field, r);
      const double a = cell * cell;
      area += a;
      power += (field[0] * field[0] + field[1] * field[1] + field[2] * field[2]) * a;
      co_power += field[0] * field[0] * a;
      co_abs += std::fabs(field[0]) * a;
      co += field[0] * a;
      if (x * x + y * y >= shadow_radius * shadow_radius) co_open += field[0] * a;
    }
  }
  offset_budget b;
  b.spillover = power / feed.power();
  b.polarization = co_power / power;
  b.illumination = co_abs * co_abs / (area * co_power);
  b.phase = co * co / (co_abs * co_abs);
  b.blockage = co_open * co_open / (co * co);
  b.aperture = b.spillover * b.polarization * b.illumination * b.phase * b.blockage;
  return b;
}

// A shadow that falls partly on an offset dish (the feed 2 wavelengths
// across, the dish's near rim from half a wavelength on this side of the
// parent's axis to 0.6 beyond it) takes out the field of the part inside
// the rim only, as the grid above finds it (to 0.02 points: the shadow's
// cells across the rim are kept or left out whole, by their centres).
TEST(OffsetBudget, AShadowPartlyOnTheDishTakesOutWhatFallsInside) {
  for (const double clearance : {-0.5, 0.3, 0.6}) {
    SCOPED_TRACE("clearance " + std::to_string(clearance));
    const offset_geometry g{8, 20, clearance};
    offset_feed how;
    how.tilt = 30;
    how.feed_diameter = 2;
    const result<offset_budget> b = offset_efficiency(cosine_feed(14, 9.5), g, how);
    ASSERT_TRUE(b.ok());
    const offset_budget expected = independent_offset_budget(14, 9.5, g, how.tilt, 800, 1);
    EXPECT_LT(expected.blockage, 0.999);
    EXPECT_NEAR(100 * b->blockage, 100 * expected.blockage, 0.02);
    EXPECT_NEAR(100 * b->aperture, 100 * expected.aperture, 0.05);
  }
}

// Every factor is a ratio of the quantities it names, in 0..1, their
// product the total, and each agrees with the integration above to 0.05
// points: a feed of unequal planes tilted far off the rims' bisector in a
// centred dish (where the field's cross term and its co-polar part of the
// XP field no longer vanish), and in an offset dish at and off the bisector.
TEST(OffsetBudget, EachFactorIsItsRatioForATiltedFeedOfUnequalPlanes) {
  struct tilted_case {
    offset_geometry g;
    double tilt;
  };
  for (const tilted_case& c : {tilted_case{{8, 20, -10}, 30}, tilted_case{{8, 20, 1}, 45},
                               tilted_case{{8, 20, 1}, 70}}) {
    SCOPED_TRACE("clearance " + std::to_string(c.g.clearance) + ", tilt " +
                 std::to_string(c.tilt));
    offset_feed how;
    how.tilt = c.tilt;
    const result<offset_budget> b = offset_efficiency(cosine_feed(14, 9.5), c.g, how);
    ASSERT_TRUE(b.ok());
    const offset_budget expected = independent_offset_budget(14, 9.5, c.g, c.tilt, 800);
    const std::pair<const char*, std::pair<double, double>> factors[] = {
        {"spillover", {b->spillover, expected.spillover}},
        {"polarization", {b->polarization, expected.polarization}},
        {"illumination", {b->illumination, expected.illumination}},
        {"phase", {b->phase, expected.phase}},
        {"aperture", {b->aperture, expected.aperture}}};
    for (const auto& [name, values] : factors) {
      EXPECT_GE(values.first, 0) << name;
      EXPECT_LE(values.first, 1) << name;
      EXPECT_NEAR(100 * values.first, 100 * values.second, 0.05) << name;
    }
    EXPECT_NEAR(b->aperture, b->spillover * b->polarization * b->illumination * b->phase *
                                 b->blockage, 1e-12);
  }
}

}  // namespace

namespace {

// The best tilt over the whole range in which both rims lie in front of
// the feed, beyond the old fence of 12 degrees from the bisector: the
// search's answer is a brute-force scan's (every 0.05 degrees) to 0.1
// degrees and 0.005 points; the range's ends are where a rim is 90 degrees
// off the feed's axis.
TEST(OffsetBudget, TheBestTiltIsFoundOverTheWholeRange) {
  const offset_geometry g{8, 20, 1};
  const offset_angles a = angles_of(g);
  const std::pair<double, double> range = tilt_range(g);
  EXPECT_NEAR(range.first, a.far_rim - 90, 1e-12);
  EXPECT_NEAR(range.second, std::min(90.0, a.near_rim + 90), 1e-12);
  // A narrow feed is best turned toward the far rim, well past the old fence.
  for (const auto& [q_e, q_h] : {std::make_pair(14.0, 14.0), std::make_pair(14.0, 9.5)}) {
    const feed_grid feed = cosine_feed(q_e, q_h, 0, 0, 1e-6);
    const offset_evaluator dish(feed, g);
    offset_feed how;
    double best = range.first, best_value = -1;
    for (double tilt = range.first; tilt <= range.second; tilt += 0.05) {
      how.tilt = tilt;
      const double v = dish.efficiency(how)->aperture;
      if (v > best_value) {
        best_value = v;
        best = tilt;
      }
    }
    how.tilt = 0;
    const range_max found = dish.best_tilt_found(how);
    EXPECT_NEAR(found.at, best, 0.1) << q_e;
    how.tilt = found.at;
    EXPECT_NEAR(100 * dish.efficiency(how)->aperture, 100 * best_value, 0.005) << q_e;
    EXPECT_FALSE(found.at_bound);
    if (q_h == 14.0) {
      EXPECT_GT(found.at - a.bisector, 12) << "not beyond the old fence";
    }
  }
}

// A search whose optimum lies past the end of its range says so.
TEST(Searches, AnOptimumAtTheEndOfTheRangeIsSaid) {
  const range_max inside = scanned_max([](double x) { return -(x - 3.3) * (x - 3.3); }, 0, 10, 1, 1e-6);
  EXPECT_NEAR(inside.at, 3.3, 1e-5);
  EXPECT_FALSE(inside.at_bound);
  const range_max beyond = scanned_max([](double x) { return x; }, 0, 10, 1, 1e-6);
  EXPECT_NEAR(beyond.at, 10, 1e-5);
  EXPECT_TRUE(beyond.at_bound);
  // The larger of two peaks, the narrower one wider than the scan's step.
  const range_max global = scanned_max(
      [](double x) { return std::exp(-(x - 2) * (x - 2)) + 1.5 * std::exp(-4 * (x - 8) * (x - 8)); },
      0, 10, 0.5, 1e-7);
  EXPECT_NEAR(global.at, 8, 1e-3);
}

}  // namespace

namespace {

// Every factor lies in 0..1 over dishes deep and shallow, centred and
// offset, and feeds broad and narrow, the tilt on the bisector and 20
// degrees either side; a narrow feed's spillover in a centred dish is the
// prime-focus BOR1 budget's (its power all but inside the rim) to 0.01
// points, where the aperture's own cells would take it to 1.7 points.
TEST(OffsetBudget, EveryFactorStaysInItsBoundsOverManyDishes) {
  for (const double q : {0.0, 2.0, 8.0, 30.0}) {
    const feed_grid feed = cosine_feed(q, q, 0, 0, 1e-6);
    for (const double f : {2.0, 5.0, 8.0}) {
      for (const double c : {-10.0, -5.0, 0.0, 5.0}) {
        const offset_geometry g{f, 20, c};
        const offset_angles a = angles_of(g);
        if (a.half_angle < 1 || a.half_angle > 100 || a.bisector > 90) continue;
        const offset_evaluator dish(feed, g);
        const std::pair<double, double> range = tilt_range(g);
        for (const double off : {-20.0, 0.0, 20.0}) {
          offset_feed how;
          how.tilt = a.bisector + off;
          if (how.tilt < range.first || how.tilt > range.second) continue;
          const result<offset_budget> b = dish.efficiency(how);
          ASSERT_TRUE(b.ok());
          for (double v : {b->spillover, b->polarization, b->illumination, b->phase, b->blockage}) {
            EXPECT_GE(v, 0) << q << " " << f << " " << c << " " << how.tilt;
            EXPECT_LE(v, 1) << q << " " << f << " " << c << " " << how.tilt;
          }
        }
      }
    }
  }
  const feed_grid narrow = cosine_feed(30, 30, 0, 0, 1e-6);
  const offset_geometry deep{2, 20, -10};
  const result<offset_budget> centred = offset_evaluator(narrow, deep).efficiency(offset_feed());
  budget_request request;
  request.dish_diameter = 20;
  const result<dish_figures> prime = dish_at(narrow, request, angles_of(deep).half_angle, 0);
  ASSERT_TRUE(centred.ok() && prime.ok());
  EXPECT_NEAR(100 * centred->spillover, 100 * prime->bor1.spillover, 0.01);
}

}  // namespace

namespace {

// The directions that meet a dish form a cap of the sphere (the reflector
// maps them stereographically), so an isotropic feed puts the cap's share
// of its power on the dish, (1 - cos a) / 2 for a cap of angular radius a,
// however it is tilted: toward the dish, beside it, or turned away so far
// that the cap lies behind it. For a centred dish a is the half-angle.
TEST(OffsetBudget, AnIsotropicFeedSpillsTheCapsShareAtAnyTilt) {
  feed_grid isotropic;
  for (int i = 0; i < GRID_SIZE; ++i) {
    isotropic.e_power[i] = isotropic.h_power[i] = 1;
    isotropic.e_phase[i] = isotropic.h_phase[i] = 0;
  }
  const offset_geometry centred{8, 20, -10};
  const double t0 = angles_of(centred).half_angle * RAD;
  const offset_evaluator dish(isotropic, centred);
  for (const double tilt : {0.0, 30.0, 89.0, 150.0, 179.0}) {
    offset_feed how;
    how.tilt = tilt;
    const result<offset_budget> b = dish.efficiency(how);
    ASSERT_TRUE(b.ok()) << tilt;
    EXPECT_NEAR(b->spillover, (1 - std::cos(t0)) / 2, 1e-4) << tilt;
  }
}

}  // namespace
