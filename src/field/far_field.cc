/*
 * Turns loose samples of a feed's complex far field into an even grid of theta and phi, and works
 * on that grid. field_from_samples folds, checks and stores the samples, one row of phis per
 * theta, so the point of theta i and phi k sits at i * phis + k. field_at reads the grid at any
 * direction with cubics, first in phi along four theta lines and then across them; sphere_power
 * integrates the same interpolant. These readers check neither size nor holes: they rely on the
 * four thetas, four phis and full grid that field_from_samples insists on. Grid angles are in
 * degrees, while field_at takes radians.
 */
#include "field/far_field.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "pattern/core_math.h"
#include "pattern/grid.h"

namespace {

using complex = std::complex<double>;
constexpr double RADIAN = PI / 180;
/// Angles closer than this (degrees) are the same grid angle.
constexpr double SAME_ANGLE = 1e-6;

failure refused(const std::string& name, int line, const std::string& what) {
  failure why = make_failure(failure_code::bad_input, what, name);
  why.line = line;
  return why;
}

// Ten significant digits hide the rounding left by key * SAME_ANGLE, and always fit the buffer.
std::string degrees_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

/// An angle as the key of a grid line: a multiple of SAME_ANGLE.
long long key_of(double degrees) { return std::llround(degrees / SAME_ANGLE); }

/// The weights of Lagrange's cubic through the nodes n0 .. n0 + 3 at u.
void lagrange_weights(double u, int n0, double (&w)[4]) {
  // The weights sum to 1, and at a node that node's weight is 1 and the others 0, so grid values
  // come back unchanged. Halfway between the middle nodes, u = n0 + 1.5, they are -0.0625, 0.5625,
  // 0.5625 and -0.0625.
  const double t0 = u - n0, t1 = t0 - 1, t2 = t0 - 2, t3 = t0 - 3;
  w[0] = -t1 * t2 * t3 / 6;
  w[1] = t0 * t2 * t3 / 2;
  w[2] = -t0 * t1 * t3 / 2;
  w[3] = t0 * t1 * t2 / 6;
}

/// Where a phi falls on the grid: the first of its four nodes and their
/// weights.
struct phi_stencil {
  int k0 = 0;  ///< the first node (may be -1 or up to phis - 3; taken mod phis)
  double w[4] = {};
};

// Works in cuts counted from phi_first, wrapped to one turn, so phi may be negative or beyond 360.
// With 36 cuts from 0, phi 365 gives v = 0.5 and the nodes -1 to 2, that is 350, 0, 10 and 20
// degrees.
phi_stencil stencil_at(const far_field& f, double phi_degrees) {
  double v = std::fmod((phi_degrees - f.phi_first) / f.phi_step, static_cast<double>(f.phis));
  if (v < 0) v += f.phis;
  // Adding phis to a tiny negative v can round to phis itself; the cap keeps k on the last cut,
  // and the weights still come out right.
  const int k = std::min(static_cast<int>(v), f.phis - 1);
  phi_stencil s;
  s.k0 = k - 1;
  lagrange_weights(v, k - 1, s.w);
  return s;
}

/// Both components along the grid's theta line `i` (0 .. thetas - 1) at
/// the phi of `s`.
void along_line(const far_field& f, int i, const phi_stencil& s, complex& et, complex& ep) {
  const size_t row = static_cast<size_t>(i) * f.phis;
  et = ep = 0;
  for (int m = 0; m < 4; ++m) {
    // k0 + m lies between -1 and phis + 1, so a single step of phis brings it back into the row.
    int kk = s.k0 + m;
    if (kk < 0) kk += f.phis;
    if (kk >= f.phis) kk -= f.phis;
    et += s.w[m] * f.e_theta[row + kk];
    ep += s.w[m] * f.e_phi[row + kk];
  }
}

/// Both components interpolated in phi along the grid's theta line `i`
/// (any integer: lines past the axis or past 180 are the lines of the
/// other side, their components turned over), with the stencils of phi
/// (`here`) and of phi + 180 (`opposite`).
void along_phi(const far_field& f, int i, const phi_stencil& here, const phi_stencil& opposite,
               complex& et, complex& ep) {
  const int last = f.thetas - 1;
  if (i >= 0 && i <= last) {
    along_line(f, i, here, et, ep);
    return;
  }
  along_line(f, i < 0 ? -i : 2 * last - i, opposite, et, ep);
  et = -et;
  ep = -ep;
}

bool reaches_180(const far_field& f) { return std::fabs(f.theta_last() - 180) < SAME_ANGLE; }

/// 4-point Gauss-Legendre nodes and weights on [0, 1].
constexpr double GL4_NODE[4] = {0.06943184420297371, 0.33000947820757187, 0.66999052179242813,
                                0.93056815579702629};
// The weights sum to 1, so a weighted sum still has to be multiplied by the width of its interval.
constexpr double GL4_WEIGHT[4] = {0.17392742256872693, 0.32607257743127307, 0.32607257743127307,
                                  0.17392742256872693};

}  // namespace

// Takes the samples by value because it folds them in place. They may come in any order; of two
// for the same direction the first is kept.
result<far_field> field_from_samples(std::vector<field_sample> samples, const std::string& name) {
  if (samples.empty()) return refused(name, 0, "holds no field directions");
  // Every direction onto theta 0..180, phi 0..360.
  for (field_sample& s : samples) {
    // Written as a negated range so that a NaN theta, which fails every comparison, is refused
    // too.
    if (!(s.theta >= -180 - SAME_ANGLE && s.theta <= 360 + SAME_ANGLE) || !std::isfinite(s.phi)) {
      return refused(name, s.line, "theta " + degrees_text(s.theta) +
                                       " lies outside -180 to 360 degrees");
    }
    // This has to be caught here: std::max further down would pass over a NaN, and the field would
    // be accepted.
    if (!std::isfinite(s.e_theta.real()) || !std::isfinite(s.e_theta.imag()) ||
        !std::isfinite(s.e_phi.real()) || !std::isfinite(s.e_phi.imag())) {
      return refused(name, s.line, "a field that is not a finite number");
    }
    // Theta -30 at phi 0 is the direction theta 30 at phi 180, where both unit vectors are
    // reversed, so both components change sign. The branch below does the same past 180: theta 200
    // at phi 90 becomes 160 at 270. Angles within SAME_ANGLE of the ends are only clamped.
    if (s.theta < -SAME_ANGLE) {
      s.theta = -s.theta;
      s.phi += 180;
      s.e_theta = -s.e_theta;
      s.e_phi = -s.e_phi;
    } else if (s.theta > 180 + SAME_ANGLE) {
      s.theta = 360 - s.theta;
      s.phi += 180;
      s.e_theta = -s.e_theta;
      s.e_phi = -s.e_phi;
    }
    s.theta = std::max(0.0, std::min(180.0, s.theta));
    s.phi = std::fmod(s.phi, 360.0);
    if (s.phi < 0) s.phi += 360;
    // Without this, a phi a hair under 360 would make a grid line of its own beside the one at 0.
    if (s.phi > 360 - SAME_ANGLE) s.phi = 0;
  }
  // The lines of the grid.
  std::map<long long, int> theta_line, phi_line;  // key -> first line
  for (const field_sample& s : samples) {
    theta_line.emplace(key_of(s.theta), s.line);
    phi_line.emplace(key_of(s.phi), s.line);
  }
  // Tested before the grid is allocated, since few samples can span a huge one: 1500 scattered
  // directions could ask for 1500 by 1500 points.
  if (theta_line.size() > static_cast<size_t>(MOST_FIELD_THETAS) ||
      phi_line.size() > static_cast<size_t>(MOST_FIELD_PHIS) ||
      static_cast<double>(theta_line.size()) * static_cast<double>(phi_line.size()) >
          static_cast<double>(MOST_FIELD_POINTS)) {
    return refused(name, 0, "a grid of " + std::to_string(theta_line.size()) + " thetas by " +
                                std::to_string(phi_line.size()) +
                                " phis: at most 1801 thetas, 3600 phis and a million directions");
  }
  far_field f;
  f.source = name;
  f.thetas = static_cast<int>(theta_line.size());
  f.phis = static_cast<int>(phi_line.size());
  if (theta_line.begin()->first != 0) {
    return refused(name, theta_line.begin()->second,
                   "the thetas start at " + degrees_text(theta_line.begin()->first * SAME_ANGLE) +
                       ": they must start at 0 (the feed's axis)");
  }
  if (f.thetas < 4) return refused(name, 0, "fewer than 4 thetas: a field needs at least 4");
  // The first gap sets the step and every later line must fall on a multiple of it, so a missing
  // theta shows at the next one: 0, 10, 30 is refused at 30.
  f.theta_step = std::next(theta_line.begin())->first * SAME_ANGLE;
  {
    int i = 0;
    for (const auto& [key, line] : theta_line) {
      if (std::fabs(key * SAME_ANGLE - i * f.theta_step) > 1e-4) {
        return refused(name, line, "theta " + degrees_text(key * SAME_ANGLE) +
                                       " breaks the even steps of " +
                                       degrees_text(f.theta_step) + " degrees from 0");
      }
      ++i;
    }
  }
  if (f.theta_last() < 90 - 1e-4) {
    return refused(name, 0, "the thetas end at " + degrees_text(f.theta_last()) +
                                ": the field must reach at least 90 degrees off the axis");
  }
  if (f.phis < 4) {
    return refused(name, phi_line.begin()->second,
                   std::to_string(f.phis) + " phi cut(s): the phis must go round the whole "
                                            "circle in even steps, at least 4 of them");
  }
  f.phi_first = phi_line.begin()->first * SAME_ANGLE;
  // The step comes from the count, not from a gap, so cuts that cover only part of the circle
  // fail: 0, 10, 20, 30 would need steps of 90 and are refused at 10.
  f.phi_step = 360.0 / f.phis;
  {
    int k = 0;
    for (const auto& [key, line] : phi_line) {
      if (std::fabs(key * SAME_ANGLE - (f.phi_first + k * f.phi_step)) > 1e-4) {
        return refused(name, line, "the phi cuts do not go round the whole circle in even steps: "
                                   "phi " + degrees_text(key * SAME_ANGLE) + " where " +
                                   std::to_string(f.phis) + " cuts need steps of " +
                                   degrees_text(f.phi_step) + " degrees");
      }
      ++k;
    }
  }
  const size_t points = static_cast<size_t>(f.thetas) * f.phis;
  std::vector<char> have(points, 0);
  f.e_theta.assign(points, 0);
  f.e_phi.assign(points, 0);
  const double big_theta = f.theta_step, big_phi = f.phi_step;
  for (const field_sample& s : samples) {
    // Rounding finds the right line because the checks above hold each angle to about 1e-4 degrees
    // of its place, far less than half of the smallest step the size limits allow.
    const int i = static_cast<int>(std::lround(s.theta / big_theta));
    int k = static_cast<int>(std::lround((s.phi - f.phi_first) / big_phi)) % f.phis;
    if (k < 0) k += f.phis;
    const size_t at = static_cast<size_t>(i) * f.phis + k;
    if (have[at]) continue;
    have[at] = 1;
    f.e_theta[at] = s.e_theta;
    f.e_phi[at] = s.e_phi;
  }
  // The axis (and the back, for a grid that reaches it) is one direction:
  // a field given there at one phi gives it at every other.
  for (const int i : {0, f.thetas - 1}) {
    const bool back = i != 0;
    if (back && std::fabs(f.theta_last() - 180) > 1e-4) continue;
    const size_t row = static_cast<size_t>(i) * f.phis;
    int given = -1;
    for (int k = 0; k < f.phis && given < 0; ++k) {
      if (have[row + k]) given = k;
    }
    if (given < 0) continue;
    const double p0 = (f.phi_first + given * f.phi_step) * RADIAN;
    // On the axis theta^ points along (cos p, sin p), at the back along the opposite.
    const double s = back ? -1 : 1;
    const complex et = f.e_theta[row + given], ep = f.e_phi[row + given];
    // x and y components: E = E_theta theta^ + E_phi phi^, theta^ = s (cos p, sin p).
    const complex ex = s * et * core_math::cos(p0) - ep * core_math::sin(p0);
    const complex ey = s * et * core_math::sin(p0) + ep * core_math::cos(p0);
    // Projects the one x-y vector onto each missing phi. On the axis, E_theta = 1 given at phi 0
    // becomes E_theta = 0 and E_phi = -1 at phi 90. Values that were given stay as they are.
    for (int k = 0; k < f.phis; ++k) {
      if (have[row + k]) continue;
      const double p = (f.phi_first + k * f.phi_step) * RADIAN;
      f.e_theta[row + k] = s * (ex * core_math::cos(p) + ey * core_math::sin(p));
      f.e_phi[row + k] = -ex * core_math::sin(p) + ey * core_math::cos(p);
      have[row + k] = 1;
    }
  }
  // Where each direction was read, for the message of a hole.
  std::vector<int> line_of(points, 0);
  for (const field_sample& s : samples) {
    const int i = static_cast<int>(std::lround(s.theta / big_theta));
    int k = static_cast<int>(std::lround((s.phi - f.phi_first) / big_phi)) % f.phis;
    if (k < 0) k += f.phis;
    int& line = line_of[static_cast<size_t>(i) * f.phis + k];
    if (!line) line = s.line;
  }
  double largest = 0;
  for (size_t at = 0; at < points; ++at) {
    if (!have[at]) {
      const int i = static_cast<int>(at / f.phis), k = static_cast<int>(at % f.phis);
      // The line just before the hole: of its neighbour one theta down or
      // one phi down, whichever the file gave later.
      const int line = std::max(i > 0 ? line_of[at - f.phis] : 0, k > 0 ? line_of[at - 1] : 0);
      return refused(name, line, "the grid has a hole: no field at theta " +
                                     degrees_text(i * f.theta_step) + ", phi " +
                                     degrees_text(f.phi_first + k * f.phi_step) +
                                     " (every theta needs every phi)");
    }
    largest = std::max(largest, std::norm(f.e_theta[at]) + std::norm(f.e_phi[at]));
  }
  if (!(largest > 0) || !std::isfinite(largest)) {
    return refused(name, 0, "the field is zero in every direction");
  }
  return f;
}

// Theta and phi are in radians and may have any size. Beyond the last theta of a grid that stops
// short of 180, the result is an empty field_value.
field_value field_at(const far_field& f, double theta, double phi) {
  // The direction with theta in 0..pi.
  double sign = 1;
  theta = std::fmod(theta, 2 * PI);
  if (theta < 0) theta += 2 * PI;
  if (theta > PI) {
    theta = 2 * PI - theta;
    phi += PI;
    sign = -1;
  }
  const double degrees = theta / RADIAN, phi_degrees = phi / RADIAN;
  const int last = f.thetas - 1;
  const bool whole = reaches_180(f);
  const double u = degrees / f.theta_step;
  // The slack of 1e-9 of a step keeps the last line itself from being lost to rounding.
  if (!whole && u > last + 1e-9) return {};
  // At the last line u equals last; the cap places it at the end of the last interval instead of
  // in one past it.
  const int i = std::min(static_cast<int>(u), last - 1);
  int n0 = i - 1;
  if (!whole && n0 + 3 > last) n0 = last - 3;
  double w[4];
  lagrange_weights(u, n0, w);
  const phi_stencil here = stencil_at(f, phi_degrees);
  phi_stencil opposite;
  if (n0 < 0 || n0 + 3 > last) opposite = stencil_at(f, phi_degrees + 180);
  field_value out;
  for (int m = 0; m < 4; ++m) {
    complex et, ep;
    along_phi(f, n0 + m, here, opposite, et, ep);
    out.e_theta += w[m] * et;
    out.e_phi += w[m] * ep;
  }
  out.e_theta *= sign;
  out.e_phi *= sign;
  return out;
}

// Only the origin of the cuts moves, no sample does: after 90 degrees, phi 0 reads what was at phi
// 90. phi_first may leave 0 to 360, which stencil_at's wrap allows for.
far_field turned_about_axis(far_field field, double degrees) {
  field.phi_first -= degrees;
  return field;
}

result<far_field> facing_plus_z(const far_field& field) {
  if (!reaches_180(field)) {
    return refused(field.source, 0,
                   "the field ends at theta " + degrees_text(field.theta_last()) +
                       ": a feed that looks along -z needs it to reach 180 degrees");
  }
  far_field out = field;
  const int last = field.thetas - 1, n = field.phis;
  for (int i = 0; i <= last; ++i) {
    for (int k = 0; k < n; ++k) {
      // Phi is read backwards so that the cuts of the result still ascend. With cuts 0, 90, 180,
      // 270 the new phi_first is -270, and cut 0 there, which is phi 90, takes the old 270.
      const size_t from = static_cast<size_t>(last - i) * n + (n - 1 - k);
      const size_t to = static_cast<size_t>(i) * n + k;
      out.e_theta[to] = field.e_theta[from];
      out.e_phi[to] = field.e_phi[from];
    }
  }
  out.phi_first = -(field.phi_first + (n - 1) * field.phi_step);
  return out;
}

// Integrates |E_theta|^2 + |E_phi|^2 over solid angle, with no impedance factor: four Gauss points
// in each theta interval, an equal-weight sum over the phis. A grid that stops short of 180 adds
// nothing beyond its end.
double sphere_power(const far_field& f) {
  const int last = f.thetas - 1;
  const bool whole = reaches_180(f);
  // The stencils of every grid phi and of its opposite, once.
  std::vector<phi_stencil> here(f.phis), opposite(f.phis);
  for (int k = 0; k < f.phis; ++k) {
    here[k] = stencil_at(f, f.phi_first + k * f.phi_step);
    // The opposite of a cut need not be a cut: with 5 of them, 180 degrees is 2.5 steps, so it is
    // interpolated as well.
    opposite[k] = stencil_at(f, f.phi_first + k * f.phi_step + 180);
  }
  double sum = 0;
  std::vector<complex> et(f.phis), ep(f.phis);
  for (int i = 0; i < last; ++i) {
    int n0 = i - 1;
    // Same shift as in field_at, so that both use the same interpolant.
    if (!whole && n0 + 3 > last) n0 = last - 3;
    // The four lines of the stencil along every grid phi.
    std::vector<complex> lines_t(4 * static_cast<size_t>(f.phis)), lines_p(4 * static_cast<size_t>(f.phis));
    for (int m = 0; m < 4; ++m) {
      for (int k = 0; k < f.phis; ++k) {
        along_phi(f, n0 + m, here[k], opposite[k], lines_t[m * f.phis + k], lines_p[m * f.phis + k]);
      }
    }
    // All four Gauss points lie in the interval from i to i + 1 and share its nodes, so the lines
    // interpolated above serve each of them.
    for (int g = 0; g < 4; ++g) {
      const double u = i + GL4_NODE[g];
      double w[4];
      lagrange_weights(u, n0, w);
      double ring = 0;
      for (int k = 0; k < f.phis; ++k) {
        complex a, b;
        for (int m = 0; m < 4; ++m) {
          a += w[m] * lines_t[m * f.phis + k];
          b += w[m] * lines_p[m * f.phis + k];
        }
        ring += std::norm(a) + std::norm(b);
      }
      sum += GL4_WEIGHT[g] * core_math::sin(u * f.theta_step * RADIAN) * ring;
    }
  }
  // The steps in theta and phi, in radians, turn the sum into an integral; a constant 1 over a
  // whole sphere would give about 4 pi.
  return sum * (f.theta_step * RADIAN) * (2 * PI / f.phis);
}
