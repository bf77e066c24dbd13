// Reading the RADIATION PATTERNS tables of a NEC-2 output file.
#ifndef PARABEFF_NEC_NEC_OUTPUT_H_
#define PARABEFF_NEC_NEC_OUTPUT_H_

#include <complex>
#include <optional>
#include <map>
#include <set>
#include <istream>
#include <string>
#include <vector>

#include "base/failure.h"

/// One row of a RADIATION PATTERNS table: the direction and the two far-field
/// components, as complex values from the printed magnitude and phase
/// (degrees, with NEC-2's sign).
struct nec_row {
  double theta;                  ///< degrees
  double phi;                    ///< degrees
  std::complex<double> e_theta;  ///< E(THETA), volts per metre
  std::complex<double> e_phi;    ///< E(PHI), volts per metre
  double e_theta_phase;          ///< E(THETA) phase as printed, degrees
  double e_phi_phase;            ///< E(PHI) phase as printed, degrees
  int line;                      ///< line of the file it was read from
};

/// One row of an ANTENNA INPUT PARAMETERS table: an excitation.
struct nec_input {
  int tag = 0, segment = 0;
  std::complex<double> impedance;  ///< ohms
  int line = 0;
};

/// Every pattern row computed at one frequency, from all the tables (one per
/// RP card) printed at it, in file order, and the excitations of its
/// input-parameter table.
struct nec_frequency {
  double mhz = 0;        ///< the frequency, MHz
  int line = 0;          ///< line of the first table's heading
  std::vector<nec_row> rows;
  std::vector<nec_input> inputs;
};

/// The longest line the reader takes: NEC-2 prints at most 132 characters.
constexpr size_t MAX_NEC_LINE = 4096;

/// Reads NEC-2 output (the same table layout from every NEC-2 engine): the
/// frequency from each FREQUENCY block ("FREQUENCY : 1.2960E+03 MHz" or
/// "FREQUENCY= ..."), and the rows of every RADIATION PATTERNS table after it;
/// each FREQUENCY block is one entry, whatever frequency it prints.
/// A row is THETA, PHI, three gains (-999.99 for none), axial ratio, tilt, an
/// optional SENSE word (blank on a null row), E(THETA) magnitude and phase,
/// E(PHI) magnitude and phase. Headings repeated after a page break, form
/// feeds and blank lines inside a table are passed over; the table ends at
/// the next section heading. The ANTENNA INPUT PARAMETERS table after a
/// FREQUENCY line gives the block's excitations (TAG, SEG, voltage, current,
/// impedance, admittance, power). Gives the frequencies in file order, or the
/// bad_input failure of a file it cannot use, with its line (0 for the file
/// as a whole): not NEC-2 output, no RADIATION PATTERNS table, a row with a
/// number that does not read, a table before any frequency, a line longer
/// than MAX_NEC_LINE.
result<std::vector<nec_frequency>> read_nec_output(std::istream& in);

/// The reader of read_nec_output, a frequency at a time: `next` gives the
/// next FREQUENCY block's rows, read whole; none at the end; or the failure
/// of a file it cannot use, every later call giving it again. Only the
/// block being read is held.
class nec_reader {
 public:
  explicit nec_reader(std::istream& in);
  result<std::optional<nec_frequency>> next();

 private:
  failure fail(int line, const std::string& what);
  /// Adds the pattern row of `numbers` (as read_plain_row leaves them) to
  /// the block in force.
  void add_row(const double (&numbers)[11]);
  /// A line inside an ANTENNA INPUT PARAMETERS table: an excitation's row
  /// kept (true), a heading passed over (true), or the table's end
  /// (false); the failure of a row whose TAG or SEG is no count.
  result<bool> input_line(const std::vector<std::string_view>& words, bool plain,
                          const std::string& line);
  /// A pattern row in the general form (its words), added; or the failure
  /// of one that is not all numbers.
  status pattern_row(const std::vector<std::string_view>& words, double theta, double phi);
  bool read_line(std::string& line, bool& too_long);

  std::istream& in_;
  std::vector<char> buffer_;              ///< read from `in_` a piece at a time
  size_t at_ = 0, filled_ = 0;            ///< the part of `buffer_` not yet taken
  nec_frequency current_;
  size_t rows_before_ = 0;  ///< the rows of the block before: room kept for as many
  bool have_current_ = false;
  bool looks_like_nec_ = false;
  bool in_table_ = false;
  bool in_inputs_ = false;                ///< inside an input-parameter table
  std::vector<nec_input> inputs_;         ///< of the FREQUENCY block in force
  bool have_frequency_ = false;
  bool ended_ = false;
  double mhz_ = 0;
  int line_number_ = 0;
  int tables_ = 0;
  status failed_;
};



/// Parts of file names for frequencies one after the other, different for
/// each: "_1296MHz" (ten significant digits; seventeen where ten would make
/// it alike an earlier, other frequency), and "_2", "_3", ... after the
/// second and later of frequencies that are the same.
class frequency_namer {
 public:
  std::string next(double mhz);

 private:
  std::set<std::string> tags_;        ///< the ten-digit tags so far
  std::map<double, int> seen_;        ///< how often each frequency came
  std::map<std::string, double> of_;  ///< the frequency of each ten-digit tag
};

/// frequency_namer's tags of all of `mhz`, in order.
std::vector<std::string> frequency_tags(const std::vector<double>& mhz);

/// A warning for frequencies of `mhz` that are the same (FREQUENCY blocks
/// that print alike), or "".
std::string repeated_frequency_warning(const std::vector<double>& mhz);

#endif  // PARABEFF_NEC_NEC_OUTPUT_H_
