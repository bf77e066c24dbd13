#include "run/console_number.h"

#include <charconv>
#include <cmath>

std::ostream& operator<<(std::ostream& out, fixed_number number) {
  const int decimals = static_cast<int>(out.precision());
  char text[400];
  std::to_chars_result result{text, std::errc()};
  if (std::isfinite(number.value)) {
    result = std::to_chars(text, text + sizeof text - 1, number.value,
                           std::chars_format::fixed, decimals);
  }
  if (result.ec != std::errc() || !std::isfinite(number.value)) {
    return out << std::fixed << std::showpoint << number.value;
  }
  if (decimals == 0) *result.ptr++ = '.';
  return out.write(text, result.ptr - text);
}
