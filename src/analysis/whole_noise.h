// The antenna temperature of a prime-focus dish from the feed's whole
// pattern: its spillover as it falls on the sky and the ground.
#ifndef PARABEFF_ANALYSIS_WHOLE_NOISE_H_
#define PARABEFF_ANALYSIS_WHOLE_NOISE_H_

#include <vector>

#include "analysis/noise_budget.h"
#include "field/far_field.h"

/// The feed's power on a fine grid of its own directions, worked out once
/// for every elevation: theta by 4 Gauss-Legendre points in each step of
/// the field's grid (the step of the rim, `half_angle` degrees, split
/// there), phi in 720 even steps (the field interpolated as field_at does).
class whole_noise {
 public:
  whole_noise(const far_field& feed, double half_angle);
  /// The budget of compute_noise (its half-angle the one given here) with
  /// the power |E_theta|^2 + |E_phi|^2 of
  /// the whole field in place of the BOR1 form: the part inside the rim
  /// (theta < half_angle) on the sky through the dish, each direction past
  /// it on the sky or the ground by the same horizon (phi = 0, the feed's
  /// E-plane, in the vertical plane, its +x half up, or in the horizontal
  /// one), each cell of phi split where the horizon crosses it (so that
  /// the arc below it is taken exactly as the cells' power is).
  noise_budget budget(const noise_request& request) const;

 private:
  static constexpr int PHIS = 720;
  double half_angle_ = 0;              ///< degrees
  std::vector<double> theta_, weight_;  ///< the rings: theta (radians), GL weight times sin
  std::vector<char> inside_;            ///< the ring lies inside the rim
  std::vector<double> power_;          ///< [ring * PHIS + k], at phi = (k + 0.5) 2 pi / PHIS
};

#endif  // PARABEFF_ANALYSIS_WHOLE_NOISE_H_
