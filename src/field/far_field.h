// A feed's far field over every direction: both components, with their
// phases, on a grid of theta and phi.
#ifndef PARABEFF_FIELD_FAR_FIELD_H_
#define PARABEFF_FIELD_FAR_FIELD_H_

#include <complex>
#include <string>
#include <vector>

#include "base/failure.h"

/// One direction of a field as a file gives it: theta and phi in degrees
/// (theta from -180 to 360: a negative theta or one past 180 is the
/// direction (|theta| or 360 - theta, phi + 180), its components turned
/// over, as polar cuts are written), the components along theta^ and phi^,
/// and the line it was read from.
struct field_sample {
  double theta = 0, phi = 0;
  std::complex<double> e_theta, e_phi;
  int line = 0;
};

/// The largest grid taken: theta in steps of 0.1 degree, phi in steps of
/// 0.1 degree, a million directions (32 MB of fields).
constexpr int MOST_FIELD_THETAS = 1801;
constexpr int MOST_FIELD_PHIS = 3600;
constexpr long MOST_FIELD_POINTS = 1000000;

/// A far field on the grid theta = i * theta_step (i = 0 .. thetas - 1,
/// from the axis to at least 90 degrees) and phi = phi_first + k * phi_step
/// (k = 0 .. phis - 1, the whole circle: phis * phi_step = 360), degrees.
/// The phases are those of a time factor e^(j omega t) (NEC-2's): a source
/// moved by s radiates e^(+j k s.r^) more. Beyond the grid's last theta the
/// field is taken as 0.
struct far_field {
  double mhz = 0;            ///< 0 when the file does not say
  std::string source;        ///< the file (and block) it came from
  int thetas = 0, phis = 0;
  double theta_step = 0, phi_step = 0, phi_first = 0;
  std::vector<std::complex<double>> e_theta, e_phi;  ///< [i * phis + k]

  double theta_last() const { return (thetas - 1) * theta_step; }
};

/// Both components at one direction.
struct field_value {
  std::complex<double> e_theta, e_phi;
};

/// The grid of `samples` (in any order) from the file `name`: every theta
/// of an even step from 0 to the last (at least 90, at most 180) with every
/// phi of an even step round the whole circle; a direction given twice
/// keeps its first values. A bad_input failure naming `name`, the line and
/// what is wrong: no samples, a theta outside -180..360, thetas not in even
/// steps from 0, phis not in even steps that close the circle, a direction
/// of the grid missing, a grid larger than the limits above, a field that
/// is zero everywhere or not a finite number.
result<far_field> field_from_samples(std::vector<field_sample> samples, const std::string& name);

/// The field at `theta`, `phi` (radians, any values): Lagrange's cubic
/// through the four nearest grid points in theta (continued across the
/// axis, and across 180 degrees, as the directions there are) and in phi
/// (periodic), one after the other (Abramowitz and Stegun, Handbook of
/// Mathematical Functions, 25.2.13): exact for cubics, within (h^4 / 128)
/// max |f''''| of a smooth field for a step h; 0 beyond the last theta of a
/// grid that stops short of 180.
field_value field_at(const far_field& field, double theta, double phi);

/// The same field of a feed turned about its axis so that what lay at
/// phi = `degrees` lies at phi = 0 (a feed polarized along y made one
/// polarized along x).
far_field turned_about_axis(far_field field, double degrees);

/// The field of a feed that looks along -z, in the frame of one that looks
/// along +z (turned by 180 degrees about x: theta to 180 - theta, phi to
/// -phi); a bad_input failure when the grid stops short of 180.
result<far_field> facing_plus_z(const far_field& field);

/// The power of the field over the sphere, int (|E_theta|^2 + |E_phi|^2)
/// dOmega, by Gauss-Legendre's rule of 4 points in each step of the grid's
/// theta and the trapezoid rule (exact for the periodic interpolant's
/// harmonics below 4 phis) in 4 steps to each of its phi steps.
double sphere_power(const far_field& field);

#endif  // PARABEFF_FIELD_FAR_FIELD_H_
