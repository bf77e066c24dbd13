// The report's JSON document, as the feeds come.
#ifndef PARABEFF_REPORT_REPORT_JSON_H_
#define PARABEFF_REPORT_REPORT_JSON_H_

#include <string>

#include "report/feed_report.h"
#include "report/report_numbers.h"

/// The inputs named in the JSON.
struct report_sources {
  std::string e_file, h_file, nec_file;
  phase_sign_used sign;
};

/// The JSON document of a report (the summary and the rows of every feed),
/// as the feeds come: json_head, then json_feed of each feed (`first` for
/// the first), then json_tail (`any_feed`: there was one); together the
/// text of the whole document as the library writes it indented by 2.
std::string json_head(const report_sources& sources);
std::string json_feed(const feed_report& report, bool first, const row_numbers& numbers);
std::string json_tail(bool any_feed);

#endif  // PARABEFF_REPORT_REPORT_JSON_H_
