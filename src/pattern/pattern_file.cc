#include "pattern/pattern_file.h"
#include "pattern/core_math.h"
#include "pattern/stream_number.h"

#include <cctype>
#include <cmath>

namespace {

/// Longest pattern file line, characters, not counting the line end.
constexpr int MAX_LINE = 80;

/// Reads one line into `line` without its line end or a carriage return
/// before it (or before the end of the file). Returns false at the end of
/// the file. Stops after MAX_LINE + 1 characters, so a `line` longer than
/// MAX_LINE means the line is too long.
bool read_line(std::streambuf& in, std::string& line) {
  using traits = std::char_traits<char>;
  line.clear();
  int c = in.sbumpc();
  if (c == traits::eof()) return false;
  while (c != traits::eof() && c != '\n') {
    line.push_back(traits::to_char_type(c));
    if (static_cast<int>(line.size()) > MAX_LINE + 1) break;
    c = in.sbumpc();
  }
  if (!line.empty() && line.back() == '\r' &&
      static_cast<int>(line.size()) <= MAX_LINE + 1) {
    line.pop_back();
  }
  return true;
}

}  // namespace

pattern_reading read_pattern(std::istream& in, float phase_sign) {
  pattern_reading reading;
  raw_pattern& points = reading.points;
  auto refuse = [&](int line_number, const char* what) {
    reading.error = {line_number, what};
    return reading;
  };
  int i = 0;
  int line_number = 0;
  double offset = 0.0;
  double previous_phase = 0.0;
  std::string line;
  std::streambuf* const buffer = in.good() ? in.rdbuf() : nullptr;
  while (buffer != nullptr && read_line(*buffer, line)) {
    ++line_number;
    if (static_cast<int>(line.size()) > MAX_LINE) {
      return refuse(line_number, "the line is longer than 80 characters");
    }
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
      listed_line comment;
      comment.comment = line;
      reading.listing.push_back(comment);
      continue;
    }
    if (i == GRID_SIZE) {
      return refuse(line_number,
                    "more than 181 data lines (the tables hold 181 points)");
    }
    const char* field = line.data();
    const char* const end = field + line.size();
    double angle, db, phase;
    if (!read_stream_number(field, end, angle) ||
        !read_stream_number(field, end, db) ||
        !read_stream_number(field, end, phase) || !std::isfinite(angle) ||
        !std::isfinite(db) || !std::isfinite(phase)) {
      return refuse(line_number,
                    "a data line needs three finite numbers: angle, dB and phase");
    }
    const double power = core_math::exp10(-0.1 * db);
    if (!std::isfinite(power)) {
      return refuse(line_number,
                    "the dB value is too far below 0 (the power overflows)");
    }
    if (i > 0 && !(angle > points.angle[i - 1])) {
      return refuse(line_number,
                    "the angle must be greater than that of the data line before");
    }
    points.angle[i] = angle;
    points.power[i] = power;
    if (i > 0) {
      const double d = phase - previous_phase;
      if (d > 180) {
        offset -= 360;
      } else if (d < -180) {
        offset += 360;
      }
    }
    previous_phase = phase;
    points.phase[i] = (phase + offset) * phase_sign / DEG_PER_RAD;
    listed_line point;
    point.is_point = true;
    point.index = i;
    point.angle = angle;
    point.db = db;
    point.power = power;
    point.phase_read = phase;
    point.phase = points.phase[i];
    reading.listing.push_back(point);
    points.count = ++i;
  }
  if (i < 2) {
    return refuse(line_number < 1 ? 1 : line_number,
                  "fewer than two data points (at least two are needed)");
  }
  return reading;
}
