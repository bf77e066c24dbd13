// A report's band: one feed position and one dish for all the frequencies
// of a NEC-2 output, with each frequency's figures there and its match.
#ifndef PARABEFF_REPORT_BAND_REPORT_H_
#define PARABEFF_REPORT_BAND_REPORT_H_

#include <deque>
#include <string>
#include <vector>

#include "analysis/band_search.h"
#include "base/failure.h"
#include "nec/feed_match.h"
#include "report/report_options.h"

/// One frequency of the band as its report shows it.
struct band_frequency {
  double mhz = 0;
  budget_request request;  ///< its dish and feed in wavelengths
  bool has_match = false;
  feed_match match;
};

/// One frequency as the band search takes it: that, and the feed as its
/// evaluators take it (evaluated(planes)).
struct band_input {
  band_frequency frequency;
  evaluated_feed feed;
};

/// The band's answer and what it was found for.
struct band_report {
  band_answer answer;
  std::vector<band_frequency> frequencies;
  bool dish_given = false;         ///< by --fd or --half-angle
  bool dish_in_metres = false;     ///< the dish scales with the wavelength
  band_goal goal = band_goal::lowest;
  bool gt = false;           ///< the goal is G/T (--goal=gt) at gt_elevation
  double gt_elevation = 0;
};

/// The search over `inputs` (two or more frequencies, or one) for
/// `options`; or the fault of a frequency's classic budget there.
result<band_report> evaluate_band(const std::deque<band_input>& inputs,
                                  const report_options& options);

/// The band's lines of the summary.
std::string band_summary(const band_report& band);

/// The band's CSV: a header, then a row per frequency.
std::string band_csv(const band_report& band);

/// The band as a JSON object, indented as a member of the document's top
/// level ("  \"band\": {...}").
std::string band_json(const band_report& band);

/// The band's page, efficiency and gain against the frequency and the
/// VSWR below, as EPS or SVG text.
std::string band_page_eps(const band_report& band, const std::string& title);
std::string band_page_svg(const band_report& band, const std::string& title);

#endif  // PARABEFF_REPORT_BAND_REPORT_H_
