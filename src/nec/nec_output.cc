#include "nec/nec_output.h"
#include "pattern/core_math.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr double PI = 3.14159265358979323846;

/// Reads a number as NEC-2 prints it, also a Fortran exponent without its
/// letter ("1.2345-100"). False unless the whole word is one finite number.
bool read_number(const std::string& word, double& value) {
  if (word.empty()) return false;
  const char* begin = word.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  if (*end == '-' || *end == '+') {
    char* exponent_end = nullptr;
    const long exponent = std::strtol(end, &exponent_end, 10);
    if (exponent_end == end + 1 || *exponent_end != '\0') return false;
    value *= core_math::exp10(static_cast<double>(exponent));
    end = exponent_end;
  }
  return *end == '\0' && std::isfinite(value);
}

bool contains(const std::string& line, const char* piece) {
  return line.find(piece) != std::string::npos;
}

/// The words of a line, form feeds and carriage returns counted as blanks.
std::vector<std::string> words_of(std::string line) {
  for (char& c : line) {
    if (c == '\f' || c == '\r' || c == '\t') c = ' ';
  }
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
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
  std::istringstream in(line.substr(p));
  std::string word;
  in >> word;
  return read_number(word, mhz) && mhz > 0;
}

/// Reads one line of at most MAX_NEC_LINE characters into `line` (without
/// its line end). False at the end of input; `too_long` set, and false, for
/// a longer line.
bool read_line(std::istream& in, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr || !in.good()) return false;
  using traits = std::char_traits<char>;
  for (;;) {
    const traits::int_type c = buffer->sbumpc();
    if (traits::eq_int_type(c, traits::eof())) {
      in.setstate(std::ios::eofbit);
      return !line.empty();
    }
    if (traits::to_char_type(c) == '\n') return true;
    if (line.size() == MAX_NEC_LINE) {
      too_long = true;
      return false;
    }
    line.push_back(traits::to_char_type(c));
  }
}

std::complex<double> field(double magnitude, double phase_degrees) {
  return core_math::polar(magnitude, phase_degrees * PI / 180);
}

}  // namespace

bool read_nec_output(std::istream& in, const nec_frequency_visitor& visit, nec_error& error) {
  bool looks_like_nec = false;
  bool in_table = false;
  bool have_frequency = false;
  double mhz = 0;
  int line_number = 0;
  int tables = 0;
  // The entry of the FREQUENCY block in force, once a table has been met
  // after it: each block is an entry of its own, also when it prints the
  // same frequency as another (an FR card of steps finer than the digits
  // NEC-2 prints); the tables of several RP cards after one block go to it.
  // It is handed on when the next block begins, or at the end.
  nec_frequency current;
  bool have_current = false;
  bool stopped = false;
  auto hand_on = [&] {
    if (have_current && !stopped) stopped = !visit(current);
    have_current = false;
    current.rows.clear();
  };
  std::string line;
  bool too_long = false;
  while (!stopped && read_line(in, line, too_long)) {
    ++line_number;
    if (contains(line, "NUMERICAL ELECTROMAGNETICS CODE") ||
        contains(line, "DATA CARD No") || contains(line, "SEGMENTATION DATA")) {
      looks_like_nec = true;
    }
    if (contains(line, "RADIATION PATTERNS")) {
      if (!have_frequency) {
        error = {line_number, "a RADIATION PATTERNS table comes before any FREQUENCY block"};
        return false;
      }
      if (!have_current) {
        current.mhz = mhz;
        current.line = line_number;
        have_current = true;
      }
      in_table = true;
      ++tables;
      continue;
    }
    double new_mhz = 0;
    if (read_frequency(line, new_mhz)) {
      hand_on();
      mhz = new_mhz;
      have_frequency = true;
      looks_like_nec = true;
      in_table = false;
      continue;
    }
    if (!in_table) continue;
    if (is_section_heading(line)) {
      in_table = false;
      continue;
    }
    const std::vector<std::string> words = words_of(line);
    double theta = 0, phi = 0;
    if (words.size() < 2 || !read_number(words[0], theta) ||
        !read_number(words[1], phi)) {
      continue;  // a heading repeated after a page break, a blank line
    }
    // THETA PHI VERT HOR TOTAL AXIAL TILT [SENSE] MAG PHASE MAG PHASE
    const size_t n = words.size();
    double numbers[11];
    bool readable = n == 11 || n == 12;
    for (size_t i = 0, k = 0; readable && i < n; ++i) {
      if (n == 12 && i == 7) continue;  // the SENSE word
      readable = read_number(words[i], numbers[k++]);
    }
    if (!readable) {
      error = {line_number,
               "a pattern row needs THETA, PHI, three gains, axial ratio, tilt, "
               "an optional sense and two magnitudes with their phases, all "
               "numbers"};
      return false;
    }
    current.rows.push_back({theta, phi, field(numbers[7], numbers[8]),
                                       field(numbers[9], numbers[10]), numbers[8],
                                       numbers[10], line_number});
  }
  if (stopped) return true;
  if (too_long) {
    error = {line_number + 1, "the line is longer than " + std::to_string(MAX_NEC_LINE) +
                                  " characters: this is not NEC-2 output"};
    return false;
  }
  if (!looks_like_nec && tables == 0) {
    error = {0, "this is not NEC-2 output (no NEC-2 heading, data card or "
                "FREQUENCY block)"};
    return false;
  }
  if (tables == 0) {
    error = {0, "there is no RADIATION PATTERNS table (add an RP card to the "
                "deck)"};
    return false;
  }
  hand_on();
  return true;
}

bool read_nec_output(std::istream& in, std::vector<nec_frequency>& frequencies,
                     nec_error& error) {
  frequencies.clear();
  return read_nec_output(
      in,
      [&](nec_frequency& f) {
        frequencies.push_back(std::move(f));
        return true;
      },
      error);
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
  for (size_t i = 0; i < mhz.size(); ++i) {
    int same = 0;
    for (size_t j = 0; j < mhz.size(); ++j) same += mhz[j] == mhz[i];
    if (same > 1) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "%d FREQUENCY blocks print %.10g MHz (NEC-2 prints five digits): each is "
                    "kept as it is, in file order, the later ones named _2, _3, ...",
                    same, mhz[i]);
      return text;
    }
  }
  return "";
}
