// The sky by elevation and what a station measures: the galaxy's law, the
// air mass against its closed forms, a sky of one brightness through every
// path, a feed whose spillover all falls on the ground, the sun's and the
// moon's Y-factors against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/noise_budget.h"
#include "analysis/sky_model.h"
#include "analysis/station_noise.h"
#include "analysis/whole_noise.h"
#include "cosine_feed.h"
#include "field/far_field.h"

namespace {

const double PI = std::acos(-1.0);
const double RAD = PI / 180;

TEST(Sky, TheGalaxysLawHoldsAtItsReferenceAndFallsByItsIndex) {
  for (const galaxy_law& g : {cold_galaxy(), typical_galaxy(), hot_galaxy()}) {
    EXPECT_NEAR(g.at(g.reference_mhz), g.reference_k, 1e-12 * g.reference_k);
    EXPECT_NEAR(g.at(2 * g.reference_mhz), g.reference_k * std::pow(2.0, -g.index), 1e-9 * g.reference_k);
  }
  EXPECT_LT(cold_galaxy().at(1296), typical_galaxy().at(1296));
  EXPECT_LT(typical_galaxy().at(1296), hot_galaxy().at(1296));
}

TEST(Sky, TheStandardAtmospheresZenithLossHasThePublishedShape) {
  // The zenith attenuation of the mean air (7.5 g/m^3 at the ground) as
  // the line-by-line model's figures show it (ITU-R P.676, its figure of
  // the zenith attenuation; satellite link budgets' "about 0.04 dB below
  // 10 GHz"): a few hundredths of a dB through the microwave bands, about
  // half a dB on the 22.2 GHz water line, a window of about a quarter of a
  // dB near 30 GHz, and more than a dB at 50 GHz on the oxygen lines'
  // flank.
  const double DB = 10 / std::log(10.0);
  const struct { double mhz, low_db, high_db; } CASES[] = {
      {1296, 0.025, 0.045}, {2304, 0.03, 0.05}, {5760, 0.035, 0.06}, {10368, 0.04, 0.07},
      {22235, 0.4, 0.65}, {30000, 0.18, 0.32}, {50000, 1.1, 2.2}};
  for (const auto& c : CASES) {
    const double db = standard_zenith_opacity(c.mhz) * DB;
    EXPECT_GT(db, c.low_db) << c.mhz;
    EXPECT_LT(db, c.high_db) << c.mhz;
  }
  // The water line stands above its flanks; the ends hold beyond the range.
  EXPECT_GT(standard_zenith_opacity(22235), 1.5 * standard_zenith_opacity(18000));
  EXPECT_GT(standard_zenith_opacity(22235), 1.5 * standard_zenith_opacity(27000));
  EXPECT_EQ(standard_zenith_opacity(80000), standard_zenith_opacity(50000));
  // Water vapour's loss goes with its density (its lines broadened a
  // little by it: within 5 % of twice for twice the vapour); dry air has
  // none of it, and its own goes with the pressure squared where the
  // oxygen lines are far (the Debye term's f^2 p^2 / (f^2 + 0.34 p^2)).
  ground_air wet, dry, thin;
  wet.vapour_g_m3 = 15;
  dry.vapour_g_m3 = 0;
  thin.pressure_hpa = 1013 / 2.0;
  const ground_air mean;
  EXPECT_NEAR(vapour_attenuation(22.235, wet) / vapour_attenuation(22.235, mean), 2, 0.1);
  EXPECT_EQ(vapour_attenuation(10, dry), 0);
  EXPECT_NEAR(dry_attenuation(0.3, thin) / dry_attenuation(0.3, mean),
              0.25 * (0.09 + 0.34) / (0.09 + 0.34 / 4), 0.02);
}

TEST(Sky, AQuietSunsFluxRisesWithFrequencyThroughItsTenCentimetreValue) {
  EXPECT_DOUBLE_EQ(quiet_sun_ratio(2800), 1);
  double last = 0;
  for (double mhz = 100; mhz <= 50000; mhz *= 1.1) {
    const double r = quiet_sun_ratio(mhz);
    EXPECT_GT(r, last) << mhz;
    last = r;
  }
  // Near its own frequencies it is the thermal disc's f^2 T_b with T_b
  // falling: slower than f^2, faster than f^0.
  const double slope = std::log(quiet_sun_ratio(5000) / quiet_sun_ratio(2000)) / std::log(2.5);
  EXPECT_GT(slope, 0);
  EXPECT_LT(slope, 2);
  EXPECT_TRUE(std::isnan(quiet_sun_ratio(50)));
  EXPECT_TRUE(std::isnan(quiet_sun_ratio(60000)));
}

TEST(Sky, TheAirMassIsTheRaysPathThroughTheShellOverTheZenithsPath) {
  // A ray from the ground at elevation e, traced here through a shell of
  // 8 km over an earth of 6371 km: the length it goes before it leaves the
  // shell (found by bisection on its height), over the shell's 8 km.
  const double r = 6371, h = 8;
  for (const double e : {0.0, 1.0, 5.0, 10.0, 30.0, 60.0, 90.0}) {
    double lo = 0, hi = 2000;
    for (int i = 0; i < 200; ++i) {
      const double t = (lo + hi) / 2;
      const double x = t * std::cos(e * RAD), y = r + t * std::sin(e * RAD);
      (std::hypot(x, y) < r + h ? lo : hi) = t;
    }
    EXPECT_NEAR(air_mass(e), lo / h, 1e-9 * lo / h) << e;
  }
  // High up it is the flat earth's 1 / sin e; lower the earth's curve
  // shortens it; at the horizon it stays finite.
  EXPECT_NEAR(air_mass(30), 1 / std::sin(30 * RAD), 0.004);
  EXPECT_LT(air_mass(10), 1 / std::sin(10 * RAD));
  EXPECT_LT(air_mass(0), 50);
}

/// A sky of the one brightness `k` at every elevation: an opaque air.
sky_model opaque_sky(double k) {
  sky_model sky;
  sky.zenith_opacity = 1e3;
  sky.atmosphere_k = k;
  sky.mhz = 1296;
  return sky;
}

TEST(Sky, AUniformSkyAndGroundAtOneTemperatureGiveItThroughEveryPath) {
  const sky_model sky = opaque_sky(120);
  const feed_grid grid = floored_feed(6, 4);
  std::vector<field_sample> samples;
  for (int i = 0; i <= 180; ++i) {
    for (int k = 0; k < 72; ++k) {
      field_sample s;
      s.theta = i;
      s.phi = 5 * k;
      const double c = std::cos(i * RAD), p = s.phi * RAD;
      const double a = std::sqrt((i <= 90 ? std::pow(c, 6) : 0) + 1e-6);
      s.e_theta = a * std::cos(p) * (1 + 0.3 * std::sin(i * RAD) * std::cos(3 * p));
      s.e_phi = -a * std::sin(p);
      samples.push_back(s);
    }
  }
  const far_field field = field_from_samples(samples, "f").value();
  for (const double elevation : {0.0, 7.0, 35.0, 90.0}) {
    for (const bool vertical : {true, false}) {
      noise_request request;
      request.half_angle = 65;
      request.elevation = elevation;
      request.e_plane_vertical = vertical;
      request.ground_k = 120;
      request.sky = &sky;
      const noise_budget bor1 = compute_noise(grid.e_power, grid.h_power, request);
      const noise_budget whole = whole_noise(field, 65).budget(request);
      EXPECT_NEAR(bor1.antenna_k, 120, 1e-6) << elevation << vertical;
      EXPECT_NEAR(whole.antenna_k, 120, 1e-6) << elevation << vertical;
      EXPECT_NEAR(bor1.atmosphere_k, bor1.through_dish_k, 1e-9);
    }
  }
}

TEST(Sky, AFeedThatSpillsOnlyPastTheRimIntoTheGroundAtTheZenithSeesTheGround) {
  // Power only between 60 and 89 degrees off the feed's axis: past a rim of
  // 50 degrees, and below the horizon when the dish looks straight up.
  feed_grid grid = floored_feed(0, 0);
  for (int i = 0; i < GRID_SIZE; ++i) grid.e_power[i] = grid.h_power[i] = i >= 60 && i <= 89 ? 1 : 0;
  sky_model sky;
  sky.zenith_opacity = standard_zenith_opacity(1296);
  sky.mhz = 1296;
  noise_request request;
  request.half_angle = 50;
  request.elevation = 90;
  request.ground_k = 290;
  request.sky = &sky;
  const noise_budget n = compute_noise(grid.e_power, grid.h_power, request);
  EXPECT_NEAR(n.spill_ground_k, 290, 0.5);  // the linear step at 59-60 and 89-90 degrees
  EXPECT_NEAR(n.through_dish_k, 0, 1e-12);
}

TEST(Sky, TheShareOfTheDishsBeamBelowTheHorizonIsASumOverItsDirections) {
  // A beam of one gain out to 60 degrees off its axis: the directions
  // below the horizon counted one by one (sin el = sin e cos psi + cos e
  // sin psi cos a < 0), and a narrow beam far above the horizon.
  std::vector<double> angle, flat, narrow;
  for (int i = 0; i <= 600; ++i) {
    angle.push_back(i * 0.1);
    flat.push_back(1);
    narrow.push_back(std::exp(-std::pow(i * 0.1 / 1.0, 2)));
  }
  for (const double e : {0.0, 5.0, 20.0, 45.0}) {
    double below = 0, whole = 0;
    for (int i = 0; i < 1200; ++i) {
      const double psi = (i + 0.5) * 60.0 / 1200 * RAD;
      for (int k = 0; k < 720; ++k) {
        const double a = (k + 0.5) * 2 * PI / 720;
        whole += std::sin(psi);
        if (std::sin(e * RAD) * std::cos(psi) + std::cos(e * RAD) * std::sin(psi) * std::cos(a) < 0) {
          below += std::sin(psi);
        }
      }
    }
    EXPECT_NEAR(beam_share_below(angle, flat, e), below / whole, 1e-3) << e;
  }
  EXPECT_LT(beam_share_below(angle, narrow, 20), 1e-12);
}

TEST(Station, TheSunInABeamMuchWiderThanItIsThePointSourcesClosedForm) {
  // 1 + S A_e / (2 k T_sys): 100 SFU on 5 m^2 over 100 K.
  const double expected = 1 + 100e-22 * 5 / (2 * 1.380649e-23 * 100);
  EXPECT_NEAR(sun_y_factor(100, 5, 100, 0.53, 60), expected, 1e-4 * expected);
  EXPECT_NEAR(disc_share(0.001, 10), 1, 1e-8);
  // A disc much wider than the beam: the beam's Gaussian solid angle over
  // the disc's, pi b^2 / (4 ln 2) / (pi d^2 / 4).
  EXPECT_NEAR(disc_share(10, 0.1), 0.01 / std::log(2.0) / 100, 1e-6);
  // The moon in a wide beam: (T_moon - T_sky) A_e Omega / (lambda^2 T_sys)
  // with G = 4 pi A_e / lambda^2.
  const double gain = 4 * PI * 5 / (0.23 * 0.23), omega = PI * std::pow(0.26 * RAD, 2);
  EXPECT_NEAR(disc_y_factor(210, 10, gain, 0.52, 30, 100), 1 + 200 * gain * omega / (4 * PI * 100), 1e-5);
}

}  // namespace
