// The entry points of the web page: parabeff-report run on the texts of the
// files that the page was given, from the same core as the programs.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_data.h"
#include "report/report_options.h"
#include "report/report_run.h"

// The bundled example patterns, EXAMPLE_E_PLANE and EXAMPLE_H_PLANE, put
// here by the build.
#include "example_patterns.inc"

namespace {

/// Runs the report of the command-line `arguments` (one a line, as typed
/// after "parabeff-report"; file names as given) on `first` (the E-plane
/// pattern, or the NEC-2 output with --nec) and `second` (the H-plane
/// pattern). Returns a JSON object: "ok"; on success "summary", "files"
/// (name to text: the CSV, JSON, EPS and SVG asked for) and "warnings"; on
/// failure "error" (the message the program gives) and "usage".
std::string report(const std::string& arguments, const std::string& first,
                   const std::string& second) {
  std::vector<std::string> words = {"parabeff-report"};
  std::istringstream lines(arguments);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) words.push_back(line);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  nlohmann::ordered_json result;
  const parsed_options parsed = parse_report_options(static_cast<int>(words.size()), argv.data());
  if (parsed.what != parsed_options::kind::run) {
    result["ok"] = false;
    result["usage"] = true;
    result["error"] = parsed.what == parsed_options::kind::usage_error
                          ? parsed.error
                          : std::string("--help and --version are for the program");
    return result.dump();
  }
  std::istringstream a(first), b(second);
  const report_outcome outcome = run_report(parsed.options, &a, &b, &a);
  result["ok"] = outcome.error.empty();
  result["warnings"] = outcome.warnings;
  if (!outcome.error.empty()) {
    result["usage"] = outcome.usage;
    result["error"] = outcome.error;
    return result.dump();
  }
  result["summary"] = summary_text(outcome.reports, outcome.sign);
  nlohmann::ordered_json files = nlohmann::ordered_json::object();
  for (const file_text& file : outcome.files) files[file.first] = file.second;
  result["files"] = files;
  return result.dump();
}

std::string example_e_plane() { return EXAMPLE_E_PLANE; }
std::string example_h_plane() { return EXAMPLE_H_PLANE; }

}  // namespace

EMSCRIPTEN_BINDINGS(parabeff) {
  emscripten::function("report", &report);
  emscripten::function("exampleEPlane", &example_e_plane);
  emscripten::function("exampleHPlane", &example_h_plane);
}
