#include "analysis/sky_model.h"

#include <algorithm>
#include <cmath>

#include "pattern/core_math.h"
#include "pattern/grid.h"

namespace {

constexpr double RADIAN = PI / 180;
constexpr double EARTH_KM = 6371, SHELL_KM = 8;

/// e^x by 10^(x log10 e) of our own math.
double exp_of(double x) { return core_math::exp10(x * 0.43429448190325182765); }

}  // namespace

double galaxy_law::at(double mhz) const {
  if (!(mhz > 0)) return reference_k;
  return reference_k * core_math::exp10(-index * core_math::log10(mhz / reference_mhz));
}

galaxy_law cold_galaxy() { return {17, 408, 2.55}; }
galaxy_law typical_galaxy() { return {35, 408, 2.55}; }
galaxy_law hot_galaxy() { return {250, 408, 2.55}; }

double air_mass(double elevation) {
  const double e = std::max(0.0, std::min(90.0, elevation)) * RADIAN;
  const double q = EARTH_KM / SHELL_KM, s = core_math::sin(e);
  return std::sqrt(q * q * s * s + 2 * q + 1) - q * s;
}

double standard_zenith_opacity(double mhz) {
  static const double GHZ[] = {0.1, 1, 3, 10, 15, 20, 22.2, 25, 30, 35, 40, 45, 50};
  static const double DB[] = {0.032, 0.034, 0.037, 0.047, 0.07, 0.18, 0.24,
                              0.17,  0.16,  0.19,  0.27,  0.45, 1.2};
  constexpr int N = sizeof GHZ / sizeof GHZ[0];
  const double ghz = std::max(GHZ[0], std::min(GHZ[N - 1], mhz / 1000));
  int i = 0;
  while (i < N - 2 && ghz > GHZ[i + 1]) ++i;
  const double t = (core_math::log10(ghz) - core_math::log10(GHZ[i])) /
                   (core_math::log10(GHZ[i + 1]) - core_math::log10(GHZ[i]));
  const double db = DB[i] + (DB[i + 1] - DB[i]) * t;
  return db / 4.342944819032518;  // dB to nepers
}

double sky_model::atmosphere_at(double elevation) const {
  if (uniform) return 0;
  return atmosphere_k * (1 - exp_of(-zenith_opacity * air_mass(elevation)));
}

double sky_model::at(double elevation) const {
  if (uniform) return uniform_k;
  const double loss = exp_of(-zenith_opacity * air_mass(elevation));
  return (BACKGROUND_K + galaxy.at(mhz)) * loss + atmosphere_k * (1 - loss);
}
