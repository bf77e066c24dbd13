// parabeff-report: the answer in one command. Errors become messages and
// exit codes here: 1 for an input that cannot be used or a file that cannot
// be written, 2 for a usage error.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "base/at_once.h"
#include "base/claim_stack.h"
#include "base/keep_heap.h"
#include "output/whole_file.h"
#include "report/report_data.h"
#include "report/report_message.h"
#include "report/report_options.h"
#include "report/report_run.h"

namespace {

/// The one place a failure becomes a message and an exit status: a usage
/// error with the hint to --help (status 2), anything else as it is, a file
/// that cannot be written under the program's name (status 1).
int fail(const failure& why) {
  if (why.code == failure_code::usage) {
    std::cerr << "parabeff-report: " << report_message(why) << "\n"
              << "Try 'parabeff-report --help' for more information.\n";
  } else {
    const bool own = why.code == failure_code::cannot_write ||
                     why.code == failure_code::no_resources || why.code == failure_code::stopped;
    std::cerr << (own ? "parabeff-report: " : "") << report_message(why) << "\n";
  }
  return why.exit_status();
}

}  // namespace

int run(int argc, char* argv[]) {
  // Past a file-size limit a write fails, and says so, instead of ending
  // the run.
  std::signal(SIGXFSZ, SIG_IGN);
  const result<parsed_options> parsed = parse_report_options(argc, argv);
  if (!parsed.ok()) return fail(parsed.why());
  switch (parsed->what) {
    case parsed_options::kind::help:
      std::cout << report_usage();
      return 0;
    case parsed_options::kind::version:
      std::cout << "parabeff-report 1.1\n";
      return 0;
    case parsed_options::kind::run:
      break;
  }
  const report_options& options = parsed->options;
  // An offset dish's searches and the band's take every core: their
  // helpers are made while the input is read and the feed evaluated.
  if (options.offset || options.band) start_helpers(threads_at_once() - 1);
  std::ifstream e, h, nec;
  for (auto [stream, name] : {std::make_pair(&nec, &options.nec_file),
                              std::make_pair(&e, &options.e_file),
                              std::make_pair(&h, &options.h_file)}) {
    if (name->empty()) continue;
    stream->open(*name);
    if (!stream->is_open()) {
      failure why(failure_code::cannot_open);
      why.name = *name;
      why.what = std::strerror(errno);
      return fail(why);
    }
  }
  if (!options.output_dir.empty()) {
    const status folder = check_output_folder(options.output_dir);
    if (!folder.ok()) return fail(folder.why());
  }
  file_set_sink sink(options.output_dir);
  const report_outcome outcome = run_report(options, &e, &h, &nec, sink, feeds_kept::first);
  for (const std::string& warning : outcome.warnings) {
    std::cerr << "parabeff-report: warning: " << warning << "\n";
  }
  if (!outcome.stopped.ok()) return fail(outcome.stopped.why());
  const status committed = sink.set.commit();
  if (!committed.ok()) return fail(committed.why());
  std::cout << report_summary(outcome);
  for (const std::string& name : outcome.names) std::cout << "wrote " << name << "\n";
  std::cout.flush();
  if (!std::cout) {
    failure why(failure_code::cannot_write);
    why.what = "standard output could not be written";
    return fail(why);
  }
  return 0;
}

/// Every exception (memory used up, above all) ends the run with a message
/// and status 1, not an abort.
int main(int argc, char* argv[]) {
  claim_stack();
  keep_heap();
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(exception_failure(e));
  }
}
