// Bessel functions of the first kind, of our own: plain arithmetic, so that
// every build (and the web page) gives the same bits.
#ifndef PARABEFF_ANALYSIS_BESSEL_H_
#define PARABEFF_ANALYSIS_BESSEL_H_

/// J0(x) and J1(x) of one argument.
struct bessel_pair {
  double j0 = 1;
  double j1 = 0;
};

/// J0 and J1 at `x` (0 or more): below 25 by Miller's backward recurrence
/// J(k-1) = (2k/x) J(k) - J(k+1) from an order well above x, scaled by J0 +
/// 2 (J2 + J4 + ...) = 1 (Abramowitz and Stegun, Handbook of Mathematical
/// Functions, 9.12), to about 1e-14; from 25 on by Hankel's asymptotic
/// expansion (9.2.5, 9.2.9-10), to about 1e-15 of the envelope sqrt(2 /
/// (pi x)) (the tests check both, the large arguments to 20000, where the
/// recurrence had lost five digits). J2 = 2 J1 / x - J0.
bessel_pair bessel_j01(double x);

/// The same for four arguments at once, `x[0..3]` (each as bessel_j01
/// takes it), into `out[0..3]`: one recurrence from the order the largest
/// needs, the four carried side by side, so that they overlap in time.
/// Each value agrees with bessel_j01's to about 1e-14.
void bessel_j01_4(const double* x, bessel_pair* out);

#endif  // PARABEFF_ANALYSIS_BESSEL_H_
