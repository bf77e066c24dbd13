// The dish's beam and its noise against closed forms and against
// integrations done another way.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/beam.h"
#include "analysis/bessel.h"
#include "analysis/bor1_budget.h"
#include "analysis/feed_budget.h"
#include "analysis/noise_budget.h"
#include "cosine_feed.h"

namespace {

const double PI = std::acos(-1.0);
const double RAD = PI / 180;

/// A feed whose co-polar amplitude is `amplitude(theta)` up to the rim
/// `t0` (degrees) and 60 dB down past it, the same in both planes, in phase.
template <typename Amplitude>
feed_grid feed_of(Amplitude amplitude, int t0) {
  feed_grid feed;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double a = i <= t0 ? amplitude(i * RAD) : 1e-3;
    feed.e_power[i] = feed.h_power[i] = a * a;
    feed.e_phase[i] = feed.h_phase[i] = 0;
  }
  return feed;
}

/// An aperture lit as 1 - (rho/a)^n seen from the focus of a dish of
/// half-angle t0: the field r(theta) (1 - (tan(theta/2)/tan(t0/2))^n),
/// r = sec^2(theta/2); n = 0 lights it uniformly.
feed_grid lit_aperture(int n, int t0) {
  const double edge = std::tan(t0 * RAD / 2);
  return feed_of(
      [&](double theta) {
        const double r = 1 / std::pow(std::cos(theta / 2), 2);
        return n == 0 ? r : r * (1 - std::pow(std::tan(theta / 2) / edge, n));
      },
      t0);
}

beam_request dish(double diameter, double half_angle) {
  beam_request r;
  r.dish_diameter = diameter;
  r.half_angle = half_angle;
  r.gain_dbi = 40;
  return r;
}

TEST(Bessel, AgreesWithTheIntegralOfItsDefinition) {
  // J_n(x) = (1/pi) int_0^pi cos(n t - x sin t) dt, by the trapezoid rule
  // (exact to rounding for a periodic integrand with enough points).
  for (double x : {0.0, 1e-6, 0.3, 2.404825557695773, 7.5, 19.2, 24.99, 25.0, 26.5, 41.0, 140.0}) {
    double j0 = 0, j1 = 0;
    const int n = 4000;
    for (int k = 0; k <= n; ++k) {
      const double t = PI * k / n, w = (k == 0 || k == n) ? 0.5 : 1.0;
      j0 += w * std::cos(-x * std::sin(t));
      j1 += w * std::cos(t - x * std::sin(t));
    }
    const bessel_pair b = bessel_j01(x);
    EXPECT_NEAR(b.j0, j0 / n, 1e-13) << x;
    EXPECT_NEAR(b.j1, j1 / n, 1e-13) << x;
    // Four at once, each beside arguments far from it.
    const double four[4] = {x, 0.5 * x, 3 * x + 1, 0};
    bessel_pair out[4];
    bessel_j01_4(four, out);
    EXPECT_NEAR(out[0].j0, j0 / n, 1e-13) << x;
    EXPECT_NEAR(out[0].j1, j1 / n, 1e-13) << x;
    EXPECT_NEAR(out[1].j0, bessel_j01(0.5 * x).j0, 1e-13) << x;
    EXPECT_NEAR(out[2].j1, bessel_j01(3 * x + 1).j1, 1e-13) << x;
    EXPECT_EQ(out[3].j0, 1);
    EXPECT_EQ(out[3].j1, 0);
  }
}

/// J_nu(x) for large x by Hankel's asymptotic expansion (Abramowitz and
/// Stegun 9.2.5, 9.2.9, 9.2.10), to the terms in 1/(8x)^4: below 1e-16 of
/// the envelope for x of 500 or more.
double hankel_j(int nu, double x) {
  const double mu = 4.0 * nu * nu, e = 8 * x;
  const double p = 1 - (mu - 1) * (mu - 9) / (2 * e * e) +
                   (mu - 1) * (mu - 9) * (mu - 25) * (mu - 49) / (24 * e * e * e * e);
  const double q = (mu - 1) / e - (mu - 1) * (mu - 9) * (mu - 25) / (6 * e * e * e);
  const double chi = x - (nu / 2.0 + 0.25) * PI;
  return std::sqrt(2 / (PI * x)) * (p * std::cos(chi) - q * std::sin(chi));
}

// At the large arguments of a large dish's far sidelobes (to 20000), J0 and
// J1 agree with Hankel's expansion to 1e-11 of their envelope sqrt(2/(pi
// x)) (an error relative to the value itself means nothing near a zero),
// and with the integral of the definition at the largest.
TEST(Bessel, AgreesWithItsAsymptoticFormAtLargeArguments) {
  for (double x : {500.0, 1234.5678, 5000.0, 9999.5, 14142.1356, 20000.0}) {
    const double envelope = std::sqrt(2 / (PI * x));
    const bessel_pair b = bessel_j01(x);
    EXPECT_NEAR(b.j0 / envelope, hankel_j(0, x) / envelope, 1e-11) << x;
    EXPECT_NEAR(b.j1 / envelope, hankel_j(1, x) / envelope, 1e-11) << x;
    const double four[4] = {x, 1, x / 3, 0.5 * x};
    bessel_pair out[4];
    bessel_j01_4(four, out);
    EXPECT_NEAR(out[0].j0 / envelope, hankel_j(0, x) / envelope, 1e-11) << x;
    EXPECT_NEAR(out[3].j1, hankel_j(1, 0.5 * x), 1e-11 * envelope * std::sqrt(2.0)) << x;
  }
  const double x = 20000;
  double j0 = 0, j1 = 0;
  const int n = 60000;
  for (int k = 0; k <= n; ++k) {
    const double t = PI * k / n, w = (k == 0 || k == n) ? 0.5 : 1.0;
    j0 += w * std::cos(-x * std::sin(t));
    j1 += w * std::cos(t - x * std::sin(t));
  }
  EXPECT_NEAR(bessel_j01(x).j0, j0 / n, 1e-12);
  EXPECT_NEAR(bessel_j01(x).j1, j1 / n, 1e-12);
}

// A uniformly lit disc: the half-power width 1.029 lambda/D and the first
// sidelobe -17.57 dB at sin(psi) = 5.1356 / (pi D/lambda).
TEST(Beam, AUniformDiscHasItsClosedForm) {
  for (double diameter : {20.0, 50.0}) {
    const result<beam_pattern> beam = compute_beam(lit_aperture(0, 60), dish(diameter, 60));
    ASSERT_TRUE(beam.ok());
    const double width = 2 * std::asin(0.5145 / diameter) / RAD;  // 1.029 lambda/D
    EXPECT_NEAR(beam->beamwidth_e, width, 0.003 * width) << diameter;
    EXPECT_NEAR(beam->beamwidth_h, width, 0.003 * width) << diameter;
    for (double side : {beam->sidelobe_e_db, beam->sidelobe_h_db}) EXPECT_NEAR(side, 17.57, 0.05);
    EXPECT_NEAR(beam->sidelobe_e_deg, std::asin(5.1356 / (PI * diameter)) / RAD, 0.002);
    EXPECT_TRUE(std::isnan(beam->cross_db));  // E = H: no cross-polar field
    EXPECT_NEAR(beam->e_co.front(), 40, 1e-12);
    // Ten beamwidths, in steps that see every null.
    EXPECT_NEAR(beam->angle.back(), 10 * beam->beamwidth_e, 1e-9);
    EXPECT_GE(beam->angle.size(), 120u);
  }
}

// A (1 - (rho/a)^2) taper: the first sidelobe near -24.6 dB and the width
// near 1.27 lambda/D.
TEST(Beam, AParabolicTaperHasItsClosedForm) {
  const result<beam_pattern> beam = compute_beam(lit_aperture(2, 50), dish(40, 50));
  ASSERT_TRUE(beam.ok());
  const double width = 2 * std::asin(1.27 / 2 / 40) / RAD;
  EXPECT_NEAR(beam->beamwidth_e, width, 0.005 * width);
  EXPECT_NEAR(beam->sidelobe_e_db, 24.64, 0.1);
  EXPECT_NEAR(beam->sidelobe_h_db, 24.64, 0.1);
}

// Unequal planes make a cross-polar field in the 45-degree plane (and the
// two co-polar planes differ); the E-plane of a feed narrower in E is
// wider, since its aperture is tapered more along E.
TEST(Beam, UnequalPlanesMakeCrossPolarizationAt45Degrees) {
  const result<beam_pattern> beam = compute_beam(floored_feed(4, 2), dish(30, 60));
  ASSERT_TRUE(beam.ok());
  EXPECT_TRUE(std::isfinite(beam->cross_db));
  EXPECT_GT(beam->cross_db, 15);
  EXPECT_LT(beam->cross_db, 40);
  EXPECT_GT(beam->cross_deg, 0);
  EXPECT_LT(beam->cross_deg, 2 * beam->beamwidth_e);
  EXPECT_GT(beam->beamwidth_e, beam->beamwidth_h);
  // More unequal planes, more cross-polar field.
  const result<beam_pattern> worse = compute_beam(floored_feed(6, 1.5), dish(30, 60));
  ASSERT_TRUE(worse.ok());
  EXPECT_LT(worse->cross_db, beam->cross_db);
}

/// The dish's far field in the E-plane at `psi` by a sum over the aperture
/// plane in Cartesian cells (no Bessel functions): the field at a point is
/// (CO + XP cos 2 phi) / r with the feed's fields interpolated in theta.
std::complex<double> cartesian_field(const feed_grid& feed, double diameter, double t0,
                                     double psi, int cells) {
  const double a = diameter / 2, f = diameter / (4 * std::tan(t0 * RAD / 2));
  const double h = 2 * a / cells, k = 2 * PI * std::sin(psi * RAD);
  std::complex<double> sum = 0;
  for (int ix = 0; ix < cells; ++ix) {
    for (int iy = 0; iy < cells; ++iy) {
      const double x = -a + (ix + 0.5) * h, y = -a + (iy + 0.5) * h;
      const double rho = std::hypot(x, y);
      if (rho > a) continue;
      const double theta = 2 * std::atan(rho / (2 * f)) / RAD;
      const int i = static_cast<int>(theta);
      const double t = theta - i;
      auto amp = [&](const grid& p) {
        return std::sqrt(p[i]) + (std::sqrt(p[i + 1]) - std::sqrt(p[i])) * t;
      };
      const double ee = amp(feed.e_power), eh = amp(feed.h_power);
      const double c2 = rho > 0 ? (x * x - y * y) / (rho * rho) : 1;
      const double r = f / std::pow(std::cos(theta * RAD / 2), 2);
      sum += ((ee + eh) / 2 + (ee - eh) / 2 * c2) / r * std::polar(1.0, k * x) * h * h;
    }
  }
  return sum;
}

// The E-plane cut against the Cartesian sum (in-phase feed), to 0.05 dB
// in the main beam and 0.3 dB on the first sidelobe.
// A span shorter than the lobes cuts the cuts, not their figures: the
// first sidelobes (past the span) and the cross-polar peak are those of
// the whole default span, the cuts end at the span asked for, each angle
// once; a span that ends on a sample's angle is not given twice.
TEST(Beam, AShortSpanKeepsTheFiguresOfTheLobesBeyondIt) {
  const feed_grid feed = floored_feed(4, 2);
  const result<beam_pattern> whole = compute_beam(feed, dish(12, 60));
  ASSERT_TRUE(whole.ok());
  ASSERT_GT(whole->sidelobe_e_deg, 6);
  for (const double span : {5.0, whole->angle[20]}) {
    beam_request r = dish(12, 60);
    r.span = span;
    const result<beam_pattern> cut = compute_beam(feed, r);
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut->sidelobe_e_deg, whole->sidelobe_e_deg) << span;
    EXPECT_EQ(cut->sidelobe_h_db, whole->sidelobe_h_db) << span;
    EXPECT_EQ(cut->cross_deg, whole->cross_deg) << span;
    EXPECT_EQ(cut->angle.back(), span);
    for (size_t i = 1; i < cut->angle.size(); ++i) EXPECT_GT(cut->angle[i], cut->angle[i - 1]);
    EXPECT_EQ(cut->angle.size(), cut->d45_cross.size());
  }
}

TEST(Beam, TheECutAgreesWithASumOverTheAperturePlane) {
  const feed_grid feed = floored_feed(3, 1.5);
  const double diameter = 12, t0 = 55;
  const result<beam_pattern> beam = compute_beam(feed, dish(diameter, t0));
  ASSERT_TRUE(beam.ok());
  const double axis = std::norm(cartesian_field(feed, diameter, t0, 0, 600));
  for (size_t i = 0; i < beam->angle.size(); i += 8) {
    const double psi = beam->angle[i];
    if (psi > beam->sidelobe_e_deg * 1.2) break;
    const double level = 10 * std::log10(std::norm(cartesian_field(feed, diameter, t0, psi, 600)) / axis);
    const double ours = beam->e_co[i] - beam->e_co[0];
    EXPECT_NEAR(ours, level, level > -10 ? 0.05 : 0.3) << psi;
  }
}

// The aperture integral's own boresight gain is the BOR1 aperture gain:
// with a phase error and no blockage, and with blockage and no phase error.
TEST(Beam, BoresightGainIsTheBor1ApertureGain) {
  struct gain_case {
    double shift, feed_diameter, half_angle;
  };
  for (const gain_case& c : {gain_case{0.3, 0, 64}, gain_case{0, 2.5, 58.5},
                             gain_case{-0.2, 0, 75}}) {
    const feed_grid feed = floored_feed(2.5, 1.8);
    budget_request request;
    request.dish_diameter = 25;
    request.feed_diameter = c.feed_diameter;
    const result<dish_figures> figures = dish_at(feed, request, c.half_angle, c.shift);
    ASSERT_TRUE(figures.ok());
    beam_request r = dish(25, c.half_angle);
    r.feed_diameter = c.feed_diameter;
    r.shift = c.shift;
    const result<beam_pattern> beam = compute_beam(feed, r);
    ASSERT_TRUE(beam.ok());
    EXPECT_NEAR(beam->aperture_gain_dbi, figures->bor1_gain_dbi, 0.01) << c.shift;
  }
}

TEST(Surface, RuzeFactorIsItsClosedForm) {
  EXPECT_NEAR(ruze_factor(1.0 / 16), std::exp(-PI * PI / 16), 1e-15);
  EXPECT_EQ(ruze_factor(0), 1);
  // In the gain and the BOR1 aperture efficiency, not in the table's row.
  const feed_grid feed = floored_feed(2, 2);
  budget_request request;
  request.dish_diameter = 20;
  const result<dish_figures> smooth = dish_at(feed, request, 60, 0);
  request.surface_rms = 1.0 / 16;
  const result<dish_figures> rough = dish_at(feed, request, 60, 0);
  ASSERT_TRUE(smooth.ok() && rough.ok());
  const double loss_db = 10 * std::log10(std::exp(-PI * PI / 16));
  EXPECT_NEAR(rough->bor1_gain_dbi - smooth->bor1_gain_dbi, loss_db, 1e-9);
  EXPECT_NEAR(rough->classic_gain_dbi - smooth->classic_gain_dbi, loss_db, 1e-9);
  EXPECT_EQ(rough->classic.with_phase, smooth->classic.with_phase);
  EXPECT_NEAR(rough->bor1.aperture / smooth->bor1.aperture, std::exp(-PI * PI / 16), 1e-12);
}

noise_request pointed(double elevation, double half_angle) {
  noise_request r;
  r.half_angle = half_angle;
  r.elevation = elevation;
  r.gain_dbi = 30;
  return r;
}

// An isotropic feed on a dish of half-angle 60: a quarter of its power
// inside the rim. At the zenith the quarter past the rim down to the
// feed's right angle sees the ground: 0.25 290 + 0.75 10 = 80 K; at the
// horizon half of what spills sees the ground: 0.25 10 + 0.75 (145 + 5)
// = 115 K.
TEST(Noise, AnIsotropicFeedHasItsClosedForm) {
  grid flat;
  for (double& p : flat) p = 1;
  for (bool vertical : {true, false}) {
    noise_request zenith = pointed(90, 60), horizon = pointed(0, 60);
    zenith.e_plane_vertical = horizon.e_plane_vertical = vertical;
    const noise_budget up = compute_noise(flat, flat, zenith);
    EXPECT_NEAR(up.antenna_k, 80, 0.05);
    EXPECT_NEAR(up.through_dish_k, 2.5, 0.01);
    EXPECT_NEAR(up.spill_ground_k, 72.5, 0.05);
    EXPECT_NEAR(up.spill_sky_k, 5, 0.01);
    EXPECT_NEAR(up.g_over_t_db, 30 - 10 * std::log10(80 + 35), 0.002);
    EXPECT_NEAR(compute_noise(flat, flat, horizon).antenna_k, 115, 0.05);
  }
}

TEST(Noise, AFeedWithNoPowerPastTheRimSeesTheSkyAlone) {
  grid inside;
  for (int i = 0; i < GRID_SIZE; ++i) inside[i] = i < 60 ? 1 : 0;
  for (double elevation : {0.0, 10.0, 45.0, 90.0}) {
    const noise_budget n = compute_noise(inside, inside, pointed(elevation, 70));
    EXPECT_NEAR(n.antenna_k, 10, 1e-9) << elevation;
    EXPECT_EQ(n.spill_ground_k, 0);
  }
}

/// The noise by a sum over the whole sphere in the ground's own frame
/// (z up, the dish pointing along (cos el, 0, sin el)), in cells of equal
/// solid angle: each direction's feed angle found by dot products.
double sphere_noise(const grid& pe, const grid& ph, double half_angle, double elevation,
                    bool vertical) {
  const double el = elevation * RAD;
  const double bx = std::cos(el), bz = std::sin(el);  // pointing
  const double ux = -std::sin(el), uz = std::cos(el);  // up, square to it
  const int nz = 1500, nphi = 1500;
  double power = 0, kelvin = 0;
  for (int iz = 0; iz < nz; ++iz) {
    const double z = -1 + (iz + 0.5) * 2.0 / nz;
    const double s = std::sqrt(1 - z * z);
    for (int ip = 0; ip < nphi; ++ip) {
      const double phi = (ip + 0.5) * 2 * PI / nphi;
      const double d[3] = {s * std::cos(phi), s * std::sin(phi), z};
      // The feed looks along minus the pointing direction.
      const double c = -(d[0] * bx + d[2] * bz);
      const double theta = std::acos(std::max(-1.0, std::min(1.0, c))) / RAD;
      const double along_up = d[0] * ux + d[2] * uz, across = d[1];
      const double e_plane = vertical ? along_up : across, other = vertical ? across : along_up;
      const double norm = e_plane * e_plane + other * other;
      const double cos2 = norm > 0 ? e_plane * e_plane / norm : 1;
      const int i = std::min(static_cast<int>(theta), 179);
      const double t = theta - i;
      const double p_e = pe[i] + (pe[i + 1] - pe[i]) * t, p_h = ph[i] + (ph[i + 1] - ph[i]) * t;
      const double p = p_e * cos2 + p_h * (1 - cos2);
      power += p;
      kelvin += p * (theta < half_angle ? 10 : z < 0 ? 290 : 10);
    }
  }
  return kelvin / power;
}

TEST(Noise, AgreesWithASumOverTheSphere) {
  grid pe, ph;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * RAD);
    pe[i] = i <= 90 ? std::pow(c, 3) + 0.01 : 0.01;
    ph[i] = i <= 90 ? std::pow(c, 1.2) + 0.01 : 0.01;
  }
  for (double elevation : {5.0, 30.0, 70.0}) {
    for (bool vertical : {true, false}) {
      noise_request r = pointed(elevation, 65);
      r.e_plane_vertical = vertical;
      EXPECT_NEAR(compute_noise(pe, ph, r).antenna_k,
                  sphere_noise(pe, ph, 65, elevation, vertical), 0.05)
          << elevation << " " << vertical;
    }
  }
}

}  // namespace
