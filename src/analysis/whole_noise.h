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
/// Holds `feed`, which must outlive it.
class whole_noise {
 public:
  whole_noise(const far_field& feed, double half_angle);
  /// The budget of compute_noise (the rim at the request's half-angle, or
  /// the one given here when it is 0: a feed moved along the axis sees the
  /// rim at another angle; the step of the grid it falls in split there
  /// afresh) with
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
  /// The step of the grid that holds the rim, in two parts: its rings
  /// inside the rim (the first `inside`) and outside it.
  struct split {
    double rim = -1;
    int step = -1;  ///< -1: the rim on an edge of the steps
    size_t inside = 0;
    std::vector<double> theta, weight, power;
  };
  /// Appends the 4 rings of [from, to] (degrees).
  void add_rings(double from, double to, std::vector<double>& theta, std::vector<double>& weight,
                 std::vector<double>& power) const;
  void split_rings(double rim, split& out) const;

  const far_field* feed_;
  double half_angle_ = 0;              ///< degrees
  std::vector<double> theta_, weight_;  ///< the rings of every step: theta (radians), GL weight times sin
  std::vector<double> power_;          ///< [ring * PHIS + k], at phi = (k + 0.5) 2 pi / PHIS
  split split_;                        ///< at half_angle_
};

#endif  // PARABEFF_ANALYSIS_WHOLE_NOISE_H_
