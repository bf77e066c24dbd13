#include "pattern/stream_number.h"

#include "pattern/exact_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// The value of a run that has passed the grammar check, by `strtod`, which
/// takes every such run whole; false when it overflows.
bool slow_value(const char* first, const char* last, double& value) {
  const std::string run(first, last);
  value = std::strtod(run.c_str(), nullptr);
  return std::isfinite(value);
}

}  // namespace

bool read_stream_number(const char*& p, const char* end, double& value) {
  while (p < end && is_blank(*p)) ++p;
  const char* const first = p;
  const char* q = p;
  if (q < end && (*q == '+' || *q == '-')) ++q;
  bool digit = false;
  bool point = false;
  bool exponent = false;
  bool exponent_digit = false;
  while (q < end) {
    const char c = *q;
    if (is_digit(c)) {
      digit = true;
      if (exponent) exponent_digit = true;
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && digit) {
      exponent = true;
      ++q;
      if (q < end && (*q == '+' || *q == '-')) {
        ++q;
      }
      continue;
    } else {
      break;
    }
    ++q;
  }
  if (!digit || (exponent && !exponent_digit)) return false;
  // The usual short decimal: exact in one step.
  if (exact_decimal(*first == '+' ? first + 1 : first, q, value) == q) {
    p = q;
    return true;
  }
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // from_chars takes no '+'; both it and strtod round correctly, so they
  // agree wherever from_chars gives a value at all.
  const char* const number = *first == '+' ? first + 1 : first;
  const std::from_chars_result result = std::from_chars(number, q, value);
  if (result.ec != std::errc() || result.ptr != q) {
    if (!slow_value(first, q, value)) return false;
  }
#else
  // A library without from_chars for doubles (an older libc++, as in the
  // web build): strtod alone.
  if (!slow_value(first, q, value)) return false;
#endif
  p = q;
  return true;
}
