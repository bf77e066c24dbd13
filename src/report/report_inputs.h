// The feeds that parabeff-report evaluates: two pattern files, or each
// frequency of a NEC-2 output file.
#ifndef PARABEFF_REPORT_REPORT_INPUTS_H_
#define PARABEFF_REPORT_REPORT_INPUTS_H_

#include <complex>
#include <functional>
#include <memory>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/feed_budget.h"
#include "base/failure.h"
#include "field/far_field.h"
#include "field/field_files.h"
#include "nec/feed_cuts.h"
#include "nec/nec_output.h"

/// Which sign the phases are read with.
enum class phase_sign_choice {
  from_files,  ///< as the files say (physical when they say nothing)
  nec,         ///< NEC-2's sign, reversed (--phase-sign=nec, --nec-sign)
  physical,    ///< as they stand (--phase-sign=physical)
};

/// The sign the phases were read with, and why.
struct phase_sign_used {
  bool nec = false;
  std::string reason;  ///< "as both files say", "given by --phase-sign", ...
};

/// Where a feed came from.
struct feed_source {
  double mhz = 0;          ///< 0 when not known
  std::string e_source;    ///< the E-plane file, or the NEC-2 file and cut
  std::string h_source;
  std::string title;       ///< for a page: the files' names without their folders
  int excitations = 0;     ///< of a NEC-2 frequency: its input-parameter rows
  std::complex<double> impedance;  ///< the first excitation's, ohms
};

/// One feed on the grid, with where it came from.
struct report_feed : feed_source {
  feed_grid planes;  ///< both planes on the 1-degree grid
  std::vector<plane45_point> plane_45;  ///< of a NEC-2 output with a cut at 45 degrees
  /// The whole field in the feed's own frame (looking along +z, E-plane at
  /// phi = 0), when the input holds every phi: a file of cuts or a table,
  /// or NEC-2 output whose phis go round the circle.
  std::shared_ptr<const far_field> whole;
};

/// The kind of the file `in` holds: `given`, or when that is automatic,
/// what its first 4096 bytes show (detect_field_format), the stream put
/// back at its start; automatic when it cannot be put back or shows none.
field_format format_of(std::istream& in, field_format given);

/// The feeds of a report, read one at a time: two pattern files (one
/// feed), or each frequency of a NEC-2 output file.
class feed_reader {
 public:
  /// Two pattern files from `e_in` and `h_in` (named `e_name` and `h_name`
  /// in messages), the phases with the sign `choice` gives: from the
  /// files, the sign they state (one file's statement holds for both when
  /// the other says nothing; files that state different signs are refused,
  /// naming both), physical when neither states one. Read at once.
  feed_reader(std::istream& e_in, const std::string& e_name, std::istream& h_in,
              const std::string& h_name, phase_sign_choice choice);
  /// The frequencies of NEC-2 output from `in` (named `name`), read as
  /// `next` asks for them: the co-polar cuts as parabeff-nec writes them,
  /// read back as pattern files with NEC-2's phase sign unless `choice` is
  /// physical.
  feed_reader(std::istream& in, const std::string& name, const cut_options& cuts,
              phase_sign_choice choice);

  /// The fields of a file of cuts or a table from `in` (named `name`, of
  /// `format`), a frequency at a time: the planes at phi = 0, 45 and 90
  /// taken as from NEC-2 output (`cuts`), the whole field kept; phases of
  /// the time factor e^(j omega t) (NEC-2's) unless `choice` is physical.
  feed_reader(std::istream& in, const std::string& name, field_format format,
              const cut_options& cuts, phase_sign_choice choice);

  /// The next feed; none at the end; or the failure of an input that
  /// cannot be used (`name` the file or the cut, with its line if any),
  /// every later call giving it again.
  result<std::optional<report_feed>> next();

  /// NEC-2 output, cuts and tables are read a frequency at a time in three
  /// steps, so that the feeds of several may be made at once: next() is
  /// take(make(read_next())), with end_read() at the end or a failure.
  bool reads_frequencies() const { return nec_ || field_; }
  /// One frequency as read: its rows (NEC-2's, or made from a field), and
  /// the whole field of a file of cuts or a table.
  struct read_frequency {
    nec_frequency rows;
    std::shared_ptr<const far_field> whole;
  };
  /// The next frequency as read; none at the end; or the failure of the
  /// reading (every later call giving it again).
  result<std::optional<read_frequency>> read_next();
  /// What the end of the input (or a failure of its reading) warns of, in
  /// its turn after the feeds before it.
  void end_read();
  /// A feed made from a frequency read, with what it warns of.
  struct made_feed {
    result<std::optional<report_feed>> feed{std::optional<report_feed>()};
    std::vector<std::string> warnings;  ///< its cuts'
    std::string excitations;            ///< the warning of several excitations, if it has them
  };
  /// The feed of `read`, by nothing the reader changes (made on any thread).
  made_feed make(const read_frequency& read) const;
  /// Takes `made` in the order the frequencies were read: its warnings
  /// (the excitations' once in a run) and its failure; next()'s result.
  result<std::optional<report_feed>> take(made_feed made);
  /// The sign the phases are read with, and why.
  const phase_sign_used& sign() const { return sign_; }
  /// Things worth a warning (on standard error; the run goes on), complete
  /// once `next` has returned false.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:

  std::unique_ptr<nec_reader> nec_;  ///< for NEC-2 output
  std::unique_ptr<field_reader> field_;  ///< for cuts and tables
  std::string nec_name_;
  cut_options cuts_;
  std::vector<double> mhz_;          ///< the frequencies so far
  bool warned_excitations_ = false;
  bool pending_ = false;             ///< the pattern files' feed, not yet handed on
  report_feed feed_;
  phase_sign_used sign_;
  std::vector<std::string> warnings_;
  status failed_;  ///< what stopped the reading, if anything
};

#endif  // PARABEFF_REPORT_REPORT_INPUTS_H_
