// parabeff-report: the answer in one command. Errors become messages and
// exit codes here: 1 for an input that cannot be used or a file that cannot
// be written, 2 for a usage error.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "output/whole_file.h"
#include "report/report_data.h"
#include "report/report_options.h"
#include "report/report_run.h"

namespace {

constexpr int USAGE_ERROR = 2;

int usage_error(const std::string& message) {
  std::cerr << "parabeff-report: " << message << "\n"
            << "Try 'parabeff-report --help' for more information.\n";
  return USAGE_ERROR;
}

int fail(const std::string& message) {
  std::cerr << message << "\n";
  return 1;
}

}  // namespace

int run(int argc, char* argv[]) {
  // Past a file-size limit a write fails, and says so, instead of ending
  // the run.
  std::signal(SIGXFSZ, SIG_IGN);
  const parsed_options parsed = parse_report_options(argc, argv);
  switch (parsed.what) {
    case parsed_options::kind::help:
      std::cout << report_usage();
      return 0;
    case parsed_options::kind::version:
      std::cout << "parabeff-report 1.1\n";
      return 0;
    case parsed_options::kind::usage_error:
      return usage_error(parsed.error);
    case parsed_options::kind::run:
      break;
  }
  const report_options& options = parsed.options;
  std::ifstream e, h, nec;
  for (auto [stream, name] : {std::make_pair(&nec, &options.nec_file),
                              std::make_pair(&e, &options.e_file),
                              std::make_pair(&h, &options.h_file)}) {
    if (name->empty()) continue;
    stream->open(*name);
    if (!stream->is_open()) return fail(*name + ": cannot be opened: " + std::strerror(errno));
  }
  file_set_sink sink;
  const report_outcome outcome = run_report(options, &e, &h, &nec, sink);
  for (const std::string& warning : outcome.warnings) {
    std::cerr << "parabeff-report: warning: " << warning << "\n";
  }
  if (outcome.usage) return usage_error(outcome.error);
  if (!outcome.error.empty()) return fail(outcome.error);
  std::string failed, reason;
  if (!sink.set.commit(failed, reason)) {
    return fail("parabeff-report: " + failed + " could not be written: " + reason +
                "; no file was written");
  }
  std::cout << summary_text(outcome.reports, outcome.sign);
  for (const std::string& name : outcome.names) std::cout << "wrote " << name << "\n";
  std::cout.flush();
  if (!std::cout) return fail("parabeff-report: standard output could not be written");
  return 0;
}

/// Every exception (memory used up, above all) ends the run with a message
/// and status 1, not an abort.
int main(int argc, char* argv[]) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "parabeff-report: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "parabeff-report: " << e.what() << "\n";
  }
  return 1;
}
