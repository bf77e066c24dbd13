// The report on one feed: its sizes at its frequency and its evaluation.
#ifndef PARABEFF_REPORT_FEED_REPORT_H_
#define PARABEFF_REPORT_FEED_REPORT_H_

#include <string>
#include <vector>

#include "analysis/beam.h"
#include "analysis/feed_budget.h"
#include "analysis/noise_budget.h"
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
  bool has_match = false;           ///< the feed's NEC-2 output gave its impedance
  feed_match match;
  bool has_check = false;           ///< the NEC-2 output had the 45-degree plane
  bor1_check check;                 ///< over the beam's dish
  bool check_holds = true;          ///< within the tolerance
  bool has_offset = false;          ///< --offset: the feed in an offset dish
  offset_report offset;
  bool has_whole = false;           ///< the input held the feed's whole pattern
  whole_report whole;
};

/// Evaluates `feed` for `options` (sizes in metres taken at the feed's
/// frequency, or at the option's); or the fault of the classic budget, its
/// `name` the feed's two sources.
result<feed_report> evaluate_report(const report_feed& feed, const report_options& options);

#endif  // PARABEFF_REPORT_FEED_REPORT_H_
