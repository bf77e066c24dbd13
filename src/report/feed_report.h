// The report on one feed: its sizes at its frequency and its evaluation.
#ifndef PARABEFF_REPORT_FEED_REPORT_H_
#define PARABEFF_REPORT_FEED_REPORT_H_

#include <cmath>
#include <string>
#include <vector>

#include "analysis/beam.h"
#include "analysis/feed_budget.h"
#include "analysis/dual_reflector.h"
#include "analysis/noise_budget.h"
#include "analysis/dual_trace.h"
#include "analysis/sky_model.h"
#include "nec/feed_match.h"
#include "report/offset_report.h"
#include "report/report_inputs.h"
#include "report/report_options.h"
#include "report/whole_report.h"

/// One step of the feed-shift sweep.
struct sweep_point {
  double shift = 0;       ///< wavelengths
  dish_figures figures;
};

/// A feed with the request it was evaluated for and what came out.
struct feed_report {
  feed_source feed;  ///< where it came from (its grid is not kept)
  budget_request request;
  shift_choice shift_from = shift_choice::estimate;
  feed_budget budget;
  bool has_sweep = false;
  double sweep_half_angle = 0;
  std::vector<sweep_point> sweep;  ///< 101 steps from -max to +max
  double surface_rms = 0;          ///< wavelengths
  /// The dish of the beam and the noise: the given dish, else the BOR1
  /// budget's best dish, at the shift in force.
  const dish_figures& beam_dish() const {
    return budget.bor1.has_given ? budget.bor1.given : budget.bor1.best_dish;
  }
  bool has_beam = false;
  beam_pattern beam;
  std::vector<noise_budget> noise;  ///< one per elevation asked for
  /// The sky the noise saw (by elevation unless --sky-k, or no frequency
  /// to take it at), and what a station measures at each elevation: the
  /// sun's Y-factor (NaN without its flux), the moon's, in dB; and the cold
  /// sky at the zenith against the ground.
  bool sky_by_elevation = false;
  sky_model sky;
  bool opacity_given = false;
  double solar_flux_sfu = std::nan("");  ///< at the feed's frequency
  /// Where it came from: "" (not asked for), "given" (--solar-flux-at),
  /// "scaled" (--solar-flux by quiet_sun_ratio) or "none here" (asked for,
  /// but no flux given reaches this frequency).
  std::string solar_flux_from;
  double disc_beam_deg = 0;             ///< the beam the discs are weighed by
  double moon_k = 0, moon_deg = 0, sun_deg = 0;
  bool disc_beam_estimated = false;      ///< 70 lambda / D, without --beam
  std::vector<double> sun_y_db, moon_y_db;
  double cold_sky_y_db = std::nan("");
  /// --goal=gt: the BOR1 budget's best dish for G/T at the goal's
  /// elevation (at the shift in force), and the G/T of the best dish for
  /// gain there.
  bool has_gt_goal = false;
  bool gt_shift_each = false;  ///< each dish at its own best shift (--shift=best)
  double gt_elevation = 0;
  dish_figures gt_dish;
  noise_budget gt_noise;
  noise_budget gain_dish_noise;
  /// The same for the classic budget (its gain with the same noise).
  dish_figures classic_gt_dish;
  noise_budget classic_gt_noise;
  noise_budget classic_gain_dish_noise;
  bool gt_at_bound = false, classic_gt_at_bound = false;  ///< at an end of 20..90 degrees
  bool has_match = false;           ///< the feed's NEC-2 output gave its impedance
  feed_match match;
  bool has_check = false;           ///< the NEC-2 output had the 45-degree plane
  bor1_check check;                 ///< over the beam's dish
  bool check_holds = true;          ///< within the tolerance
  bool has_offset = false;          ///< --offset: the feed in an offset dish
  offset_report offset;
  bool has_dual = false;            ///< --dual: a dual-reflector dish
  dual_geometry dual;               ///< wavelengths
  /// The feed angle best for the BOR1 aperture efficiency (1 degree to the
  /// main dish's half-angle, the sub's size kept), and its figures.
  double dual_best_angle = 0;
  bool dual_best_at_bound = false;
  dish_figures dual_best;
  std::vector<dish_figures> dual_sweep;  ///< for the page: every degree of feed angle
  /// The rays traced through both reflectors: the feed at the shift in
  /// force, and at its best place (wavelengths toward the sub).
  dual_trace_budget dual_traced, dual_traced_best;
  double dual_best_offset = 0;
  double dual_wavelength_m = 0;     ///< 0 when not known
  bool has_whole = false;           ///< the input held the feed's whole pattern
  whole_report whole;
};

/// The sky of the run at `mhz`: by elevation from the options (the
/// standard atmosphere's opacity unless given), uniform at --sky-k when it
/// is given or the frequency is not known.
sky_model run_sky(const report_options& options, double mhz);

/// The noise request of the options at `elevation` (its half-angle, gain
/// and sky left to the caller).
noise_request run_noise(const report_options& options, double elevation);

/// Evaluates `feed` for `options` (sizes in metres taken at the feed's
/// frequency, or at the option's); or the fault of the classic budget, its
/// `name` the feed's two sources.
result<feed_report> evaluate_report(const report_feed& feed, const report_options& options);

#endif  // PARABEFF_REPORT_FEED_REPORT_H_
