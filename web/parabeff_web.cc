// The entry points of the web page: parabeff-report run on the texts of the
// files that the page was given, from the same core as the programs.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include <memory>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "pattern/pattern_file.h"
#include "report/report_data.h"
#include "report/report_message.h"
#include "report/report_options.h"
#include "report/report_run.h"

// The bundled example patterns, EXAMPLE_E_PLANE and EXAMPLE_H_PLANE, put
// here by the build.
#include "example_patterns.inc"

namespace {

/// The one place a failure becomes the page's result: "ok" false, "usage"
/// (the program's exit status would be 2), "error" in the program's words,
/// and the warnings so far.
std::string failed(const failure& why,
                   const std::vector<std::string>& warnings = std::vector<std::string>()) {
  nlohmann::ordered_json result;
  result["ok"] = false;
  result["usage"] = why.exit_status() == 2;
  result["error"] = report_message(why);
  result["warnings"] = warnings;
  return result.dump();
}

/// A failure of the page's own use of the entry points.
failure page_failure(const char* what, failure_code code = failure_code::usage) {
  failure why(code);
  why.what = what;
  return why;
}

/// The most bytes of files a report of the page keeps: with the inputs'
/// texts (64 MB at most, held twice) and the work, well inside the
/// module's 1 GB of memory (the build's MAXIMUM_MEMORY).
constexpr size_t MOST_FILE_BYTES = 128u * 1024 * 1024;

/// The report in progress: its options, its inputs' texts and its files.
struct session {
  parsed_options parsed;
  std::istringstream first, second;
  memory_sink sink{MOST_FILE_BYTES};
  std::unique_ptr<report_session> report;
};
std::unique_ptr<session> current;

/// Starts the report of the command-line `arguments` (a JSON array of
/// strings, each one argument as typed after "parabeff-report", file names
/// as given: a name is one argument, whatever it holds) on `first` (the
/// E-plane pattern, or the NEC-2 output with --nec) and `second` (the
/// H-plane pattern), ending one in progress; of the feed `only_feed` (from
/// 0) of the input alone, or of all (-1). Returns a JSON object: "ok",
/// and on a usage error "error" and "usage".
std::string start_report(const std::string& arguments, const std::string& first,
                         const std::string& second, int only_feed) {
  current.reset();
  std::vector<std::string> words = {"parabeff-report"};
  const nlohmann::json list = nlohmann::json::parse(arguments, nullptr, false);
  if (!list.is_array()) return failed(page_failure("the page's arguments are not a list"));
  for (const nlohmann::json& word : list) {
    if (!word.is_string()) return failed(page_failure("the page's arguments are not all texts"));
    words.push_back(word.get<std::string>());
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  std::unique_ptr<session> s(new session);
  const result<parsed_options> parsed =
      parse_report_options(static_cast<int>(words.size()), argv.data());
  if (!parsed.ok()) return failed(parsed.why());
  if (parsed->what != parsed_options::kind::run) {
    return failed(page_failure("--help and --version are for the program"));
  }
  s->parsed = *parsed;
  s->parsed.options.only_feed = only_feed < 0 ? -1 : only_feed;
  s->first.str(first);
  s->second.str(second);
  s->report.reset(new report_session(s->parsed.options, &s->first, &s->second, &s->first,
                                     s->sink, feeds_kept::first));
  current = std::move(s);
  nlohmann::ordered_json result;
  result["ok"] = true;
  return result.dump();
}

/// Evaluates feeds of the report in progress for about `millis`
/// milliseconds, and at most `most` of them (one at least). Returns a JSON
/// object: "done" (nothing is left to evaluate) and "feeds" (evaluated so
/// far).
std::string step_report(double millis, int most) {
  nlohmann::ordered_json result;
  if (!current) {
    result["done"] = true;
    result["feeds"] = 0;
    return result.dump();
  }
  const double until = emscripten_get_now() + millis;
  bool more = true;
  int taken = 0;
  do {
    more = current->report->step();
  } while (more && ++taken < most && emscripten_get_now() < until);
  result["done"] = !more;
  result["feeds"] = current->report->feeds();
  return result.dump();
}

/// The files of the last report that finished, for file_text.
std::vector<file_text> finished_files;

/// Ends the report in progress. Returns a JSON object: "ok"; on success
/// "summary", "file_names" (the CSV, JSON, EPS and SVG asked for, whose
/// texts file_text gives: large texts pass more quickly on their own than
/// inside JSON), "warnings", "phase_sign" and "frequencies_mhz"; on failure
/// "error" (the message the program gives) and "usage".
std::string finish_report() {
  if (!current) return failed(page_failure("no report is in progress", failure_code::bad_input));
  const report_outcome outcome = current->report->finish();
  if (!outcome.stopped.ok()) {
    current.reset();
    return failed(outcome.stopped.why(), outcome.warnings);
  }
  nlohmann::ordered_json result;
  result["ok"] = true;
  result["warnings"] = outcome.warnings;
  result["summary"] = report_summary(outcome);
  result["phase_sign"] = {{"nec", outcome.sign.nec}, {"reason", outcome.sign.reason}};
  nlohmann::ordered_json frequencies = nlohmann::ordered_json::array();
  for (const double mhz : outcome.feeds_mhz) {
    if (mhz > 0) frequencies.push_back(mhz);
  }
  result["frequencies_mhz"] = frequencies;
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (const file_text& file : current->sink.files) names.push_back(file.first);
  result["file_names"] = names;
  finished_files = std::move(current->sink.files);
  current.reset();
  return result.dump();
}

/// The bytes (UTF-8) of the file `name` of the last report that finished
/// (none for none), as a view into the module's memory, valid until the
/// next call: the page decodes them at once, in one native step, instead of
/// the binding's copy a character at a time.
emscripten::val file_bytes_of(const std::string& name) {
  for (const file_text& file : finished_files) {
    if (file.first == name) {
      return emscripten::val(emscripten::typed_memory_view(
          file.second.size(), reinterpret_cast<const unsigned char*>(file.second.data())));
    }
  }
  return emscripten::val(emscripten::typed_memory_view(0, static_cast<const unsigned char*>(nullptr)));
}

/// Drops the report in progress.
void stop_report() { current.reset(); }

/// The whole report at once: start_report and finish_report.
std::string report(const std::string& arguments, const std::string& first,
                   const std::string& second) {
  const std::string started = start_report(arguments, first, second, -1);
  if (!current) return started;
  return finish_report();
}

/// What a pattern file's text says of its phases: "nec", "physical" or "".
std::string phase_sign_of(const std::string& text) {
  std::istringstream in(text);
  switch (stated_phase_origin(read_pattern(in, 1.0f))) {
    case phase_origin::nec: return "nec";
    case phase_origin::physical: return "physical";
    default: return "";
  }
}

std::string example_e_plane() { return EXAMPLE_E_PLANE; }
std::string example_h_plane() { return EXAMPLE_H_PLANE; }

}  // namespace

EMSCRIPTEN_BINDINGS(parabeff) {
  emscripten::function("report", &report);
  emscripten::function("startReport", &start_report);
  emscripten::function("stepReport", &step_report);
  emscripten::function("finishReport", &finish_report);
  emscripten::function("stopReport", &stop_report);
  emscripten::function("fileBytes", &file_bytes_of);
  emscripten::function("phaseSignOf", &phase_sign_of);
  emscripten::function("exampleEPlane", &example_e_plane);
  emscripten::function("exampleHPlane", &example_h_plane);
}
