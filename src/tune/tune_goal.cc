/*
 * Scores one candidate from the text of its NEC-2 output. The report runs on that text in memory,
 * with its output files cleared, and its figures for the frequencies are brought down to one goal,
 * one largest VSWR and a status. The point starts infeasible and goes back with its reason at the
 * first test it fails; it is marked feasible after the last one. Of the tests, the VSWR limit
 * alone sets a violation, which lets a search tell a near miss from a run that gave nothing.
 */
#include "tune/tune_goal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "report/report_message.h"
#include "report/report_run.h"

// Works on its own copy, so the caller's options keep their files. A new option that names an
// output file belongs in this list, or a report run for a candidate would write it.
report_options without_files(report_options o) {
  for (std::string* file : {&o.csv_file, &o.json_file, &o.eps_file, &o.svg_file, &o.sweep_csv_file,
                            &o.beam_csv_file, &o.beam_svg_file, &o.beam_eps_file, &o.band_csv_file,
                            &o.band_svg_file, &o.band_eps_file, &o.aperture_svg_file,
                            &o.aperture_eps_file, &o.whole_csv_file, &o.whole_beam_csv_file,
                            &o.noise_csv_file, &o.noise_svg_file, &o.noise_eps_file,
                            &o.dual_svg_file, &o.dual_eps_file, &o.output_dir}) {
    file->clear();
  }
  return o;
}

tune_point goal_of(const report_options& options, const std::string& output,
                   const std::string& name, bool mean, double max_vswr, bool gt, bool bor1_check) {
  report_options o = without_files(options);
  o.nec_file = name;
  o.pattern_input = false;
  o.input_format = field_format::nec;
  o.goal_only = true;
  std::istringstream in(output);
  memory_sink sink;
  const report_outcome outcome = run_report(o, nullptr, nullptr, &in, sink);
  tune_point p;
  if (!outcome.stopped.ok()) {
    p.status = outcome.stopped.why().what;
    return p;
  }
  if (outcome.reports.empty()) {
    p.status = "no frequency in the NEC-2 output";
    return p;
  }
  double lowest = 1e300, sum = 0, vswr = std::nan("");
  for (const feed_report& r : outcome.reports) {
    const double e = gt ? (r.noise.empty() ? std::nan("") : r.noise.front().g_over_t_db)
                        : r.budget.bor1.has_given ? r.budget.bor1.given.bor1.aperture
                                                  : r.budget.bor1.best_dish.bor1.aperture;
    lowest = std::min(lowest, e);
    sum += e;
    // The first match has to replace the NaN outright: std::max with NaN as its first argument
    // would give NaN back for good.
    if (r.has_match) vswr = std::isnan(vswr) ? r.match.vswr : std::max(vswr, r.match.vswr);
  }
  p.largest_vswr = vswr;
  // A band search's own goal goes before the lowest or the mean, except for G/T, which is taken
  // from the frequencies.
  p.goal = outcome.has_band && !gt ? outcome.band.answer.goal_value
                                   : (mean ? sum / outcome.reports.size() : lowest);
  if (!std::isfinite(p.goal)) {
    p.status = "the goal is not a finite number";
    return p;
  }
  if (bor1_check) {
    for (const feed_report& r : outcome.reports) {
      char words[160];
      if (!r.has_check) {
        std::snprintf(words, sizeof words, "no 45-degree plane at %.6g MHz for the BOR1 check (an RP card with phi 45)",
                      r.feed.mhz);
        p.status = words;
        return p;
      }
      if (!r.check_holds) {
        std::snprintf(words, sizeof words, "not of BOR1 form at %.6g MHz: the 45-degree plane %.2f dB from the check's",
                      r.feed.mhz, r.check.field_difference_db);
        p.status = words;
        return p;
      }
    }
  }
  // Written as a negation so that a NaN VSWR, from a feed with no match figures, fails the limit
  // too.
  if (max_vswr > 0 && !(vswr <= max_vswr)) {
    char words[96];
    std::snprintf(words, sizeof words, "VSWR %.3f above %.3f", vswr, max_vswr);
    p.status = words;
    // A VSWR of 1.65 against a limit of 1.5 gives 0.1; with no finite VSWR the violation counts as
    // 1.
    p.violation = std::isfinite(vswr) ? (vswr - max_vswr) / max_vswr : 1;
    return p;
  }
  p.feasible = true;
  p.status = "ok";
  return p;
}
