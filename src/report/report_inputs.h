// The feeds that parabeff-report evaluates: two pattern files, or each
// frequency of a NEC-2 output file.
#ifndef PARABEFF_REPORT_REPORT_INPUTS_H_
#define PARABEFF_REPORT_REPORT_INPUTS_H_

#include <istream>
#include <string>
#include <vector>

#include "analysis/feed_budget.h"
#include "nec/feed_cuts.h"

/// One feed on the grid, with where it came from.
struct report_feed {
  double mhz = 0;          ///< 0 when not known
  std::string e_source;    ///< the E-plane file, or the NEC-2 file and cut
  std::string h_source;
  feed_grid grid;
};

/// The feeds and what was said about them.
struct loaded_feeds {
  std::vector<report_feed> feeds;
  std::vector<std::string> warnings;  ///< to standard error; the run goes on
  std::string error;                  ///< "<file>: line <n>: <what>", or empty
};

/// Reads two pattern files from `e_in` and `h_in` (named `e_name` and
/// `h_name` in messages), phases times `phase_sign`, onto the grid.
loaded_feeds load_pattern_files(std::istream& e_in, const std::string& e_name,
                                std::istream& h_in, const std::string& h_name,
                                float phase_sign);

/// Reads every frequency of NEC-2 output from `in` (named `name`): the
/// co-polar cuts as parabeff-nec writes them, read back as pattern files
/// with NEC-2's phase sign.
loaded_feeds load_nec_output(std::istream& in, const std::string& name,
                             const cut_options& cuts);

#endif  // PARABEFF_REPORT_REPORT_INPUTS_H_
