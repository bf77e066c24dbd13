// The sky a dish sees by frequency and elevation: the cosmic background,
// the galaxy, and the atmosphere's emission and loss along a path that
// grows toward the horizon on a curved earth.
#ifndef PARABEFF_ANALYSIS_SKY_MODEL_H_
#define PARABEFF_ANALYSIS_SKY_MODEL_H_

/// The cosmic microwave background, kelvin (Fixsen, "The temperature of
/// the cosmic microwave background", ApJ 707, 2009: 2.72548 K).
constexpr double BACKGROUND_K = 2.725;

/// The galaxy's brightness at `reference_mhz`, kelvin, by the part of the
/// sky: T(f) = T_ref (f / f_ref)^(-2.55) (the 408 MHz survey of Haslam et
/// al., A&AS 47, 1982, and the spectral index between 408 and 1420 MHz of
/// Reich and Reich, A&AS 74, 1988).
struct galaxy_law {
  double reference_k = 0;
  double reference_mhz = 408;
  double index = 2.55;
  double at(double mhz) const;
};
/// The cold sky (toward the galactic poles), a typical part of it, and
/// the galactic plane near its centre, at 408 MHz (above the background).
galaxy_law cold_galaxy();
galaxy_law typical_galaxy();
galaxy_law hot_galaxy();

/// The air mass of a path at `elevation` degrees (0 to 90) through a
/// uniform shell of the absorbing atmosphere, height H = 8 km above an
/// earth of radius R = 6371 km, relative to the zenith's: sqrt((R/H)^2
/// sin^2 e + 2 R/H + 1) - (R/H) sin e (the geometry of a spherical shell;
/// Rohlfs and Wilson, Tools of Radio Astronomy, "the atmosphere"): 1 at
/// the zenith, 1/sin e where the earth's curve does not count, and
/// sqrt(2 R/H + 1), about 40, at the horizon.
double air_mass(double elevation);

/// The ground's air for the standard atmosphere: pressure (hPa),
/// temperature (degrees C) and water vapour density (g/m^3) (the mean
/// annual reference atmosphere of ITU-R P.835).
struct ground_air {
  double pressure_hpa = 1013.25;
  double celsius = 15;
  double vapour_g_m3 = 7.5;
};

/// The specific attenuation (dB/km) of dry air and of water vapour at
/// `ghz` for the air `air`, and their equivalent heights (km), by the
/// approximate method of ITU-R P.676, "Attenuation by atmospheric gases",
/// Annex 2 (its curve fits to the line-by-line model of Annex 1: within
/// about 10 % of it from 1 to 350 GHz; the dry term as written for 54 GHz
/// and below; below 1 GHz taken as the same fit, where the air's loss is
/// a few hundredths of a dB and nearly constant).
double dry_attenuation(double ghz, const ground_air& air);
double vapour_attenuation(double ghz, const ground_air& air);
double dry_height(double ghz, const ground_air& air);
double vapour_height(double ghz, const ground_air& air);

/// The zenith opacity (nepers) of the standard atmosphere at `mhz`: the
/// zenith attenuation gamma_o h_o + gamma_w h_w (dB) of P.676 Annex 2 over
/// 10 / ln 10; the frequency held to 0.1..50 GHz (the ends beyond). For
/// the mean air (7.5 g/m^3) 0.0072 nepers at 1296 MHz, 0.012 at 10 GHz
/// and 0.12 at the 22.2 GHz water line: give the station's own with
/// --zenith-opacity where it matters (a dry or a humid site).
double standard_zenith_opacity(double mhz, const ground_air& air = ground_air());

/// What the sky is made of for one run.
struct sky_model {
  bool uniform = false;       ///< one brightness everywhere (--sky-k)
  double uniform_k = 10;
  galaxy_law galaxy = cold_galaxy();
  double zenith_opacity = 0;  ///< nepers
  double atmosphere_k = 275;  ///< the air's physical temperature
  double mhz = 0;

  /// The brightness of the sky at `elevation` degrees (0 to 90):
  /// (T_bg + T_gal) e^(-tau A) + T_atm (1 - e^(-tau A)), A = air_mass;
  /// uniform_k for a uniform sky.
  double at(double elevation) const;
  /// The atmosphere's part of it, T_atm (1 - e^(-tau A)).
  double atmosphere_at(double elevation) const;
};

#endif  // PARABEFF_ANALYSIS_SKY_MODEL_H_
