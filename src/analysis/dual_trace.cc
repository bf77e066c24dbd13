#include "analysis/dual_trace.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "analysis/golden_search.h"
#include "analysis/gauss_legendre.h"
#include "pattern/core_math.h"
#include "pattern/grid.h"

namespace {

constexpr double RADIAN = PI / 180;
constexpr double PANEL = 0.1 * RADIAN;
/// The phase of the planes is known to this degree; past it, held.
constexpr int LAST_PHASE = 100;

/// A point or a direction in the plane through the axis: x across, z along.
struct vec {
  double x = 0, z = 0;
};
vec operator+(vec a, vec b) { return {a.x + b.x, a.z + b.z}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.z - b.z}; }
vec operator*(double s, vec a) { return {s * a.x, s * a.z}; }
double dot(vec a, vec b) { return a.x * b.x + a.z * b.z; }
double length(vec a) { return std::sqrt(dot(a, a)); }
vec unit(vec a) { return (1 / length(a)) * a; }
/// `d` reflected about the normal `n` (of any length).
vec reflected(vec d, vec n) {
  const vec u = unit(n);
  return d - (2 * dot(d, u)) * u;
}

/// Where a ray ends on the aperture plane.
struct ray_end {
  bool on_main = false;  ///< met the main dish within its rim
  double main_x = 0;     ///< how far from the axis it met the main dish's surface (or its continuation)
  double rho = 0;        ///< its distance from the axis on the aperture plane
  double path = 0;       ///< wavelengths from the feed
};

/// The feed's planes as complex fields between the degrees.
class feed_fields {
 public:
  explicit feed_fields(const feed_grid& feed) {
    const double ref = feed.e_phase[0];
    for (int i = 0; i < GRID_SIZE; ++i) {
      const int k = std::min(i, LAST_PHASE);
      // (Our own sines, as everywhere, so that every build gives the same bits.)
      double s, c;
      core_math::sincos(feed.e_phase[k] - ref, s, c);
      e_[i] = std::sqrt(std::max(0.0, feed.e_power[i])) * std::complex<double>(c, s);
      core_math::sincos(feed.h_phase[k] - ref, s, c);
      h_[i] = std::sqrt(std::max(0.0, feed.h_power[i])) * std::complex<double>(c, s);
    }
  }
  /// CO and XP at `theta` radians (0 to pi): Lagrange's cubic through the
  /// four degrees round it (the planes taken on through 0 and 180 as the
  /// same cut's other half, |E| even there), fourth order.
  void at(double theta, std::complex<double>& co, std::complex<double>& xp) const {
    const double u = std::max(0.0, std::min(180.0, theta / RADIAN));
    const int i = std::min(static_cast<int>(u), GRID_SIZE - 2);
    const double t = u - i;
    const double w[4] = {-t * (t - 1) * (t - 2) / 6, (t + 1) * (t - 1) * (t - 2) / 2,
                         -(t + 1) * t * (t - 2) / 2, (t + 1) * t * (t - 1) / 6};
    std::complex<double> e = 0, h = 0;
    for (int k = 0; k < 4; ++k) {
      int j = i - 1 + k;
      if (j < 0) j = -j;
      if (j > GRID_SIZE - 1) j = 2 * (GRID_SIZE - 1) - j;
      e += w[k] * e_[j];
      h += w[k] * h_[j];
    }
    co = (e + h) / 2.0;
    xp = (e - h) / 2.0;
  }

 private:
  std::complex<double> e_[GRID_SIZE], h_[GRID_SIZE];
};

/// The rays of one dish and one place of the feed.
class tracer {
 public:
  tracer(const dual_geometry& g, double offset) : g_(g) {
    c_ = g.focal_distance / 2;
    a_ = g.semi_axis;
    f1_ = {0, g.focal};
    f2_ = {0, g.focal - g.focal_distance};
    feed_ = {0, f2_.z + offset};
    radius_ = g.main_diameter / 2;
    plane_z_ = radius_ * radius_ / (4 * g.focal);
    edge_ = angle_to(sub_point(g.feed_angle * RADIAN));
  }

  /// The ray to the sub's rim, radians off the axis.
  double edge() const { return edge_; }

  /// The ray at `theta` radians (0 to edge()).
  ray_end trace(double theta) const {
    // The sub's point whose direction from the feed is theta.
    double lo = 0, hi = g_.feed_angle * RADIAN;
    for (int i = 0; i < 60 && hi - lo > 1e-13; ++i) {
      const double mid = (lo + hi) / 2;
      (angle_to(sub_point(mid)) < theta ? lo : hi) = mid;
    }
    const vec s = sub_point((lo + hi) / 2);
    const vec d = unit(s - feed_);
    const vec u1 = unit(s - f1_), u2 = unit(s - f2_);
    const vec n = g_.kind == dual_kind::cassegrain ? u2 - u1 : u2 + u1;
    const vec d1 = reflected(d, n);
    // The main dish: (s + t d1) on z = x^2 / 4F.
    const double f4 = 4 * g_.focal;
    const double qa = d1.x * d1.x, qb = 2 * s.x * d1.x - f4 * d1.z, qc = s.x * s.x - f4 * s.z;
    double t;
    if (qa < 1e-14 * (qb * qb + 1e-300)) {
      t = -qc / qb;
    } else {
      const double root = std::sqrt(std::max(0.0, qb * qb - 4 * qa * qc));
      const double t1 = (-qb - root) / (2 * qa), t2 = (-qb + root) / (2 * qa);
      t = t1 > 1e-12 ? t1 : t2;
    }
    const vec m = s + t * d1;
    const vec d2 = reflected(d1, {-m.x / (2 * g_.focal), 1});
    const double to_plane = (plane_z_ - m.z) / d2.z;
    // A Gregorian's rays cross the axis at the main focus: the radius is
    // the distance from the axis, whichever side.
    ray_end end;
    end.main_x = std::fabs(m.x);
    end.on_main = end.main_x <= radius_;
    end.rho = std::fabs(m.x + to_plane * d2.x);
    end.path = length(s - feed_) + t + to_plane;
    return end;
  }

 private:
  vec sub_point(double t) const {
    const double r = (c_ * c_ - a_ * a_) / (c_ * core_math::cos(t) - a_);
    return {f2_.x + r * core_math::sin(t), f2_.z + r * core_math::cos(t)};
  }
  double angle_to(vec p) const { return core_math::atan2(p.x - feed_.x, p.z - feed_.z); }

  const dual_geometry& g_;
  double c_ = 0, a_ = 0, radius_ = 0, plane_z_ = 0, edge_ = 0;
  vec f1_, f2_, feed_;
};

/// The angle in [lo, hi] (radians) where `f` (rising) crosses `level`, by
/// bisection; hi when it does not reach it.
template <typename F>
double crossing(F f, double lo, double hi, double level) {
  if (f(hi) <= level) return hi;
  for (int i = 0; i < 80 && hi - lo > 1e-14; ++i) {
    const double mid = (lo + hi) / 2;
    (f(mid) < level ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

/// Calls `f(theta, weight)` at the nodes of 4-point Gauss-Legendre in
/// panels of at most PANEL over [from, to].
template <typename F>
void integrate(double from, double to, F f) {
  if (!(to > from)) return;
  const int panels = std::max(1, static_cast<int>(std::ceil((to - from) / PANEL)));
  const double h = (to - from) / panels;
  for (int p = 0; p < panels; ++p) {
    for (int g = 0; g < 4; ++g) f(from + (p + GL4_UNIT_NODE[g]) * h, GL4_UNIT_WEIGHT[g] * h);
  }
}

}  // namespace

dual_trace_budget trace_dual(const feed_grid& feed, const dual_geometry& g, double offset,
                             double block_diameter, double surface) {
  const feed_fields fields(feed);
  const tracer rays(g, offset);
  dual_trace_budget b;
  b.edge_angle = rays.edge() / RADIAN;
  auto power = [&](double theta) {
    std::complex<double> co, xp;
    fields.at(theta, co, xp);
    return std::norm(co) + std::norm(xp);
  };
  double total = 0, on_sub = 0;
  integrate(0, PI, [&](double t, double w) { total += w * power(t) * core_math::sin(t); });
  const double edge = rays.edge();
  integrate(0, edge, [&](double t, double w) { on_sub += w * power(t) * core_math::sin(t); });
  // The rims: of the main dish (as its surface is met) and of the shadow
  // (on the aperture plane).
  const double radius = g.main_diameter / 2, shadow = block_diameter / 2;
  const double main_end = crossing([&](double t) { return rays.trace(t).main_x; }, 0, edge, radius);
  const double shadow_end =
      shadow > 0 ? crossing([&](double t) { return rays.trace(t).rho; }, 0, main_end, shadow) : 0;
  double on_main = 0, co_power = 0, magnitude = 0;
  std::complex<double> field = 0, unshadowed = 0;
  const double path_0 = rays.trace(0).path;
  auto take = [&](double t, double w, bool shadowed) {
    std::complex<double> co, xp;
    fields.at(t, co, xp);
    const double sin_t = core_math::sin(t);
    const double h = 1e-6;
    const ray_end end = rays.trace(t);
    const double before = std::max(0.0, t - h);
    const double slope = (rays.trace(t + h).rho - rays.trace(before).rho) / (t + h - before);
    const double tube = std::sqrt(std::max(0.0, sin_t * end.rho * slope));
    double s, c;
    core_math::sincos(-2 * PI * (end.path - path_0), s, c);
    const std::complex<double> a = co * std::complex<double>(c, s) * tube;
    on_main += w * (std::norm(co) + std::norm(xp)) * sin_t;
    co_power += w * std::norm(co) * sin_t;
    magnitude += w * std::sqrt(std::norm(co)) * tube;
    field += w * a;
    if (!shadowed) unshadowed += w * a;
  };
  integrate(0, shadow_end, [&](double t, double w) { take(t, w, true); });
  integrate(shadow_end, main_end, [&](double t, double w) { take(t, w, false); });
  auto ratio = [](double num, double den) { return den > 0 ? std::max(0.0, std::min(1.0, num / den)) : 0.0; };
  b.sub_spillover = ratio(on_sub, total);
  b.main_spillover = ratio(on_main, on_sub);
  b.polarization = ratio(co_power, on_main);
  b.illumination = ratio(magnitude * magnitude, radius * radius / 2 * co_power);
  b.phase = ratio(std::norm(field), magnitude * magnitude);
  b.blockage = shadow >= radius ? 0 : ratio(std::norm(unshadowed), std::norm(field));
  b.surface = surface;
  b.aperture = b.sub_spillover * b.main_spillover * b.polarization * b.illumination * b.phase *
               b.blockage * b.surface;
  return b;
}

double best_dual_offset(const feed_grid& feed, const dual_geometry& g, double block_diameter,
                        double reach) {
  auto value = [&](double offset) { return trace_dual(feed, g, offset, block_diameter, 1).aperture; };
  return scanned_max(value, -reach, reach, reach / 20, 1e-4).at;
}
