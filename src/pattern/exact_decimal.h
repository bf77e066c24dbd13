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

#endif  // PARABEFF_PATTERN_EXACT_DECIMAL_H_
