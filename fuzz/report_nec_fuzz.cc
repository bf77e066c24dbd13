// Any bytes as a report of NEC-2 output: the first line holds
// parabeff-report's arguments (split at blanks), the rest is the NEC-2
// output it reads (as --nec). Parsed, and when they make a run, run with
// every output kept in memory. Nothing may crash, a failure must have its
// words, and a summary must carry no number that is not finite.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_arguments.h"
#include "report/report_data.h"
#include "report/report_message.h"
#include "report/report_options.h"
#include "report/report_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string::size_type end = input.find('\n');
  const std::string line = input.substr(0, end);
  const std::string nec = end == std::string::npos ? "" : input.substr(end + 1);
  std::vector<std::string> words = {"--nec=fuzz.out"};
  std::istringstream split(line);
  for (std::string word; split >> word && words.size() < 39;) words.push_back(word);
  report_options options;
  if (!parsed_for_a_run(words, options)) return 0;
  // Runs that are long by design (a thousand focal lengths or elevations a
  // frequency) are bounded by the program, not by the fuzzer's time limit.
  if (options.work_per_feed() > 20) return 0;
  std::istringstream in(nec);
  memory_sink sink(64u << 20);
  const report_outcome outcome = run_report(options, nullptr, nullptr, &in, sink);
  if (!outcome.stopped.ok()) {
    if (report_message(outcome.stopped.why()).empty()) std::abort();
    return 0;
  }
  const std::string summary = report_summary(outcome);
  if (summary.find("nan") != std::string::npos || summary.find("inf") != std::string::npos) {
    std::abort();
  }
  return 0;
}
