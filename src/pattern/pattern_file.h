// Reading one feed pattern file: its points and its lines as read.
#ifndef PARABEFF_PATTERN_PATTERN_FILE_H_
#define PARABEFF_PATTERN_PATTERN_FILE_H_

#include <istream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "pattern/grid.h"

/// The points of a pattern file, in file order.
struct raw_pattern {
  int count = 0;              ///< 0 to 181
  double angle[GRID_SIZE];    ///< degrees, strictly increasing
  double power[GRID_SIZE];    ///< relative power, 10^(-dB/10)
  double phase[GRID_SIZE];    ///< unwrapped phase times the sign, radians
};

/// A line of the file as the listing shows it: a comment as it stands
/// (without its line end or a carriage return before it), or a point with
/// the numbers read and worked out.
struct listed_line {
  bool is_point = false;
  std::string comment;
  int index = 0;          ///< point number, from 0
  double angle = 0;       ///< degrees
  double db = 0;          ///< dB below the maximum, as read
  double power = 0;       ///< 10^(-dB/10)
  double phase_read = 0;  ///< degrees, as read
  double phase = 0;       ///< radians, unwrapped, times the sign
};

/// The most comment lines a reading keeps: past them a file's comments are
/// passed over, and the listing says so once where the first was.
constexpr int MAX_LISTED_COMMENTS = 1000;

/// The comment the listing shows where the comments left out begin.
constexpr const char* COMMENTS_LEFT_OUT =
    "(further comment lines are not shown: a listing shows at most 1000)";

/// What reading a file gave: the points, every line up to where reading
/// stopped (but the comment lines past MAX_LISTED_COMMENTS), and what
/// stopped it: ok for a usable file, else a bad_input
/// failure with the line (1 = the first) and what is wrong, for the front
/// end to name the file.
struct pattern_reading {
  raw_pattern points;
  std::vector<listed_line> listing;
  status outcome;
};

/// The largest level (dB either way) and phase (degrees either way) a data
/// line may hold: beyond them a number is a slip, not a pattern.
constexpr double MAX_LEVEL_DB = 400;
constexpr double MAX_PHASE_DEGREES = 1e6;

/// Reads a pattern file from `in`. A data line starts with a decimal digit
/// and holds the angle (degrees), the level (dB below the maximum) and the
/// phase (degrees); every other line is a comment. Jumps of more than 180
/// degrees between neighbouring phases are unwrapped; each phase is
/// multiplied by `phase_sign` (-1 for NEC-2 data). A file it cannot use
/// gives an error: a line over 80 characters, a data line whose three
/// numbers do not read as finite numbers, a dB or a phase beyond
/// MAX_LEVEL_DB or MAX_PHASE_DEGREES, an angle not above the one before,
/// more than 181 data lines, fewer than two.
pattern_reading read_pattern(std::istream& in, float phase_sign);

/// Where a file says its phases come from.
enum class phase_origin { unstated, nec, physical };

/// The comment lines that say it, as parabeff-nec writes the first; a file
/// states its origin with a comment line that starts with one of them (the
/// rest of the line is free).
constexpr const char* NEC_PHASE_LINE = "# NEC-2 phase sign: answer N";
constexpr const char* PHYSICAL_PHASE_LINE = "# Physical Optics phase sign: answer P";

/// What the comment lines of `reading` say of its phases: the first line of
/// either form counts.
phase_origin stated_phase_origin(const pattern_reading& reading);

/// True when the lines read look like the output of NEC-2 (its banner or
/// the heading of its pattern tables), which is not a pattern file.
bool looks_like_nec_output(const pattern_reading& reading);

/// Negates every phase of `reading`: what reading it with the other sign
/// gives, to the bit.
void reverse_phase_sign(pattern_reading& reading);

#endif  // PARABEFF_PATTERN_PATTERN_FILE_H_
