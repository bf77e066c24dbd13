#include "plot/eps_primitives.h"

#include <cmath>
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

std::string general_text(double value, int digits) {
  if (!std::isfinite(value)) return "0";
  char text[NUMBER_TEXT_SIZE];
  return std::string(text, general_text(text, value, digits));
}
