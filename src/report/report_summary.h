// The report's summary, as standard output shows it.
#ifndef PARABEFF_REPORT_REPORT_SUMMARY_H_
#define PARABEFF_REPORT_REPORT_SUMMARY_H_

#include <string>
#include <vector>

#include "report/feed_report.h"
#include "report/report_numbers.h"

/// The summary for standard output: per plane the -10 dB angle and the
/// estimate; per budget the best dish, the best feed position and the given
/// dish; one line per frequency when there are several.
/// `sign` is the phase sign the feeds were read with, and why; a BOR1
/// check is judged against `bor1_tolerance` dB.
std::string summary_text(const std::vector<feed_report>& reports, const phase_sign_used& sign,
                         double bor1_tolerance = 1);

#endif  // PARABEFF_REPORT_REPORT_SUMMARY_H_
