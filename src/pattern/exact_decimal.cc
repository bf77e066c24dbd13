/*
 * Reads a decimal in bounded text through the header's read, which restarts decimals of over 15
 * digits in the checked loop here; both finish in scaled.
 */
#include "pattern/exact_decimal.h"

namespace exact_decimal_parts {

const char* long_decimal(const char* begin, const char* stop, double& value) {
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
      // Tested before the digit goes in: whole is then at most 900719925474098, so the result
      // stays at or below 9007199254740989, under 2^53. Leading zeros never trip it.
      if (whole >= LIMIT / 10) return nullptr;
      whole = whole * 10 + d;
      ++digits;
      // Counts as 1 after the point: 12.34 gives whole 1234, scale -2.
      scale -= point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return nullptr;
  return scaled<true>(p, [stop](const char* q) { return q < stop; }, negative, whole, scale,
                      &value);
}

}  // namespace exact_decimal_parts

const char* exact_decimal(const char* begin, const char* stop, double& value) {
  return exact_decimal_parts::read<true>(
      begin, [stop](const char* p) { return p < stop; }, [stop](const char*) { return stop; },
      &value);
}
