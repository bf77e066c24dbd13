#include "run/console_number.h"

#include <algorithm>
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

char* put_fixed(char* out, double value, int decimals) {
  if (!std::isfinite(value) || decimals > 17 || std::fabs(value) >= 1e300) {
    std::ostringstream slow;
    slow << std::fixed << std::showpoint << std::setprecision(decimals) << value;
    const std::string text = slow.str();
    return std::copy(text.begin(), text.end(), out);
  }
  char* end = fixed_text(out, value, decimals);
  if (decimals == 0) *end++ = '.';
  return end;
}

void append_fixed(std::string& text, double value, int decimals) {
  char number[FIXED_NUMBER_SIZE];
  text.append(number, put_fixed(number, value, decimals));
}
