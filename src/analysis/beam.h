// The dish's own beam: its far field from the feed's BOR1 fields by an
// aperture integration, and the figures of its cuts.
#ifndef PARABEFF_ANALYSIS_BEAM_H_
#define PARABEFF_ANALYSIS_BEAM_H_

#include <vector>

#include "analysis/feed_budget.h"
#include "base/failure.h"

/// The dish and feed whose beam is wanted.
struct beam_request {
  double dish_diameter = 0;  ///< wavelengths
  double feed_diameter = 0;  ///< wavelengths: a central disc taken out of the aperture
  double half_angle = 0;     ///< degrees, above 0 and below 180
  double shift = 0;          ///< the feed shift, wavelengths (as for the budgets)
  double span = 0;           ///< degrees off the axis the cuts reach; 0: ten beamwidths
  double gain_dbi = 0;       ///< the boresight gain the cuts are scaled to
};

/// The cuts (dBi against the angle off the axis, degrees) and their figures.
/// Angles in degrees; levels below the peak as positive dB; NaN where a
/// figure has no value (no sidelobe within the span, no cross-polar field).
struct beam_pattern {
  std::vector<double> angle;
  std::vector<double> e_co, h_co, d45_co, d45_cross;
  double gain_dbi = 0;           ///< at boresight, as asked (the BOR1 gain)
  double aperture_gain_dbi = 0;  ///< the aperture integral's own boresight gain
  double beamwidth_e = 0, beamwidth_h = 0;    ///< full width at -3 dB
  double sidelobe_e_db = 0, sidelobe_e_deg = 0;
  double sidelobe_h_db = 0, sidelobe_h_deg = 0;
  double cross_db = 0, cross_deg = 0;         ///< peak cross-polar, 45-degree plane
  double searched_deg = 0;  ///< how far off the axis the figures were looked for
  bool cross_beyond = false;  ///< a cross-polar field still rising there: its peak lies beyond
};

/// The beam of `feed` on the dish of `request`. Geometrical optics carries
/// the feed's field to the aperture plane: a ray at theta from the focus
/// meets the paraboloid (focal length f = D / (4 tan(t0/2))) at the radius
/// rho = 2 f tan(theta/2), at the distance r = f sec^2(theta/2), and
/// |E_ap| = |E_feed| / r, dA = r^2 dOmega. With CO = (E_E + E_H)/2 and
/// XP = (E_E - E_H)/2 (the BOR1 fields with the shift's phase errors), the
/// aperture field along x is (CO + XP cos 2phi)/r and across it XP sin 2phi
/// / r (signs aside), so that with u = 2 pi rho sin(psi)
///   I0(psi) = int_tb^t0 CO(theta) rho J0(u) dtheta,
///   I2(psi) = int_tb^t0 XP(theta) rho J2(u) dtheta
/// (the r of the field and of dA cancel; tb is blocked_half_angle), and
/// the co-polar field is 2 pi (I0 - I2) in the E-plane, 2 pi (I0 + I2) in
/// the H-plane, 2 pi I0 in the 45-degree plane, whose cross-polar field is
/// 2 pi I2. The gain is 4 pi |F|^2 / P with P = pi int_0^pi (P_E + P_H)
/// sin; the cuts are scaled so that boresight is `gain_dbi`. The integral
/// runs over each degree of theta by 2-point Gauss-Legendre (Abramowitz and
/// Stegun, Handbook of Mathematical Functions, 25.4.29: exact for cubics;
/// the tests check the closed forms of a uniform and a tapered disc to
/// 0.3 % of the width and 0.05 dB of the sidelobe), the fields
/// interpolated linearly between the grid's degrees. The cuts are sampled
/// every twelfth of the narrower beamwidth, to the span (no angle twice,
/// the span's end the last); the -3 dB points, the first sidelobes and the
/// cross-polar peak are found over the span or ten beamwidths, whichever
/// is longer (searched_deg), refined from the samples (at most 4000 a cut):
/// NaN where none lies within that, and cross_beyond when the cross-polar
/// field still rises at its end. A feed with no field on the aperture is not_finite;
/// a span of more than 100 beamwidths (the wider plane's) is a usage
/// failure that says how far this dish's cuts may reach.
result<beam_pattern> compute_beam(const feed_grid& feed, const beam_request& request);

#endif  // PARABEFF_ANALYSIS_BEAM_H_
