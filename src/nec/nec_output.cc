#include "nec/nec_output.h"
#include "pattern/grid.h"
#include "pattern/core_math.h"
#include "pattern/exact_decimal.h"
#include "base/stop_signal.h"

#include <cmath>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

/// The largest TAG or SEG number taken (it fits an int).
constexpr double MAX_TAG_OR_SEGMENT = 999999999;

/// strtod's reading of the start of `word`: its end, or nullptr when it
/// reads nothing.
const char* strtod_prefix(std::string_view word, double& value) {
  const char* begin = word.data();
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const char* const stop = begin + word.size();
  // from_chars and strtod both round correctly: where from_chars takes a
  // decimal to the word's end or to a Fortran exponent, strtod takes the
  // same with the same value.
  const char first = word[0];
  const bool plain = (first >= '0' && first <= '9') || first == '-' || first == '.';
  if (plain) {
    const std::from_chars_result read = std::from_chars(begin, stop, value);
    if (read.ec == std::errc() &&
        (read.ptr == stop || *read.ptr == '-' || *read.ptr == '+')) {
      return read.ptr;
    }
  }
#endif
  // Whatever else strtod reads (a sign, hexadecimal, a number past the
  // range), from a copy that ends in a NUL.
  const std::string copy(word);
  char* copy_end = nullptr;
  value = std::strtod(copy.c_str(), &copy_end);
  if (copy_end == copy.c_str()) return nullptr;
  return begin + (copy_end - copy.c_str());
}

/// Reads a number as NEC-2 prints it, also a Fortran exponent without its
/// letter ("1.2345-100"). False unless the whole word is one finite number.
/// The texts and values are strtod's and strtol's; a decimal (what NEC-2
/// prints) is read without copying the word.
bool read_number(std::string_view word, double& value) {
  if (word.empty()) return false;
  const char* const stop = word.data() + word.size();
  // A decimal taken to the word's end or to a Fortran exponent is what
  // strtod takes of it, with the same value; anything else strtod reads.
  const char* end = exact_decimal(word.data(), stop, value);
  if (end == nullptr || (end != stop && *end != '-' && *end != '+')) {
    end = strtod_prefix(word, value);
    if (end == nullptr) return false;
  }
  if (end < stop && (*end == '-' || *end == '+')) {
    // strtol's exponent: a sign, then one digit or more, to the word's end
    // (a number past its range taken as the largest of its sign).
    const bool negative = *end == '-';
    const char* digits = end + 1;
    if (digits == stop || *digits < '0' || *digits > '9') return false;
    long exponent = 0;
    const std::from_chars_result e = std::from_chars(digits, stop, exponent);
    if (e.ptr != stop) return false;
    if (e.ec == std::errc::result_out_of_range) {
      exponent = std::numeric_limits<long>::max();
    }
    if (negative) exponent = exponent == std::numeric_limits<long>::max()
                                 ? std::numeric_limits<long>::min()
                                 : -exponent;
    value *= core_math::exp10(static_cast<double>(exponent));
    end = stop;
  }
  return end == stop && std::isfinite(value);
}

/// read_number's answer without the value: at once for a short decimal
/// without an exponent ("-999.99", finite however its digits round).
bool is_number(std::string_view word) {
  size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
  bool digit = false, point = false, plain = word.size() < 300;
  for (; plain && i < word.size(); ++i) {
    const char c = word[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      plain = false;
    }
  }
  if (plain && digit) return true;
  double value;
  return read_number(word, value);
}

bool contains(const std::string& line, const char* piece) {
  return line.find(piece) != std::string::npos;
}

/// The classes of the characters of a line, for scan_line.
enum : unsigned char { OTHER = 0, BLANK = 1, PLAIN = 2 };

struct character_classes {
  constexpr character_classes() {
    for (const char c : "0123456789.+-EFGHILNRTA") is[static_cast<unsigned char>(c)] = PLAIN;
    for (const char c : " \f\r\t\v\n") is[static_cast<unsigned char>(c)] = BLANK;
    is[0] = OTHER;  // the NUL that ends the strings above
  }
  unsigned char is[256] = {};
};
constexpr character_classes CLASSES;

/// Splits `line` into its words (views into `line`, blanks, tabs, form
/// feeds, carriage returns and vertical tabs between them) and tells whether
/// it is plain: whether it can hold none of the words that the reader looks
/// for (every one has a letter or a character outside these, or "---"), that
/// is, it has only digits, blanks, signs, points, the letters of E, LINEAR,
/// RIGHT and LEFT, and no two dashes together. Every pattern row is plain.
bool scan_line(const std::string& line, std::vector<std::string_view>& words) {
  words.clear();
  const char* p = line.data();
  const char* const end = p + line.size();
  unsigned other = 0, dashes = 0;
  while (p < end) {
    while (p < end && CLASSES.is[static_cast<unsigned char>(*p)] == BLANK) ++p;
    if (p == end) break;
    const char* const start = p;
    unsigned before = 0;  // 1 after a dash
    for (; p < end; ++p) {
      const unsigned kind = CLASSES.is[static_cast<unsigned char>(*p)];
      if (kind == BLANK) break;
      const unsigned dash = *p == '-';
      other |= kind == OTHER;
      dashes |= dash & before;
      before = dash;
    }
    words.emplace_back(start, static_cast<size_t>(p - start));
  }
  return (other | dashes) == 0;
}

/// scan_line's answer alone, without the words.
bool is_plain(const std::string& line) {
  // A dash after a dash in a word is two side by side; the classes are
  // looked at eight characters at a time, without a branch inside them.
  const unsigned char* const text = reinterpret_cast<const unsigned char*>(line.data());
  const size_t size = line.size();
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    unsigned other = 0;
    for (size_t k = 0; k < 8; ++k) other |= CLASSES.is[text[i + k]] == OTHER;
    if (other != 0) return false;
  }
  for (; i < size; ++i) {
    if (CLASSES.is[text[i]] == OTHER) return false;
  }
  return line.find("--") == std::string::npos;
}

/// The first character at or after `p` that is not a blank, `end` at most:
/// eight spaces at a time where eight characters are left (the rows' gaps
/// are runs of spaces), then one at a time.
const char* past_blanks(const char* p, const char* end) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr unsigned long long SPACES = 0x2020202020202020ull;
  while (end - p >= 8) {
    unsigned long long eight;
    std::memcpy(&eight, p, 8);
    const unsigned long long other = eight ^ SPACES;  // nonzero bytes: not a space
    if (other != 0) {
      p += __builtin_ctzll(other) >> 3;
      // Every blank is a space or a control character below it.
      if (static_cast<unsigned char>(*p) > ' ') return p;
      break;
    }
    p += 8;
  }
#endif
  while (p < end && CLASSES.is[static_cast<unsigned char>(*p)] == BLANK) ++p;
  return p;
}

/// Reads `line` as a whole pattern row of plain decimals, each as
/// exact_decimal reads it: THETA PHI VERT HOR TOTAL AXIAL TILT [SENSE] MAG
/// PHASE MAG PHASE, into numbers[0..10] (the SENSE word left out). False for
/// any other line, the rows that exact_decimal does not read among them, and
/// for a SENSE word that is not plain: those go the general way. A line
/// read here holds no heading words.
bool read_plain_row(const std::string& line, double (&numbers)[11]) {
  const char* p = line.c_str();  // a NUL ends it: exact_decimal_ended's bound
  const char* const end = p + line.size();
  double values[12] = {};  // VERT..TILT stay 0: only checked
  int count = 0;
  const char* sense = nullptr;  // the eighth word, where it is not a number
  const char* sense_end = nullptr;
  for (;;) {
    p = past_blanks(p, end);
    if (p == end) break;
    if (count == 12) return false;
    const char* const start = p;
    // VERT HOR TOTAL AXIAL TILT are only checked: their values are not kept.
    const char* stop = count >= 2 && count <= 6 ? exact_decimal_ended<false>(p, nullptr)
                                                : exact_decimal_ended<true>(p, &values[count]);
    if (stop != nullptr && (stop == end || CLASSES.is[static_cast<unsigned char>(*stop)] == BLANK)) {
      p = stop;
    } else if (count == 7) {
      while (p < end && CLASSES.is[static_cast<unsigned char>(*p)] != BLANK) ++p;
      sense = start;
      sense_end = p;
    } else {
      return false;
    }
    ++count;
  }
  if (count == 11 && sense == nullptr) {
    std::memcpy(numbers, values, sizeof numbers);
    return true;
  }
  if (count != 12) return false;
  for (const char* q = sense; q < sense_end; ++q) {
    if (CLASSES.is[static_cast<unsigned char>(*q)] != PLAIN || (*q == '-' && q > sense && q[-1] == '-')) {
      return false;
    }
  }
  std::memcpy(numbers, values, 7 * sizeof(double));
  std::memcpy(numbers + 7, values + 8, 4 * sizeof(double));
  return true;
}

/// A heading line of the pattern table itself (also when repeated after a
/// page break), as opposed to the heading of the next section.
bool is_table_heading(const std::string& line) {
  return contains(line, "ANGLES") || contains(line, "POWER GAINS") ||
         contains(line, "POLARIZATION") || contains(line, "E(THETA)") ||
         contains(line, "THETA") || contains(line, "DEGREES");
}

/// A line that starts another section of the output.
bool is_section_heading(const std::string& line) {
  return (contains(line, "---") && !is_table_heading(line)) ||
         contains(line, "DATA CARD") || contains(line, "RUN TIME") ||
         contains(line, "AVERAGE POWER GAIN");
}

/// Reads the MHz of a FREQUENCY line; false when it is not one.
bool read_frequency(const std::string& line, double& mhz) {
  const std::string::size_type at = line.find("FREQUENCY");
  if (at == std::string::npos) return false;
  std::string::size_type p = at + 9;
  while (p < line.size() && (line[p] == ' ' || line[p] == ':' || line[p] == '=')) ++p;
  if (p == at + 9 || p >= line.size()) return false;
  const std::string rest = line.substr(p);  // the words are views into it
  std::vector<std::string_view> words;
  scan_line(rest, words);
  return !words.empty() && read_number(words[0], mhz) && mhz > 0;
}

std::complex<double> field(double magnitude, double phase_degrees) {
  // No turn (a field of 0 is printed with its phase 0): the sine of +0 is
  // +0 and the cosine 1, as polar works them out (a phase of -0 goes the
  // whole way: not every sine keeps the sign of a zero).
  if (phase_degrees == 0 && !std::signbit(phase_degrees)) return {magnitude, magnitude * 0.0};
  return core_math::polar(magnitude, phase_degrees * PI / 180);
}

}  // namespace

nec_reader::nec_reader(std::istream& in) : in_(in), buffer_(65536) {}

/// Reads one line of at most MAX_NEC_LINE characters into `line` (without
/// its line end). False at the end of input; `too_long` set, and false, for
/// a longer line.
bool nec_reader::read_line(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr) return false;
  for (;;) {
    if (at_ == filled_) {
      at_ = 0;
      filled_ = in_.good() ? static_cast<size_t>(buffer->sgetn(
                                 buffer_.data(), static_cast<std::streamsize>(buffer_.size())))
                           : 0;
      if (filled_ == 0) {
        in_.setstate(std::ios::eofbit);
        return !line.empty();
      }
    }
    const char* start = buffer_.data() + at_;
    const char* end = static_cast<const char*>(std::memchr(start, '\n', filled_ - at_));
    const size_t length = (end ? end : buffer_.data() + filled_) - start;
    if (line.size() + length > MAX_NEC_LINE) {
      too_long = true;
      return false;
    }
    line.append(start, length);
    at_ += length;
    if (end) {
      ++at_;  // past the line end
      return true;
    }
  }
}

result<bool> nec_reader::input_line(const std::vector<std::string_view>& words, bool plain,
                                     const std::string& line) {
  // TAG SEG, then voltage, current, impedance, admittance (each real and
  // imaginary) and the power: eleven numbers.
  double numbers[11];
  bool row = words.size() == 11;
  for (size_t i = 0; row && i < 11; ++i) row = read_number(words[i], numbers[i]);
  if (row) {
    // Tags and segments are whole numbers; one that is not, or is too
    // large to be a count of segments, is not a number of either.
    for (int i = 0; i < 2; ++i) {
      if (!(numbers[i] >= 0 && numbers[i] <= MAX_TAG_OR_SEGMENT &&
            numbers[i] == std::floor(numbers[i]))) {
        return fail(line_number_, std::string("the ") + (i == 0 ? "TAG" : "SEG") +
                                      " number of an ANTENNA INPUT PARAMETERS row is not a "
                                      "whole number from 0 to 999999999");
      }
    }
    inputs_.push_back({static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                       {numbers[6], numbers[7]}, line_number_});
    return true;
  }
  // The headings come before the rows; anything else after them ends the
  // table.
  if (!inputs_.empty() || (!plain && is_section_heading(line))) in_inputs_ = false;
  return in_inputs_;
}

status nec_reader::pattern_row(const std::vector<std::string_view>& words, double theta,
                               double phi) {
  // THETA PHI VERT HOR TOTAL AXIAL TILT [SENSE] MAG PHASE MAG PHASE
  // The gains, axial ratio and tilt must be numbers; only the fields'
  // magnitudes and phases are kept.
  double numbers[11];
  const size_t n = words.size();
  numbers[0] = theta;
  numbers[1] = phi;
  bool readable = n == 11 || n == 12;
  for (size_t i = 2, k = 2; readable && i < n; ++i) {
    if (n == 12 && i == 7) continue;  // the SENSE word
    readable = k < 7 ? is_number(words[i]) : read_number(words[i], numbers[k]);
    ++k;
  }
  if (!readable) {
    return fail(line_number_,
                "a pattern row needs THETA, PHI, three gains, axial ratio, tilt, "
                "an optional sense and two magnitudes with their phases, all numbers");
  }
  add_row(numbers);
  return status();
}

result<std::optional<nec_frequency>> nec_reader::next() {
  if (!failed_.ok()) return failed_;
  if (ended_) return std::optional<nec_frequency>();
  std::string line;
  std::vector<std::string_view> words;
  bool too_long = false;
  while (read_line(line, too_long)) {
    if (stop_requested()) return stop_failure();
    if (line_number_ == std::numeric_limits<int>::max()) {
      return fail(line_number_, "the file has more lines than can be counted");
    }
    ++line_number_;
    double numbers[11];
    if (in_table_ && !in_inputs_ && read_plain_row(line, numbers)) {
      add_row(numbers);
      continue;
    }
    // The words are read only where a table or the input parameters use
    // them.
    const bool plain = in_table_ || in_inputs_ ? scan_line(line, words) : is_plain(line);
    if (!plain && (contains(line, "NUMERICAL ELECTROMAGNETICS CODE") ||
                   contains(line, "DATA CARD No") || contains(line, "SEGMENTATION DATA"))) {
      looks_like_nec_ = true;
    }
    if (!plain && contains(line, "ANTENNA INPUT PARAMETERS")) {
      in_inputs_ = true;
      continue;
    }
    if (in_inputs_) {
      const result<bool> taken = input_line(words, plain, line);
      if (!taken.ok()) return taken.why();
      if (*taken) continue;
    }
    if (!plain && contains(line, "RADIATION PATTERNS")) {
      if (!have_frequency_) {
        return fail(line_number_, "a RADIATION PATTERNS table comes before any FREQUENCY block");
      }
      if (!have_current_) {
        current_.mhz = mhz_;
        current_.line = line_number_;
        current_.inputs = std::move(inputs_);
        current_.rows.reserve(rows_before_);  // most outputs have the same rows each
        inputs_.clear();
        have_current_ = true;
      }
      in_table_ = true;
      ++tables_;
      continue;
    }
    double new_mhz = 0;
    if (!plain && read_frequency(line, new_mhz)) {
      mhz_ = new_mhz;
      have_frequency_ = true;
      looks_like_nec_ = true;
      in_table_ = false;
      in_inputs_ = false;
      inputs_.clear();
      if (have_current_) {
        // The block in force ends here: it is handed on whole.
        rows_before_ = current_.rows.size();
        std::optional<nec_frequency> block(std::move(current_));
        current_ = nec_frequency();
        have_current_ = false;
        return block;
      }
      continue;
    }
    if (!in_table_) continue;
    if (!plain && is_section_heading(line)) {
      in_table_ = false;
      continue;
    }
    double theta = 0, phi = 0;
    if (words.size() < 2 || !read_number(words[0], theta) || !read_number(words[1], phi)) {
      continue;  // a heading repeated after a page break, a blank line
    }
    const status row = pattern_row(words, theta, phi);
    if (!row.ok()) return row.why();
  }
  ended_ = true;
  if (too_long) {
    return fail(line_number_ + 1, "the line is longer than " + std::to_string(MAX_NEC_LINE) +
                                      " characters: this is not NEC-2 output");
  }
  if (!looks_like_nec_ && tables_ == 0) {
    return fail(0, "this is not NEC-2 output (no NEC-2 heading, data card or FREQUENCY block)");
  }
  if (tables_ == 0) {
    return fail(0, "there is no RADIATION PATTERNS table (add an RP card to the deck)");
  }
  if (!have_current_) return std::optional<nec_frequency>();
  std::optional<nec_frequency> block(std::move(current_));
  current_ = nec_frequency();
  have_current_ = false;
  return block;
}

void nec_reader::add_row(const double (&numbers)[11]) {
  current_.rows.push_back({numbers[0], numbers[1], field(numbers[7], numbers[8]),
                           field(numbers[9], numbers[10]), numbers[8], numbers[10],
                           line_number_});
}

failure nec_reader::fail(int line, const std::string& what) {
  failure why(failure_code::bad_input);
  why.line = line;
  why.what = what;
  failed_ = why;
  return why;
}

result<std::vector<nec_frequency>> read_nec_output(std::istream& in) {
  std::vector<nec_frequency> frequencies;
  nec_reader reader(in);
  for (;;) {
    result<std::optional<nec_frequency>> block = reader.next();
    if (!block.ok()) return block.why();
    if (!*block) return frequencies;
    frequencies.push_back(std::move(*block.value()));
  }
}

std::string frequency_namer::next(double mhz) {
  auto tag = [](double value, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "_%.*gMHz", digits, value);
    return std::string(text);
  };
  const std::string ten = tag(mhz, 10);
  const auto earlier = of_.find(ten);
  std::string t = earlier != of_.end() && earlier->second != mhz ? tag(mhz, 17) : ten;
  if (earlier == of_.end()) of_[ten] = mhz;
  const int same = ++seen_[mhz];
  if (same > 1) t += "_" + std::to_string(same);
  return t;
}

std::vector<std::string> frequency_tags(const std::vector<double>& mhz) {
  frequency_namer namer;
  std::vector<std::string> tags;
  for (double f : mhz) tags.push_back(namer.next(f));
  return tags;
}

std::string repeated_frequency_warning(const std::vector<double>& mhz) {
  std::map<double, int> count;
  for (double f : mhz) ++count[f];
  for (double f : mhz) {
    if (count[f] > 1) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "%d FREQUENCY blocks print %.10g MHz (NEC-2 prints five digits): each is "
                    "kept as it is, in file order, the later ones named _2, _3, ...",
                    count[f], f);
      return text;
    }
  }
  return "";
}
