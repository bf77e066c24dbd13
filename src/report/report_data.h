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

/// `value` with `decimals` decimals, at least `width` characters wide; "-"
/// for a value that is not a number: no "nan" or "inf" is ever printed.
std::string fixed_or_dash(double value, int decimals, int width = 0);

/// A double's shortest digits that read back as it (the JSON library's
/// Grisu2) and their decimal exponent: the work of its text, done once for
/// both the CSV and the JSON.
struct shortest_number {
  bool finite = false, negative = false;
  signed char length = 0;  ///< 0 for zero
  short exponent = 0;      ///< the value is digits x 10^exponent
  char digits[18];
};

/// A number as a plain C-locale decimal that reads back as the same double,
/// with the digits of the JSON's numbers (the shortest that read back, for
/// all but about one number in 2500, which gets one digit more); "" for a
/// value that is not finite.
std::string decimal_text(double value);

/// The numbers of a feed's rows (one per half-angle) in the order of the
/// CSV's columns after the frequency, each as its shortest digits: made
/// once for the CSV rows and the JSON of the same feed.
class row_numbers {
 public:
  static constexpr size_t COLUMNS = 19;
  explicit row_numbers(const feed_report& report);
  size_t rows() const { return numbers_.size() / COLUMNS; }
  const shortest_number& at(size_t row, int column) const {
    return numbers_[row * COLUMNS + static_cast<size_t>(column)];
  }

 private:
  std::vector<shortest_number> numbers_;
};

/// The CSV of a report, as the feeds come: the header row that names each
/// column and its unit, then one row per half-angle 20..90 of each feed
/// (`frequency`: with the frequency column first).
std::string csv_header(bool frequency);
std::string csv_rows(const feed_report& report, bool frequency);
std::string csv_rows(const feed_report& report, bool frequency, const row_numbers& numbers);

/// The sweep CSV, as the feeds come: per feed that has a sweep, the shift
/// and both efficiencies.
std::string sweep_csv_header(bool frequency);
std::string sweep_csv_rows(const feed_report& report, bool frequency);

/// The beam CSV, as the feeds come: per feed that has a beam, a row per
/// angle of its cuts (dBi; an empty cell where a cut has no field).
std::string beam_csv_header(bool frequency);
std::string beam_csv_rows(const feed_report& report, bool frequency);

/// The JSON document of a report (the summary and the rows of every feed),
/// as the feeds come: json_head, then json_feed of each feed (`first` for
/// the first), then json_tail (`any_feed`: there was one); together the
/// text of the whole document as the library writes it indented by 2.
std::string json_head(const report_sources& sources);
std::string json_feed(const feed_report& report, bool first);
std::string json_feed(const feed_report& report, bool first, const row_numbers& numbers);
std::string json_tail(bool any_feed);

/// The summary for standard output: per plane the -10 dB angle and the
/// estimate; per budget the best dish, the best feed position and the given
/// dish; one line per frequency when there are several.
/// `sign` is the phase sign the feeds were read with, and why; a BOR1
/// check is judged against `bor1_tolerance` dB.
std::string summary_text(const std::vector<feed_report>& reports, const phase_sign_used& sign,
                         double bor1_tolerance = 1);

#endif  // PARABEFF_REPORT_REPORT_DATA_H_
