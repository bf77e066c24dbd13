// The antenna temperature of a prime-focus dish pointed at an elevation,
// from the feed's E-plane and H-plane power patterns, and its G/T.
#ifndef PARABEFF_ANALYSIS_NOISE_BUDGET_H_
#define PARABEFF_ANALYSIS_NOISE_BUDGET_H_

#include "analysis/sky_model.h"
#include "pattern/grid.h"

#include <vector>

/// Where the dish points and what it sees.
struct noise_request {
  double half_angle = 0;      ///< degrees: the rim as seen from the focus
  double elevation = 90;      ///< degrees, 0 the horizon, 90 the zenith
  bool e_plane_vertical = true;  ///< the feed's E-plane in the vertical plane
  double sky_k = 10;          ///< brightness of the sky, kelvin
  double ground_k = 290;      ///< brightness of the ground, kelvin
  double receiver_k = 35;     ///< the receiver's noise temperature, kelvin
  double gain_dbi = 0;        ///< the dish's gain
  /// The sky by elevation; none: one brightness, sky_k, everywhere.
  const sky_model* sky = nullptr;
  double line_loss_db = 0;    ///< a line before the receiver, dB (0 or more)
  double line_k = 290;        ///< its physical temperature
  /// The share of the dish's own beam (the power inside the rim) that
  /// falls below the horizon at this elevation (beam_ground_share), seen
  /// on the ground instead of the sky; 0 for none.
  double beam_ground_share = 0;
  /// The feed looks where the dish points (at a subreflector in front of
  /// it) rather than back at the dish: its spillover goes forward.
  bool feed_faces_sky = false;
};

/// The share of a beam of gain `gain` (ratios, at the angles `angle`
/// degrees off its axis, 0 first, rising) that falls below the horizon
/// when the beam points at `elevation` degrees: int G(psi) b(psi) sin psi /
/// int G sin psi over the angles given, b = acos(tan(el) / tan(psi)) / pi
/// the part of the circle psi below the horizon (the beam taken round its
/// axis as the mean of its planes); what lies beyond the last angle is not
/// counted.
double beam_share_below(const std::vector<double>& angle, const std::vector<double>& gain,
                        double elevation);

/// The antenna temperature and its parts (kelvin), and G/T (dB/K).
struct noise_budget {
  double elevation = 0;
  double sky_k = 0, ground_k = 0;  ///< as asked
  bool e_plane_vertical = true;    ///< as asked
  double through_dish_k = 0;   ///< the feed's power inside the rim, on the sky
  double spill_ground_k = 0;   ///< past the rim, below the horizon
  double spill_sky_k = 0;      ///< past the rim, above it
  double antenna_k = 0;        ///< the sum of the three
  double receiver_k = 0;
  double g_over_t_db = 0;      ///< gain - 10 log10(system)
  /// With a sky by elevation: its brightness where the dish points, the
  /// atmosphere's part of what comes through the dish, and the line.
  bool sky_by_elevation = false;
  double pointing_sky_k = 0;
  double atmosphere_k = 0;     ///< of through_dish_k: the air's emission
  double beam_ground_k = 0;    ///< of through_dish_k: the dish's beam on the ground
  double line_loss_db = 0, line_k = 0;
  /// The system's noise at the antenna's terminals: antenna + line_k (L -
  /// 1) + L receiver, L the line's loss as a ratio (antenna + receiver
  /// without a line).
  double system_k = 0;
};

/// The system temperature and G/T of `n` (its antenna, receiver and line
/// filled in) for a dish of `gain_dbi`.
void complete_system(noise_budget& n, double gain_dbi);

/// The noise of a dish whose feed has the powers `e_power`, `h_power` on
/// the grid. The model: the feed's power in the direction (theta, phi) of
/// its own axis is P_E(theta) cos^2 phi + P_H(theta) sin^2 phi (phi = 0 the
/// E-plane); the axis points from the focus to the vertex, away from where
/// the dish points; the E-plane is the vertical plane through the pointing
/// direction (or the horizontal one). The power inside the rim (theta <
/// half_angle) goes into the main beam and sees the sky; each direction
/// past the rim sees the sky above the horizon and the ground below it,
/// each of uniform brightness. A direction (theta, phi) is below the
/// horizon when -cos(theta) sin(el) + sin(theta) cos(el) c(phi) < 0, with
/// c = cos phi for a vertical E-plane and sin phi for a horizontal one;
/// the part of each circle theta that is below it is integrated over phi
/// in closed form (int cos^2 phi over the arc cos phi < c0 is
/// pi - a - sin(2a)/2 with a = acos(c0)), and theta by the midpoint rule
/// in tenths of a degree, the powers interpolated linearly on the grid
/// (second order: an isotropic feed's closed forms, 80 K at the zenith and
/// 115 K at the horizon for a half-angle of 60 degrees, to 0.05 K, and a
/// sum over the sphere in the tests agree).
/// With `request.sky`, each direction above the horizon sees the sky at
/// its own elevation (sin el = -cos(theta) sin(el0) + sin(theta) cos(el0)
/// c(phi)), the power inside the rim the sky where the dish points; phi by
/// the midpoint rule in 720 steps, the sky from a table in sin(el) of
/// 2001 points, linear between.
noise_budget compute_noise(const grid& e_power, const grid& h_power,
                           const noise_request& request);

#endif  // PARABEFF_ANALYSIS_NOISE_BUDGET_H_
