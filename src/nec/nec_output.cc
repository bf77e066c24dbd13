#include "nec/nec_output.h"
#include "pattern/core_math.h"

#include <cmath>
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

std::complex<double> field(double magnitude, double phase_degrees) {
  return core_math::polar(magnitude, phase_degrees * PI / 180);
}

}  // namespace

bool read_nec_output(std::istream& in, std::vector<nec_frequency>& frequencies,
                     nec_error& error) {
  frequencies.clear();
  bool looks_like_nec = false;
  bool in_table = false;
  bool have_frequency = false;
  double mhz = 0;
  int line_number = 0;
  int tables = 0;
  nec_frequency* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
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
      current = nullptr;
      for (nec_frequency& f : frequencies) {
        if (f.mhz == mhz) current = &f;
      }
      if (current == nullptr) {
        frequencies.push_back({mhz, line_number, {}});
        current = &frequencies.back();
      }
      in_table = true;
      ++tables;
      continue;
    }
    double new_mhz = 0;
    if (read_frequency(line, new_mhz)) {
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
    current->rows.push_back({theta, phi, field(numbers[7], numbers[8]),
                                       field(numbers[9], numbers[10]), numbers[8],
                                       numbers[10], line_number});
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
  return true;
}
