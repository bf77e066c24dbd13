// The report's summary, as standard output shows it.
#ifndef PARABEFF_REPORT_REPORT_SUMMARY_H_
#define PARABEFF_REPORT_REPORT_SUMMARY_H_

#include <string>
#include <vector>

#include "report/feed_report.h"
#include "report/report_numbers.h"

/// The summary for standard output: per plane the -10 dB angle and the
/// estimate; per budget the best dish, the best feed position and the given
/// dish; one line per frequency when there are several.
/// `sign` is the phase sign the feeds were read with, and why; a BOR1
/// check is judged against `bor1_tolerance` dB.
std::string summary_text(const std::vector<feed_report>& reports, const phase_sign_used& sign,
                         double bor1_tolerance = 1);

/// The same summary made a feed at a time, so that a report of many feeds
/// need not keep them: each feed's lines of the tables kept as text as it
/// comes, the tables' headings from the first feed. Only the first feed
/// must be kept, for the summary of one feed alone.
class summary_lines {
 public:
  explicit summary_lines(double bor1_tolerance = 1) : tolerance_(bor1_tolerance) {}
  /// Adds the feed `r`, the one after those added; `first` is the first
  /// one added (`r` itself the first time).
  void add(const feed_report& first, const feed_report& r);
  /// The summary of the feeds added, `first` the first of them (null when
  /// none was).
  std::string text(const feed_report* first, const phase_sign_used& sign) const;

 private:
  /// Feed `r`'s lines of each table; `is_first` for the first feed.
  void lines_of(const feed_report& first, const feed_report& r, bool is_first);

  double tolerance_;
  size_t feeds_ = 0;
  /// The lines of the one-dish tables (classic at the best dish, classic at
  /// the given one, then BOR1's), the surface's, the beam's, the noise's
  /// (with its heading), the match's, of an offset dish, and the sentences
  /// of the frequencies whose BOR1 check fails.
  std::string tables_[4], surfaces_, beams_, noise_, matches_, offsets_, failed_checks_;
  bool same_check_angle_ = true;  ///< every feed's beam dish that of the first
};

#endif  // PARABEFF_REPORT_REPORT_SUMMARY_H_
