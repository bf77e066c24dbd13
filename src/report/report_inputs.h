// The feeds that parabeff-report evaluates: two pattern files, or each
// frequency of a NEC-2 output file.
#ifndef PARABEFF_REPORT_REPORT_INPUTS_H_
#define PARABEFF_REPORT_REPORT_INPUTS_H_

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "analysis/feed_budget.h"
#include "nec/feed_cuts.h"

/// Which sign the phases are read with.
enum class phase_sign_choice {
  from_files,  ///< as the files say (physical when they say nothing)
  nec,         ///< NEC-2's sign, reversed (--phase-sign=nec, --nec-sign)
  physical,    ///< as they stand (--phase-sign=physical)
};

/// The sign the phases were read with, and why.
struct phase_sign_used {
  bool nec = false;
  std::string reason;  ///< "as both files say", "given by --phase-sign", ...
};

/// Where a feed came from.
struct feed_source {
  double mhz = 0;          ///< 0 when not known
  std::string e_source;    ///< the E-plane file, or the NEC-2 file and cut
  std::string h_source;
  std::string title;       ///< for a page: the files' names without their folders
};

/// One feed on the grid, with where it came from.
struct report_feed : feed_source {
  feed_grid grid;
};

/// Takes each feed as it is read, with the sign its phases were read with;
/// returns "" to go on, or the message that stops the reading.
using feed_visitor = std::function<std::string(report_feed&, const phase_sign_used&)>;

/// What was said about the feeds read.
struct loaded_feeds {
  int count = 0;                      ///< feeds handed on
  phase_sign_used sign;
  std::vector<std::string> warnings;  ///< to standard error; the run goes on
  std::string error;                  ///< "<file>: line <n>: <what>", or the
                                      ///< visitor's message, or empty
};

/// Reads two pattern files from `e_in` and `h_in` (named `e_name` and
/// `h_name` in messages) onto the grid, the phases with the sign `choice`
/// gives: from the files, the sign they state (one file's statement holds
/// for both when the other says nothing; files that state different signs
/// are refused, naming both), physical when neither states one.
loaded_feeds load_pattern_files(std::istream& e_in, const std::string& e_name,
                                std::istream& h_in, const std::string& h_name,
                                phase_sign_choice choice, const feed_visitor& visit);

/// Reads every frequency of NEC-2 output from `in` (named `name`), handing
/// each on as soon as it is read: the co-polar cuts as parabeff-nec writes
/// them, read back as pattern files with NEC-2's phase sign unless `choice`
/// is physical.
loaded_feeds load_nec_output(std::istream& in, const std::string& name,
                             const cut_options& cuts, phase_sign_choice choice,
                             const feed_visitor& visit);

#endif  // PARABEFF_REPORT_REPORT_INPUTS_H_
