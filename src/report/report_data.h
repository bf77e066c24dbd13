// The report as data: CSV tables and JSON, and the summary as text.
#ifndef PARABEFF_REPORT_REPORT_DATA_H_
#define PARABEFF_REPORT_REPORT_DATA_H_

#include <string>
#include <vector>

#include "report/feed_report.h"

/// The inputs named in the JSON.
struct report_sources {
  std::string e_file, h_file, nec_file;
  phase_sign_used sign;
};

/// A number as a plain C-locale decimal, the shortest that reads back as
/// the same double; "" for a value that is not finite.
std::string decimal_text(double value);

/// One row per half-angle 20..90 of every feed, after a header row that
/// names each column and its unit. The frequency column is there when the
/// frequency is known.
std::string rows_csv(const std::vector<feed_report>& reports);
/// The same in pieces, as the feeds come: the header row, and the rows of
/// one feed (`frequency`: with the frequency column).
std::string csv_header(bool frequency);
std::string csv_rows(const feed_report& report, bool frequency);

/// The sweep of each feed that has one: shift and both efficiencies; and
/// the same in pieces.
std::string sweep_csv(const std::vector<feed_report>& reports);
std::string sweep_csv_header(bool frequency);
std::string sweep_csv_rows(const feed_report& report, bool frequency);

/// The summary and the rows of every feed, as JSON text.
std::string report_json(const std::vector<feed_report>& reports,
                        const report_sources& sources);
/// The same in pieces, as the feeds come: json_head, then json_feed of each
/// feed (`first` for the first), then json_tail (`any_feed`: there was
/// one); together the very text of report_json.
std::string json_head(const report_sources& sources);
std::string json_feed(const feed_report& report, bool first);
std::string json_tail(bool any_feed);

/// The summary for standard output: per plane the -10 dB angle and the
/// estimate; per budget the best dish, the best feed position and the given
/// dish; one line per frequency when there are several.
/// `sign` is the phase sign the feeds were read with, and why.
std::string summary_text(const std::vector<feed_report>& reports, const phase_sign_used& sign);

#endif  // PARABEFF_REPORT_REPORT_DATA_H_
