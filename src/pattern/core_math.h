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

// The methods (Cody and Waite, Software Manual for the Elementary
// Functions; Muller, Elementary Functions: Algorithms and Implementation):
// sin and cos by reduction modulo pi/2 with pi/2 in three parts (good to
// the last bit for |x| up to about 1e8), then their Taylor series on
// [-pi/4, pi/4]; atan by two halvings of the argument and its series; log
// by the exponent and 2 atanh((m - 1) / (m + 1)) of the mantissa; exp by
// k ln 2 + r and the series of e^r. Each to within an ulp or two of the
// correctly rounded value over the ranges the analysis uses (the tests
// compare them with the system's at many points).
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
/// sincos of x[0..n), into s[0..n) and c[0..n), and exp10 of x[0..n) into
/// out[0..n): each value with the bits of its own call, several worked out
/// side by side (their series interleaved: a series is a chain of
/// multiplications, additions and divisions that each wait for the one
/// before).
void sincos_many(const double* x, double* s, double* c, int n);
void exp10_many(const double* x, double* out, int n);
/// tan of x[0..n) into out[0..n), the same way.
void tan_many(const double* x, double* out, int n);
/// atan2 of y[i] and x[i], i in [0..n), into out[0..n), the same way.
void atan2_many(const double* y, const double* x, double* out, int n);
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
inline void sincos_many(const double* x, double* s, double* c, int n) {
  for (int i = 0; i < n; ++i) sincos(x[i], s[i], c[i]);
}
inline void exp10_many(const double* x, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = exp10(x[i]);
}
inline void tan_many(const double* x, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = tan(x[i]);
}
inline void atan2_many(const double* y, const double* x, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = atan2(y[i], x[i]);
}
inline std::complex<double> polar(double r, double theta) { return std::polar(r, theta); }
inline double abs(std::complex<double> z) { return std::abs(z); }
inline double arg(std::complex<double> z) { return std::arg(z); }
#endif

}  // namespace core_math

#endif  // PARABEFF_PATTERN_CORE_MATH_H_
