// What a station measures to check its receiving system: the noise of the
// sun and of the moon against the cold sky, and the cold sky against the
// ground, as Y-factors.
#ifndef PARABEFF_ANALYSIS_STATION_NOISE_H_
#define PARABEFF_ANALYSIS_STATION_NOISE_H_

/// Boltzmann's constant, J/K.
constexpr double BOLTZMANN = 1.380649e-23;
/// A solar flux unit, W m^-2 Hz^-1.
constexpr double SOLAR_FLUX_UNIT = 1e-22;

/// The share of a uniformly bright disc of `disc_deg` that a Gaussian beam
/// of `beam_deg` (full width at half power) takes, against a point source
/// of the same flux: K = (b^2 / (ln 2 d^2)) (1 - exp(-ln 2 d^2 / b^2)), the
/// beam's power pattern exp(-4 ln 2 psi^2 / b^2) averaged over the disc (1
/// for a disc much smaller than the beam).
double disc_share(double disc_deg, double beam_deg);

/// The sun's flux at `mhz` over its 10.7 cm (2800 MHz) flux, the index
/// the observatories publish daily: a quiet sun's spectrum, interpolated
/// in log f and log S between these ratios (an approximation of the
/// fluxes the solar radio observatories report at low activity, good to
/// about 20 % there; with activity the flux between 1 and 10 GHz rises
/// more than this): 245 MHz 0.19, 410 0.46, 610 0.66, 1415 0.83, 2800 1,
/// 4995 1.8, 8800 3.5, 15400 7.8; beyond its ends the end segment's power
/// law, from 100 to 50000 MHz; NaN outside that.
double quiet_sun_ratio(double mhz);

/// The Y-factor of the sun, flux `sfu` solar flux units (both
/// polarizations: a feed of one takes half), on a dish of effective area
/// `area_m2` with the system `system_k` (at the antenna's terminals): 1 +
/// K S A_e / (2 k T_sys).
double sun_y_factor(double sfu, double area_m2, double system_k, double disc_deg,
                    double beam_deg);

/// The Y-factor of a disc of brightness `disc_k` (the moon) in front of
/// the sky of `sky_k`: 1 + (T_disc - T_sky) G Omega_disc K / (4 pi T_sys),
/// G the dish's gain as a ratio, Omega_disc the disc's solid angle.
double disc_y_factor(double disc_k, double sky_k, double gain, double disc_deg, double beam_deg,
                     double system_k);

#endif  // PARABEFF_ANALYSIS_STATION_NOISE_H_
