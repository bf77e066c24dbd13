#include "plot/eps_primitives.h"

#include <cmath>
#include <iomanip>
#include <limits>

#include "output/number_text.h"

// The rounding goes through a volatile store: without it, an optimiser that
// sees the float converted straight back to double may keep the unrounded
// double, and the sixth digit of a coordinate changes.
float single(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
  }
  volatile float stored = static_cast<float>(value);
  return stored;
}

// std::to_chars in general format with a precision gives exactly the text
// of printf's %.Ng, several times faster than the stream's own conversion.
std::ostream& operator<<(std::ostream& out, eps_real number) {
  if (!std::isfinite(number.value)) return out << 0;
  char text[NUMBER_TEXT_SIZE];
  int digits = out.precision() > 0 ? static_cast<int>(out.precision()) : 1;
  if (digits > 17) digits = 17;
  return out.write(text, general_text(text, number.value, digits) - text);
}

void set_digits(std::ostream& out, int digits) {
  out << std::setprecision(digits);
}

std::string general_text(double value, int digits) {
  if (!std::isfinite(value)) return "0";
  char text[NUMBER_TEXT_SIZE];
  return std::string(text, general_text(text, value, digits));
}
