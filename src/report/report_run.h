// One whole report: the feeds read from their texts, each evaluated, and
// the files that the options ask for. What parabeff-report and the web page
// both do.
#ifndef PARABEFF_REPORT_REPORT_RUN_H_
#define PARABEFF_REPORT_REPORT_RUN_H_

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "output/whole_file.h"
#include "report/band_report.h"
#include "report/feed_report.h"
#include "report/report_options.h"
#include "report/report_summary.h"

/// Where the files of a report go, piece by piece, as each feed is
/// evaluated: so that a report of many frequencies holds no file whole.
class report_sink {
 public:
  virtual ~report_sink() = default;
  /// Starts the file `name`; returns its number for `append`.
  virtual size_t start(const std::string& name) = 0;
  /// Appends `text` to the file numbered `file`.
  virtual void append(size_t file, const std::string& text) = 0;
  /// Whether the sink has room for more: ok, or the failure that ends the
  /// report (a memory_sink past its budget).
  virtual status room() const { return status(); }
};

/// A sink that keeps every file's text (the web page, the tests), up to
/// `most_bytes` in all (0: no bound): past them `room` fails.
class memory_sink : public report_sink {
 public:
  explicit memory_sink(size_t most_bytes = 0) : most_bytes_(most_bytes) {}
  size_t start(const std::string& name) override;
  void append(size_t file, const std::string& text) override;
  status room() const override;
  std::vector<file_text> files;

 private:
  size_t most_bytes_;
  size_t bytes_ = 0;
};

/// A sink that writes the files as one whole set (file_set), moved in by
/// `commit`.
class file_set_sink : public report_sink {
 public:
  /// The files as they are named, or all inside `folder` (file_set's
  /// output folder) when it is not "".
  explicit file_set_sink(const std::string& folder = "") : set(file_sync::synced, folder) {}
  size_t start(const std::string& name) override;
  void append(size_t file, const std::string& text) override;
  file_set set;
};

/// What a report gave: the summary's figures of every feed (their rows
/// and sweeps are in the files, not kept here, but for a report of one
/// feed), the names of the files it made, or the failure that stopped it
/// (report_message words it).
struct report_outcome {
  /// Every feed's report; only the first one's when the session was told
  /// to keep the summary alone (feeds_kept::first).
  std::vector<feed_report> reports;
  summary_lines summary;           ///< the feeds' summary, made as they came
  std::vector<double> feeds_mhz;   ///< every feed's frequency (0: not known), in turn
  std::vector<std::string> names;  ///< the files made, in order
  phase_sign_used sign;            ///< the phase sign the feeds were read with
  std::vector<std::string> warnings;
  status stopped;                  ///< ok, or what stopped the report
  double bor1_tolerance = 1;       ///< as the options said
  bool has_band = false;           ///< --band: the band's answer
  band_report band;
};

/// The summary of `outcome` for standard output (and the page): the feeds'
/// summary, then the band's.
std::string report_summary(const report_outcome& outcome);

/// Which feeds' reports an outcome keeps: all, or the first only (enough
/// for the summary, which a report of many frequencies makes as they come,
/// so that its memory does not grow with them).
enum class feeds_kept { all, first };

/// One report, a feed at a time (the web page shows its progress and can
/// stop it between feeds): `step` reads and evaluates the next feed and
/// puts its part of the files into the sink; `finish` ends the files and
/// gives the outcome (after the steps that are left).
class report_session {
 public:
  report_session(const report_options& options, std::istream* e_in, std::istream* h_in,
                 std::istream* nec_in, report_sink& sink, feeds_kept kept = feeds_kept::all);
  ~report_session();
  report_session(const report_session&) = delete;
  report_session& operator=(const report_session&) = delete;

  /// True when a feed was evaluated; false when none is left or the report
  /// stopped on an error.
  bool step();
  /// Feeds evaluated so far.
  int feeds() const { return feeds_; }
  report_outcome finish();

 private:
  struct state;
  std::unique_ptr<state> state_;
  int feeds_ = 0;
};

/// Runs the report of `options` on the pattern texts `e_in` and `h_in`, or
/// on the NEC-2 output `nec_in` when options.nec_file is set (the others
/// may then be null), putting its files (CSV, sweep CSV, JSON, pages, as
/// the options ask) into `sink`. On an error the sink holds an unfinished
/// set, which is not to be kept.
report_outcome run_report(const report_options& options, std::istream* e_in,
                          std::istream* h_in, std::istream* nec_in, report_sink& sink,
                          feeds_kept kept = feeds_kept::all);

#endif  // PARABEFF_REPORT_REPORT_RUN_H_
