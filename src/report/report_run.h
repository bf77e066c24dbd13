// One whole report: the feeds read from their texts, each evaluated, and
// the files that the options ask for. What parabeff-report and the web page
// both do.
#ifndef PARABEFF_REPORT_REPORT_RUN_H_
#define PARABEFF_REPORT_REPORT_RUN_H_

#include <istream>
#include <string>
#include <vector>

#include "output/whole_file.h"
#include "report/feed_report.h"
#include "report/report_options.h"

/// What a report gave: the reports of every feed and the files to write
/// (CSV, sweep CSV, JSON, pages, as the options ask), or the message of
/// what stopped it.
struct report_outcome {
  std::vector<feed_report> reports;
  std::vector<file_text> files;
  phase_sign_used sign;   ///< the phase sign the feeds were read with
  std::vector<std::string> warnings;
  std::string error;     ///< "<file>: line <n>: <what>", or empty
  bool usage = false;    ///< the error is a usage error (exit status 2)
};

/// Runs the report of `options` on the pattern texts `e_in` and `h_in`, or
/// on the NEC-2 output `nec_in` when options.nec_file is set (the others
/// may then be null).
report_outcome run_report(const report_options& options, std::istream* e_in,
                          std::istream* h_in, std::istream* nec_in);

#endif  // PARABEFF_REPORT_REPORT_RUN_H_
