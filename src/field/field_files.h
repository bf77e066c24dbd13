// A feed's whole far field from a file: TICRA-style tabulated cuts (.cut)
// or a plain table; the kind found from the content.
#ifndef PARABEFF_FIELD_FIELD_FILES_H_
#define PARABEFF_FIELD_FIELD_FILES_H_

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "field/far_field.h"

/// The kinds of file a whole field is read from.
enum class field_format {
  automatic,  ///< found from the content (detect_field_format)
  nec,        ///< NEC-2 output with its RADIATION PATTERNS tables
  cut,        ///< tabulated polar cuts
  table,      ///< theta, phi, then magnitude (dB) and phase of two components
};

/// The kind of the file whose first bytes are `head` (a few kilobytes):
/// NEC-2 output when it names its tables or its program; cuts when its
/// second line holds the seven numbers of a cut's heading; a table when
/// its first line that is not a comment holds six numbers; automatic when
/// none of them.
field_format detect_field_format(std::string_view head);

/// The longest line read: 4096 characters.
constexpr size_t MAX_FIELD_LINE = 4096;

/// Reads the fields of a file of cuts or a table, a frequency at a time,
/// holding one frequency's grid only.
///
/// Cuts: each cut is a line of text, then "V_INI V_INC V_NUM C ICOMP ICUT
/// NCOMP", then V_NUM lines of NCOMP pairs of the real and imaginary parts;
/// a polar cut (ICUT 1) at phi = C from theta V_INI in steps of V_INC
/// (negative thetas are the other half of the plane); ICOMP 1 the
/// components E_theta, E_phi; 2 the right- and left-hand circular ones
/// (R^ = (theta^ - j phi^)/sqrt 2, L^ = (theta^ + j phi^)/sqrt 2); 3 the
/// co- and cross-polar ones of Ludwig's third definition (co along x at
/// phi = 0). A cut whose phi the frequency has already had, or whose text
/// names another frequency ("12 GHz", "1296 MHz"), begins the next
/// frequency; every cut of a frequency has the same thetas.
///
/// Table: lines of "theta phi magnitude phase magnitude phase" (degrees,
/// dB, degrees), of E_theta and E_phi, or of the co- and cross-polar
/// components (Ludwig 3) when the comment line before the first row names
/// "co" and "cross" (or "cx" or "xp"); comments start with '#'; a comment
/// "# frequency 1296 MHz" (or GHz) gives the frequency, and after rows it
/// begins the next frequency.
///
/// `conjugate` reverses the sign of every phase (a file of the time factor
/// e^(-j omega t)). Every failure is bad_input, with the file's `name`,
/// the line and what is wrong.
class field_reader {
 public:
  field_reader(std::istream& in, const std::string& name, field_format format, bool conjugate);
  /// The next frequency's field; none at the end; or the failure, every
  /// later call giving it again.
  result<std::optional<far_field>> next();

 private:
  bool read_line(std::string& line, bool& too_long);
  failure fail(int line, const std::string& what);
  result<std::optional<far_field>> next_cuts();
  result<std::optional<far_field>> next_table();
  result<std::optional<far_field>> finish(std::vector<field_sample>& samples, double mhz,
                                          int block);

  std::istream& in_;
  std::string name_;
  field_format format_;
  bool conjugate_;
  int line_number_ = 0;
  int blocks_ = 0;
  bool ended_ = false;
  status failed_;
  /// Lines read ahead (the next frequency's first), last to be read first.
  std::vector<std::pair<std::string, int>> pending_;
};

/// The frequency a line of text names, MHz ("12 GHz", "1296 MHz",
/// "1.3e9 Hz"); 0 when it names none.
double frequency_named(std::string_view text);

#endif  // PARABEFF_FIELD_FIELD_FILES_H_
