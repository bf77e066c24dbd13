#include "plot/eps_primitives.h"

#include <cmath>
#include <iomanip>

std::ostream& operator<<(std::ostream& out, eps_real number) {
  if (!std::isfinite(number.value)) return out << 0;
  return out << std::defaultfloat << number.value;
}

void set_digits(std::ostream& out, int digits) {
  out << std::setprecision(digits);
}

std::ostream& mm_moveto(std::ostream& out, plot_point point) {
  return out << eps_real{point.x} << " mm " << eps_real{point.y}
             << " mm moveto";
}

std::ostream& mm_lineto(std::ostream& out, plot_point point) {
  return out << eps_real{point.x} << " mm " << eps_real{point.y}
             << " mm lineto";
}

std::ofstream open_for_append(const std::string& file_name) {
  return std::ofstream(file_name, std::ios::app);
}
