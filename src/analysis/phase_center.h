// Edge taper and phase-centre estimate, the phase error for a feed shift,
// and the combined pattern of both planes.
#ifndef PARABEFF_ANALYSIS_PHASE_CENTER_H_
#define PARABEFF_ANALYSIS_PHASE_CENTER_H_

#include "base/failure.h"
#include "pattern/grid.h"

/// The -10 dB edge and the phase-centre estimate of one plane.
struct plane_estimate {
  /// Last angle of the leading run above -10 dB (0 when there is none).
  int edge = 0;
  /// Wavelengths toward the dish (negative: inside the feed); 0 when not
  /// usable.
  double estimate = 0;
  /// Ok, or why there is no estimate: weak_boresight, edge_at_boresight or
  /// not_finite (the run goes on with 0).
  status usable;
};

/// Both planes and the mean of their estimates.
struct phase_center_estimate {
  plane_estimate e_plane;
  plane_estimate h_plane;
  double center = 0;  ///< (E + H) / 2, wavelengths
};

/// The estimate of each plane: the phase at its edge, less the boresight
/// phase, over the path phase of a unit shift there.
phase_center_estimate estimate_phase_center(const grid& e_power, const grid& e_phase,
                                            const grid& h_power, const grid& h_phase);

/// Last entry of the phase-error tables that phase_error_for_shift writes.
constexpr int LAST_PHASE_ERROR = 100;

/// The phase errors of both planes, radians.
struct phase_errors {
  grid e = {};
  grid h = {};
};

/// The phase error of both planes for an axial `shift` (wavelengths,
/// finite): each phase less the path phase 2 pi shift (1 - cos theta),
/// relative to the E-plane boresight phase, at 0..100 degrees; 0 beyond.
phase_errors phase_error_for_shift(const grid& e_phase, const grid& h_phase, double shift);

/// The combined pattern of both planes, at 0..180 degrees.
struct combined_pattern {
  grid mean_amplitude;    ///< sqrt of the mean power of both planes
  grid inphase_amplitude; ///< signed sqrt of the mean cosine-weighted power
};
combined_pattern combine_planes(const grid& e_power, const grid& h_power,
                                const phase_errors& error);

/// Rewrites only entries 0..`last` of `inphase_amplitude` as combine_planes
/// gives them: what a new feed shift changes.
void combine_inphase(const grid& e_power, const grid& h_power, const grid& e_error,
                     const grid& h_error, int last, grid& inphase_amplitude);

#endif  // PARABEFF_ANALYSIS_PHASE_CENTER_H_
