// Reading a decimal by one exact multiplication or division, where that is
// the correctly rounded value (the fast path of Clinger's method).
#ifndef PARABEFF_PATTERN_EXACT_DECIMAL_H_
#define PARABEFF_PATTERN_EXACT_DECIMAL_H_

/// Reads the decimal at the start of `begin`..`stop` ("-87.21",
/// "1.4723E+00": an optional '-', digits with at most one point, an optional
/// exponent: 'E' or 'e', an optional sign and one to four digits) when its
/// digits make a whole number below 2^53 and its power of ten is at most 22
/// either way: then one multiplication or division of exact doubles is the
/// correctly rounded value, strtod's. Returns the end of the decimal (the
/// caller checks what follows), or nullptr for any other text, which the
/// caller reads the general way.
const char* exact_decimal(const char* begin, const char* stop, double& value);

/// The powers of ten that are exact doubles, 1e0 to 1e22.
inline constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

namespace exact_decimal_parts {

/// exact_decimal of a decimal of more than 15 digits at `begin`: each digit
/// checked as it comes (a whole number past 2^53 is refused).
const char* long_decimal(const char* begin, const char* stop, double& value);

/// The end of the reading: the exponent after the digits at `p` (`whole`,
/// `scale` its power of ten so far), then the value; `within(p)` tells
/// whether p is inside the text.
template <bool WITH_VALUE, typename Within>
const char* scaled(const char* p, Within within, bool negative, unsigned long long whole,
                   int scale, double* value) {
  auto digit = [&](const char* q) {
    return within(q) && static_cast<unsigned>(static_cast<unsigned char>(*q) - '0') <= 9;
  };
  if (within(p) && (*p == 'E' || *p == 'e')) {
    const char* q = p + 1;
    const bool minus = within(q) && *q == '-';
    if (within(q) && (*q == '-' || *q == '+')) ++q;
    int exponent = 0, exponent_digits = 0;
    for (; exponent_digits < 4 && digit(q); ++q, ++exponent_digits) {
      exponent = exponent * 10 + (*q - '0');
    }
    if (exponent_digits == 0 || digit(q)) return nullptr;
    scale += minus ? -exponent : exponent;
    p = q;
  }
  if (scale < -22 || scale > 22) return nullptr;
  if (WITH_VALUE) {
    // Below 2^53: exact, and the signed conversion is one step.
    const double m = static_cast<double>(static_cast<long long>(whole));
    const double v =
        scale < 0 ? m / EXACT_POWERS_OF_TEN[-scale] : m * EXACT_POWERS_OF_TEN[scale];
    *value = negative ? -v : v;
  }
  return p;
}

/// exact_decimal's reading, the text's bound told by `within(p)` (whether p
/// is inside it) and `end_from(p)` (its end, for a long decimal only). Up to
/// 15 digits (below 2^53 whatever they are) are taken without a check on
/// each. With `WITH_VALUE` false only the end is found, not the value.
template <bool WITH_VALUE, typename Within, typename EndFrom>
const char* read(const char* p, Within within, EndFrom end_from, double* value) {
  const char* const begin = p;
  auto digit = [&](const char* q, unsigned& d) {
    return within(q) && (d = static_cast<unsigned char>(*q) - '0') <= 9;
  };
  const bool negative = within(p) && *p == '-';
  p += negative;
  unsigned long long whole = 0;
  const char* const first = p;
  for (unsigned d; digit(p, d); ++p) whole = whole * 10 + d;
  long count = p - first;
  int scale = 0;
  if (within(p) && *p == '.') {
    const char* const fraction = ++p;
    for (unsigned d; digit(p, d); ++p) whole = whole * 10 + d;
    scale = -static_cast<int>(p - fraction);
    count += p - fraction;
  }
  if (count == 0) return nullptr;
  if (count > 15) {
    double unused;
    return long_decimal(begin, end_from(p), WITH_VALUE ? *value : unused);
  }
  return scaled<WITH_VALUE>(p, within, negative, whole, scale, value);
}

}  // namespace exact_decimal_parts

/// exact_decimal of the decimal at `p` in a text that a NUL ends (a
/// std::string's c_str()): the same answer, the bound being the NUL, which
/// no decimal holds (a NUL inside the text ends it there too: the caller
/// compares the end it gets with the text's). With `WITH_VALUE` false only
/// the end is found (whether the text reads as a decimal), not the value.
template <bool WITH_VALUE>
const char* exact_decimal_ended(const char* p, double* value) {
  return exact_decimal_parts::read<WITH_VALUE>(
      p, [](const char*) { return true; },
      [](const char* q) {
        while (*q != '\0') ++q;
        return q;
      },
      value);
}

#endif  // PARABEFF_PATTERN_EXACT_DECIMAL_H_
