// Any bytes as parabeff-report's arguments (split at zero bytes): parsed,
// and, when they make a run, run on the bundled example patterns with
// every output kept in memory. Nothing may crash, and a result that is not
// a usage error must carry no number that is not finite.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_arguments.h"
#include "report/report_data.h"
#include "report/report_options.h"
#include "report/report_run.h"

namespace {

const char* const PATTERN =
    "0 0 0\n10 0.4 -2\n20 1.6 -8\n30 3.5 -18\n45 7.5 -40\n60 13 -70\n"
    "90 22 -120\n120 28 -150\n180 30 -170\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < size && words.size() < 39; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  words.push_back(word);
  report_options options;
  if (!parsed_for_a_run(words, options)) return 0;
  // Nothing is read from or written to the disk: the inputs are the
  // pattern above, the outputs stay in memory.
  options.nec_file.clear();
  std::istringstream e(PATTERN), h(PATTERN);
  memory_sink sink;
  const report_outcome outcome = run_report(options, &e, &h, nullptr, sink);
  if (!outcome.stopped.ok()) return 0;
  const std::string summary = summary_text(outcome.reports, outcome.sign);
  if (summary.find("nan") != std::string::npos || summary.find("inf") != std::string::npos) {
    std::abort();
  }
  return 0;
}
