// Reading one feed pattern file into the raw tables, with its listing.
//
// A data line starts with a decimal digit and holds the angle (degrees), the
// level (dB below the pattern maximum) and the phase (degrees); every other
// line is a comment and is echoed. A file the program cannot use ends the run
// with "<file>: line <n>: <what is wrong>" on standard error and exit status 1:
// a line over 80 characters, a data line whose three numbers do not read as
// finite numbers, an angle not above the one before, more than 181 data
// lines, or fewer than two.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "run/analysis_record.h"
#include "run/console_number.h"

namespace {

/// Longest pattern file line, characters, not counting the line end.
constexpr int MAX_LINE = 80;
/// Characters of a comment line that the listing echoes.
constexpr int ECHO_WIDTH = 78;

[[noreturn]] void refuse(const std::string& file_name, int line_number,
                         const std::string& problem) {
  std::cout << std::flush;
  std::cerr << file_name << ": line " << line_number << ": " << problem
            << '\n';
  std::exit(1);
}

/// Reads one line into `line` without its line end or a carriage return
/// before it (or before the end of the file). Returns false at the end of
/// the file. Stops after MAX_LINE + 1 characters, so a `line` longer than
/// MAX_LINE means the line is too long.
bool read_line(std::istream& in, std::string& line) {
  line.clear();
  int c = in.get();
  if (c == std::char_traits<char>::eof()) return false;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    line.push_back(static_cast<char>(c));
    if (static_cast<int>(line.size()) > MAX_LINE + 1) break;
    c = in.get();
  }
  if (!line.empty() && line.back() == '\r' &&
      static_cast<int>(line.size()) <= MAX_LINE + 1) {
    line.pop_back();
  }
  return true;
}

}  // namespace

void analysis_record::read_pattern_file(const std::string& file_name) {
  std::ifstream file(file_name);
  if (file.is_open()) {
    read_pattern_file(file_name, file);
  } else {
    point_count = 0;
    ++files_read;
  }
}

void analysis_record::read_pattern_file(const std::string& file_name,
                                        std::istream& file) {
  point_count = 0;
  {
    std::cout << std::fixed << std::showpoint;
    int i = 0;
    int line_number = 0;
    double offset = 0.0;
    double previous_phase = 0.0;
    std::string line;
    std::istringstream fields;
    while (read_line(file, line)) {
      ++line_number;
      if (static_cast<int>(line.size()) > MAX_LINE) {
        refuse(file_name, line_number,
               "the line is longer than 80 characters");
      }
      if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
        std::cout << line.substr(0, ECHO_WIDTH) << "\n";
        continue;
      }
      if (i == GRID_SIZE) {
        refuse(file_name, line_number,
               "more than 181 data lines (the tables hold 181 points)");
      }
      fields.clear();
      fields.str(line);
      double angle, db, phase;
      if (!(fields >> angle >> db >> phase) || !std::isfinite(angle) ||
          !std::isfinite(db) || !std::isfinite(phase)) {
        refuse(file_name, line_number,
               "a data line needs three finite numbers: angle, dB and phase");
      }
      const double power = std::pow(10.0, -0.1 * db);
      if (!std::isfinite(power)) {
        refuse(file_name, line_number,
               "the dB value is too far below 0 (the power overflows)");
      }
      if (i > 0 && !(angle > raw_angle[i - 1])) {
        refuse(file_name, line_number,
               "the angle must be greater than that of the data line before");
      }
      raw_angle[i] = angle;
      raw_power[i] = power;
      if (i > 0) {
        const double d = phase - previous_phase;
        if (d > 180) {
          offset -= 360;
        } else if (d < -180) {
          offset += 360;
        }
      }
      previous_phase = phase;
      raw_phase[i] = (phase + offset) * phase_sign / DEG_PER_RAD;
      std::cout << i << ": " << fixed_number{angle} << '\t'
                << std::setprecision(2) << fixed_number{db} << '\t'
                << std::setprecision(4) << fixed_number{raw_power[i]} << '\t'
                << std::setprecision(3) << fixed_number{phase} << '\t'
                << std::setprecision(4) << fixed_number{raw_phase[i]} << "\n";
      ++i;
    }
    if (i < 2) {
      refuse(file_name, line_number < 1 ? 1 : line_number,
             "fewer than two data points (at least two are needed)");
    }
    point_count = i;
  }
  ++files_read;
}
