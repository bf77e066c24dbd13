// How numbers and points are written into an EPS file.
#ifndef PARABEFF_PLOT_EPS_PRIMITIVES_H_
#define PARABEFF_PLOT_EPS_PRIMITIVES_H_

#include <fstream>
#include <ostream>
#include <string>

/// A drawing position, millimetres of the current PostScript user space.
struct plot_point {
  double x;
  double y;
};

/// A real number for an EPS file. Written in general notation (C's %g) with
/// the stream's precision as its N significant digits; a stream opened anew
/// has N = 6. A value that is not finite is written as 0, so the file never
/// holds a non-number.
struct eps_real {
  double value;
};
std::ostream& operator<<(std::ostream& out, eps_real number);

/// Sets N, the significant digits of the eps_real numbers that follow.
void set_digits(std::ostream& out, int digits);

/// Largest coordinate written, millimetres: far off any page, yet within
/// what a PostScript interpreter can scale without overflow. A point beyond
/// it (only from absurd pattern data) is drawn at this distance instead.
constexpr double MAX_COORDINATE = 1e30;

/// Writes "x mm y mm moveto" (no line end) with the N in force.
std::ostream& mm_moveto(std::ostream& out, plot_point point);
/// Writes "x mm y mm lineto" (no line end) with the N in force.
std::ostream& mm_lineto(std::ostream& out, plot_point point);

/// Writes the five point lines of a `width` by `height` rectangle from the
/// origin: a moveto (0, 0) and linetos round to (0, 0) again.
void mm_rectangle(std::ostream& out, double width, double height);

/// Opens `file_name` for appending (creating it if missing), with N = 6.
/// A file that does not open leaves the stream failed: writes are lost.
std::ofstream open_for_append(const std::string& file_name);

/// Closes a page stream that a graph operation wrote and records, in
/// `page_error`, the system's error number of its first failed write (the
/// first failure of the page is kept; 0 means none so far).
void close_page(std::ofstream& out, int& page_error);

/// Rounds a value computed in double precision to single precision, once:
/// the plot geometry is held in single precision. Beyond the single range
/// the result is infinite, as the hardware gives it.
float single(double value);

#endif  // PARABEFF_PLOT_EPS_PRIMITIVES_H_
