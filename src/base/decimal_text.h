// Numbers as a person writes them on a command line.
#ifndef PARABEFF_BASE_DECIMAL_TEXT_H_
#define PARABEFF_BASE_DECIMAL_TEXT_H_

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

/// Reads the whole of `text` as a decimal number into `value`: an optional
/// sign, digits with at most one decimal point (a digit on one side of it
/// at least), and an optional exponent (e or E, an optional sign, digits).
/// Nothing else: no blank before or after, no hexadecimal, no "inf" or
/// "nan". The value must be finite, and a number with a digit other than 0
/// must not underflow to zero (1e-400 is refused, not taken as 0). False,
/// `value` untouched, otherwise.
inline bool read_decimal(const std::string& text, double& value) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool nonzero = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) nonzero |= text[i] != '0';
  if (i < n && text[i] == '.') {
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      nonzero |= text[i] != '0';
    }
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) ++exponent;
    if (exponent == 0) return false;
  }
  if (i != n) return false;
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v) || (nonzero && v == 0)) return false;
  value = v;
  return true;
}

/// read_decimal of a whole number from `low` to `high`; false, `value`
/// untouched, for anything else.
inline bool read_whole_number(const std::string& text, double low, double high, double& value) {
  double v = 0;
  if (!read_decimal(text, v) || v < low || v > high || v != std::floor(v)) return false;
  value = v;
  return true;
}

#endif  // PARABEFF_BASE_DECIMAL_TEXT_H_
