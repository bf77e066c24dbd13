/*
 * Computes how well a feed's far field lights a paraboloid dish, by summing the reflected field
 * over weighted cells of the aperture. An aperture_setup holds one dish's cells and the feed's
 * phase centre; a lit_aperture takes the field on those cells for one feed pose, and its sums give
 * the beam, its peak and the loss factors. budget_of finds the peak before the factors, which are
 * taken toward it, and the cuts and the map start from that budget's peak. The pose searches
 * repeat this for trial poses on coarser cells. Lengths are in wavelengths; u and v are direction
 * cosines.
 */
#include "analysis/aperture_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/feed_budget.h"
#include "analysis/gauss_legendre.h"
#include "analysis/golden_search.h"
#include "analysis/phase_turn.h"
#include "base/stop_signal.h"
#include "pattern/core_math.h"

namespace {

using complex = std::complex<double>;
constexpr double RADIAN = PI / 180;
/// The rings and steps of the searches' first look (a scan's steps).
constexpr int SCAN_RINGS = 16, SCAN_STEPS = 32;
// The shadow has a grid of its own, since a small disc could fall between the aperture's cells or
// catch very few of them.
constexpr int SHADOW_RINGS = 12, SHADOW_STEPS = 48;

// A vector in the dish's frame: the paraboloid's vertex is the origin, its axis is z and its focus
// lies at (0, 0, focal).
struct vec {
  double x = 0, y = 0, z = 0;
};
double dot(const vec& a, const vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec plus(const vec& a, const vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec times(const vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

struct cvec {
  complex x, y, z;
};

/// Gauss-Legendre nodes and weights on [0, 1].
void unit_rule(int n, std::vector<double>& node, std::vector<double>& weight) {
  // The rule's nodes lie on [-1, 1]: halving maps them to [0, 1], and the weights halve with the
  // length. Two points at -0.577 and 0.577 of weight 1 become 0.789 and 0.211 of weight 0.5.
  const ::gauss_legendre rule(n);
  node.resize(n);
  weight.resize(n);
  for (int i = 0; i < n; ++i) {
    node[i] = 0.5 * (1 - rule.node[i]);
    weight[i] = 0.5 * rule.weight[i];
  }
}

struct cell {
  double x = 0, y = 0, w = 0;
  int ring = 0;
};

/// The feed's frame: E-plane x', y', and its axis z' toward the dish.
struct frame {
  // At tilt 0 the axis z' is (0, 0, -1), straight down at the vertex; a positive tilt turns it
  // toward +x, the side an offset dish of positive clearance lies on. y' is -y so that x', y', z'
  // stay right-handed.
  explicit frame(double tilt) {
    const double t = tilt * RADIAN;
    x = {core_math::cos(t), 0, core_math::sin(t)};
    y = {0, -1, 0};
    z = {core_math::sin(t), 0, -core_math::cos(t)};
  }
  vec x, y, z;
};

}  // namespace

// One dish's integration cells, stored ring by ring with `steps` cells in each, an order that
// lit_aperture::ring_of relies on. It stays outside the unnamed namespace because
// aperture_evaluator, declared in the header, keeps pointers to it.
struct aperture_setup {
  aperture_setup(const far_field& f, const offset_geometry& geometry, double power, int ring_count,
                 int step_count)
      : feed(f), g(geometry), total_power(power), rings(ring_count), steps(step_count) {
    radius = g.diameter / 2;
    centre = g.clearance + radius;
    // A clearance of minus half the diameter puts the centre on the axis: 20 across with clearance
    // -10 gives centre 0. The margin absorbs rounding in that sum.
    centred = std::fabs(centre) < 1e-9 * g.diameter;
    std::vector<double> node, weight;
    unit_rule(rings, node, weight);
    // The rim's angle seen from the focus, for a centred dish. With diameter 20 and focal length
    // 8.0, atan(10 / 16) is 32 degrees, so t0 is 64.
    const double t0 = 2 * core_math::atan(radius / (2 * g.focal));
    for (int i = 0; i < rings; ++i) {
      double rho, w;
      if (centred) {
        // A centred dish spaces its rings by the feed's angle t instead of by radius. From rho = 2
        // f tan(t / 2) follows d rho = f / cos^2(t / 2) dt, which is the factor g.focal / (c * c)
        // in the weight.
        const double t = t0 * node[i], c = core_math::cos(t / 2);
        rho = 2 * g.focal * core_math::tan(t / 2);
        w = weight[i] * t0 * rho * g.focal / (c * c);
      } else {
        rho = radius * node[i];
        w = weight[i] * radius * rho;
      }
      w *= 2 * PI / steps;
      for (int k = 0; k < steps; ++k) {
        // The half step keeps the cells symmetric about both axes: with 32 steps the first lies at
        // 5.625 degrees and the last at -5.625.
        const double phi = (k + 0.5) * 2 * PI / steps;
        cells.push_back({centre + rho * core_math::cos(phi), rho * core_math::sin(phi), w, i});
      }
      // By now w is one cell's area, so this is the whole ring's; the rings' weights add up to the
      // aperture's area within the rule's accuracy.
      ring_weight.push_back(w * steps);
    }
    area = PI * radius * radius;
    // The rim point farthest from the axis bounds the phase fit, held between 10 and 90 degrees.
    // Focal length 12, diameter 20 and clearance 2 give 2 atan(22 / 24), about 85 degrees.
    const double far_rim = 2 * core_math::atan((centre + radius) / (2 * g.focal));
    phase_centre = axial_phase_centre(f, std::min(std::max(far_rim, 10 * RADIAN), PI / 2));
  }

  /// The feed's phase centre along its axis (wavelengths, out toward the
  /// dish): the least-squares fit a + 2 pi d cos(theta) of the co-polar
  /// (Ludwig-3 x) phase, unwrapped, in 8 planes out to `reach`, weighted by
  /// its power times sin(theta).
  static double axial_phase_centre(const far_field& f, double reach) {
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    constexpr int PLANES = 8, POINTS = 200;
    for (int plane = 0; plane < PLANES; ++plane) {
      const double phi = plane * PI / PLANES;
      const double cp = core_math::cos(phi), sp = core_math::sin(phi);
      double last = 0;
      bool first = true;
      for (int i = 0; i <= POINTS; ++i) {
        const double t = reach * i / POINTS;
        const field_value e = field_at(f, t, phi);
        const complex co = e.e_theta * cp - e.e_phi * sp;
        const double power = std::norm(co);
        // A sample without co-polar power has no phase, so it neither enters the fit nor becomes
        // the reference for unwrapping. The negated test drops a NaN as well.
        if (!(power > 0)) continue;
        double phase = core_math::arg(co);
        // Takes off the whole turns nearest to the jump from the last sample. After 3.0 a phase of
        // -3.0 differs by -0.95 turns, rounded to -1, and becomes 3.28. This holds while the true
        // change between samples stays under half a turn.
        if (!first) phase -= 2 * PI * std::round((phase - last) / (2 * PI));
        first = false;
        last = phase;
        // The floor keeps the sample on the axis in the fit, where sin(theta) is 0.
        const double w = power * std::max(core_math::sin(t), 1e-3);
        const double x = core_math::cos(t);
        sw += w;
        sx += w * x;
        sy += w * phase;
        sxx += w * x * x;
        sxy += w * x * phase;
      }
    }
    // The normal equations' determinant is zero when no sample had power or their cosines do not
    // differ; the phase centre is then left at the feed's own origin.
    const double det = sw * sxx - sx * sx;
    if (!(std::fabs(det) > 0)) return 0;
    const double slope = (sw * sxy - sx * sy) / det;
    return std::isfinite(slope) ? slope / (2 * PI) : 0;
  }

  /// The aperture field at (x, y) for a feed at `pose`.
  cvec field(double x, double y, const feed_pose& pose, const frame& fr) const {
    const double f = g.focal;
    const vec p = {x, y, (x * x + y * y) / (4 * f)};
    // The rays leave the phase centre, the field referred to it.
    const vec origin = plus({pose.x, pose.y, f - pose.z}, times(fr.z, phase_centre));
    // A positive pose.z moves the feed from the focus toward the dish, as the origin's height is f
    // - pose.z.
    const vec d0 = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
    const double r = std::sqrt(dot(d0, d0));
    if (!(r > 0)) return {};
    const vec d = times(d0, 1 / r);
    // The normal of z = (x^2 + y^2) / (4 f), pointing to the side the feed is on.
    vec n = {-x / (2 * f), -y / (2 * f), 1};
    n = times(n, 1 / std::sqrt(dot(n, n)));
    // Rounding can carry the product of two unit vectors just past 1, which would make the square
    // root below NaN.
    const double c = std::max(-1.0, std::min(1.0, dot(d, fr.z)));
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    const double theta = core_math::atan2(s, c);
    const double dx = dot(d, fr.x), dy = dot(d, fr.y);
    const double phi = s > 1e-12 ? core_math::atan2(dy, dx) : 0.0;
    field_value e = field_at(feed, theta, phi);
    // Takes out the phase 2 pi d cos(theta) that the pattern carries about its own origin, as the
    // path r already starts at the phase centre. Without this the shift would count twice. For d =
    // 0.25 on the feed's axis the turn is -90 degrees.
    const complex back = phase_turn(-2 * PI * phase_centre * c);
    e.e_theta *= back;
    e.e_phi *= back;
    const double cp = core_math::cos(phi), sp = core_math::sin(phi);
    // The unit vectors of increasing theta and phi at this ray, written in the dish's frame, so
    // that the feed's two components become one vector.
    const vec t_hat = plus(plus(times(fr.x, c * cp), times(fr.y, c * sp)), times(fr.z, -s));
    const vec p_hat = plus(times(fr.x, -sp), times(fr.y, cp));
    cvec field{t_hat.x * e.e_theta + p_hat.x * e.e_phi, t_hat.y * e.e_theta + p_hat.y * e.e_phi,
               t_hat.z * e.e_theta + p_hat.z * e.e_phi};
    const complex along = n.x * field.x + n.y * field.y + n.z * field.z;
    // Power is conserved from the ray tube to its footprint on the aperture plane. For rays from
    // the focus d and n meet at half the feed angle, the slope of the surface is the same, and the
    // amplitude is simply 1 / r.
    const double amplitude = std::sqrt(std::fabs(dot(d, n)) / std::fabs(n.z)) / r;
    // Rays from the focus have r = f + p.z, so their phase is 0 over the whole aperture; a
    // displaced feed leaves the difference. A feed 0.25 nearer the dish turns the vertex's field
    // by +90 degrees. The reflected field is 2 (n . e) n - e, as at a perfect conductor.
    const complex turn = phase_turn(-2 * PI * (r - p.z - f)) * amplitude;
    return {(2.0 * along * n.x - field.x) * turn, (2.0 * along * n.y - field.y) * turn,
            (2.0 * along * n.z - field.z) * turn};
  }

  // Held by reference: the far_field must outlive this setup and the evaluator that owns it.
  const far_field& feed;
  offset_geometry g;
  double total_power = 0;
  double radius = 0, centre = 0, area = 0;
  double phase_centre = 0;  ///< wavelengths along the feed's axis toward the dish
  bool centred = false;
  int rings = 0, steps = 0;
  std::vector<cell> cells;
  std::vector<double> ring_weight;
};

namespace {

/// The co- and cross-polar parts of an aperture field.
struct parts {
  complex co, cross;
};

// Linear: x is co-polar and y cross-polar. Circular: the field (1, -i) / sqrt(2) gives right = 1
// and left = 0, and `hand` 1 makes right the co-polar part. The z component goes into neither.
parts split(const cvec& e, bool circular, int hand) {
  if (!circular) return {e.x, e.y};
  const double r = 1 / std::sqrt(2.0);
  const complex right = (e.x + complex(0, 1) * e.y) * r, left = (e.x - complex(0, 1) * e.y) * r;
  return hand > 0 ? parts{right, left} : parts{left, right};
}

/// One feed pose's aperture: per cell its co- and cross-polar fields and
/// the shadow's cells with theirs.
class lit_aperture {
 public:
  // Works in two passes, since the co-polar hand is known only once the whole aperture is summed:
  // the first takes the fields, the power and both circular sums, the second splits each field by
  // the hand found. The shadow comes last because it needs that hand too.
  lit_aperture(const aperture_setup& setup, const aperture_request& request) : setup_(setup) {
    const frame fr(request.pose.tilt);
    std::vector<cvec> fields;
    fields.reserve(setup.cells.size());
    complex right, left;
    for (const cell& c : setup.cells) {
      const cvec e = setup.field(c.x, c.y, request.pose, fr);
      // The z component counts here though it belongs to neither polarization, so its share shows
      // up as a loss in the polarization factor.
      power_ += (std::norm(e.x) + std::norm(e.y) + std::norm(e.z)) * c.w;
      right += (e.x + complex(0, 1) * e.y) * c.w;
      left += (e.x - complex(0, 1) * e.y) * c.w;
      fields.push_back(e);
    }
    circular_ = request.circular;
    // The stronger sum on the axis sets the hand, and a tie goes to right. Both sums lack the same
    // 1 / sqrt(2), which does not affect the comparison.
    hand_ = request.circular ? (std::norm(right) >= std::norm(left) ? 1 : -1) : 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      const parts p = split(fields[i], circular_, hand_);
      points_.push_back({setup.cells[i].x, setup.cells[i].y, setup.cells[i].w, p.co, p.cross});
      cross_power_ += std::norm(p.cross) * setup.cells[i].w;
    }
    // The shadow: a disc round the feed's place, where it lies on the aperture.
    const double rb = request.feed_diameter / 2;
    // A feed diameter of 0 leaves the shadow empty, and then nothing is blocked.
    if (rb > 0) {
      std::vector<double> node, weight;
      unit_rule(SHADOW_RINGS, node, weight);
      for (int i = 0; i < SHADOW_RINGS; ++i) {
        const double rho = rb * node[i], w = weight[i] * rb * rho * 2 * PI / SHADOW_STEPS;
        for (int k = 0; k < SHADOW_STEPS; ++k) {
          const double phi = (k + 0.5) * 2 * PI / SHADOW_STEPS;
          const double x = request.pose.x + rho * core_math::cos(phi),
                       y = request.pose.y + rho * core_math::sin(phi);
          const double dx = x - setup.centre;
          // Shadow cells beyond the rim block nothing. With centre 12 and radius 10, a feed 1.5
          // wide at the focus comes no nearer than 11.25 to the centre, so it casts no shadow at
          // all.
          if (dx * dx + y * y >= setup.radius * setup.radius) continue;
          const parts p = split(setup.field(x, y, request.pose, fr), circular_, hand_);
          shadow_.push_back({x, y, w, p.co, p.cross});
        }
      }
    }
  }

  double power() const { return power_; }
  double cross_power() const { return cross_power_; }
  int hand() const { return hand_; }

  /// The far field's co- (and cross-) polar sums at (u, v), the shadow's
  /// part taken off.
  parts far(double u, double v) const {
    parts sum{}, blocked{};
    // On the axis each turn is 1, so the sums need no trigonometry.
    if (u == 0 && v == 0) {
      for (const point& p : points_) {
        sum.co += p.co * p.w;
        sum.cross += p.cross * p.w;
      }
      for (const point& p : shadow_) {
        blocked.co += p.co * p.w;
        blocked.cross += p.cross * p.w;
      }
      return {sum.co - blocked.co, sum.cross - blocked.cross};
    }
    for (const point& p : points_) {
      const complex turn = phase_turn(2 * PI * (u * p.x + v * p.y)) * p.w;
      sum.co += p.co * turn;
      sum.cross += p.cross * turn;
    }
    for (const point& p : shadow_) {
      const complex turn = phase_turn(2 * PI * (u * p.x + v * p.y)) * p.w;
      blocked.co += p.co * turn;
      blocked.cross += p.cross * turn;
    }
    return {sum.co - blocked.co, sum.cross - blocked.cross};
  }
  /// The far field's sums along the line (u0, v0) + s (cos phi, sin phi)
  /// at s = k ds, k = -points .. points: each cell's phase turned on by one
  /// step's turn from the one before, both ways from the peak.
  std::vector<parts> line(double u0, double v0, double cp, double sp, double ds, int points) const {
    // Entry `points` is the peak and entry points + k lies k steps along the line: with points = 2
    // the five entries run from -2 ds to 2 ds. The shadow's cells enter with a minus sign, which
    // gives the same sums as far() for one or two complex products a step instead of a new turn.
    std::vector<parts> out(2 * points + 1);
    for (const std::vector<point>* cells : {&points_, &shadow_}) {
      const double sign = cells == &points_ ? 1 : -1;
      for (const point& p : *cells) {
        const complex base = phase_turn(2 * PI * (u0 * p.x + v0 * p.y)) * (p.w * sign);
        const complex step = phase_turn(2 * PI * ds * (p.x * cp + p.y * sp));
        const complex back = std::conj(step);
        complex up = base, down = base;
        out[points].co += p.co * base;
        out[points].cross += p.cross * base;
        for (int k = 1; k <= points; ++k) {
          up *= step;
          down *= back;
          out[points + k].co += p.co * up;
          out[points + k].cross += p.cross * up;
          out[points - k].co += p.co * down;
          out[points - k].cross += p.cross * down;
        }
      }
    }
    return out;
  }

  /// The co-polar sum over the open and the whole aperture at (u, v).
  void co_sums(double u, double v, complex& whole, complex& open) const {
    whole = 0;
    complex blocked;
    for (const point& p : points_) whole += p.co * phase_turn(2 * PI * (u * p.x + v * p.y)) * p.w;
    for (const point& p : shadow_) blocked += p.co * phase_turn(2 * PI * (u * p.x + v * p.y)) * p.w;
    open = whole - blocked;
  }

  /// The peak of |F_co|^2 near (u, v): Newton's method on its gradient and
  /// Hessian, each step at most a quarter of the beam and taken only while
  /// it climbs.
  void peak(double& u, double& v) const {
    // The beam's width is of the order of 1 / diameter in u and v: 0.05 for a dish 20 across, so a
    // step is at most 0.0125. (u, v) must start on the main beam's slope, as the climb ends on
    // whichever hill it starts on.
    const double beam = 1 / setup_.g.diameter;
    auto value = [&](double a, double b) { return std::norm(far(a, b).co); };
    double best = value(u, v);
    for (int turn = 0; turn < 20; ++turn) {
      // The field and its derivatives in u and v are summed over the whole aperture, without the
      // shadow, while value() takes the shadow off. The derivatives therefore only propose a step,
      // and value() decides whether it is taken.
      complex f, fu, fv, fuu, fuv, fvv;
      const double a = 2 * PI;
      for (const point& p : points_) {
        const complex t = p.co * phase_turn(a * (u * p.x + v * p.y)) * p.w;
        f += t;
        fu += complex(0, a * p.x) * t;
        fv += complex(0, a * p.y) * t;
        fuu -= a * a * p.x * p.x * t;
        fuv -= a * a * p.x * p.y * t;
        fvv -= a * a * p.y * p.y * t;
      }
      const double gu = 2 * std::real(std::conj(f) * fu), gv = 2 * std::real(std::conj(f) * fv);
      const double huu = 2 * std::real(std::conj(fu) * fu + std::conj(f) * fuu);
      const double hvv = 2 * std::real(std::conj(fv) * fv + std::conj(f) * fvv);
      const double huv = 2 * std::real(std::conj(fu) * fv + std::conj(f) * fuv);
      const double det = huu * hvv - huv * huv;
      double su, sv;
      // A negative definite Hessian means the surface is curved like a summit, and Newton's step
      // leads to it. Elsewhere that step could lead to a saddle or a minimum, so a twentieth of a
      // beam straight uphill is tried instead.
      if (huu < 0 && det > 0) {
        su = -(hvv * gu - huv * gv) / det;
        sv = -(-huv * gu + huu * gv) / det;
      } else {
        const double g = core_math::hypot(gu, gv);
        if (!(g > 0)) break;
        su = 0.05 * beam * gu / g;
        sv = 0.05 * beam * gv / g;
      }
      const double length = core_math::hypot(su, sv);
      if (length > 0.25 * beam) {
        su *= 0.25 * beam / length;
        sv *= 0.25 * beam / length;
      }
      bool moved = false;
      // Halves a step that overshoots until it no longer loses ground. When 30 halvings do not
      // help, (u, v) is as good as rounding allows and the search ends.
      for (int half = 0; half < 30; ++half) {
        const double trial = value(u + su, v + sv);
        if (trial >= best) {
          u += su;
          v += sv;
          best = trial;
          moved = true;
          break;
        }
        su /= 2;
        sv /= 2;
      }
      if (!moved || core_math::hypot(su, sv) < 1e-7 * beam) break;
    }
  }

  /// The factors at (u, v).
  void factors(double u, double v, bool by_rings, aperture_budget& b) const {
    // With `by_rings` the co-polar field is first averaged round each ring, and what the average
    // loses counts as polarization. If half of each ring has field 1 and half 0, that gives
    // polarization 0.5 and illumination 1; cell by cell it gives 1 and 0.5. The product is the
    // same.
    std::vector<complex> ring(setup_.rings);
    double abs_sum = 0, power_sum = 0;
    complex sum;
    for (const point& p : points_) {
      const complex co = p.co * phase_turn(2 * PI * (u * p.x + v * p.y));
      sum += co * p.w;
      if (by_rings) {
        ring[ring_of(p)] += co * p.w;
      } else {
        abs_sum += core_math::abs(co) * p.w;
        power_sum += std::norm(co) * p.w;
      }
    }
    if (by_rings) {
      for (int i = 0; i < setup_.rings; ++i) {
        const double w = setup_.ring_weight[i];
        const complex mean = ring[i] / w;
        abs_sum += core_math::abs(mean) * w;
        power_sum += std::norm(mean) * w;
      }
    }
    // The three factors telescope: power_sum and abs_sum cancel, and their product is |sum|^2 /
    // (area * power_). The split can thus change without moving the efficiency. The limits at 1
    // take up small errors of the numerical sums.
    b.polarization = std::min(1.0, power_sum / power_);
    b.illumination = std::min(1.0, abs_sum * abs_sum / (setup_.area * power_sum));
    b.phase = std::min(1.0, std::norm(sum) / (abs_sum * abs_sum));
    complex whole, open;
    co_sums(u, v, whole, open);
    b.blockage = std::norm(whole) > 0 ? std::min(1.0, std::norm(open) / std::norm(whole)) : 0;
  }

 private:
  struct point {
    double x, y, w;
    complex co, cross;
  };
  // Finds the ring from the element's address, so `p` must refer to an element of points_ itself,
  // never to a copy or a shadow cell. With 32 steps, element 70 is in ring 2.
  int ring_of(const point& p) const {
    return static_cast<int>(&p - points_.data()) / setup_.steps;
  }
  const aperture_setup& setup_;
  std::vector<point> points_, shadow_;
  double power_ = 0, cross_power_ = 0;
  bool circular_ = false;
  int hand_ = 0;
};

/// The beam deviation factor of a paraboloid of f/D `fd` (Lo, "On the beam
/// deviation factor of a parabolic reflector", IRE Trans. AP-8, 1960):
/// (1 + 0.36 (D/4f)^2) / (1 + (D/4f)^2); only the first guess of the peak.
double deviation_guess(double fd) {
  // An f/D of 0.4 gives q = 0.625 and a factor of 0.82; a very long focal length tends to 1.
  const double q = 1 / (4 * fd);
  return (1 + 0.36 * q * q) / (1 + q * q);
}

}  // namespace

aperture_evaluator::aperture_evaluator(const far_field& feed, const offset_geometry& g, int rings) {
  // The feed's total power is integrated once and shared by the three setups. For 48 rings they
  // hold 48 x 96 cells for budgets, cuts and maps, 24 x 48 for refining a pose and 16 x 32 for
  // scans.
  const double power = sphere_power(feed);
  rings = std::max(8, std::min(rings, 512));
  setup_.reset(new aperture_setup(feed, g, power, rings, 2 * rings));
  search_.reset(new aperture_setup(feed, g, power, std::max(8, rings / 2), std::max(8, rings)));
  coarse_.reset(new aperture_setup(feed, g, power, SCAN_RINGS, SCAN_STEPS));
}

// Defined here, where aperture_setup is a complete type and can be destroyed.
aperture_evaluator::~aperture_evaluator() = default;

namespace {

result<aperture_budget> budget_of(const aperture_setup& setup, const lit_aperture& lit,
                                  const aperture_request& request) {
  aperture_budget b;
  const double d = setup.g.diameter;
  // Both powers are divisors below, so an unlit dish or a feed without power ends here.
  if (!(lit.power() > 0) || !std::isfinite(lit.power()) || !(setup.total_power > 0)) {
    return make_failure(failure_code::not_finite, "the feed puts no field on the dish");
  }
  b.hand = lit.hand();
  b.bor1_split = setup.centred;
  b.spillover = std::min(1.0, lit.power() / setup.total_power);
  b.cross_share = lit.cross_power() / lit.power();
  // The beam's peak, from where a feed moved across points it.
  const double bdf = deviation_guess(setup.g.focal / d);
  // The beam moves opposite to the feed. At focal length 8 and diameter 20, a feed at x = 1 gives
  // u = -0.82 / 8 = -0.10, about 5.9 degrees or two beams off the axis.
  double u = -bdf * request.pose.x / setup.g.focal, v = -bdf * request.pose.y / setup.g.focal;
  if (core_math::hypot(request.pose.x, request.pose.y) > 0.25) {
    // A coarse look round the guess first: the guess may be a beam off.
    double best = -1, bu = u, bv = v;
    // Seven by seven looks half a beam apart reach 1.5 beams each way. The best one gives peak() a
    // start on the main beam, where a poor guess could leave it on a sidelobe.
    for (int i = -3; i <= 3; ++i) {
      for (int j = -3; j <= 3; ++j) {
        const double a = u + i * 0.5 / d, c = v + j * 0.5 / d;
        const double value = std::norm(lit.far(a, c).co);
        if (value > best) {
          best = value;
          bu = a;
          bv = c;
        }
      }
    }
    u = bu;
    v = bv;
  }
  lit.peak(u, v);
  b.peak_u = u;
  b.peak_v = v;
  const double s = std::min(1.0, core_math::hypot(u, v));
  b.off_axis_deg = core_math::atan2(s, std::sqrt(1 - s * s)) / RADIAN;
  b.azimuth_deg = s > 1e-12 ? core_math::atan2(v, u) / RADIAN : 0;
  // A beam toward -x has an azimuth of 180 or -180 depending on the sign of a rounding error in v;
  // both are reported as 180.
  if (b.azimuth_deg <= -180 + 1e-9) b.azimuth_deg += 360;
  b.phase_centre = setup.phase_centre;
  lit.factors(u, v, setup.centred, b);
  b.surface = ruze_factor(request.surface_rms);
  b.aperture = b.spillover * b.polarization * b.illumination * b.phase * b.blockage * b.surface;
  const double circumference = PI * d;
  // The gain of a uniformly lit circle is (pi d)^2, 35.96 dB for d = 20; an efficiency of 0.7
  // brings it to 34.4 dBi.
  b.gain_dbi = 10 * core_math::log10(b.aperture * circumference * circumference);
  const parts axis = lit.far(0, 0);
  // The same quantity the product of factors reduces to, |open sum|^2 / (area * total power), but
  // taken on the dish's axis. It is held to the peak's value, which the search may fall short of
  // by a little.
  b.axis_aperture = std::min(b.aperture, std::norm(axis.co) / (setup.area * setup.total_power) * b.surface);
  b.axis_gain_dbi = 10 * core_math::log10(b.axis_aperture * circumference * circumference);
  // A purely cross-polar field passes the first test but ends here with efficiency 0, before its
  // infinite gain can be returned.
  if (!std::isfinite(b.aperture) || !(b.aperture > 0)) {
    return make_failure(failure_code::not_finite, "the feed puts no co-polar field on the dish");
  }
  return b;
}

}  // namespace

result<aperture_budget> aperture_evaluator::budget(const aperture_request& request) const {
  const lit_aperture lit(*setup_, request);
  return budget_of(*setup_, lit, request);
}

namespace {

/// One plane of `lit`'s beam through the peak of `b`.
aperture_cut cut_of(const aperture_setup& setup, const lit_aperture& lit, const aperture_budget& b,
                    double phi, double span, int points) {
  aperture_cut out;
  out.phi = phi;
  const double cp = core_math::cos(phi * RADIAN), sp = core_math::sin(phi * RADIAN);
  // Turns a squared sum into gain over isotropic. As (pi d)^2 / area = 4 pi, the cut's middle
  // agrees with the budget's gain_dbi.
  const double scale = 4 * PI / setup.total_power * b.surface;
  // Even steps in the sine of the angle from the peak: each a turn of the
  // one before.
  const double ds = core_math::sin(span * RADIAN) / points;
  const std::vector<parts> sums = lit.line(b.peak_u, b.peak_v, cp, sp, ds, points);
  for (int i = -points; i <= points; ++i) {
    // Samples are even in sine, not in angle: with a span of 30 degrees and 100 points, ds is
    // 0.005 and sample 50 lies at 14.48 degrees, not 15.
    const double s = std::min(1.0, std::fabs(i * ds));
    const double a = core_math::atan2(s, std::sqrt(1 - s * s)) / RADIAN;
    const parts& f = sums[i + points];
    out.angle.push_back(i < 0 ? -a : a);
    out.co_dbi.push_back(10 * core_math::log10(std::norm(f.co) * scale));
    out.cross_dbi.push_back(10 * core_math::log10(std::norm(f.cross) * scale));
  }
  const int middle = points;
  const double peak = out.co_dbi[middle];
  // Adds the distances to the first crossing on each side, interpolated linearly in dB. For a
  // level of 31, samples of 31.5 at 1.0 degrees and 30.5 at 1.2 cross at 1.1. A side that never
  // falls that far stays NaN and makes the whole width NaN.
  auto width = [&](double db) {
    double sides[2];
    for (int side = 0; side < 2; ++side) {
      sides[side] = std::nan("");
      const int dir = side == 0 ? 1 : -1;
      for (int k = 1; k <= points; ++k) {
        const int j = middle + dir * k, before = middle + dir * (k - 1);
        if (out.co_dbi[j] <= peak - db) {
          const double t = (out.co_dbi[before] - (peak - db)) / (out.co_dbi[before] - out.co_dbi[j]);
          sides[side] = std::fabs(out.angle[before] + (out.angle[j] - out.angle[before]) * t);
          break;
        }
      }
    }
    return sides[0] + sides[1];
  };
  out.width_3db = width(3);
  out.width_10db = width(10);
  out.sidelobe_db = out.sidelobe_deg = std::nan("");
  for (int side = 0; side < 2; ++side) {
    const int dir = side == 0 ? 1 : -1;
    // Walks down to the first minimum, then up to the maximum after it. A walk that reaches the
    // cut's edge has found no complete lobe, and that side is skipped. Of the two sides the higher
    // lobe, the one least below the peak, is kept.
    int k = 1;
    while (k < points && out.co_dbi[middle + dir * (k + 1)] < out.co_dbi[middle + dir * k]) ++k;
    while (k < points && out.co_dbi[middle + dir * (k + 1)] >= out.co_dbi[middle + dir * k]) ++k;
    if (k >= points) continue;
    const double below = peak - out.co_dbi[middle + dir * k];
    if (std::isnan(out.sidelobe_db) || below < out.sidelobe_db) {
      out.sidelobe_db = below;
      out.sidelobe_deg = out.angle[middle + dir * k];
    }
  }
  out.cross_db = std::numeric_limits<double>::infinity();
  // The strongest cross-polar sample anywhere on the cut, measured against the co-polar peak and
  // not against the co-polar level at the same angle.
  for (size_t j = 0; j < out.angle.size(); ++j) {
    const double below = peak - out.cross_dbi[j];
    if (below < out.cross_db) {
      out.cross_db = below;
      out.cross_deg = out.angle[j];
    }
  }
  // A cross-polar field 200 dB down is none (a plane of symmetry).
  if (!std::isfinite(out.cross_db) || out.cross_db > 200) out.cross_db = out.cross_deg = std::nan("");
  return out;
}

}  // namespace

std::vector<aperture_cut> aperture_evaluator::cuts(const aperture_request& request,
                                                   const aperture_budget& b,
                                                   const std::vector<double>& phis, double span,
                                                   int points) const {
  // The aperture is lit once for all planes. `b` must come from the same request, since its peak
  // centres each cut.
  const lit_aperture lit(*setup_, request);
  std::vector<aperture_cut> out;
  for (const double phi : phis) {
    // A stop leaves fewer cuts than angles asked for, in the order of `phis`.
    if (stop_requested()) break;
    out.push_back(cut_of(*setup_, lit, b, phi, span, points));
  }
  return out;
}

aperture_map aperture_evaluator::map(const aperture_request& request, const aperture_budget& b,
                                     int size) const {
  const aperture_setup& setup = *setup_;
  aperture_map m;
  m.size = size;
  // A square grid round the aperture's circle, stored row by row with y rising; `size` must be at
  // least 2. For a centred dish 20 across, size 3 gives -10, 0 and 10.
  m.step = 2 * setup.radius / (size - 1);
  m.x0 = setup.centre - setup.radius;
  m.y0 = -setup.radius;
  const double u = b.peak_u, v = b.peak_v;
  const frame fr(request.pose.tilt);
  std::vector<complex> co(static_cast<size_t>(size) * size);
  double largest = 0;
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      const double x = m.x0 + column * m.step, y = m.y0 + row * m.step;
      const double dx = x - setup.centre;
      // The slack keeps points that lie exactly on the rim. Points outside are marked NaN and stay
      // NaN in both maps.
      if (dx * dx + y * y > setup.radius * setup.radius * (1 + 1e-12)) {
        co[row * size + column] = std::nan("");
        continue;
      }
      // Turning the field toward the beam's peak removes the slope a tilted beam has across the
      // aperture, so the phase left is the one that costs efficiency. The feed's shadow is not cut
      // out here.
      const complex value = split(setup.field(x, y, request.pose, fr), request.circular, b.hand).co *
                            phase_turn(2 * PI * (u * x + v * y));
      co[row * size + column] = value;
      largest = std::max(largest, core_math::abs(value));
    }
  }
  for (const complex& value : co) {
    if (std::isnan(value.real()) || !(largest > 0)) {
      m.level_db.push_back(std::nan(""));
      m.phase_deg.push_back(std::nan(""));
      continue;
    }
    const double a = core_math::abs(value) / largest;
    // Levels are relative to the strongest point, hence the second pass. The floor of -200 dB is
    // where 1e-10 lies, and it keeps a zero field from giving minus infinity.
    m.level_db.push_back(a > 1e-10 ? 20 * core_math::log10(a) : -200);
    m.phase_deg.push_back(core_math::arg(value) / RADIAN);
  }
  return m;
}

namespace {

/// The aperture efficiency of `request` on the cells of `setup` (-1 where
/// there is none).
double efficiency_on(const aperture_setup& setup, const aperture_request& request) {
  // Lights the whole aperture anew for each trial pose, so a search's cost grows with the number
  // of cells. The -1 lies below any real efficiency, so a failed pose loses to one that works.
  const lit_aperture lit(setup, request);
  const result<aperture_budget> b = budget_of(setup, lit, request);
  return b.ok() ? b->aperture : -1.0;
}

/// The vertex of the parabola through f(x - h), f(x), f(x + h), when it
/// is a maximum within h of x; else x.
template <typename F>
double parabola_vertex(F f, double x, double h) {
  const double below = f(x - h), at = f(x), above = f(x + h);
  const double curve = above - 2 * at + below;
  // Values 1, 3, 2 at -1, 0, 1 give a curve of -3 and a vertex at 1/6. A flat or upward curve has
  // no maximum, and a vertex beyond h would be extrapolation, so x is kept.
  if (!(curve < 0)) return x;
  const double vertex = x - h * (above - below) / (2 * curve);
  return std::fabs(vertex - x) <= h ? vertex : x;
}

/// Solves the n x n system a s = b (n at most 3) by Gauss's elimination
/// with partial pivoting; false when it is singular.
bool solve(int n, double a[3][3], double b[3], double s[3]) {
  // Overwrites both `a` and `b`. Bringing the largest remaining entry of the column to the
  // diagonal keeps the multipliers at 1 or less, which limits rounding.
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int row = col + 1; row < n; ++row) {
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    }
    if (!(std::fabs(a[pivot][col]) > 1e-300)) return false;
    for (int k = 0; k < n; ++k) std::swap(a[col][k], a[pivot][k]);
    std::swap(b[col], b[pivot]);
    for (int row = col + 1; row < n; ++row) {
      const double m = a[row][col] / a[col][col];
      for (int k = col; k < n; ++k) a[row][k] -= m * a[col][k];
      b[row] -= m * b[col];
    }
  }
  for (int row = n - 1; row >= 0; --row) {
    double sum = b[row];
    for (int k = row + 1; k < n; ++k) sum -= a[row][k] * s[k];
    s[row] = sum / a[row][row];
  }
  return true;
}

}  // namespace

double aperture_evaluator::best_axial(aperture_request request) const {
  // Each function returned owns a copy of the request and changes its z alone, so sideways
  // position and tilt stay as asked.
  auto on = [&](const aperture_setup& setup) {
    return [&setup, request](double z) mutable {
      request.pose.z = z;
      return efficiency_on(setup, request);
    };
  };
  // The coarse cells find the peak's step, the search's its place.
  constexpr double STEP = 0.25;
  const double first = scanned_max(on(*coarse_), -4, 4, STEP, STEP).at;
  // The refinement covers one scan step either side of the scan's best: from 0.5 it looks between
  // 0.25 and 0.75. The parabola then places the peak between the last trials.
  const double z = golden_max(on(*search_), first - STEP, first + STEP, 2e-3);
  return parabola_vertex(on(*search_), z, 0.01);
}

feed_pose aperture_evaluator::best_pose(aperture_request request, bool with_tilt) const {
  // On a centred dish without a tilt search, z alone is moved and x keeps the value asked for.
  // Neither branch moves y.
  if (setup_->centred && !with_tilt) {
    request.pose.z = best_axial(request);
    return request.pose;
  }
  // The offset dish: the tilt from a scan over its range on the coarse
  // cells, then x, z (and the tilt) together by Newton's method on a
  // quadratic model from differences on the search's cells, in a trust
  // region; last, each one's parabola on the budget's own cells.
  if (with_tilt) {
    // The tilt comes first, at the position asked for, and the scan of z below then uses the tilt
    // found.
    const std::pair<double, double> range = tilt_range(setup_->g);
    request.pose.tilt = scanned_max(
        [&](double t) {
          aperture_request at = request;
          at.pose.tilt = t;
          return efficiency_on(*coarse_, at);
        },
        range.first, range.second, 4, 0.05).at;
  }
  // The axial position's step on the coarse cells (the trust region's
  // first steps reach half a wavelength).
  request.pose.z = scanned_max(
      [&](double z) {
        aperture_request at = request;
        at.pose.z = z;
        return efficiency_on(*coarse_, at);
      },
      -3, 3, 0.5, 0.05).at;
  const int n = with_tilt ? 3 : 2;
  // Pointers into `request` itself, so a change through them is what value() sees, and assigning
  // `at` back undoes it. The tilt is last so that n = 2 leaves it out.
  double* coordinate[3] = {&request.pose.x, &request.pose.z, &request.pose.tilt};
  const double scale[3] = {1, 1, 10};  // wavelengths, wavelengths, degrees
  const double h = 0.02;               // of the scale: the differences' step
  auto value = [&]() { return efficiency_on(*search_, request); };
  double radius = 0.5;                 // the trust region, of the scale
  double best = value();
  for (int turn = 0; turn < 12 && radius > 1e-4; ++turn) {
    // At the top of a turn the request holds the last accepted pose, so a stop still returns the
    // best one so far.
    if (stop_requested()) break;
    const feed_pose at = request.pose;
    double plus[3], minus[3], g[3], hessian[3][3];
    for (int i = 0; i < n; ++i) {
      *coordinate[i] += h * scale[i];
      plus[i] = value();
      request.pose = at;
      *coordinate[i] -= h * scale[i];
      minus[i] = value();
      request.pose = at;
      // Central differences in scaled units, in which a step of 0.02 means 0.02 wavelengths or 0.2
      // degrees. The scaling lets one radius bound all the coordinates.
      g[i] = (plus[i] - minus[i]) / (2 * h);
      hessian[i][i] = (plus[i] - 2 * best + minus[i]) / (h * h);
    }
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        *coordinate[i] += h * scale[i];
        *coordinate[j] += h * scale[j];
        const double both = value();
        request.pose = at;
        hessian[i][j] = hessian[j][i] = (both - plus[i] - plus[j] + best) / (h * h);
      }
    }
    // The step that climbs: Newton's where the model has a maximum, else
    // along the gradient, to the trust region's edge at most.
    double a[3][3], b[3], s[3] = {0, 0, 0};
    // The quadratic model is stationary where -H s = g. The copies are needed because solve()
    // overwrites its arguments and the gradient is used again below.
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) a[i][j] = -hessian[i][j];
      b[i] = g[i];
    }
    bool newton = solve(n, a, b, s);
    double predicted = 0;
    for (int i = 0; i < n; ++i) predicted += g[i] * s[i];
    // A step that does not run uphill is replaced by one along the gradient, as long as the trust
    // region. A zero or NaN gradient leaves nothing to follow.
    if (!newton || !(predicted > 0)) {
      const double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + (n > 2 ? g[2] * g[2] : 0));
      if (!(length > 0)) break;
      for (int i = 0; i < n; ++i) s[i] = g[i] / length * radius;
    }
    double length = 0;
    for (int i = 0; i < n; ++i) length += s[i] * s[i];
    length = std::sqrt(length);
    if (length > radius) {
      for (int i = 0; i < n; ++i) s[i] *= radius / length;
      length = radius;
    }
    for (int i = 0; i < n; ++i) *coordinate[i] += s[i] * scale[i];
    const double trial = value();
    // A gain is kept and may widen the region to twice the step, at most 0.5: a step of 0.1 at
    // radius 0.1 gives 0.2. A step without gain is undone and the radius becomes a quarter of it,
    // 0.025. Steps under 1e-4 end the search.
    if (trial > best) {
      best = trial;
      if (length < 1e-4) break;
      radius = std::min(0.5, std::max(radius, 2 * length));
    } else {
      request.pose = at;
      radius = length / 4;
    }
  }
  return request.pose;
}
