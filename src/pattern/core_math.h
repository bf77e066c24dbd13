// The transcendental functions of the analysis. The programs that report on
// a feed (parabeff-report, parabeff-nec and the web page) take them from
// one implementation of our own, made of IEEE arithmetic and square roots
// alone, so that every build gives every number to the last bit, whatever
// the system's math library; parabeff itself takes the system's, as its
// pages always have.
#ifndef PARABEFF_PATTERN_CORE_MATH_H_
#define PARABEFF_PATTERN_CORE_MATH_H_

#include <cmath>
#include <complex>

namespace core_math {

#ifdef PARABEFF_PORTABLE_MATH
double sin(double x);
double cos(double x);
/// sin(x) and cos(x) at once, each with the bits of its own function.
void sincos(double x, double& s, double& c);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double log10(double x);
/// 10 to the power `x`.
double exp10(double x);
double hypot(double x, double y);
/// The complex number of magnitude `r` and angle `theta`.
inline std::complex<double> polar(double r, double theta) {
  double s, c;
  sincos(theta, s, c);
  return {r * c, r * s};
}
inline double abs(std::complex<double> z) { return hypot(z.real(), z.imag()); }
inline double arg(std::complex<double> z) { return atan2(z.imag(), z.real()); }
#else
inline double sin(double x) { return std::sin(x); }
inline double cos(double x) { return std::cos(x); }
inline void sincos(double x, double& s, double& c) {
  s = std::sin(x);
  c = std::cos(x);
}
inline double tan(double x) { return std::tan(x); }
inline double atan(double x) { return std::atan(x); }
inline double atan2(double y, double x) { return std::atan2(y, x); }
inline double log10(double x) { return std::log10(x); }
inline double exp10(double x) { return std::pow(10.0, x); }
inline double hypot(double x, double y) { return std::hypot(x, y); }
inline std::complex<double> polar(double r, double theta) { return std::polar(r, theta); }
inline double abs(std::complex<double> z) { return std::abs(z); }
inline double arg(std::complex<double> z) { return std::arg(z); }
#endif

}  // namespace core_math

#endif  // PARABEFF_PATTERN_CORE_MATH_H_
