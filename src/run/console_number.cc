/*
 * Formats doubles in fixed notation into a caller's buffer by a direct route, leaving extreme
 * values and high precisions to the standard stream; the stream operator is a wrapper around the
 * buffer writer.
 */
#include "run/console_number.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "output/number_text.h"

char* put_fixed(char* out, double value, int decimals) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e300) {
    std::ostringstream slow;
    slow << std::fixed << std::showpoint << std::setprecision(decimals) << value;
    const std::string text = slow.str();
    return std::copy(text.begin(), text.end(), out);
  }
  char* end = fixed_text(out, value, decimals);
  // The point stays even without decimals, so 3 gives "3."; the stream branch above gets it from
  // showpoint.
  if (decimals == 0) *end++ = '.';
  return end;
}

std::ostream& operator<<(std::ostream& out, fixed_number number) {
  const int decimals = static_cast<int>(out.precision());
  // Up to 17 decimals the longest double takes 328 characters (sign, 309 digits, point, 17
  // decimals), which fits the buffer. This branch leaves the fixed and showpoint flags set on the
  // stream.
  if (decimals > 17) return out << std::fixed << std::showpoint << number.value;
  char text[FIXED_NUMBER_SIZE];
  // An unformatted write, so a field width set on the stream does not pad the number.
  return out.write(text, put_fixed(text, number.value, decimals) - text);
}
