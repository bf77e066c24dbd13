#include "pattern/exact_decimal.h"

namespace {

/// The end of exact_decimal's work: the exponent after the digits at `p`
/// (`whole`, `scale` its power of ten so far) and the value.
const char* scaled_decimal(const char* p, const char* stop, bool negative,
                           unsigned long long whole, int scale, double& value) {
  if (p < stop && (*p == 'E' || *p == 'e')) {
    const char* q = p + 1;
    const bool minus = q < stop && *q == '-';
    if (q < stop && (*q == '-' || *q == '+')) ++q;
    int exponent = 0, exponent_digits = 0;
    for (; q < stop && *q >= '0' && *q <= '9' && exponent_digits < 4; ++q, ++exponent_digits) {
      exponent = exponent * 10 + (*q - '0');
    }
    if (exponent_digits == 0 || (q < stop && *q >= '0' && *q <= '9')) return nullptr;
    scale += minus ? -exponent : exponent;
    p = q;
  }
  if (scale < -22 || scale > 22) return nullptr;
  // Below 2^53: exact, and the signed conversion is one step.
  const double m = static_cast<double>(static_cast<long long>(whole));
  const double v = scale < 0 ? m / EXACT_POWERS_OF_TEN[-scale] : m * EXACT_POWERS_OF_TEN[scale];
  value = negative ? -v : v;
  return p;
}

/// exact_decimal for any count of digits: a whole number past 2^53 is
/// refused as its digits come.
const char* checked_decimal(const char* begin, const char* stop, double& value) {
  constexpr unsigned long long LIMIT = 1ull << 53;
  const char* p = begin;
  const bool negative = p < stop && *p == '-';
  if (negative) ++p;
  unsigned long long whole = 0;
  int digits = 0, scale = 0;
  bool point = false;
  for (; p < stop; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d <= 9) {
      if (whole >= LIMIT / 10) return nullptr;
      whole = whole * 10 + d;
      ++digits;
      scale -= point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return nullptr;
  return scaled_decimal(p, stop, negative, whole, scale, value);
}

}  // namespace

// Up to 15 digits (below 2^53 whatever they are) are taken without a check
// on each.
const char* exact_decimal(const char* begin, const char* stop, double& value) {
  const char* p = begin;
  const bool negative = p < stop && *p == '-';
  p += negative;
  unsigned long long whole = 0;
  const char* const first = p;
  for (unsigned d; p < stop && (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p) {
    whole = whole * 10 + d;
  }
  long count = p - first;
  int scale = 0;
  if (p < stop && *p == '.') {
    const char* const fraction = ++p;
    for (unsigned d; p < stop && (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p) {
      whole = whole * 10 + d;
    }
    scale = -static_cast<int>(p - fraction);
    count += p - fraction;
  }
  if (count == 0) return nullptr;
  if (count > 15) return checked_decimal(begin, stop, value);
  return scaled_decimal(p, stop, negative, whole, scale, value);
}

