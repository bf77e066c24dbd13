#include "pattern/core_math.h"
#include "pattern/grid.h"

#ifdef PARABEFF_PORTABLE_MATH

#include <limits>

namespace core_math {

namespace {

constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
// pi/2 in three parts whose products with a whole number below 2^20 are
// exact (Cody and Waite).
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_2 = 6.07710050650619224932e-11;
constexpr double PIO2_3 = 2.02226624879595063154e-21;
constexpr double LN2_HI = 6.93147180369123816490e-01;
constexpr double LN2_LO = 1.90821492927058770002e-10;
constexpr double LN10 = 2.30258509299404568402;

/// The coefficients of the series below, (-1)^k / (2k+1)! (sin) and
/// (-1)^k / (2k)! (cos) for k = 1..11, worked out by the compiler: 1 / n!
/// as the quotient of 1 by the running product of doubles, n = 0..23, the
/// values the series always took (so every result keeps its bits), with
/// no check at each call and no order of start-up to mind.
struct series_coefficients {
  constexpr series_coefficients() {
    double f[24] = {};
    double factorial = 1;
    f[0] = 1;
    for (int n = 1; n < 24; ++n) {
      factorial *= n;
      f[n] = 1 / factorial;
    }
    for (int k = 1; k <= 11; ++k) {
      sine[k] = k % 2 ? -f[2 * k + 1] : f[2 * k + 1];
      cosine[k] = k % 2 ? -f[2 * k] : f[2 * k];
    }
  }
  double sine[12] = {};
  double cosine[12] = {};
};
constexpr series_coefficients COEFFICIENTS;

/// (-1)^k / (2k+1) for the atan series (k = 1..25) and 1 / (2k+1) for the
/// log series (k = 1..30), worked out by the compiler: the same quotients
/// the loops below always took.
struct odd_reciprocals {
  constexpr odd_reciprocals() {
    for (int k = 1; k <= 30; ++k) {
      plain[k] = 1.0 / (2 * k + 1);
      alternating[k] = (k % 2 == 1 ? -1.0 : 1.0) / (2 * k + 1);
    }
  }
  double plain[31] = {};
  double alternating[31] = {};
};
constexpr odd_reciprocals RECIPROCALS;

/// sin and cos of |r| <= pi/4 by their Taylor series, to r^23 and r^22
/// (what is left is below 1e-20 of the result): sin r = r + r z q with
/// q the sum over k >= 1 of (-1)^k z^(k-1) / (2k+1)!, and cos r = 1 + z q
/// with (2k)! in place of (2k+1)!; z = r^2.
double taylor_tail(double z, const double (&c)[12]) {
  double q = 0;
  for (int k = 11; k >= 1; --k) q = c[k] + z * q;
  return q;
}

double sin_small(double r) { return r + r * (r * r) * taylor_tail(r * r, COEFFICIENTS.sine); }

double cos_small(double r) { return 1.0 + (r * r) * taylor_tail(r * r, COEFFICIENTS.cosine); }

/// x reduced to r in [-pi/4, pi/4] with x = n pi/2 + r; returns n mod 4.
int reduce(double x, double& r) {
  const double n = std::floor(x * (2 / PI) + 0.5);
  r = ((x - n * PIO2_1) - n * PIO2_2) - n * PIO2_3;
  // n mod 4 by whole numbers while n is one exactly (the usual case).
  const long long k = std::fabs(n) < 4503599627370496.0  // 2^52
                          ? static_cast<long long>(n) % 4
                          : static_cast<long long>(std::fmod(n, 4.0));
  return static_cast<int>((k + 4) % 4);
}

/// sin and cos of n pi/2 + r from sin r and cos r, n mod 4 = `quadrant`.
void turned(int quadrant, double sine, double cosine, double& s, double& c) {
  switch (quadrant) {
    case 0: s = sine; c = cosine; return;
    case 1: s = cosine; c = -sine; return;
    case 2: s = -sine; c = -cosine; return;
    default: s = -cosine; c = sine; return;
  }
}

/// x = k ln 2 + r, |r| <= ln 2 / 2: r, and k in `k`.
double ln2_reduced(double x, double& k) {
  k = std::floor(x / (LN2_HI + LN2_LO) + 0.5);
  return (x - k * LN2_HI) - k * LN2_LO;
}

/// 10^|whole| of a whole number: exact up to 10^22 (a few roundings
/// beyond).
double power_of_ten(double whole) {
  double power = 1;
  int left = static_cast<int>(std::fabs(whole));
  while (left > 22) {
    power *= 1e22;
    left -= 22;
  }
  double exact = 1;
  for (int i = 0; i < left; ++i) exact *= 10;
  return power * exact;
}

/// atan of 0 <= x <= 1 by two halvings, atan x = 2 atan(x / (1 + sqrt(1 + x^2))),
/// and the Taylor series on what is left (below 0.2).
double atan_unit(double x) {
  double y = x;
  for (int i = 0; i < 2; ++i) y = y / (1 + std::sqrt(1 + y * y));
  const double z = y * y;
  // atan y = y + y z s, s = sum over k >= 1 of (-1)^k z^(k-1) / (2k+1).
  double series = 0;
  for (int k = 25; k >= 1; --k) series = RECIPROCALS.alternating[k] + z * series;
  return 4 * (y + y * z * series);
}

/// The natural logarithm of a finite x > 0: x = m 2^e with m in
/// [sqrt(1/2), sqrt(2)), log m = 2 atanh((m - 1) / (m + 1)) by its series.
double log_positive(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  const double t = (m - 1) / (m + 1);
  const double z = t * t;
  double series = 0;
  for (int k = 30; k >= 1; --k) series = RECIPROCALS.plain[k] + z * series;
  const double log_m = 2 * (t + t * z * series);
  return e * LN2_HI + (e * LN2_LO + log_m);
}

/// e^x for finite x: x = k ln 2 + r, |r| <= ln2 / 2, e^r by its series.
double exp_finite(double x) {
  if (x > 709.8) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0;
  double k;
  const double r = ln2_reduced(x, k);
  double series = 0;
  for (int n = 24; n >= 1; --n) series = 1 + r * series / n;
  return std::ldexp(series, static_cast<int>(k));
}

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return NAN_VALUE;
  double r;
  switch (reduce(x, r)) {
    case 0: return sin_small(r);
    case 1: return cos_small(r);
    case 2: return -sin_small(r);
    default: return -cos_small(r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return NAN_VALUE;
  double r;
  switch (reduce(x, r)) {
    case 0: return cos_small(r);
    case 1: return -sin_small(r);
    case 2: return -cos_small(r);
    default: return sin_small(r);
  }
}

void sincos(double x, double& s, double& c) {
  if (!std::isfinite(x)) {
    s = c = NAN_VALUE;
    return;
  }
  double r;
  const int quadrant = reduce(x, r);
  turned(quadrant, sin_small(r), cos_small(r), s, c);
}

double tan(double x) {
  if (!std::isfinite(x)) return NAN_VALUE;
  double r;
  const int n = reduce(x, r);
  const double s = sin_small(r), c = cos_small(r);
  return n % 2 == 0 ? s / c : -c / s;
}

double atan(double x) {
  if (std::isnan(x)) return x;
  const double a = std::fabs(x);
  double result;
  if (a <= 1) {
    result = atan_unit(a);
  } else if (std::isinf(a)) {
    result = PI / 2;
  } else {
    result = PI / 2 - atan_unit(1 / a);
  }
  return x < 0 ? -result : result;
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return NAN_VALUE;
  if (x == 0 && y == 0) return std::signbit(x) ? (std::signbit(y) ? -PI : PI) : y;
  if (x == 0) return y > 0 ? PI / 2 : -PI / 2;
  if (std::isinf(x) && std::isinf(y)) {
    const double q = x > 0 ? PI / 4 : 3 * PI / 4;
    return y > 0 ? q : -q;
  }
  const double t = atan(y / x);
  if (x > 0) return t;
  return std::signbit(y) ? t - PI : t + PI;
}

double log10(double x) {
  if (std::isnan(x) || x < 0) return NAN_VALUE;
  if (x == 0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  return log_positive(x) / LN10;
}

double exp10(double x) {
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return x > 0 ? x : 0;
  if (x > 309) return std::numeric_limits<double>::infinity();
  if (x < -330) return 0;
  // 10^x = 10^n 10^f with n whole and 0 <= f < 1: e^(f ln 10) is close to
  // exact, and 10^n is exact up to 10^22 (a few roundings beyond).
  const double n = std::floor(x);
  const double f = x - n;  // exact
  const double power = power_of_ten(n);
  const double fraction = f == 0 ? 1 : exp_finite(f * LN10);
  return n >= 0 ? fraction * power : fraction / power;
}

namespace {

/// How many values the _many functions work out side by side.
constexpr int SIDE_BY_SIDE = 8;

/// The sines and cosines of x[0..count), count at most SIDE_BY_SIDE, all
/// finite: sincos's steps for each, the series of all taken together.
void finite_sincos(const double* x, double* s, double* c, int count) {
  double r[SIDE_BY_SIDE], z[SIDE_BY_SIDE], qs[SIDE_BY_SIDE], qc[SIDE_BY_SIDE];
  int quadrant[SIDE_BY_SIDE];
  for (int j = 0; j < count; ++j) {
    quadrant[j] = reduce(x[j], r[j]);
    z[j] = r[j] * r[j];
    qs[j] = qc[j] = 0;
  }
  // taylor_tail of both series for each value.
  for (int k = 11; k >= 1; --k) {
    for (int j = 0; j < count; ++j) {
      qs[j] = COEFFICIENTS.sine[k] + z[j] * qs[j];
      qc[j] = COEFFICIENTS.cosine[k] + z[j] * qc[j];
    }
  }
  for (int j = 0; j < count; ++j) {
    const double sine = r[j] + r[j] * z[j] * qs[j];  // sin_small
    const double cosine = 1.0 + z[j] * qc[j];        // cos_small
    turned(quadrant[j], sine, cosine, s[j], c[j]);
  }
}

}  // namespace

// The web page's build takes the values one at a time: its first report
// runs before the engine has optimized the code, where the plain calls are
// the quicker.
#if defined(__EMSCRIPTEN__)
constexpr bool ONE_AT_A_TIME = true;
#else
constexpr bool ONE_AT_A_TIME = false;
#endif

void sincos_many(const double* x, double* s, double* c, int n) {
  if (ONE_AT_A_TIME) {
    for (int i = 0; i < n; ++i) sincos(x[i], s[i], c[i]);
    return;
  }
  for (int i = 0; i < n; i += SIDE_BY_SIDE) {
    const int count = n - i < SIDE_BY_SIDE ? n - i : SIDE_BY_SIDE;
    bool finite = true;
    for (int j = 0; j < count; ++j) finite = finite && std::isfinite(x[i + j]);
    if (finite) {
      finite_sincos(x + i, s + i, c + i, count);
    } else {
      for (int j = 0; j < count; ++j) sincos(x[i + j], s[i + j], c[i + j]);
    }
  }
}

void tan_many(const double* x, double* out, int n) {
  if (ONE_AT_A_TIME) {
    for (int i = 0; i < n; ++i) out[i] = tan(x[i]);
    return;
  }
  // tan's sine over its cosine of the reduced argument, turned by the
  // quadrant, is the quotient of sincos's two: the quadrant only swaps
  // them and changes signs, which a quotient keeps to the bit.
  for (int i = 0; i < n; i += SIDE_BY_SIDE) {
    const int count = n - i < SIDE_BY_SIDE ? n - i : SIDE_BY_SIDE;
    double s[SIDE_BY_SIDE], c[SIDE_BY_SIDE];
    sincos_many(x + i, s, c, count);
    for (int j = 0; j < count; ++j) out[i + j] = s[j] / c[j];
  }
}

void exp10_many(const double* x, double* out, int n) {
  if (ONE_AT_A_TIME) {
    for (int i = 0; i < n; ++i) out[i] = exp10(x[i]);
    return;
  }
  for (int i = 0; i < n; i += SIDE_BY_SIDE) {
    const int count = n - i < SIDE_BY_SIDE ? n - i : SIDE_BY_SIDE;
    // exp10's steps for each value whose fraction takes exp_finite's
    // series (the others as exp10 gives them), the series taken together.
    double power[SIDE_BY_SIDE] = {}, r[SIDE_BY_SIDE] = {}, series[SIDE_BY_SIDE] = {};
    double k[SIDE_BY_SIDE] = {};
    bool series_of[SIDE_BY_SIDE] = {}, above[SIDE_BY_SIDE] = {};
    for (int j = 0; j < count; ++j) {
      const double v = x[i + j];
      series_of[j] = false;
      if (!std::isfinite(v) || v > 309 || v < -330) {
        out[i + j] = exp10(v);
        continue;
      }
      const double whole = std::floor(v);
      const double f = v - whole;
      power[j] = power_of_ten(whole);
      above[j] = whole >= 0;
      if (f == 0) {
        out[i + j] = above[j] ? 1 * power[j] : 1 / power[j];
        continue;
      }
      // exp_finite(f ln 10): its argument lies in (0, 2.31), inside its
      // range.
      r[j] = ln2_reduced(f * LN10, k[j]);
      series_of[j] = true;
    }
    for (int m = 24; m >= 1; --m) {
      for (int j = 0; j < count; ++j) series[j] = 1 + r[j] * series[j] / m;
    }
    for (int j = 0; j < count; ++j) {
      if (!series_of[j]) continue;
      const double fraction = std::ldexp(series[j], static_cast<int>(k[j]));
      out[i + j] = above[j] ? fraction * power[j] : fraction / power[j];
    }
  }
}

void atan2_many(const double* y, const double* x, double* out, int n) {
  if (ONE_AT_A_TIME) {
    for (int i = 0; i < n; ++i) out[i] = atan2(y[i], x[i]);
    return;
  }
  for (int i = 0; i < n; i += SIDE_BY_SIDE) {
    const int count = n - i < SIDE_BY_SIDE ? n - i : SIDE_BY_SIDE;
    // atan2's steps for each pair whose quotient is finite and not 0 (the
    // others as atan2 gives them): atan of the quotient by atan_unit of
    // its magnitude or of its reciprocal, the halvings and the series of
    // all taken together.
    double u[SIDE_BY_SIDE] = {}, z[SIDE_BY_SIDE] = {}, series[SIDE_BY_SIDE] = {};
    bool series_of[SIDE_BY_SIDE] = {}, outside[SIDE_BY_SIDE] = {};
    for (int j = 0; j < count; ++j) {
      const double a = y[i + j], b = x[i + j];
      series_of[j] = false;
      if (std::isnan(a) || std::isnan(b) || b == 0 || std::isinf(a) || std::isinf(b)) {
        out[i + j] = atan2(a, b);
        continue;
      }
      const double magnitude = std::fabs(a / b);
      if (std::isinf(magnitude) || std::isnan(magnitude)) {
        out[i + j] = atan2(a, b);
        continue;
      }
      outside[j] = !(magnitude <= 1);
      u[j] = outside[j] ? 1 / magnitude : magnitude;
      series_of[j] = true;
    }
    for (int h = 0; h < 2; ++h) {
      for (int j = 0; j < count; ++j) u[j] = u[j] / (1 + std::sqrt(1 + u[j] * u[j]));
    }
    for (int j = 0; j < count; ++j) z[j] = u[j] * u[j];
    for (int k = 25; k >= 1; --k) {
      for (int j = 0; j < count; ++j) series[j] = RECIPROCALS.alternating[k] + z[j] * series[j];
    }
    for (int j = 0; j < count; ++j) {
      if (!series_of[j]) continue;
      const double unit = 4 * (u[j] + u[j] * z[j] * series[j]);
      const double magnitude = outside[j] ? PI / 2 - unit : unit;
      const double a = y[i + j], b = x[i + j];
      const double t = a / b < 0 ? -magnitude : magnitude;
      out[i + j] = b > 0 ? t : (std::signbit(a) ? t - PI : t + PI);
    }
  }
}

double hypot(double x, double y) {
  const double a = std::fabs(x), b = std::fabs(y);
  if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
  if (std::isnan(a) || std::isnan(b)) return NAN_VALUE;
  const double big = a > b ? a : b, small = a > b ? b : a;
  if (big == 0) return 0;
  const double q = small / big;
  return big * std::sqrt(1 + q * q);
}

}  // namespace core_math

#endif  // PARABEFF_PORTABLE_MATH
