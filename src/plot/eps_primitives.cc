#include "plot/eps_primitives.h"

#include <cmath>
#include <iomanip>
#include <limits>

namespace {

double limited(double coordinate) {
  if (coordinate > MAX_COORDINATE) return MAX_COORDINATE;
  if (coordinate < -MAX_COORDINATE) return -MAX_COORDINATE;
  return coordinate;
}

}  // namespace

float single(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

std::ostream& operator<<(std::ostream& out, eps_real number) {
  if (!std::isfinite(number.value)) return out << 0;
  return out << std::defaultfloat << number.value;
}

void set_digits(std::ostream& out, int digits) {
  out << std::setprecision(digits);
}

std::ostream& mm_moveto(std::ostream& out, plot_point point) {
  return out << eps_real{limited(point.x)} << " mm "
             << eps_real{limited(point.y)} << " mm moveto";
}

std::ostream& mm_lineto(std::ostream& out, plot_point point) {
  return out << eps_real{limited(point.x)} << " mm "
             << eps_real{limited(point.y)} << " mm lineto";
}

std::ofstream open_for_append(const std::string& file_name) {
  return std::ofstream(file_name, std::ios::app);
}
