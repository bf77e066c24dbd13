// Cubic spline through a table of points, and its evaluation.
#ifndef PARABEFF_PATTERN_SPLINE_H_
#define PARABEFF_PATTERN_SPLINE_H_

/// Fills y2[0..n] with the second derivatives of the cubic spline through
/// (x[i], y[i]), i = 0..n, whose end slopes are those of the end intervals.
/// n is the last index: 1 <= n <= 180, x strictly increasing. No checks.
/// Method: the tridiagonal system of the spline's continuity conditions
/// solved by one sweep of forward elimination and back substitution (Press,
/// Teukolsky, Vetterling and Flannery, Numerical Recipes, "Cubic Spline
/// Interpolation"); exact for a straight line, fourth order inside the
/// table for smooth data (the tests check it against a spline worked out
/// by hand on unequal intervals).
void spline(const double x[], const double y[], int n, double y2[]);

/// Sets `result` to the spline's value at `v`, from the tables `spline` was
/// given and the y2 it produced; beyond the table the end interval's cubic is
/// carried on, and returns true. A zero-width bracket (two equal abscissae)
/// gives y[lo], the value at the bracket's lower end, and returns false: the
/// caller reports "Bad xa input to routine splint" and goes on.
bool splint(const double x[], const double y[], const double y2[], int n,
            double v, double& result);

#endif  // PARABEFF_PATTERN_SPLINE_H_
