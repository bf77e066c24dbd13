// The record's pattern input: read a file with its listing, resample it.
#include <charconv>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>

#include "base/visible_text.h"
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
      append_visible(text, std::string_view(line.comment).substr(0, ECHO_WIDTH));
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
    text.append(row, static_cast<size_t>(p - row));
    angle_decimals = 4;
  }
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.precision(angle_decimals);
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

/// Puts a resampling into `values`, saying what it met; or its failure.
status take(const result<resampled>& resampling, grid& values) {
  if (!resampling.ok()) return resampling.outcome();
  for (int i = 0; i < resampling->bad_brackets; ++i) {
    std::cerr << "Bad xa input to routine splint" << "\n";
  }
  std::copy(resampling->values, resampling->values + GRID_SIZE, values);
  return status();
}

}  // namespace

status analysis_record::read_pattern_file(const std::string& file_name) {
  std::ifstream file(file_name);
  if (file.is_open()) return read_pattern_file(file_name, file);
  point_count = 0;
  ++files_read;
  return status();
}

status analysis_record::read_pattern_file(const std::string& file_name,
                                          std::istream& file) {
  point_count = 0;
  const pattern_reading reading = read_pattern(file, phase_sign);
  print_listing(reading.listing);
  if (!reading.outcome.ok()) {
    failure why = reading.outcome.why();
    why.name = file_name;
    if (looks_like_nec_output(reading)) why.code = failure_code::nec_output_as_pattern;
    return why;
  }
  if (files_read < 2) stated_origin[files_read] = stated_phase_origin(reading);
  point_count = reading.points.count;
  for (int j = 0; j < point_count; ++j) {
    raw_angle[j] = reading.points.angle[j];
    raw_power[j] = reading.points.power[j];
    raw_phase[j] = reading.points.phase[j];
  }
  ++files_read;
  return status();
}

status analysis_record::resample_power() {
  return take(::resample_power(raw_points(*this)), files_read == 1 ? e_power : h_power);
}

status analysis_record::resample_phase() {
  return take(::resample_phase(raw_points(*this)), files_read == 1 ? e_phase : h_phase);
}
