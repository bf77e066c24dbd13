// The numbers of a report as text: fixed decimals for the summary, the
// shortest digits that read back for the CSV and the JSON.
#ifndef PARABEFF_REPORT_REPORT_NUMBERS_H_
#define PARABEFF_REPORT_REPORT_NUMBERS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "report/feed_report.h"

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

/// `count` numbers as a line of a CSV file: each as decimal_text writes it
/// (an empty cell for one that is not finite), commas between, a line end.
std::string csv_line(const double* values, size_t count);
template <size_t N>
std::string csv_line(const double (&values)[N]) {
  return csv_line(values, N);
}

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

/// The most characters that put_decimal writes.
constexpr size_t DECIMAL_SIZE = 384;

/// Writes `number` as decimal_text gives it; returns the end of the text.
char* put_decimal(char* out, const shortest_number& number);

#endif  // PARABEFF_REPORT_REPORT_NUMBERS_H_
