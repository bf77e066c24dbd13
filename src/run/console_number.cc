#include "run/console_number.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "output/number_text.h"

std::ostream& operator<<(std::ostream& out, fixed_number number) {
  const int decimals = static_cast<int>(out.precision());
  if (!std::isfinite(number.value) || decimals > 17 || std::fabs(number.value) >= 1e300) {
    return out << std::fixed << std::showpoint << number.value;
  }
  char text[NUMBER_TEXT_SIZE + 1];
  char* end = fixed_text(text, number.value, decimals);
  if (decimals == 0) *end++ = '.';
  return out.write(text, end - text);
}

void append_fixed(std::string& text, double value, int decimals) {
  if (!std::isfinite(value) || decimals > 17 || std::fabs(value) >= 1e300) {
    std::ostringstream slow;
    slow << std::fixed << std::showpoint << std::setprecision(decimals) << value;
    text += slow.str();
    return;
  }
  char number[NUMBER_TEXT_SIZE + 1];
  char* end = fixed_text(number, value, decimals);
  if (decimals == 0) *end++ = '.';
  text.append(number, end);
}
