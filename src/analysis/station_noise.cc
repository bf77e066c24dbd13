/*
 * Converts source brightness or flux into antenna temperature and returns it over the system
 * temperature, plus 1. Both Y-factors scale by disc_share, which allows for a disc that is not
 * small against the beam.
 */
#include "analysis/station_noise.h"

#include <cmath>

#include "pattern/core_math.h"
#include "pattern/grid.h"

namespace {

constexpr double LN2 = 0.69314718055994530942;

/// e^x by 10^(x log10 e) of our own math.
double exp_of(double x) { return core_math::exp10(x * 0.43429448190325182765); }

}  // namespace

double disc_share(double disc_deg, double beam_deg) {
  if (!(disc_deg > 0)) return 1;
  const double x = LN2 * disc_deg * disc_deg / (beam_deg * beam_deg);
  // For tiny x the subtraction below would lose its digits, so the series is used; its next term,
  // x * x / 6, is under 2e-17.
  if (x < 1e-8) return 1 - x / 2;
  return (1 - exp_of(-x)) / x;
}

double sun_y_factor(double sfu, double area_m2, double system_k, double disc_deg,
                    double beam_deg) {
  const double antenna_k = disc_share(disc_deg, beam_deg) * sfu * SOLAR_FLUX_UNIT * area_m2 /
                           (2 * BOLTZMANN);
  return 1 + antenna_k / system_k;
}

double disc_y_factor(double disc_k, double sky_k, double gain, double disc_deg, double beam_deg,
                     double system_k) {
  const double radius = disc_deg / 2 * PI / 180;
  const double solid_angle = PI * radius * radius;
  const double antenna_k =
      (disc_k - sky_k) * gain * solid_angle * disc_share(disc_deg, beam_deg) / (4 * PI);
  return 1 + antenna_k / system_k;
}

double quiet_sun_ratio(double mhz) {
  static const double MHZ[] = {245, 410, 610, 1415, 2800, 4995, 8800, 15400};
  static const double RATIO[] = {0.19, 0.46, 0.66, 0.83, 1, 1.8, 3.5, 7.8};
  constexpr int N = sizeof MHZ / sizeof MHZ[0];
  if (!(mhz >= 100 && mhz <= 50000)) return std::nan("");
  // Stopping at N - 2 keeps i + 1 inside the tables and lets the end segments extrapolate, with t
  // below 0 or above 1. At 1296 MHz i is 2, t about 0.90 and the ratio about 0.81.
  int i = 0;
  while (i < N - 2 && mhz > MHZ[i + 1]) ++i;
  const double t = core_math::log10(mhz / MHZ[i]) / core_math::log10(MHZ[i + 1] / MHZ[i]);
  return core_math::exp10(core_math::log10(RATIO[i]) +
                          (core_math::log10(RATIO[i + 1]) - core_math::log10(RATIO[i])) * t);
}
