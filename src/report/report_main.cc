// parabeff-report: the answer in one command.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "output/whole_file.h"
#include "report/feed_report.h"
#include "report/report_data.h"
#include "report/report_inputs.h"
#include "report/report_options.h"
#include "report/report_page.h"

namespace {

constexpr int USAGE_ERROR = 2;

/// `base` with the frequency before its extension, for the page of one of
/// several frequencies.
std::string page_name(const std::string& base, const feed_report& report, bool several) {
  if (!several) return base;
  char mhz[48];
  std::snprintf(mhz, sizeof mhz, "_%.10gMHz", report.feed.mhz);
  const std::string::size_type dot = base.find_last_of('.');
  const std::string::size_type slash = base.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + mhz;
  return base.substr(0, dot) + mhz + base.substr(dot);
}

int fail(const std::string& message) {
  std::cerr << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  const parsed_options parsed = parse_report_options(argc, argv);
  switch (parsed.what) {
    case parsed_options::kind::help:
      std::cout << report_usage();
      return 0;
    case parsed_options::kind::version:
      std::cout << "parabeff-report 1.1\n";
      return 0;
    case parsed_options::kind::usage_error:
      std::cerr << "parabeff-report: " << parsed.error << "\n"
                << "Try 'parabeff-report --help' for more information.\n";
      return USAGE_ERROR;
    case parsed_options::kind::run:
      break;
  }
  const report_options& options = parsed.options;
  loaded_feeds loaded;
  if (!options.nec_file.empty()) {
    std::ifstream in(options.nec_file);
    if (!in.is_open()) {
      return fail(options.nec_file + ": cannot be opened: " + std::strerror(errno));
    }
    loaded = load_nec_output(in, options.nec_file, options.cuts);
  } else {
    std::ifstream e(options.e_file), h(options.h_file);
    if (!e.is_open()) return fail(options.e_file + ": cannot be opened: " + std::strerror(errno));
    if (!h.is_open()) return fail(options.h_file + ": cannot be opened: " + std::strerror(errno));
    loaded = load_pattern_files(e, options.e_file, h, options.h_file,
                                options.nec_sign ? -1.0f : 1.0f);
  }
  if (!loaded.error.empty()) return fail(loaded.error);
  for (const std::string& warning : loaded.warnings) {
    std::cerr << "parabeff-report: warning: " << warning << "\n";
  }
  if ((options.dish_metres > 0 || options.feed_metres > 0) && !(options.frequency_mhz > 0)) {
    for (const report_feed& feed : loaded.feeds) {
      if (!(feed.mhz > 0)) {
        std::cerr << "parabeff-report: sizes in metres need the frequency (--frequency)\n";
        return USAGE_ERROR;
      }
    }
  }
  std::vector<feed_report> reports;
  for (const report_feed& feed : loaded.feeds) {
    feed_report report;
    const std::string fault = evaluate_report(feed, options, report);
    if (!fault.empty()) return fail(fault);
    reports.push_back(report);
  }

  report_sources sources{options.e_file, options.h_file, options.nec_file, options.nec_sign};
  std::vector<file_text> files;
  if (!options.csv_file.empty()) files.push_back({options.csv_file, rows_csv(reports)});
  if (!options.sweep_csv_file.empty()) {
    files.push_back({options.sweep_csv_file, sweep_csv(reports)});
  }
  if (!options.json_file.empty()) {
    files.push_back({options.json_file, report_json(reports, sources)});
  }
  for (const feed_report& report : reports) {
    const bool several = reports.size() > 1;
    if (!options.eps_file.empty()) {
      files.push_back({page_name(options.eps_file, report, several),
                       report_page_eps(report, report_title(report))});
    }
    if (!options.svg_file.empty()) {
      files.push_back({page_name(options.svg_file, report, several),
                       report_page_svg(report, report_title(report))});
    }
  }
  std::string failed, reason;
  if (!write_whole_files(files, failed, reason)) {
    return fail("parabeff-report: " + failed + " could not be written: " + reason +
                "; no file was written");
  }
  std::cout << summary_text(reports);
  for (const file_text& file : files) std::cout << "wrote " << file.first << "\n";
  std::cout.flush();
  if (!std::cout) return fail("parabeff-report: standard output could not be written");
  return 0;
}
