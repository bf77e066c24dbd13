#include "report/report_run.h"

#include <cstdio>

#include "nec/nec_output.h"

#include "report/report_data.h"
#include "report/report_inputs.h"
#include "report/report_page.h"

namespace {

/// `base` with `tag` (the frequency) before its extension, for the page of
/// one of several frequencies.
std::string page_name(const std::string& base, const std::string& tag) {
  const std::string::size_type dot = base.find_last_of('.');
  const std::string::size_type slash = base.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + tag;
  return base.substr(0, dot) + tag + base.substr(dot);
}

}  // namespace

/// The usage error of two files of `files` that are the same file, or of
/// one that is an input of the run; "" when there is none.
std::string clash_of(const std::vector<file_text>& files, const report_options& options) {
  const std::pair<const std::string*, const char*> inputs[] = {
      {&options.e_file, "the E-plane pattern file"},
      {&options.h_file, "the H-plane pattern file"},
      {&options.nec_file, "the NEC-2 output file"}};
  for (size_t i = 0; i < files.size(); ++i) {
    for (const auto& [input, what] : inputs) {
      if (!input->empty() && same_file(files[i].first, *input)) {
        return "the output '" + files[i].first + "' is " + what + " of this run";
      }
    }
    for (size_t j = 0; j < i; ++j) {
      if (same_file(files[i].first, files[j].first)) {
        return "two outputs are the same file: '" + files[j].first + "' and '" +
               files[i].first + "'";
      }
    }
  }
  return "";
}

report_outcome run_report(const report_options& options, std::istream* e_in,
                          std::istream* h_in, std::istream* nec_in) {
  report_outcome outcome;
  // The names as given first, before anything is read; the pages' names
  // with their frequencies again at the end.
  std::vector<file_text> named;
  for (const std::string* name : {&options.csv_file, &options.sweep_csv_file, &options.json_file,
                                  &options.eps_file, &options.svg_file}) {
    if (!name->empty()) named.push_back({*name, ""});
  }
  outcome.error = clash_of(named, options);
  if (!outcome.error.empty()) {
    outcome.usage = true;
    return outcome;
  }
  const loaded_feeds loaded =
      options.nec_file.empty()
          ? load_pattern_files(*e_in, options.e_file, *h_in, options.h_file,
                               options.phase_sign)
          : load_nec_output(*nec_in, options.nec_file, options.cuts, options.phase_sign);
  outcome.warnings = loaded.warnings;
  if (!loaded.error.empty()) {
    outcome.error = loaded.error;
    return outcome;
  }
  if ((options.dish_metres > 0 || options.feed_metres > 0) && !(options.frequency_mhz > 0)) {
    for (const report_feed& feed : loaded.feeds) {
      if (!(feed.mhz > 0)) {
        outcome.error = "sizes in metres need the frequency (--frequency)";
        outcome.usage = true;
        return outcome;
      }
    }
  }
  for (const report_feed& feed : loaded.feeds) {
    const double mhz = feed.mhz > 0 ? feed.mhz : options.frequency_mhz;
    const double dish = options.dish_metres > 0 ? options.dish_metres * mhz / LIGHT_M_MHZ
                                                : options.dish_wavelengths;
    const double blocker = options.feed_metres > 0 ? options.feed_metres * mhz / LIGHT_M_MHZ
                                                   : options.feed_wavelengths;
    if (blocker > dish) {
      outcome.error = "the feed's diameter is larger than the dish's";
      outcome.usage = true;
      return outcome;
    }
  }
  for (const report_feed& feed : loaded.feeds) {
    feed_report report;
    const std::string fault = evaluate_report(feed, options, report);
    if (!fault.empty()) {
      outcome.error = fault;
      outcome.reports.clear();
      return outcome;
    }
    outcome.reports.push_back(report);
  }
  const std::vector<feed_report>& reports = outcome.reports;
  outcome.sign = loaded.sign;
  const report_sources sources{options.e_file, options.h_file, options.nec_file, loaded.sign};
  std::vector<file_text>& files = outcome.files;
  if (!options.csv_file.empty()) files.push_back({options.csv_file, rows_csv(reports)});
  if (!options.sweep_csv_file.empty()) {
    files.push_back({options.sweep_csv_file, sweep_csv(reports)});
  }
  if (!options.json_file.empty()) {
    files.push_back({options.json_file, report_json(reports, sources)});
  }
  std::vector<double> mhz;
  for (const feed_report& report : reports) mhz.push_back(report.feed.mhz);
  const std::vector<std::string> tags =
      reports.size() > 1 ? frequency_tags(mhz) : std::vector<std::string>(1, "");
  for (size_t i = 0; i < reports.size(); ++i) {
    const feed_report& report = reports[i];
    if (!options.eps_file.empty()) {
      files.push_back({page_name(options.eps_file, tags[i]),
                       report_page_eps(report, report_title(report))});
    }
    if (!options.svg_file.empty()) {
      files.push_back({page_name(options.svg_file, tags[i]),
                       report_page_svg(report, report_title(report))});
    }
  }
  const std::string clash = clash_of(files, options);
  if (!clash.empty()) {
    outcome.error = clash;
    outcome.usage = true;
    outcome.files.clear();
  }
  return outcome;
}
