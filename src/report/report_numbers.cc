#include "report/report_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

std::string fixed_or_dash(double value, int decimals, int width) {
  char text[48];
  if (std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  } else {
    std::snprintf(text, sizeof text, "%*s", width, "-");
  }
  return text;
}

namespace {

shortest_number shortest_of(double value) {
  shortest_number number;
  if (!std::isfinite(value)) return number;
  number.finite = true;
  number.negative = std::signbit(value);
  if (value != 0) {
    int length = 0, exponent = 0;
    nlohmann::detail::dtoa_impl::grisu2(number.digits, length, exponent, std::fabs(value));
    number.length = static_cast<signed char>(length);
    number.exponent = static_cast<short>(exponent);
  }
  return number;
}

}  // namespace

char* put_decimal(char* out, const shortest_number& number) {
  if (!number.finite) return out;
  if (number.length == 0) {
    *out++ = '0';
    return out;
  }
  // The digits that the JSON's numbers have (the JSON library's Grisu2:
  // they read back as the same double, and are the shortest that do for
  // all but about one number in 2500, which gets one digit more), written
  // out in fixed notation: the same on every platform, and quick where the
  // standard library has no conversion of its own (the web page's).
  int length = number.length, exponent = number.exponent;
  while (length > 1 && number.digits[length - 1] == '0') {
    --length;
    ++exponent;
  }
  if (number.negative) *out++ = '-';
  const int point = length + exponent;  // digits before the point
  const char* digits = number.digits;
  if (point <= 0) {
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<size_t>(-point));
    out += -point;
    std::memcpy(out, digits, static_cast<size_t>(length));
    return out + length;
  }
  if (point >= length) {
    std::memcpy(out, digits, static_cast<size_t>(length));
    out += length;
    std::memset(out, '0', static_cast<size_t>(point - length));
    return out + (point - length);
  }
  std::memcpy(out, digits, static_cast<size_t>(point));
  out += point;
  *out++ = '.';
  std::memcpy(out, digits + point, static_cast<size_t>(length - point));
  return out + (length - point);
}

std::string decimal_text(double value) {
  char text[DECIMAL_SIZE];
  return std::string(text, put_decimal(text, shortest_of(value)));
}

std::string csv_line(const double* values, size_t count) {
  std::string line;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) line += ',';
    line += decimal_text(values[i]);
  }
  return line + "\n";
}

row_numbers::row_numbers(const feed_report& report) {
  numbers_.reserve(report.budget.rows.size() * COLUMNS);
  for (const dish_figures& d : report.budget.rows) {
    for (double v : {d.shift, d.half_angle, d.fd_ratio, d.edge_db, d.rim_db,
                     100 * d.classic.no_phase, 100 * d.classic.illum, 100 * d.classic.spill,
                     100 * d.classic.block, 100 * d.classic.with_phase, 100 * d.bor1.spillover,
                     100 * d.bor1.polarization, 100 * d.bor1.illumination, 100 * d.bor1.phase,
                     100 * d.bor1.blockage, 100 * d.bor1.aperture, d.classic_gain_dbi,
                     d.bor1_gain_dbi, 100 * d.surface}) {
      numbers_.push_back(shortest_of(v));
    }
  }
}
