// The texts of real numbers in the files and on the console: exactly those
// of C's printf in the C locale. The usual numbers (up to 15 digits, not far
// from 1) take a fast path of integer arithmetic; wherever it could round
// otherwise than the exact conversion (a product too near a half, a value
// too near a power of ten), the exact conversion is used.
#ifndef PARABEFF_OUTPUT_NUMBER_TEXT_H_
#define PARABEFF_OUTPUT_NUMBER_TEXT_H_

#include <string>

/// Room that any text below needs, characters.
constexpr int NUMBER_TEXT_SIZE = 400;

/// Writes `value` (finite) as printf's "%.*g" with `digits` (1 to 17)
/// significant digits into `out` and returns the end of the text.
char* general_text(char* out, double value, int digits);

/// Writes `value` (finite, magnitude below 1e300) as printf's "%.*f" with
/// `decimals` (0 to 17) decimals into `out` and returns the end of the text.
char* fixed_text(char* out, double value, int decimals);

/// fixed_text with its trailing zeros dropped, and a point left alone, and
/// a zero written "0" whatever its sign ("-0.0004" at 3 decimals is "0"):
/// how a page of SVG writes its numbers.
char* trimmed_fixed_text(char* out, double value, int decimals);

/// The same texts made with printf alone: what the functions above use
/// where the library has no std::to_chars for doubles.
char* printf_general_text(char* out, double value, int digits);
char* printf_fixed_text(char* out, double value, int decimals);

#endif  // PARABEFF_OUTPUT_NUMBER_TEXT_H_
