// The goal of one candidate feed: its NEC-2 output reported as
// parabeff-report would, the band's lowest (or mean) aperture efficiency,
// and its match.
#ifndef PARABEFF_TUNE_TUNE_GOAL_H_
#define PARABEFF_TUNE_TUNE_GOAL_H_

#include <string>

#include "report/report_options.h"

/// What one candidate came to.
struct tune_point {
  bool feasible = false;
  double goal = 0;            ///< the fraction searched for (feasible only)
  double largest_vswr = 0;    ///< over the frequencies; NaN without a match
  double violation = 0;       ///< how far past the VSWR limit, relative to it (infeasible only)
  std::string status;         ///< "ok", or why the point does not count
};

/// The report options without any file to write: the searches' own runs.
report_options without_files(report_options options);

/// The candidate of NEC-2 output `output` (named `name`) under `options`
/// (their files left out): the band search's goal with --band, else the
/// lowest (`mean`: the mean) over the frequencies of the BOR1 aperture
/// efficiency at the given dish (else the best); infeasible where the
/// report fails (its words) or the largest VSWR passes `max_vswr` (0: no
/// limit). With `gt`, the goal is G/T (dB/K) at the options' first
/// elevation instead, the lowest (or mean) over the frequencies. With
/// `bor1_check`, infeasible too where a frequency's BOR1 check (the
/// 45-degree plane against the E- and H-planes, within the options'
/// --bor1-tolerance) fails or cannot be made.
tune_point goal_of(const report_options& options, const std::string& output,
                   const std::string& name, bool mean, double max_vswr, bool gt = false,
                   bool bor1_check = false);

#endif  // PARABEFF_TUNE_TUNE_GOAL_H_
