/*
 * Turns the pattern rows of one frequency into two matched feed cuts, one in the plane of the
 * polarization and one across it. take_feed_cuts settles the polarization first, because it
 * decides which phi is which plane and which weights points_of uses to form the complex co-polar
 * field. The points are then checked for span, compared with the 45-degree plane, thinned, and put
 * in dB against one maximum shared by both cuts. Failures return at once with a file line, while a
 * disagreement on the axis only adds a warning.
 */
#include "nec/feed_cuts.h"
#include "pattern/grid.h"
#include "pattern/core_math.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace {


/// True when `phi` (degrees) is the cut `target` (0 or 90), also as 360.
bool is_cut(double phi, double target) {
  // fmod of a distance below 360 is the distance itself, exactly.
  const double distance = std::fabs(phi - target);
  const double d = distance < 360.0 ? distance : std::fmod(distance, 360.0);
  // The second test catches a phi just short of a full turn, such as 359.9999995 against 0; 360
  // itself has already come down to 0.
  return d < 1e-6 || d > 360 - 1e-6;
}

/// The rows of one cut, ordered by the angle off the boresight, one per
/// angle (the first met is kept), within 0 to 180 degrees.
struct cut_point {
  double angle;
  // Complex, so that plane_45_of can add and subtract the planes with their phases.
  std::complex<double> co;
  int line;
};

/// Co-polar factor of E_theta and E_phi in the cut `phi` for polarization
/// `pol`, looking along +z or -z.
void copolar_weights(double phi, char pol, bool minus_z, double& w_theta,
                     double& w_phi) {
  const double c = core_math::cos(phi * PI / 180), s = core_math::sin(phi * PI / 180);
  const double sign = minus_z ? -1 : 1;
  // For x along +z the weights are (1, 0) at phi 0 and (0, -1) at phi 90; along -z the second
  // becomes (0, 1).
  if (pol == 'x') {
    w_theta = c;
    w_phi = -s * sign;
  } else {
    w_theta = s;
    w_phi = c * sign;
  }
  // A cut at exactly 0 or 90 degrees: round the cosine of 90 to 0.
  if (std::fabs(w_theta) < 1e-12) w_theta = 0;
  if (std::fabs(w_phi) < 1e-12) w_phi = 0;
}

// The exact comparison with 0 relies on copolar_weights having cleared the tiny remainder of a
// sine or cosine. The name fits only phi 0 and 90, where one component is left, so plane_45_of
// discards it.
std::string component_name(double w_theta, double w_phi) {
  if (w_phi == 0) return w_theta > 0 ? "E(THETA)" : "-E(THETA)";
  return w_phi > 0 ? "E(PHI)" : "-E(PHI)";
}

std::vector<cut_point> points_of(const nec_frequency& f, double phi, char pol,
                                 bool minus_z, std::string& component) {
  double w_theta = 0, w_phi = 0;
  copolar_weights(phi, pol, minus_z, w_theta, w_phi);
  component = component_name(w_theta, w_phi);
  std::vector<cut_point> points;
  for (const nec_row& row : f.rows) {
    if (!is_cut(row.phi, phi) || row.theta < -1e-9 || row.theta > 180 + 1e-9) continue;
    const double angle = minus_z ? 180 - row.theta : row.theta;
    points.push_back({std::fabs(angle) < 1e-9 ? 0.0 : angle,
                      w_theta * row.e_theta + w_phi * row.e_phi, row.line});
  }
  // The sort is stable and std::unique keeps the first of each run, so of two rows at one angle,
  // say from phi 0 and phi 360, the earlier stays.
  std::stable_sort(points.begin(), points.end(),
                   [](const cut_point& a, const cut_point& b) { return a.angle < b.angle; });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const cut_point& a, const cut_point& b) {
                             return std::fabs(a.angle - b.angle) < 1e-9;
                           }),
               points.end());
  return points;
}

/// Keeps at most MAX_CUT_POINTS points: the whole degrees when the cut has
/// every whole degree of its span (and so few enough of them), else every
/// k-th point; the first and last always.
std::vector<cut_point> thinned(const std::vector<cut_point>& points) {
  if (static_cast<int>(points.size()) <= MAX_CUT_POINTS) return points;
  std::vector<cut_point> whole;
  for (const cut_point& p : points) {
    if (std::fabs(p.angle - std::round(p.angle)) < 1e-6) whole.push_back(p);
  }
  // The whole degrees serve only if they reach both ends without a gap: 0 to 180 in half degrees
  // has 361 points, 181 of them whole, which meets span + 1 = 181.
  const double span = points.back().angle - points.front().angle;
  if (whole.size() >= 2 && static_cast<int>(whole.size()) <= MAX_CUT_POINTS &&
      whole.front().angle == points.front().angle &&
      whole.back().angle == points.back().angle &&
      static_cast<double>(whole.size()) >= span + 1 - 1e-6) {
    return whole;
  }
  // Rounded up to stay within the limit: 401 points give (400 + 179) / 180 = 3, which keeps 134
  // points up to index 399, and the last is added below.
  const size_t step = (points.size() - 1 + MAX_CUT_POINTS - 2) / (MAX_CUT_POINTS - 1);
  std::vector<cut_point> kept;
  for (size_t i = 0; i < points.size(); i += step) kept.push_back(points[i]);
  if (kept.back().angle != points.back().angle) {
    if (static_cast<int>(kept.size()) == MAX_CUT_POINTS) kept.pop_back();
    kept.push_back(points.back());
  }
  return kept;
}

void fill_cut(const std::vector<cut_point>& points, double maximum, double floor_db,
              feed_cut& cut) {
  double previous_phase = 0;
  bool have_phase = false;
  for (const cut_point& p : points) {
    const double magnitude = core_math::abs(p.co);
    double db = magnitude > 0 ? 20 * core_math::log10(magnitude / maximum) : -floor_db;
    // A level exactly at the floor counts as floored, which is also how a zero magnitude gets
    // here.
    const bool floored = !(db > -floor_db);
    double phase = previous_phase;
    if (!floored) {
      phase = core_math::arg(p.co) * 180 / PI;
      // After 170 degrees a raw -175 is 345 away, which rounds to one turn and gives 185.
      if (have_phase) {
        // No jumps: the nearest turn to the point before.
        phase += 360 * std::round((previous_phase - phase) / 360);
      }
      have_phase = true;
    } else {
      db = -floor_db;
    }
    cut.angle.push_back(p.angle);
    cut.level_db.push_back(-db == 0 ? 0.0 : -db);
    cut.phase.push_back(phase);
    cut.floored.push_back(floored);
    cut.line.push_back(p.line);
    previous_phase = phase;
  }
}

std::string mhz_text(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%g MHz", mhz);
  return text;
}

}  // namespace

namespace {

failure bad_cut(int line, const std::string& what) {
  failure why(failure_code::bad_input);
  why.line = line;
  why.what = what;
  return why;
}

}  // namespace

namespace {

/// The 45-degree plane of `frequency`, where the output has it: co-polar
/// with the polarization `pol`'s weights, cross-polar with the other's,
/// beside the BOR1 prediction from the E- and H-plane points at the same
/// angles.
std::vector<plane45_point> plane_45_of(const nec_frequency& frequency, char pol, bool minus_z,
                                       const std::vector<cut_point>& e_points,
                                       const std::vector<cut_point>& h_points) {
  std::vector<plane45_point> plane;
  std::string unused;
  const char other = pol == 'x' ? 'y' : 'x';
  // Both lists come from the same rows by the same tests, so index i is the same row in each; only
  // the weights differ.
  const std::vector<cut_point> co_45 = points_of(frequency, 45, pol, minus_z, unused);
  const std::vector<cut_point> cross_45 = points_of(frequency, 45, other, minus_z, unused);
  for (size_t i = 0; i < co_45.size() && i < cross_45.size(); ++i) {
    const double angle = co_45[i].angle;
    // The search starts 1e-6 below the angle, so a point that differs only by rounding is still
    // found. The pointer refers into the vector passed in.
    auto at = [&](const std::vector<cut_point>& points) {
      const auto hit = std::lower_bound(
          points.begin(), points.end(), angle - 1e-6,
          [](const cut_point& p, double a) { return p.angle < a; });
      return hit != points.end() && std::fabs(hit->angle - angle) < 1e-6 ? &*hit : nullptr;
    };
    const cut_point* e = at(e_points);
    const cut_point* h = at(h_points);
    if (!e || !h) continue;
    // With 1 in the E-plane and 0.8 in the H-plane the prediction is 0.9 co-polar and 0.1
    // cross-polar.
    plane.push_back({angle, co_45[i].co, cross_45[i].co, (e->co + h->co) * 0.5,
                     (e->co - h->co) * 0.5});
  }
  return plane;
}

}  // namespace

result<feed_cuts> take_feed_cuts(const nec_frequency& frequency, const cut_options& options) {
  feed_cuts cuts;
  cuts.mhz = frequency.mhz;
  const bool minus_z = options.looks_along_minus_z;
  // The E-plane holds the polarization: for a feed along x that is the cut
  // phi = 0, whose E(THETA) then carries the co-polar power.
  char pol = options.polarization == feed_polarization::y ? 'y' : 'x';
  if (options.polarization == feed_polarization::automatic) {
    // The cut with the larger sum of |E(THETA)|^2 becomes the E-plane; equal sums leave x.
    double power_0 = 0, power_90 = 0;
    for (const nec_row& row : frequency.rows) {
      if (is_cut(row.phi, 0)) power_0 += std::norm(row.e_theta);
      if (is_cut(row.phi, 90)) power_90 += std::norm(row.e_theta);
    }
    pol = power_90 > power_0 ? 'y' : 'x';
  }
  cuts.polarization = pol;
  const double e_phi = pol == 'x' ? 0 : 90;
  const double h_phi = pol == 'x' ? 90 : 0;
  std::string e_component, h_component;
  std::vector<cut_point> e_points = points_of(frequency, e_phi, pol, minus_z, e_component);
  std::vector<cut_point> h_points = points_of(frequency, h_phi, pol, minus_z, h_component);
  const std::string at = " at " + mhz_text(frequency.mhz);
  for (const auto* plane : {&e_points, &h_points}) {
    const double phi = plane == &e_points ? e_phi : h_phi;
    char name[16];
    std::snprintf(name, sizeof name, "%g", phi);
    if (plane->empty()) {
      return bad_cut(frequency.line, std::string("there is no cut at phi = ") + name + at +
                                         " (an RP card with NPH 2 and DPH 90 gives the"
                                         " cuts at phi 0 and 90)");
    }
    // The points are sorted, so the two ends show the span. Rows of theta 0 to 90 for a feed set
    // to look along -z become 90 to 180 and are refused here.
    if (plane->front().angle > 1e-6 || plane->back().angle < 90 - 1e-6) {
      char span[96];
      std::snprintf(span, sizeof span, "runs from %g to %g degrees off the boresight",
                    plane->front().angle, plane->back().angle);
      return bad_cut(plane->front().line, std::string("the cut at phi = ") + name + at + " " +
                                              span + "; it must run from 0 to at least 90");
    }
  }
  // Taken before thinning, which could drop angles that the 45-degree cut shares with the planes.
  cuts.plane_45 = plane_45_of(frequency, pol, minus_z, e_points, h_points);
  e_points = thinned(e_points);
  h_points = thinned(h_points);
  // One maximum for both planes keeps their relative level, and taking it from the thinned points
  // puts a kept point at 0 dB.
  double maximum = 0;
  for (const auto* plane : {&e_points, &h_points}) {
    for (const cut_point& p : *plane) maximum = std::max(maximum, core_math::abs(p.co));
  }
  // fill_cut divides by the maximum, so it has to be above 0 and finite.
  if (!(maximum > 0) || !std::isfinite(maximum)) {
    return bad_cut(frequency.line, "the co-polar field is zero in both cuts" + at);
  }
  cuts.e_plane.phi = e_phi;
  cuts.e_plane.component = e_component;
  cuts.h_plane.phi = h_phi;
  cuts.h_plane.component = h_component;
  fill_cut(e_points, maximum, options.floor_db, cuts.e_plane);
  fill_cut(h_points, maximum, options.floor_db, cuts.h_plane);

  // On the axis both cuts see the same field.
  const std::complex<double> e0 = e_points.front().co, h0 = h_points.front().co;
  const double scale = std::max(core_math::abs(e0), core_math::abs(h0));
  // The difference is complex, so phase counts too: 1 against 0.98 warns, and so do equal
  // magnitudes one degree apart, which differ by about 0.017.
  if (scale > 0 && core_math::abs(e0 - h0) > 0.01 * scale) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "at %s the two planes differ on the axis (%.2f dB and %.1f degrees): "
                  "check the polarization and the axis of the feed",
                  mhz_text(frequency.mhz).c_str(),
                  20 * core_math::log10(std::max(core_math::abs(e0), 1e-300) / std::max(core_math::abs(h0), 1e-300)),
                  core_math::arg(e0 / h0) * 180 / PI);
    cuts.warnings.push_back(text);
  }
  return cuts;
}

// Walks outward to the first point at or past the level and ignores the cut beyond it. Levels of 8
// dB at 40 degrees and 12 dB at 50 put 10 dB at 45. In a cut from fill_cut a level above floor_db
// is never reached, as the values stop there.
double angle_at_level(const feed_cut& cut, double db) {
  for (size_t i = 0; i < cut.angle.size(); ++i) {
    if (cut.level_db[i] >= db) {
      if (i == 0) return cut.angle[0];
      const double a = cut.level_db[i - 1], b = cut.level_db[i];
      const double t = b > a ? (db - a) / (b - a) : 1;
      return cut.angle[i - 1] + t * (cut.angle[i] - cut.angle[i - 1]);
    }
  }
  return -1;
}
