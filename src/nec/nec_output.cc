#include "nec/nec_output.h"
#include "pattern/grid.h"
#include "pattern/core_math.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {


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

nec_reader::nec_reader(std::istream& in) : in_(in) {}

result<std::optional<nec_frequency>> nec_reader::next() {
  if (!failed_.ok()) return failed_;
  if (ended_) return std::optional<nec_frequency>();
  std::string line;
  bool too_long = false;
  while (read_line(in_, line, too_long)) {
    ++line_number_;
    if (contains(line, "NUMERICAL ELECTROMAGNETICS CODE") ||
        contains(line, "DATA CARD No") || contains(line, "SEGMENTATION DATA")) {
      looks_like_nec_ = true;
    }
    if (contains(line, "ANTENNA INPUT PARAMETERS")) {
      in_inputs_ = true;
      continue;
    }
    if (in_inputs_) {
      // TAG SEG, then voltage, current, impedance, admittance (each real
      // and imaginary) and the power: eleven numbers.
      const std::vector<std::string> words = words_of(line);
      double numbers[11];
      bool row = words.size() == 11;
      for (size_t i = 0; row && i < 11; ++i) row = read_number(words[i], numbers[i]);
      if (row) {
        inputs_.push_back({static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                           {numbers[6], numbers[7]}, line_number_});
        continue;
      }
      // The headings come before the rows; anything else after them ends
      // the table.
      if (!inputs_.empty() || is_section_heading(line)) in_inputs_ = false;
      if (in_inputs_) continue;
    }
    if (contains(line, "RADIATION PATTERNS")) {
      if (!have_frequency_) {
        return fail(line_number_, "a RADIATION PATTERNS table comes before any FREQUENCY block");
      }
      if (!have_current_) {
        current_.mhz = mhz_;
        current_.line = line_number_;
        current_.inputs = std::move(inputs_);
        inputs_.clear();
        have_current_ = true;
      }
      in_table_ = true;
      ++tables_;
      continue;
    }
    double new_mhz = 0;
    if (read_frequency(line, new_mhz)) {
      mhz_ = new_mhz;
      have_frequency_ = true;
      looks_like_nec_ = true;
      in_table_ = false;
      in_inputs_ = false;
      inputs_.clear();
      if (have_current_) {
        // The block in force ends here: it is handed on whole.
        std::optional<nec_frequency> block(std::move(current_));
        current_ = nec_frequency();
        have_current_ = false;
        return block;
      }
      continue;
    }
    if (!in_table_) continue;
    if (is_section_heading(line)) {
      in_table_ = false;
      continue;
    }
    const std::vector<std::string> words = words_of(line);
    double theta = 0, phi = 0;
    if (words.size() < 2 || !read_number(words[0], theta) || !read_number(words[1], phi)) {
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
      return fail(line_number_,
                  "a pattern row needs THETA, PHI, three gains, axial ratio, tilt, "
                  "an optional sense and two magnitudes with their phases, all numbers");
    }
    current_.rows.push_back({theta, phi, field(numbers[7], numbers[8]),
                             field(numbers[9], numbers[10]), numbers[8], numbers[10],
                             line_number_});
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

failure nec_reader::fail(int line, const std::string& what) {
  failure why;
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
