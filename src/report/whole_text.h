// The whole pattern's figures as words, as JSON and as CSV rows.
#ifndef PARABEFF_REPORT_WHOLE_TEXT_H_
#define PARABEFF_REPORT_WHOLE_TEXT_H_

#include <string>

#include <nlohmann/json.hpp>

#include "report/whole_report.h"

/// The summary's lines of the whole pattern (each ends with a newline).
std::string whole_summary(const whole_report& w);

/// The object "whole" of a feed's JSON.
nlohmann::ordered_json whole_json(const whole_report& w);

/// The header of --whole-csv, and a feed's row (`mhz` 0 when not known).
std::string whole_csv_header();
std::string whole_csv_row(const whole_report& w, double mhz);

/// The header of --whole-beam-csv, and a feed's rows: every plane's
/// angles from the peak with their co- and cross-polar gains.
std::string whole_beam_csv_header();
std::string whole_beam_csv_rows(const whole_report& w, double mhz);

#endif  // PARABEFF_REPORT_WHOLE_TEXT_H_
