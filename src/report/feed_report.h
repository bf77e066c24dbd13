// The report on one feed: its sizes at its frequency and its evaluation.
#ifndef PARABEFF_REPORT_FEED_REPORT_H_
#define PARABEFF_REPORT_FEED_REPORT_H_

#include <string>
#include <vector>

#include "analysis/feed_budget.h"
#include "report/report_inputs.h"
#include "report/report_options.h"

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
};

/// Speed of light, metres times MHz: a wavelength is this over the MHz.
constexpr double LIGHT_M_MHZ = 299.792458;

/// Evaluates `feed` for `options` (sizes in metres taken at the feed's
/// frequency, or at the option's); or the fault of the classic budget, its
/// `name` the feed's two sources.
result<feed_report> evaluate_report(const report_feed& feed, const report_options& options);

#endif  // PARABEFF_REPORT_FEED_REPORT_H_
