// The whole-pattern aperture field: against the BOR1 budget for feeds of
// that form, against an integration over the feed's directions written
// here for a feed that is not, against the closed forms of a moved feed
// (the phase centre's defocus, the beam deviation of a feed moved across),
// and an offset dish whose aperture is centred against the prime-focus one.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "analysis/aperture_field.h"
#include "analysis/beam.h"
#include "analysis/feed_budget.h"
#include "analysis/gauss_legendre.h"
#include "analysis/noise_budget.h"
#include "analysis/whole_noise.h"
#include "cosine_feed.h"
#include "field/far_field.h"

namespace {

using complex = std::complex<double>;
const double PI = std::acos(-1.0);
const double RAD = PI / 180;

/// A field given by a function of (theta, phi) in radians, on a grid of
/// `theta_step` and `phi_step` degrees.
using field_function = std::function<void(double, double, complex&, complex&)>;

far_field sampled(const field_function& f, double theta_step = 1, double phi_step = 5) {
  std::vector<field_sample> samples;
  for (int i = 0; i * theta_step <= 180 + 1e-9; ++i) {
    for (int k = 0; k * phi_step < 360 - 1e-9; ++k) {
      field_sample s;
      s.theta = i * theta_step;
      s.phi = k * phi_step;
      f(s.theta * RAD, s.phi * RAD, s.e_theta, s.e_phi);
      samples.push_back(s);
    }
  }
  result<far_field> field = field_from_samples(samples, "test");
  EXPECT_TRUE(field.ok()) << (field.ok() ? "" : field.why().what);
  return field.value();
}

/// cos^q power in the E-plane and cos^p in the H-plane, to 90 degrees, a
/// floor of -60 dB behind, the phase of a phase centre `d` wavelengths out
/// along the feed's axis: exactly the BOR1 form.
field_function bor1_cosine(double q, double p, double d = 0) {
  return [=](double t, double ph, complex& et, complex& ep) {
    const double c = std::cos(t);
    const double e = std::sqrt((t <= PI / 2 + 1e-12 ? std::pow(std::max(c, 0.0), q) : 0) + 1e-6);
    const double h = std::sqrt((t <= PI / 2 + 1e-12 ? std::pow(std::max(c, 0.0), p) : 0) + 1e-6);
    const complex turn = std::polar(1.0, 2 * PI * d * c);
    et = e * std::cos(ph) * turn;
    ep = -h * std::sin(ph) * turn;
  };
}

offset_geometry centred(double diameter, double half_angle) {
  offset_geometry g;
  g.diameter = diameter;
  g.focal = diameter / (4 * std::tan(half_angle * RAD / 2));
  g.clearance = -diameter / 2;
  return g;
}

// The quadrature: n points integrate polynomials of degree 2n - 1 exactly
// (x^k over [-1, 1]: 2 / (k + 1) for even k, 0 for odd), and the 4-point
// rule written out for the unit interval is the computed one moved there.
TEST(GaussLegendre, IsExactToItsDegreeAndItsUnitRuleIsItsOwn) {
  for (const int n : {2, 4, 7, 12}) {
    const gauss_legendre rule(n);
    for (int k = 0; k <= 2 * n - 1; ++k) {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += rule.weight[i] * std::pow(rule.node[i], k);
      EXPECT_NEAR(sum, k % 2 == 0 ? 2.0 / (k + 1) : 0.0, 1e-14) << n << " " << k;
    }
  }
  const gauss_legendre four(4);
  for (int i = 0; i < 4; ++i) {
    // The computed nodes run from +1 down; the unit rule's from 0 up.
    EXPECT_NEAR(GL4_UNIT_NODE[i], (1 - four.node[i]) / 2, 1e-15) << i;
    EXPECT_NEAR(GL4_UNIT_WEIGHT[i], four.weight[i] / 2, 1e-15) << i;
  }
}

TEST(ApertureField, AFeedOfBor1FormGivesTheBor1BudgetsFigures) {
  struct case_ {
    double q, p, half_angle, feed_diameter;
  } cases[] = {{12, 10, 60, 0}, {6, 6, 75, 0}, {20, 14, 45, 0}, {12, 10, 60, 2}};
  for (const case_& c : cases) {
    SCOPED_TRACE(testing::Message() << "cos^" << c.q << "/cos^" << c.p << " at " << c.half_angle);
    const double diameter = 20;
    budget_request request;
    request.dish_diameter = diameter;
    request.feed_diameter = c.feed_diameter;
    request.shift_from = shift_choice::given;
    const feed_grid grid = floored_feed(c.q, c.p);
    const result<dish_figures> bor1 = dish_at(grid, request, c.half_angle, 0);
    ASSERT_TRUE(bor1.ok());
    const far_field field = sampled(bor1_cosine(c.q, c.p));
    const aperture_evaluator whole(field, centred(diameter, c.half_angle));
    aperture_request how;
    how.feed_diameter = c.feed_diameter;
    const result<aperture_budget> b = whole.budget(how);
    ASSERT_TRUE(b.ok()) << b.why().what;
    EXPECT_NEAR(b->spillover, bor1->bor1.spillover, 2e-4);
    EXPECT_NEAR(b->polarization, bor1->bor1.polarization, 2e-4);
    EXPECT_NEAR(b->illumination, bor1->bor1.illumination, 2e-4);
    EXPECT_NEAR(b->phase, bor1->bor1.phase, 2e-4);
    EXPECT_NEAR(b->blockage, bor1->bor1.blockage, 2e-4);
    EXPECT_NEAR(b->aperture, bor1->bor1.aperture, 2e-4);
    EXPECT_NEAR(b->aperture, b->spillover * b->polarization * b->illumination * b->phase *
                                 b->blockage * b->surface, 1e-12);
    EXPECT_NEAR(b->off_axis_deg, 0, 1e-6);
  }
}

/// The aperture efficiency of a feed at the focus of a centred dish by a
/// sum over the feed's directions (theta from the vertex, phi): each ray's
/// field reflected at the paraboloid, its aperture field E_r / r on the
/// area r^2 dOmega, the midpoint rule in both angles; the feed's power by
/// the same rule over the sphere. The field as the function gives it, not
/// as a grid holds it.
struct independent_budget {
  double aperture = 0, spillover = 0, cross_share = 0;
};
independent_budget by_directions(const field_function& f, double diameter, double half_angle) {
  const double focal = diameter / (4 * std::tan(half_angle * RAD / 2));
  const int thetas = 1800, phis = 720;
  complex co;
  double on_dish = 0, whole = 0, cross = 0;
  for (int i = 0; i < thetas; ++i) {
    const double t = (i + 0.5) * PI / thetas;
    for (int k = 0; k < phis; ++k) {
      const double p = (k + 0.5) * 2 * PI / phis;
      complex et, ep;
      f(t, p, et, ep);
      const double d_omega = std::sin(t) * (PI / thetas) * (2 * PI / phis);
      const double power = std::norm(et) + std::norm(ep);
      whole += power * d_omega;
      if (t > half_angle * RAD) continue;
      on_dish += power * d_omega;
      // The feed looks along -z, its x' along x and y' along -y; the ray
      // goes along (sin t cos p, -sin t sin p, -cos t).
      const double dx = std::sin(t) * std::cos(p), dy = -std::sin(t) * std::sin(p), dz = -std::cos(t);
      const double th[3] = {std::cos(t) * std::cos(p), -std::cos(t) * std::sin(p), std::sin(t)};
      const double ph[3] = {-std::sin(p), -std::cos(p), 0};
      const complex e[3] = {et * th[0] + ep * ph[0], et * th[1] + ep * ph[1], et * th[2] + ep * ph[2]};
      const double r = 2 * focal / (1 - dz);
      const double x = r * dx, y = r * dy;
      double n[3] = {-x / (2 * focal), -y / (2 * focal), 1};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + 1);
      for (double& v : n) v /= length;
      const complex along = n[0] * e[0] + n[1] * e[1] + n[2] * e[2];
      const complex ex = 2.0 * along * n[0] - e[0], ey = 2.0 * along * n[1] - e[1];
      co += ex / r * (r * r * d_omega);
      cross += std::norm(ey) * d_omega;
    }
  }
  independent_budget b;
  const double area = PI * diameter * diameter / 4;
  b.aperture = std::norm(co) / (area * whole);
  b.spillover = on_dish / whole;
  b.cross_share = cross / on_dish;
  return b;
}

TEST(ApertureField, AFeedWithTermsInThreePhiAgreesWithASumOverItsDirections) {
  // A dipole-like feed with strong cos 3 phi terms, the field regular at
  // the axis (the m = 3 terms grow as sin^2 theta).
  const field_function feed = [](double t, double p, complex& et, complex& ep) {
    const double c = std::max(std::cos(t), 0.0), s = std::sin(t);
    const double a = std::pow(c, 3) + 1e-3, b = std::pow(c, 1.5) + 1e-3;
    et = a * (std::cos(p) + 0.8 * s * s * std::cos(3 * p));
    ep = -b * (std::sin(p) - 0.6 * s * s * std::sin(3 * p));
  };
  for (const double half_angle : {50.0, 64.0, 80.0}) {
    SCOPED_TRACE(half_angle);
    const independent_budget expected = by_directions(feed, 30, half_angle);
    const far_field field = sampled(feed, 1, 5);
    const result<aperture_budget> b = aperture_evaluator(field, centred(30, half_angle)).budget({});
    ASSERT_TRUE(b.ok());
    EXPECT_NEAR(b->spillover, expected.spillover, 2e-4);
    EXPECT_NEAR(b->axis_aperture, expected.aperture, 2e-4);
    EXPECT_NEAR(b->cross_share, expected.cross_share, 2e-4);
    // Not of BOR1 form: the co-polar share that reaches the axis is less
    // than the co-polar share.
    EXPECT_LT(b->polarization, 1 - b->cross_share - 1e-3);
  }
}

TEST(ApertureField, EveryFactorIsWithinZeroAndOneAndTheirProductIsTheTotal) {
  const field_function feed = [](double t, double p, complex& et, complex& ep) {
    const double c = std::cos(t), s = std::sin(t);
    et = (0.2 + c * c) * std::cos(p) + 0.5 * s * std::polar(1.0, 2 * t);
    ep = -(0.1 + std::fabs(c)) * std::sin(p) * std::polar(1.0, -t) + 0.3 * s * s * std::cos(2 * p);
  };
  const far_field field = sampled(feed, 2, 10);
  const feed_pose poses[] = {{0, 0, 0, 0}, {0.7, -0.3, 0.5, 0}, {0, 0, -2, 0}, {1.5, 0, 0, 8}};
  for (const double clearance : {-10.0, 0.0, 3.0}) {
    offset_geometry g{8, 20, clearance};
    const aperture_evaluator evaluator(field, g);
    for (const feed_pose& pose : poses) {
      for (const bool circular : {false, true}) {
        aperture_request how;
        how.pose = pose;
        how.circular = circular;
        how.feed_diameter = 1.5;
        how.surface_rms = 0.01;
        const result<aperture_budget> b = evaluator.budget(how);
        ASSERT_TRUE(b.ok());
        for (const double factor : {b->spillover, b->polarization, b->illumination, b->phase,
                                    b->blockage, b->surface, b->aperture, b->axis_aperture}) {
          EXPECT_GE(factor, 0);
          EXPECT_LE(factor, 1);
        }
        EXPECT_NEAR(b->aperture, b->spillover * b->polarization * b->illumination * b->phase *
                                     b->blockage * b->surface, 1e-12);
        EXPECT_LE(b->axis_aperture, b->aperture + 1e-12);
      }
    }
  }
}

TEST(ApertureField, TheFeedMovesWithItsPhaseCentre) {
  // The same feed given about a point d wavelengths behind its phase
  // centre: its phase centre is found there, and every figure of the feed
  // moved by -d is that of the feed given about its phase centre. A feed
  // really moved changes its taper: this over-tapered feed is best a little
  // farther from the dish than with its phase centre at the focus.
  const far_field centred_field = sampled(bor1_cosine(10, 10, 0));
  const aperture_evaluator at_centre(centred_field, centred(25, 65));
  const double best = at_centre.best_axial({});
  EXPECT_LT(best, -0.02);
  EXPECT_LT(at_centre.budget({})->aperture, 0.999 * [&] {
    aperture_request how;
    how.pose.z = best;
    return at_centre.budget(how)->aperture;
  }());
  for (const double d : {-1.2, 0.35, 2.0}) {
    SCOPED_TRACE(d);
    const far_field field = sampled(bor1_cosine(10, 10, d));
    const aperture_evaluator evaluator(field, centred(25, 65));
    EXPECT_NEAR(evaluator.best_axial({}), best - d, 0.002);
    aperture_request moved;
    moved.pose.z = -d;
    const result<aperture_budget> a = evaluator.budget(moved);
    const result<aperture_budget> b = at_centre.budget({});
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NEAR(a->phase_centre, d, 1e-4);
    EXPECT_NEAR(a->aperture, b->aperture, 1e-4);
    EXPECT_NEAR(a->spillover, b->spillover, 1e-4);
  }
}

TEST(ApertureField, AFeedMovedAcrossScansTheBeamByTheDeviationFactor) {
  // Lo's beam deviation factor (1 + 0.36 (D/4f)^2) / (1 + (D/4f)^2), the
  // beam turned the other way from the feed, atan(BDF x / f).
  // Lo derived it for an aperture lit to about -10 dB at the rim: each f/D
  // with a feed that gives that.
  const struct {
    double fd, q;
  } dishes[] = {{0.35, 2}, {0.5, 4}, {0.7, 8}};
  for (const auto& [fd, q_feed] : dishes) {
    SCOPED_TRACE(fd);
    const double diameter = 40, focal = fd * diameter;
    offset_geometry g{focal, diameter, -diameter / 2};
    const far_field field = sampled(bor1_cosine(q_feed, q_feed));
    const aperture_evaluator evaluator(field, g);
    const double q = 1 / (4 * fd), bdf = (1 + 0.36 * q * q) / (1 + q * q);
    for (const double x : {0.5, 1.5}) {
      aperture_request how;
      how.pose.x = x;
      const result<aperture_budget> b = evaluator.budget(how);
      ASSERT_TRUE(b.ok());
      const double expected = std::atan(bdf * x / focal) / RAD;
      EXPECT_NEAR(b->off_axis_deg, expected, 0.03 * expected);
      EXPECT_NEAR(b->azimuth_deg, 180, 0.01);
      // The move costs gain, most of it as phase (coma) and all of it below
      // the feed at the focus.
      EXPECT_LT(b->aperture, evaluator.budget({})->aperture);
      EXPECT_LT(b->axis_aperture, 0.5 * b->aperture);
    }
  }
}

TEST(ApertureField, AnOffsetDishWhoseApertureIsCentredGivesThePrimeFocusFigures) {
  // The offset integration (rings in the radius, the Ludwig-3 split) and
  // the centred one (rings in the angle from the focus, the BOR1 split)
  // agree on every figure that does not depend on the split.
  const field_function feed = [](double t, double p, complex& et, complex& ep) {
    const double c = std::max(std::cos(t), 0.0), s = std::sin(t);
    et = (std::pow(c, 6) + 1e-3) * (std::cos(p) + 0.3 * s * s * std::cos(3 * p));
    ep = -(std::pow(c, 4) + 1e-3) * std::sin(p);
  };
  const far_field field = sampled(feed);
  for (const double half_angle : {45.0, 60.0}) {
    const offset_geometry prime = centred(20, half_angle);
    offset_geometry almost = prime;
    almost.clearance += 1e-6;
    aperture_request how;
    how.feed_diameter = 1;
    const result<aperture_budget> a = aperture_evaluator(field, prime).budget(how);
    const result<aperture_budget> b = aperture_evaluator(field, almost).budget(how);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_FALSE(b->bor1_split);
    EXPECT_NEAR(a->aperture, b->aperture, 2e-4);
    EXPECT_NEAR(a->spillover, b->spillover, 2e-4);
    EXPECT_NEAR(a->cross_share, b->cross_share, 2e-4);
    EXPECT_NEAR(a->blockage, b->blockage, 2e-4);
  }
}

TEST(ApertureField, ACircularFeedInAnOffsetDishSquintsAsTheClosedFormSays) {
  // sin(psi) = lambda sin(t0) / (4 pi f) (Duan and Rahmat-Samii, "A
  // generalized diffraction synthesis technique for high performance
  // reflector antennas", IEEE Trans. AP-43, 1995; after Adatia and Rudge),
  // across the plane of symmetry; the feed's figures at that peak, a
  // little above those on the axis. A feed radiating x' + j h y' along its
  // axis lights the aperture with the hand h toward +z (the reflection
  // turns both the field and the way it goes); the two hands squint
  // opposite ways.
  double azimuth[2] = {0, 0};
  for (const double hand : {1.0, -1.0}) {
    const field_function feed = [hand](double t, double p, complex& et, complex& ep) {
      const double a = std::pow(std::max(std::cos(t), 0.0), 2) + 1e-3;
      const complex turn = std::polar(1.0, hand * p);
      et = a * turn;
      ep = complex(0, hand) * a * turn;
    };
    const far_field field = sampled(feed);
    for (const offset_geometry g : {offset_geometry{6, 10, 1}, offset_geometry{8, 12, 3}}) {
      const aperture_evaluator evaluator(field, g);
      aperture_request how;
      how.circular = true;
      how.pose.tilt = angles_of(g).bisector;
      const result<aperture_budget> b = evaluator.budget(how);
      ASSERT_TRUE(b.ok());
      const double expected = std::asin(std::sin(how.pose.tilt * RAD) / (4 * PI * g.focal)) / RAD;
      EXPECT_NEAR(b->off_axis_deg, expected, 0.05 * expected);
      EXPECT_NEAR(std::fabs(b->azimuth_deg), 90, 0.5);
      EXPECT_GT(b->aperture, b->axis_aperture);
      EXPECT_EQ(b->hand, static_cast<int>(hand));
      azimuth[hand > 0 ? 0 : 1] = b->azimuth_deg;
    }
  }
  EXPECT_NEAR(azimuth[0], -azimuth[1], 1);
}

TEST(ApertureField, AnOffsetDishGivesTheTwoCutBudgetOfABor1Feed) {
  // The offset budget of the feed's two cuts (its own cells and its cap of
  // directions for the spillover) and the whole pattern's agree for a feed
  // of BOR1 form, at the bisector and turned off it.
  const feed_grid grid = floored_feed(14, 9.5);
  const far_field field = sampled(bor1_cosine(14, 9.5));
  const offset_geometry g{8, 20, 2};
  for (const double turn : {0.0, 12.0}) {
    SCOPED_TRACE(turn);
    offset_feed two_cut;
    two_cut.tilt = angles_of(g).bisector + turn;
    aperture_request how;
    how.pose.tilt = two_cut.tilt;
    const result<offset_budget> a = offset_evaluator(grid, g).efficiency(two_cut);
    const result<aperture_budget> b = aperture_evaluator(field, g).budget(how);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NEAR(b->spillover, a->spillover, 5e-4);
    EXPECT_NEAR(b->polarization, a->polarization, 5e-4);
    EXPECT_NEAR(b->illumination, a->illumination, 5e-4);
    EXPECT_NEAR(b->axis_aperture, a->aperture, 5e-4);
  }
}

TEST(ApertureField, TheBeamOfABor1FeedIsItsHankelTransformsBeam) {
  // The two-dimensional sum over the aperture against the J0/J2 integrals
  // of the BOR1 beam: the -3 dB widths of both planes, the first
  // sidelobes, the 45-degree plane's cross-polar peak, the gain.
  const double q = 10, p = 7, diameter = 30, half_angle = 60;
  const feed_grid grid = floored_feed(q, p);
  const far_field field = sampled(bor1_cosine(q, p));
  const aperture_evaluator evaluator(field, centred(diameter, half_angle));
  const result<aperture_budget> b = evaluator.budget({});
  ASSERT_TRUE(b.ok());
  beam_request request;
  request.dish_diameter = diameter;
  request.half_angle = half_angle;
  request.span = 12;
  request.gain_dbi = b->gain_dbi;
  const result<beam_pattern> beam = compute_beam(grid, request);
  ASSERT_TRUE(beam.ok());
  const std::vector<aperture_cut> planes = evaluator.cuts({}, *b, {0, 90, 45}, 12, 600);
  const aperture_cut &e = planes[0], &h = planes[1], &d45 = planes[2];
  EXPECT_NEAR(e.width_3db, beam->beamwidth_e, 0.003 * beam->beamwidth_e);
  EXPECT_NEAR(h.width_3db, beam->beamwidth_h, 0.003 * beam->beamwidth_h);
  EXPECT_NEAR(e.sidelobe_db, beam->sidelobe_e_db, 0.1);
  EXPECT_NEAR(h.sidelobe_db, beam->sidelobe_h_db, 0.1);
  EXPECT_NEAR(std::fabs(e.sidelobe_deg), beam->sidelobe_e_deg, 0.05);
  EXPECT_NEAR(d45.cross_db, beam->cross_db, 0.1);
  EXPECT_NEAR(std::fabs(d45.cross_deg), beam->cross_deg, 0.05);
  EXPECT_NEAR(e.co_dbi[600], b->gain_dbi, 1e-9);
  EXPECT_NEAR(b->gain_dbi, beam->aperture_gain_dbi, 0.01);
  EXPECT_TRUE(std::isnan(e.cross_db));  // no cross-polar field in a plane of symmetry
}

TEST(WholeNoise, AnIsotropicFeedGivesTheClosedForms) {
  // A rim of 60 degrees: inside it (1 - cos 60)/2 = 1/4 of the sphere, on
  // the sky through the dish (2.5 K of a 10 K sky); at the zenith the feed
  // looks down, so that from the rim to 90 degrees (1/4) it sees the
  // ground (72.5 K of 290) and beyond (1/2) the sky (5 K): 80 K; the BOR1
  // budget's noise of P_E = P_H = 1 at every elevation.
  const far_field field = sampled([](double, double p, complex& et, complex& ep) {
    // A constant vector field along x: |E| = 1 everywhere.
    et = std::cos(p);
    ep = -std::sin(p);
  });
  feed_grid grid = floored_feed(0, 0);
  for (int i = 0; i < GRID_SIZE; ++i) grid.e_power[i] = grid.h_power[i] = 1;
  for (const double elevation : {90.0, 45.0, 10.0, 0.0}) {
    for (const bool vertical : {true, false}) {
      SCOPED_TRACE(testing::Message() << elevation << " " << vertical);
      noise_request request;
      request.half_angle = 60;
      request.elevation = elevation;
      request.e_plane_vertical = vertical;
      const noise_budget whole = whole_noise(field, 60).budget(request);
      const noise_budget bor1 = compute_noise(grid.e_power, grid.h_power, request);
      EXPECT_NEAR(whole.antenna_k, bor1.antenna_k, 0.1);
      EXPECT_NEAR(whole.spill_ground_k, bor1.spill_ground_k, 0.1);
      if (elevation == 90) {
        EXPECT_NEAR(whole.through_dish_k, 2.5, 0.01);
        EXPECT_NEAR(whole.spill_ground_k, 72.5, 0.05);
        EXPECT_NEAR(whole.antenna_k, 80, 0.05);
      }
    }
  }
}

TEST(WholeNoise, AFeedThatIsNotOfBor1FormAgreesWithASumOverItsDirections) {
  // cos 3 phi terms: the ground seen past the rim by the midpoint rule over
  // theta and phi, each direction below the horizon or not.
  const field_function feed = [](double t, double p, complex& et, complex& ep) {
    const double c = std::max(std::cos(t), 0.0), s = std::sin(t);
    et = (std::pow(c, 2) + 0.05) * (std::cos(p) + 0.8 * s * s * std::cos(3 * p) + 0.3 * s);
    ep = -(c + 0.05) * std::sin(p);
  };
  const far_field field = sampled(feed);
  for (const double elevation : {5.0, 30.0, 90.0}) {
    for (const bool vertical : {true, false}) {
      SCOPED_TRACE(testing::Message() << elevation << " " << vertical);
      noise_request request;
      request.half_angle = 70;
      request.elevation = elevation;
      request.e_plane_vertical = vertical;
      const double el = elevation * RAD;
      double whole = 0, ground = 0;
      const int thetas = 1800, phis = 1440;
      for (int i = 0; i < thetas; ++i) {
        const double t = (i + 0.5) * PI / thetas;
        for (int k = 0; k < phis; ++k) {
          const double p = (k + 0.5) * 2 * PI / phis;
          complex et, ep;
          feed(t, p, et, ep);
          const double power = (std::norm(et) + std::norm(ep)) * std::sin(t);
          whole += power;
          const double c = vertical ? std::cos(p) : std::sin(p);
          if (t >= 70 * RAD && std::sin(t) * std::cos(el) * c - std::cos(t) * std::sin(el) < 0) {
            ground += power;
          }
        }
      }
      EXPECT_NEAR(whole_noise(field, 70).budget(request).spill_ground_k,
                  ground / whole * request.ground_k, 0.1);
    }
  }
}

TEST(ApertureField, TheBestPositionAndTiltBeatEveryNeighbour) {
  // An offset dish and a feed not of BOR1 form, its phase centre off its
  // reference point: the best place found is better than the focus at the
  // rims' bisector, and than every place a little way from it.
  const field_function feed = [](double t, double p, complex& et, complex& ep) {
    const double c = std::max(std::cos(t), 0.0), s = std::sin(t);
    const complex turn = std::polar(1.0, 2 * PI * 0.3 * std::cos(t));
    et = (std::pow(c, 8) + 1e-3) * (std::cos(p) + 0.4 * s * s * std::cos(3 * p)) * turn;
    ep = -(std::pow(c, 6) + 1e-3) * std::sin(p) * turn;
  };
  const far_field field = sampled(feed);
  const offset_geometry g{12, 20, 2};
  const aperture_evaluator evaluator(field, g);
  aperture_request start;
  start.pose.tilt = angles_of(g).bisector;
  const feed_pose best = evaluator.best_pose(start, true);
  auto efficiency = [&](feed_pose pose) {
    aperture_request how;
    how.pose = pose;
    return evaluator.budget(how)->aperture;
  };
  const double at_best = efficiency(best);
  EXPECT_GT(at_best, efficiency(start.pose));
  for (const double sign : {-1.0, 1.0}) {
    for (int i = 0; i < 3; ++i) {
      feed_pose near = best;
      (i == 0 ? near.x : i == 1 ? near.z : near.tilt) += sign * (i == 2 ? 0.5 : 0.05);
      EXPECT_LE(efficiency(near), at_best + 1e-6) << i << " " << sign;
    }
  }
}

TEST(ApertureField, TheFiguresConvergeToAHundredthOfAPoint) {
  // The cells doubled both ways change no figure by 0.01 points, for
  // dishes from deep to shallow, centred and offset, a feed at the focus
  // and one moved across, linear and circular.
  const field_function feed = [](double t, double p, complex& et, complex& ep) {
    const double c = std::max(std::cos(t), 0.0), s = std::sin(t);
    et = (std::pow(c, 3) + 1e-3) * (std::cos(p) + 0.8 * s * s * std::cos(3 * p));
    ep = -(std::pow(c, 1.5) + 1e-3) * (std::sin(p) - 0.6 * s * s * std::sin(3 * p));
  };
  const far_field field = sampled(feed);
  for (const double half_angle : {30.0, 64.0, 100.0}) {
    for (const double clearance : {-10.0, 2.0}) {
      offset_geometry g = centred(20, half_angle);
      g.clearance = clearance;
      const aperture_evaluator fine(field, g, 64), finer(field, g, 128);
      for (const double x : {0.0, 2.0}) {
        for (const bool circular : {false, true}) {
          SCOPED_TRACE(testing::Message() << half_angle << " " << clearance << " " << x << " " << circular);
          aperture_request how;
          how.pose = {x, 0, 0.3, 0};
          how.circular = circular;
          how.feed_diameter = 1.5;
          const result<aperture_budget> a = fine.budget(how), b = finer.budget(how);
          ASSERT_TRUE(a.ok() && b.ok());
          EXPECT_NEAR(a->aperture, b->aperture, 1e-4);
          EXPECT_NEAR(a->spillover, b->spillover, 1e-4);
          EXPECT_NEAR(a->polarization, b->polarization, 1e-4);
          EXPECT_NEAR(a->illumination, b->illumination, 1e-4);
          EXPECT_NEAR(a->blockage, b->blockage, 1e-4);
        }
      }
    }
  }
}

}  // namespace
