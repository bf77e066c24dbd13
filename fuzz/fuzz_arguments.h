// What the fuzz targets of the report share: its arguments parsed as the
// program parses them, and what a refusal of them must be.
#ifndef PARABEFF_FUZZ_FUZZ_ARGUMENTS_H_
#define PARABEFF_FUZZ_FUZZ_ARGUMENTS_H_

#include <cstdlib>
#include <string>
#include <vector>

#include "report/report_options.h"

/// The options of `words` (after the program's name) for a run; nothing
/// for a refusal (which must be a usage error with its words, or the
/// target aborts) or for --help and --version.
inline bool parsed_for_a_run(std::vector<std::string> words, report_options& options) {
  words.insert(words.begin(), "parabeff-report");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  const result<parsed_options> parsed =
      parse_report_options(static_cast<int>(words.size()), argv.data());
  if (!parsed.ok()) {
    if (parsed.why().what.empty() || parsed.why().exit_status() != 2) std::abort();
    return false;
  }
  if (parsed->what != parsed_options::kind::run) return false;
  options = parsed->options;
  return true;
}

#endif  // PARABEFF_FUZZ_FUZZ_ARGUMENTS_H_
