#include "pattern/pattern_file.h"
#include "pattern/core_math.h"
#include "pattern/stream_number.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>

namespace {

/// Longest pattern file line, characters, not counting the line end.
constexpr int MAX_LINE = 80;

/// The lines of a stream buffer, taken from it in blocks of what it holds
/// already (or one read of the file when it holds nothing), so that no read
/// waits for more than the file has given so far. No buffer: no lines.
class line_reader {
 public:
  explicit line_reader(std::streambuf* in) : in_(in) {}

  /// Reads one line into `line` without its line end or a carriage return
  /// before it (or before the end of the file). Returns false at the end of
  /// the file. Stops after MAX_LINE + 2 characters, so a `line` longer than
  /// MAX_LINE means the line is too long.
  bool next(std::string& line) {
    line.clear();
    bool any = false;
    while (next_ != end_ || refill()) {
      any = true;
      const size_t room = static_cast<size_t>(MAX_LINE + 2) - line.size();
      const size_t held = static_cast<size_t>(end_ - next_);
      const size_t looked_at = held < room ? held : room;
      const void* line_end = std::memchr(next_, '\n', looked_at);
      if (line_end != nullptr) {
        const char* at = static_cast<const char*>(line_end);
        line.append(next_, at);
        next_ = at + 1;
        break;
      }
      line.append(next_, looked_at);
      next_ += looked_at;
      if (looked_at == room) break;  // too long: the rest is not read
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r' &&
        static_cast<int>(line.size()) <= MAX_LINE + 1) {
      line.pop_back();
    }
    return true;
  }

 private:
  /// Takes the next block; false at the end of the file.
  bool refill() {
    using traits = std::char_traits<char>;
    if (in_ == nullptr) return false;
    std::streamsize held = in_->in_avail();
    if (held <= 0) {
      if (traits::eq_int_type(in_->sgetc(), traits::eof())) return false;
      held = in_->in_avail();
    }
    const std::streamsize wanted =
        held > 0 && held < static_cast<std::streamsize>(sizeof block_)
            ? held
            : static_cast<std::streamsize>(sizeof block_);
    const std::streamsize got = in_->sgetn(block_, held > 0 ? wanted : 1);
    next_ = block_;
    end_ = block_ + (got > 0 ? got : 0);
    return got > 0;
  }

  std::streambuf* in_;
  char block_[1024];
  const char* next_ = block_;
  const char* end_ = block_;
};

}  // namespace

pattern_reading read_pattern(std::istream& in, float phase_sign) {
  pattern_reading reading;
  raw_pattern& points = reading.points;
  auto refuse = [&](int line_number, const char* what) {
    failure why(failure_code::bad_input);
    why.line = line_number;
    why.what = what;
    reading.outcome = why;
    return reading;
  };
  int i = 0;
  int line_number = 0;
  int comments = 0;  // comment lines kept, COMMENTS_LEFT_OUT among them
  double offset = 0.0;
  double previous_phase = 0.0;
  std::string line;
  line_reader lines(in.good() ? in.rdbuf() : nullptr);
  while (lines.next(line)) {
    if (line_number == std::numeric_limits<int>::max()) {
      return refuse(line_number, "the file has more lines than can be counted");
    }
    ++line_number;
    if (static_cast<int>(line.size()) > MAX_LINE) {
      return refuse(line_number, "the line is longer than 80 characters");
    }
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
      if (comments <= MAX_LISTED_COMMENTS) {
        listed_line comment;
        comment.comment = comments < MAX_LISTED_COMMENTS ? line : COMMENTS_LEFT_OUT;
        reading.listing.push_back(comment);
        ++comments;
      }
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
    if (std::fabs(db) > MAX_LEVEL_DB) {
      return refuse(line_number, "the dB value must lie from -400 to 400 (dB below the maximum)");
    }
    if (std::fabs(phase) > MAX_PHASE_DEGREES) {
      return refuse(line_number, "the phase must lie from -1000000 to 1000000 degrees");
    }
    const double power = core_math::exp10(-0.1 * db);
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

phase_origin stated_phase_origin(const pattern_reading& reading) {
  for (const listed_line& line : reading.listing) {
    if (line.is_point) continue;
    if (line.comment.rfind(NEC_PHASE_LINE, 0) == 0) return phase_origin::nec;
    if (line.comment.rfind(PHYSICAL_PHASE_LINE, 0) == 0) return phase_origin::physical;
  }
  return phase_origin::unstated;
}

void reverse_phase_sign(pattern_reading& reading) {
  for (int i = 0; i < reading.points.count; ++i) reading.points.phase[i] = -reading.points.phase[i];
  for (listed_line& line : reading.listing) line.phase = -line.phase;
}

bool looks_like_nec_output(const pattern_reading& reading) {
  for (const listed_line& line : reading.listing) {
    if (line.is_point) continue;
    if (line.comment.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string::npos ||
        line.comment.find("RADIATION PATTERNS") != std::string::npos) {
      return true;
    }
  }
  return false;
}
