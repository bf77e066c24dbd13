// The record's pattern input: read a file with its listing, resample it.
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "pattern/pattern_file.h"
#include "pattern/resample.h"
#include "run/analysis_record.h"
#include "run/console_number.h"

namespace {

/// Characters of a comment line that the listing echoes.
constexpr int ECHO_WIDTH = 78;

/// Writes the listing of a pattern file, in the fixed notation with the
/// point shown that it leaves on standard output.
void print_listing(const std::vector<listed_line>& listing) {
  std::cout << std::fixed << std::showpoint;
  // The angle takes the precision in force: the stream's at first, then the
  // 4 decimals that each point's line leaves behind.
  int angle_decimals = static_cast<int>(std::cout.precision());
  std::string text;
  char row[6 * FIXED_NUMBER_SIZE];
  for (const listed_line& line : listing) {
    if (!line.is_point) {
      text.append(line.comment, 0, ECHO_WIDTH);
      text.push_back('\n');
      continue;
    }
    char* p = std::to_chars(row, row + 16, line.index).ptr;
    *p++ = ':';
    *p++ = ' ';
    p = put_fixed(p, line.angle, angle_decimals);
    *p++ = '\t';
    p = put_fixed(p, line.db, 2);
    *p++ = '\t';
    p = put_fixed(p, line.power, 4);
    *p++ = '\t';
    p = put_fixed(p, line.phase_read, 3);
    *p++ = '\t';
    p = put_fixed(p, line.phase, 4);
    *p++ = '\n';
    text.append(row, p);
    angle_decimals = 4;
  }
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.precision(angle_decimals);
}

[[noreturn]] void bogus_interpolation(int angle) {
  std::cout << std::flush;
  std::cerr << " Bogus interpolation at " << angle << "degrees" << "\n";
  std::exit(1);
}

/// The record's raw tables as the resampling takes them.
raw_pattern raw_points(const analysis_record& record) {
  raw_pattern points;
  points.count = record.point_count;
  for (int j = 0; j < record.point_count; ++j) {
    points.angle[j] = record.raw_angle[j];
    points.power[j] = record.raw_power[j];
    points.phase[j] = record.raw_phase[j];
  }
  return points;
}

/// Reports what a resampling met, ending the run on a bogus value.
void report(const resampling& result) {
  for (int i = 0; i < result.bad_brackets; ++i) {
    std::cerr << "Bad xa input to routine splint" << "\n";
  }
  if (result.bogus_angle >= 0) bogus_interpolation(result.bogus_angle);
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
  const pattern_reading reading = read_pattern(file, phase_sign);
  print_listing(reading.listing);
  if (reading.error.failed()) {
    std::cout << std::flush;
    std::cerr << file_name << ": line " << reading.error.line << ": "
              << reading.error.what << '\n';
    if (looks_like_nec_output(reading)) {
      std::cerr << "parabeff: " << file_name
                << " looks like NEC-2 output, not a pattern file: parabeff-nec turns it"
                   " into the E-plane and H-plane pattern files\n";
    }
    std::exit(1);
  }
  if (files_read < 2) stated_origin[files_read] = stated_phase_origin(reading);
  point_count = reading.points.count;
  for (int j = 0; j < point_count; ++j) {
    raw_angle[j] = reading.points.angle[j];
    raw_power[j] = reading.points.power[j];
    raw_phase[j] = reading.points.phase[j];
  }
  ++files_read;
}

void analysis_record::resample_power() {
  report(::resample_power(raw_points(*this), files_read == 1 ? e_power : h_power));
}

void analysis_record::resample_phase() {
  report(::resample_phase(raw_points(*this), files_read == 1 ? e_phase : h_phase));
}
