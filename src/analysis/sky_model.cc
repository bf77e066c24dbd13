/*
 * Turns frequency, ground air and elevation into sky brightness in kelvin. The attenuation fits,
 * in dB per km, are multiplied by their equivalent heights in standard_zenith_opacity and summed
 * to one zenith loss in nepers. sky_model does not call that function: it reads its own
 * zenith_opacity and mhz, so both must be set before at() is used on a sky that is not uniform.
 */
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
  // A frequency of 0, the default of sky_model::mhz, gives the unscaled reference value instead of
  // taking the logarithm of 0. At 1296 MHz the cold sky falls from 17 K to about 0.89 K.
  if (!(mhz > 0)) return reference_k;
  return reference_k * core_math::exp10(-index * core_math::log10(mhz / reference_mhz));
}

// The braces fill galaxy_law in declaration order, so reordering its fields would silently swap
// kelvin and megahertz.
galaxy_law cold_galaxy() { return {17, 408, 2.55}; }
galaxy_law typical_galaxy() { return {35, 408, 2.55}; }
galaxy_law hot_galaxy() { return {250, 408, 2.55}; }

double air_mass(double elevation) {
  const double e = std::max(0.0, std::min(90.0, elevation)) * RADIAN;
  const double q = EARTH_KM / SHELL_KM, s = core_math::sin(e);
  return std::sqrt(q * q * s * s + 2 * q + 1) - q * s;
}

namespace {

/// x^a by our own math (x above 0).
double power(double x, double a) { return core_math::exp10(a * core_math::log10(x)); }

/// P.676 Annex 2's phi(r_p, r_t, a, b, c, d).
double phi_of(double rp, double rt, double a, double b, double c, double d) {
  // With both ratios at 1 each factor is 1, so the fits reduce to their plain coefficients.
  return power(rp, a) * power(rt, b) * exp_of(c * (1 - rp) + d * (1 - rt));
}

/// Its line-shape factor g(f, f_i).
double shape(double f, double fi) { return 1 + ((f - fi) / (f + fi)) * ((f - fi) / (f + fi)); }

double pressure_ratio(const ground_air& air) { return air.pressure_hpa / 1013; }
double temperature_ratio(const ground_air& air) { return 288 / (273 + air.celsius); }

}  // namespace

double dry_attenuation(double f, const ground_air& air) {
  const double rp = pressure_ratio(air), rt = temperature_ratio(air);
  const double x1 = phi_of(rp, rt, 0.0717, -1.8132, 0.0156, -1.6515);
  const double x2 = phi_of(rp, rt, 0.5146, -4.6368, -0.1921, -5.7416);
  const double x3 = phi_of(rp, rt, 0.3414, -6.5851, 0.2130, -8.5854);
  const double debye = 7.2 * power(rt, 2.8) / (f * f + 0.34 * rp * rp * power(rt, 1.6));
  // The power takes the logarithm of 54 - f, so f must stay below 54; standard_zenith_opacity
  // holds it to 50.
  const double oxygen = 0.62 * x3 / (power(54 - f, 1.16 * x1) + 0.83 * x2);
  return (debye + oxygen) * f * f * rp * rp * 1e-3;
}

double vapour_attenuation(double f, const ground_air& air) {
  const double rp = pressure_ratio(air), rt = temperature_ratio(air), rho = air.vapour_g_m3;
  const double n1 = 0.955 * rp * power(rt, 0.68) + 0.006 * rho;
  const double n2 = 0.735 * rp * power(rt, 0.5) + 0.0353 * power(rt, 4) * rho;
  auto line = [&](double strength, double n, double e, double fi, double width) {
    const double d = f - fi;
    return strength * n * exp_of(e * (1 - rt)) / (d * d + width * n * n);
  };
  // Without a width term, f equal to fi would divide by 0; the centres passed start at 380, far
  // above the 50 GHz cap.
  auto wing = [&](double strength, double n, double e, double fi) {
    const double d = f - fi;
    return strength * n * exp_of(e * (1 - rt)) / (d * d);
  };
  const double sum = line(3.98, n1, 2.23, 22.235, 9.42) * shape(f, 22) +
                     line(11.96, n1, 0.7, 183.31, 11.14) + line(0.081, n1, 6.44, 321.226, 6.29) +
                     line(3.66, n1, 1.6, 325.153, 9.22) + wing(25.37, n1, 1.09, 380) +
                     wing(17.4, n1, 1.46, 448) + wing(844.6, n1, 0.17, 557) * shape(f, 557) +
                     wing(290, n1, 0.41, 752) * shape(f, 752) +
                     wing(8.3328e4, n2, 0.99, 1780) * shape(f, 1780);
  return sum * f * f * power(rt, 2.5) * rho * 1e-4;
}

double dry_height(double f, const ground_air& air) {
  const double rp = pressure_ratio(air);
  const double w = (f - 59.7) / (2.87 + 12.4 * exp_of(-7.9 * rp));
  const double t1 = 4.64 / (1 + 0.066 * power(rp, -2.3)) * exp_of(-w * w);
  const double t2 = 0.14 * exp_of(2.12 * rp) / ((f - 118.75) * (f - 118.75) + 0.031 * exp_of(2.2 * rp));
  const double t3 = 0.0114 / (1 + 0.14 * power(rp, -2.6)) * f * (-0.0247 + 0.0001 * f + 1.61e-6 * f * f) /
                    (1 - 0.0169 * f + 4.1e-5 * f * f + 3.2e-7 * f * f * f);
  return 6.1 / (1 + 0.17 * power(rp, -1.1)) * (1 + t1 + t2 + t3);
}

double vapour_height(double f, const ground_air& air) {
  const double rp = pressure_ratio(air);
  const double s = 1.013 / (1 + exp_of(-8.6 * (rp - 0.57)));
  // At a line's centre s cancels and leaves a / b: 1.39 / 2.56 at 22.235 GHz lifts the height from
  // 1.66 to about 2.6 km.
  auto term = [&](double a, double fi, double b) { return a * s / ((f - fi) * (f - fi) + b * s); };
  return 1.66 * (1 + term(1.39, 22.235, 2.56) + term(3.37, 183.31, 4.69) + term(1.58, 325.1, 2.89));
}

double standard_zenith_opacity(double mhz, const ground_air& air) {
  const double ghz = std::max(0.1, std::min(50.0, mhz / 1000));
  const double db = dry_attenuation(ghz, air) * dry_height(ghz, air) +
                    vapour_attenuation(ghz, air) * vapour_height(ghz, air);
  return db / 4.342944819032518;  // dB to nepers
}

double sky_model::atmosphere_at(double elevation) const {
  if (uniform) return 0;
  return atmosphere_k * (1 - exp_of(-zenith_opacity * air_mass(elevation)));
}

double sky_model::at(double elevation) const {
  if (uniform) return uniform_k;
  // The share of outside radiation that gets through; the air emits the rest. An opacity of 0.01
  // adds about 2.7 K at the zenith but 90 K at the horizon, where the air mass is near 40.
  const double loss = exp_of(-zenith_opacity * air_mass(elevation));
  return (BACKGROUND_K + galaxy.at(mhz)) * loss + atmosphere_k * (1 - loss);
}
