#include "analysis/offset_dish.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "analysis/golden_search.h"
#include "analysis/phase_center.h"
#include "analysis/gauss_legendre.h"
#include "analysis/phase_turn.h"
#include "base/at_once.h"
#include "pattern/core_math.h"

namespace {

using complex = std::complex<double>;
constexpr double RADIAN = PI / 180;

/// Calls work(begin, end) for pieces [begin, end) of at most `size` that
/// make up 0..count, by the helper threads, a piece a thread.
template <typename Work>
void in_pieces(size_t count, size_t size, const Work& work) {
  for_each_at_once((count + size - 1) / size, [&](size_t piece) {
    work(piece * size, std::min(count, (piece + 1) * size));
  });
}

/// A vector of three complex components (a field) or real ones.
struct vec {
  double x = 0, y = 0, z = 0;
};
struct cvec {
  complex x, y, z;
};
double dot(const vec& a, const vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
cvec scaled(const vec& a, complex s) { return {a.x * s, a.y * s, a.z * s}; }
cvec operator+(const cvec& a, const cvec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
cvec operator*(const cvec& a, complex s) { return {a.x * s, a.y * s, a.z * s}; }
complex dot(const vec& a, const cvec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// The feed's complex co-polar fields of both planes on the grid, with the
/// phase errors of no shift (the shift is a factor of its own).
struct feed_fields {
  explicit feed_fields(const feed_grid& feed) {
    const phase_errors error = phase_error_for_shift(feed.e_phase, feed.h_phase, 0);
    for (int i = 0; i < GRID_SIZE; ++i) {
      const int k = std::min(i, LAST_PHASE_ERROR);
      e[i] = core_math::polar(std::sqrt(feed.e_power[i]), error.e[k]);
      h[i] = core_math::polar(std::sqrt(feed.h_power[i]), error.h[k]);
    }
    power = radiated_power(feed);  // of one linear feed
    // The same trapezoid rule's integrals of P sin theta from 0 to each
    // degree, so that any part of a cut is its share of that power.
    e_cumulative[0] = h_cumulative[0] = 0;
    for (int i = 1; i < GRID_SIZE; ++i) {
      const double s0 = core_math::sin((i - 1) * RADIAN), s1 = core_math::sin(i * RADIAN);
      e_cumulative[i] = e_cumulative[i - 1] + (feed.e_power[i - 1] * s0 + feed.e_power[i] * s1) * 0.5 * RADIAN;
      h_cumulative[i] = h_cumulative[i - 1] + (feed.h_power[i - 1] * s0 + feed.h_power[i] * s1) * 0.5 * RADIAN;
      e_power_sin[i] = feed.e_power[i] * s1;
      h_power_sin[i] = feed.h_power[i] * s1;
    }
    // The same fields against the cosine of the angle, for the rays: a
    // table in steps of 2/COSINES, linear between (the fields are even in
    // the angle, so smooth in its cosine also at the axis).
    // By the helper threads, a piece of the table a thread.
    in_pieces(COSINES + 1, 256, [&](size_t begin, size_t end) {
      double sine[256] = {}, cosine[256] = {}, angle[256];
      const int n = static_cast<int>(end - begin);
      for (int j = 0; j < n; ++j) {
        const double c = -1 + 2.0 * static_cast<int>(begin + j) / COSINES;
        cosine[j] = c;
        sine[j] = std::sqrt(std::max(0.0, 1 - c * c));
      }
      core_math::atan2_many(sine, cosine, angle, n);
      for (int j = 0; j < n; ++j) at(angle[j] / RADIAN, e_of_cos[begin + j], h_of_cos[begin + j]);
    });
  }
  /// E_E and E_H at the angle whose cosine is `c`.
  void at_cosine(double c, complex& ee, complex& eh) const {
    const double u = (c + 1) * (COSINES / 2.0);
    const int k = std::min(std::max(static_cast<int>(u), 0), COSINES - 1);
    const double t = u - k;
    ee = e_of_cos[k] + (e_of_cos[k + 1] - e_of_cos[k]) * t;
    eh = h_of_cos[k] + (h_of_cos[k + 1] - h_of_cos[k]) * t;
  }
  static constexpr int COSINES = 4096;
  complex e_of_cos[COSINES + 1], h_of_cos[COSINES + 1];
  /// E_E and E_H at `theta` degrees, linear between the grid's degrees.
  void at(double theta, complex& ee, complex& eh) const {
    const int i = std::min(static_cast<int>(theta), GRID_SIZE - 2);
    const double t = theta - i;
    ee = e[i] + (e[i + 1] - e[i]) * t;
    eh = h[i] + (h[i + 1] - h[i]) * t;
  }
  complex e[GRID_SIZE], h[GRID_SIZE];
  double power = 0;
  /// The integrals of P_E sin and P_H sin from 0 to each whole degree, by
  /// the trapezoid rule of `power` (pi times their sum at 180 is it).
  double e_cumulative[GRID_SIZE], h_cumulative[GRID_SIZE];
  double e_power_sin[GRID_SIZE] = {}, h_power_sin[GRID_SIZE] = {};
  /// The same from 0 to `theta` radians (0 to pi): the whole degrees, then
  /// the trapezoid of the part of the next one, P sin straight across it.
  void cumulative(double theta, double& e_part, double& h_part) const {
    const double degrees = std::min(std::max(theta / RADIAN, 0.0), 180.0);
    const int i = std::min(static_cast<int>(degrees), GRID_SIZE - 2);
    const double t = degrees - i;
    const double e_end = e_power_sin[i] + (e_power_sin[i + 1] - e_power_sin[i]) * t;
    const double h_end = h_power_sin[i] + (h_power_sin[i + 1] - h_power_sin[i]) * t;
    e_part = e_cumulative[i] + (e_power_sin[i] + e_end) * 0.5 * t * RADIAN;
    h_part = h_cumulative[i] + (h_power_sin[i] + h_end) * 0.5 * t * RADIAN;
  }
};

/// The frame of the feed: its axis (from the focus toward the dish, tilted
/// from -z toward +x) and its E-plane direction, in the plane of symmetry.
struct feed_frame {
  explicit feed_frame(double tilt) {
    const double t = tilt * RADIAN;
    axis = {core_math::sin(t), 0, -core_math::cos(t)};
    e_dir = {core_math::cos(t), 0, core_math::sin(t)};
    h_dir = {0, 1, 0};
  }
  vec axis, e_dir, h_dir;
};

/// What a ray leaving the focus along `d` brings to the aperture plane: its
/// field there for no shift (a field per feed polarization), 1 - cos of
/// its angle off the feed's axis, and r.
struct aperture_ray {
  cvec field_x, field_y;  ///< the feed polarized along its E-plane, and turned by 90 degrees
  double one_minus_cos = 0;
};

aperture_ray ray_along(const vec& d, double focal, const feed_frame& frame,
                       const feed_fields& fields, bool circular) {
  aperture_ray out;
  const double c = std::max(-1.0, std::min(1.0, dot(d, frame.axis)));
  const double s_e = dot(d, frame.e_dir), s_h = dot(d, frame.h_dir);
  const double sin_t = std::sqrt(std::max(0.0, 1 - c * c));
  double cos_p = 1, sin_p = 0;
  if (sin_t > 1e-12) {
    cos_p = s_e / sin_t;
    sin_p = s_h / sin_t;
  }
  // The spherical unit vectors of the feed's frame at d.
  const vec rho_dir = {cos_p * frame.e_dir.x + sin_p * frame.h_dir.x,
                       cos_p * frame.e_dir.y + sin_p * frame.h_dir.y,
                       cos_p * frame.e_dir.z + sin_p * frame.h_dir.z};
  const vec theta_dir = {c * rho_dir.x - sin_t * frame.axis.x, c * rho_dir.y - sin_t * frame.axis.y,
                         c * rho_dir.z - sin_t * frame.axis.z};
  const vec phi_dir = {-sin_p * frame.e_dir.x + cos_p * frame.h_dir.x,
                       -sin_p * frame.e_dir.y + cos_p * frame.h_dir.y,
                       -sin_p * frame.e_dir.z + cos_p * frame.h_dir.z};
  complex ee, eh;
  fields.at_cosine(c, ee, eh);
  // The point on the paraboloid: r = 2 f / (1 - d_z), the normal there.
  const double r = 2 * focal / (1 - d.z);
  const vec p = {r * d.x, r * d.y, focal + r * d.z};
  vec n = {-p.x / (2 * focal), -p.y / (2 * focal), 1};
  const double length = std::sqrt(dot(n, n));
  n = {n.x / length, n.y / length, n.z / length};
  auto reflected = [&](const cvec& e) {
    const complex along = dot(n, e);
    return cvec{(2.0 * along * n.x - e.x) / r, (2.0 * along * n.y - e.y) / r,
                (2.0 * along * n.z - e.z) / r};
  };
  auto along_e = [&](complex e, complex h) {
    return reflected(scaled(theta_dir, e * cos_p) + scaled(phi_dir, -h * sin_p));
  };
  auto turned = [&](complex e, complex h) {
    return reflected(scaled(theta_dir, e * sin_p) + scaled(phi_dir, h * cos_p));
  };
  out.field_x = along_e(ee, eh);
  if (circular) out.field_y = turned(ee, eh);
  out.one_minus_cos = 1 - c;
  return out;
}

/// Sums over the aperture: of the co-polar field (of the whole feed, and
/// of its CO part alone, E_c) and of the powers.
struct sums {
  complex co;          ///< int E_co dA
  double co_abs = 0;   ///< int |E_co| dA
  double co_power = 0; ///< int |E_co|^2 dA
  double power = 0;    ///< int |E|^2 dA: the power on the dish
  complex co_open;     ///< int E_co dA outside the feed's shadow
};

/// The co-polar part of an aperture field: x^ for a linear feed; for a
/// circular one the hand given by `hand` (+1 or -1).
complex co_part(const cvec& e, bool circular, int hand) {
  if (!circular) return e.x;
  return (e.x - complex(0, hand) * e.y) / std::sqrt(2.0);
}

/// The aperture's cells: Gauss-Legendre in the radius (with its weight r),
/// uniform in the angle, over the circle of the projection.
struct cell {
  double x, y, area;
};

constexpr int RADII = 12;   ///< Gauss-Legendre nodes across the radius
constexpr int ANGLES = 48;  ///< steps round the aperture's centre

/// The cells of the disc of `radius` round (`centre`, 0).
std::vector<cell> disc_cells(double centre, double radius) {
  static const gauss_legendre rule(RADII);
  std::vector<cell> cells;
  for (int k = 0; k < RADII; ++k) {
    const double rho = radius * 0.5 * (1 + rule.node[k]);  // [-1, 1] onto [0, R]
    const double w = 0.5 * rule.weight[k] * radius * rho * (2 * PI / ANGLES);
    for (int a = 0; a < ANGLES; ++a) {
      const double phi = (a + 0.5) * 2 * PI / ANGLES;
      cells.push_back({centre + rho * core_math::cos(phi), rho * core_math::sin(phi), w});
    }
  }
  return cells;
}

std::vector<cell> aperture_cells(const offset_geometry& g) {
  return disc_cells(g.clearance + g.diameter / 2, g.diameter / 2);
}

/// Cells over the feed's shadow, the disc of `radius` round the parent's
/// axis, where it lies inside the aperture: the blocked part of the
/// aperture integrated on its own, as the aperture's cells (a step in the
/// field across them) would take it only roughly.
std::vector<cell> shadow_cells(const offset_geometry& g, double radius) {
  const double rim = g.diameter / 2, centre = g.clearance + rim;
  std::vector<cell> inside;
  if (!(radius > 0) || std::fabs(centre) >= rim + radius) return inside;
  for (const cell& c : disc_cells(0, radius)) {
    if ((c.x - centre) * (c.x - centre) + c.y * c.y < rim * rim) inside.push_back(c);
  }
  return inside;
}

/// The unit direction from the focus to the paraboloid above (x, y).
vec direction_of(const cell& c, double focal) {
  const double z = (c.x * c.x + c.y * c.y) / (4 * focal);
  const vec d = {c.x, c.y, z - focal};
  const double r = std::sqrt(dot(d, d));
  return {d.x / r, d.y / r, d.z / r};
}

/// The half-planes of dish_share: the cosine and sine of each midpoint phi,
/// the same at every tilt.
struct share_steps {
  static constexpr int STEPS = 1440;
  share_steps() {
    for (int k = 0; k < STEPS; ++k) {
      const double phi = (k + 0.5) * 2 * PI / STEPS;
      cos_phi[k] = core_math::cos(phi);
      sin_phi[k] = core_math::sin(phi);
    }
  }
  double cos_phi[STEPS], sin_phi[STEPS];
};

}  // namespace

/// The share of the feed's power that falls on the dish, for the feed's
/// axis and E-plane of `frame` (a linear feed's power P_E cos^2 phi + P_H
/// sin^2 phi; a circular feed's P_E + P_H). A ray from the focus meets the
/// aperture plane where the stereographic projection of its direction
/// (scale 2f) puts it, so the directions that meet the aperture circle form
/// a cap of the sphere: its circle is the image of three points of the
/// rim. In each half-plane phi of the feed's frame the cap is an interval of
/// theta (cos(theta - d) >= cos(a) / |..|, in closed form), and its power
/// the difference of the cuts' cumulative integrals, by the same rule as
/// the feed's whole power: so the share never passes 1, and a feed whose
/// power all falls inside the rim has 1. phi by the midpoint rule in 1440
/// steps (the integrand is smooth and periodic but at the cap's tangents).
double dish_share(const feed_fields& fields, const offset_geometry& g, const feed_frame& frame,
                  bool circular) {
  const double radius = g.diameter / 2, centre = g.clearance + radius;
  auto direction = [&](double x, double y) {
    const double u = x / (2 * g.focal), v = y / (2 * g.focal), w = u * u + v * v;
    return vec{2 * u / (w + 1), 2 * v / (w + 1), (w - 1) / (w + 1)};
  };
  const vec a = direction(centre - radius, 0), b = direction(centre + radius, 0),
            c = direction(centre, radius), inside = direction(centre, 0);
  const vec ab = {b.x - a.x, b.y - a.y, b.z - a.z}, ac = {c.x - a.x, c.y - a.y, c.z - a.z};
  vec n = {ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
  const double length = std::sqrt(dot(n, n));
  n = {n.x / length, n.y / length, n.z / length};
  double cos_radius = dot(n, a);
  if (dot(n, inside) < cos_radius) {  // the cap is on the other side
    n = {-n.x, -n.y, -n.z};
    cos_radius = -cos_radius;
  }
  // The cap's centre in the feed's frame.
  const double along = dot(n, frame.axis), across_e = dot(n, frame.e_dir),
               across_h = dot(n, frame.h_dir);
  static const share_steps step;
  // Each half-plane's terms by the helper threads, a piece of them a
  // thread; then their sums in turn, as one thread would add them.
  double e_terms[share_steps::STEPS], h_terms[share_steps::STEPS];
  constexpr size_t PIECE = 96;
  in_pieces(share_steps::STEPS, PIECE, [&](size_t begin, size_t end) {
    // The interval's middle and half-width in each half-plane, worked out
    // side by side.
    // middle = atan2(across, along), half = atan2(rise, cos_radius).
    double across[PIECE] = {}, rise[PIECE] = {}, middle[PIECE], half[PIECE];
    double alongs[PIECE] = {}, cos_radii[PIECE] = {};
    bool meets[PIECE];
    const int n = static_cast<int>(end - begin);
    for (int j = 0; j < n; ++j) {
      const size_t k = begin + static_cast<size_t>(j);
      across[j] = step.cos_phi[k] * across_e + step.sin_phi[k] * across_h;
      const double reach = std::sqrt(along * along + across[j] * across[j]);
      meets[j] = reach > 0 && !(cos_radius > reach);  // else the half-plane misses the cap
      rise[j] = std::sqrt(std::max(0.0, reach * reach - cos_radius * cos_radius));
      alongs[j] = along;
      cos_radii[j] = cos_radius;
    }
    core_math::atan2_many(across, alongs, middle, n);
    core_math::atan2_many(rise, cos_radii, half, n);
    for (int j = 0; j < n; ++j) {
      const size_t k = begin + static_cast<size_t>(j);
      e_terms[k] = h_terms[k] = 0;
      if (!meets[j]) continue;
      // The interval and its turns by a whole circle, where they fall in
      // 0..pi (a cap that reaches behind the feed wraps past pi).
      double e_part = 0, h_part = 0;
      for (const double turn : {-2 * PI, 0.0, 2 * PI}) {
        const double from = std::max(0.0, middle[j] - half[j] + turn);
        const double to = std::min(PI, middle[j] + half[j] + turn);
        if (!(to > from)) continue;
        double e_to, h_to, e_from, h_from;
        fields.cumulative(to, e_to, h_to);
        fields.cumulative(from, e_from, h_from);
        e_part += e_to - e_from;
        h_part += h_to - h_from;
      }
      const double cp = step.cos_phi[k], sp = step.sin_phi[k];
      if (circular) {
        e_terms[k] = e_part + h_part;
      } else {
        e_terms[k] = cp * cp * e_part;
        h_terms[k] = sp * sp * h_part;
      }
    }
  });
  double e_sum = 0, h_sum = 0;
  for (int k = 0; k < share_steps::STEPS; ++k) {
    e_sum += e_terms[k];
    h_sum += h_terms[k];
  }
  const double on_dish = (e_sum + h_sum) * (2 * PI / share_steps::STEPS);
  const double whole = PI * (fields.e_cumulative[GRID_SIZE - 1] + fields.h_cumulative[GRID_SIZE - 1]) *
                       (circular ? 2 : 1);
  return std::min(1.0, on_dish / whole);
}

/// What every tilt of one feed in one dish shares: the feed's fields, and
/// the aperture's cells with the direction of each one's ray from the
/// focus.
struct offset_setup {
  offset_setup(const feed_grid& feed, const offset_geometry& g)
      : fields(new feed_fields(feed)), geometry(g), cells(aperture_cells(g)) {
    for (const cell& c : cells) directions.push_back(direction_of(c, g.focal));
  }
  std::unique_ptr<feed_fields> fields;  ///< large: on the heap
  offset_geometry geometry;
  std::vector<cell> cells;
  std::vector<vec> directions;
};

namespace {

/// The aperture of one dish and tilt, ready for any shift: per cell the
/// co-polar field for no shift and the angle factor of the shift's phase.
class offset_aperture {
 public:
  offset_aperture(const offset_setup& setup, const offset_feed& how)
      : fields_(*setup.fields), geometry_(setup.geometry), how_(how) {
    const offset_geometry& g = setup.geometry;
    const feed_frame frame(how.tilt);
    const std::vector<cell> shadow = shadow_cells(g, how.feed_diameter / 2);
    const size_t count = setup.cells.size() + shadow.size();
    points_.resize(count);
    // Each cell's ray by the helper threads, a piece of them a thread.
    in_pieces(count, PIECE, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const bool in_shadow = i >= setup.cells.size();
        const cell& c = in_shadow ? shadow[i - setup.cells.size()] : setup.cells[i];
        const aperture_ray ray =
            ray_along(in_shadow ? direction_of(c, g.focal) : setup.directions[i], g.focal, frame,
                      fields_, how.circular);
        point p;
        p.area = c.area;
        p.one_minus_cos = ray.one_minus_cos;
        p.shadow = in_shadow;
        const cvec e = how.circular ? ray.field_x + ray.field_y * complex(0, 1) : ray.field_x;
        for (int hand = 0; hand < 2; ++hand) {
          p.hand[hand] = co_part(e, how.circular, hand == 0 ? 1 : -1);
        }
        p.power = std::norm(e.x) + std::norm(e.y) + std::norm(e.z);
        p.x = c.x;
        p.y = c.y;
        points_[i] = p;
      }
    });
    // The co-hand: the one that carries more of the field at no shift.
    complex sum[2];
    for (const point& p : points_) {
      if (p.shadow) continue;
      sum[0] += p.hand[0] * p.area;
      sum[1] += p.hand[1] * p.area;
    }
    hand_ = std::norm(sum[1]) > std::norm(sum[0]) ? 1 : 0;
    for (point& p : points_) p.co_abs = core_math::abs(p.hand[hand_]);
    // The sums that no shift changes, over the open aperture in the cells'
    // order.
    for (const point& p : points_) {
      if (p.shadow) continue;
      fixed_.co_abs += p.co_abs * p.area;
      fixed_.co_power += p.co_abs * p.co_abs * p.area;
      fixed_.power += p.power * p.area;
    }
    spillover_ = dish_share(fields_, g, frame, how.circular);
  }

  /// The aperture efficiency at the shifts `first` + k `step` (k = 0 ..
  /// count - 1): each cell's phase turned on from one shift to the next.
  /// The cells' co-polar fields by the helper threads, a piece of the cells
  /// a thread, BLOCK shifts at a time; then each shift's sum in the cells'
  /// order.
  std::vector<double> scan(double first, double step, int count) const {
    const size_t n = points_.size();
    std::vector<complex> turn(n), by(n);
    in_pieces(n, PIECE, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        turn[i] = phase_turn(-2 * PI * first * points_[i].one_minus_cos);
        by[i] = phase_turn(-2 * PI * step * points_[i].one_minus_cos);
      }
    });
    std::vector<double> values;
    const offset_budget base = budget(first);
    double per_co = 0;
    constexpr size_t BLOCK = 9;
    std::vector<complex> co(n * BLOCK);
    for (int k0 = 0; k0 < count; k0 += static_cast<int>(BLOCK)) {
      const int shifts = std::min(static_cast<int>(BLOCK), count - k0);
      in_pieces(n, PIECE, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
          const point& p = points_[i];
          for (int j = 0; j < shifts; ++j) {
            const complex c = p.hand[hand_] * turn[i] * p.area;
            co[i * BLOCK + static_cast<size_t>(j)] = p.shadow ? -c : c;
            turn[i] *= by[i];
          }
        }
      });
      // The shifts' sums side by side, each in the cells' order.
      complex sum[BLOCK];
      for (size_t i = 0; i < n; ++i) {
        for (int j = 0; j < shifts; ++j) sum[j] += co[i * BLOCK + static_cast<size_t>(j)];
      }
      for (int j = 0; j < shifts; ++j) {
        if (k0 + j == 0) per_co = base.aperture / std::norm(sum[j]);
        values.push_back(per_co * std::norm(sum[j]));
      }
    }
    return values;
  }

  /// The budget at `shift` wavelengths along the feed's axis: the cells'
  /// turned fields by the helper threads, a piece of the cells a thread,
  /// then their sums in the cells' order.
  offset_budget budget(double shift) const {
    const size_t n = points_.size();
    std::vector<complex> co(n);
    in_pieces(n, PIECE, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        co[i] = points_[i].hand[hand_] * phase_turn(-2 * PI * shift * points_[i].one_minus_cos);
      }
    });
    sums s = fixed_;
    for (size_t i = 0; i < n; ++i) {
      const double area = points_[i].area;
      if (points_[i].shadow) {
        s.co_open -= co[i] * area;
        continue;
      }
      s.co_open += co[i] * area;
      s.co += co[i] * area;
    }
    return from_sums(s);
  }

  /// |F(0, v)|^2 of the co-polar field at `shift`: the beam at sin(psi) = v
  /// across the plane of symmetry.
  double beam_across(double v, double shift) const {
    complex f;
    for (const point& p : points_) {
      if (p.shadow) continue;
      const complex co = p.hand[hand_] * phase_turn(-2 * PI * shift * p.one_minus_cos);
      f += co * core_math::polar(p.area, 2 * PI * v * p.y);
    }
    return std::norm(f);
  }

 private:
  /// The cells a thread takes at a time.
  static constexpr size_t PIECE = 48;

  struct point {
    double x = 0, y = 0, area = 0, one_minus_cos = 0;
    double power = 0;     ///< |E|^2 of the whole aperture field
    double co_abs = 0;    ///< |E_co| of the co-hand
    complex hand[2];      ///< the co-polar field of each hand (linear: both the same)
    bool shadow = false;  ///< a cell of the feed's shadow, taken off the open aperture
  };

  offset_budget from_sums(const sums& s) const {
    offset_budget b;
    const double area = PI * geometry_.diameter * geometry_.diameter / 4;
    b.spillover = spillover_;
    b.polarization = s.co_power / s.power;
    b.illumination = s.co_abs * s.co_abs / (area * s.co_power);
    b.phase = std::norm(s.co) / (s.co_abs * s.co_abs);
    b.blockage = std::norm(s.co) > 0 ? std::norm(s.co_open) / std::norm(s.co) : 0;
    b.aperture = b.spillover * b.polarization * b.illumination * b.phase * b.blockage;
    const double circumference = PI * geometry_.diameter;
    b.gain_dbi = 10 * core_math::log10(b.aperture * circumference * circumference);
    return b;
  }

  const feed_fields& fields_;
  offset_geometry geometry_;
  offset_feed how_;
  std::vector<point> points_;
  int hand_ = 0;
  sums fixed_;            ///< the sums of the open aperture that no shift changes
  double spillover_ = 0;  ///< the dish's share of the feed's power (dish_share)
};

}  // namespace

offset_angles angles_of(const offset_geometry& g) {
  offset_angles a;
  auto angle = [&](double x) { return 2 * core_math::atan(x / (2 * g.focal)) / RADIAN; };
  auto distance = [&](double theta) {
    const double c = core_math::cos(theta * RADIAN / 2);
    return g.focal / (c * c);
  };
  a.near_rim = angle(g.clearance);
  a.far_rim = angle(g.clearance + g.diameter);
  a.bisector = (a.near_rim + a.far_rim) / 2;
  a.half_angle = (a.far_rim - a.near_rim) / 2;
  a.equivalent_fd = fd_ratio_of(a.half_angle);
  a.near_distance = distance(a.near_rim);
  a.far_distance = distance(a.far_rim);
  return a;
}

result<offset_geometry> geometry_from_rim(double width, double height, double depth) {
  auto refused = [](const char* what) {
    return make_failure(failure_code::usage, what, "--rim-m");
  };
  if (!(width > 0) || !(height > 0) || !(depth > 0)) {
    return refused("--rim-m takes WIDTH,HEIGHT,DEPTH, three numbers of metres above 0");
  }
  if (height < width) {
    return refused("--rim-m: the HEIGHT (the rim's axis along the plane of symmetry) is the "
                   "longer one, at least the WIDTH");
  }
  if (height > 3 * width) {
    return refused("--rim-m: the HEIGHT is at most 3 times the WIDTH (a rim tilted at most "
                   "70.5 degrees to the aperture plane)");
  }
  offset_geometry g;
  g.diameter = width;
  g.focal = width * width * width / (16 * height * depth);
  const double tan_a = std::sqrt((height / width) * (height / width) - 1);
  g.clearance = 2 * g.focal * tan_a - width / 2;
  return g;
}

offset_evaluator::offset_evaluator(const feed_grid& feed, const offset_geometry& g)
    : setup_(new offset_setup(feed, g)) {}

offset_evaluator::~offset_evaluator() = default;

result<offset_budget> offset_evaluator::efficiency(const offset_feed& how) const {
  const offset_setup& setup = *setup_;
  const offset_geometry& g = setup.geometry;
  const offset_aperture aperture(setup, how);
  offset_budget b = aperture.budget(how.shift);
  if (!std::isfinite(b.aperture) || !(b.aperture > 0)) {
    return make_failure(failure_code::not_finite, "the feed puts no field on the offset dish");
  }
  if (how.circular) {
    // The squint: the peak of the co-hand beam across the plane of symmetry.
    const double reach = 0.5 / g.diameter;
    const double v = golden_max([&](double s) { return aperture.beam_across(s, how.shift); },
                                -reach, reach, 1e-9 / g.diameter);
    b.squint = core_math::atan2(v, std::sqrt(1 - v * v)) / RADIAN;
  }
  return b;
}

std::pair<double, double> tilt_range(const offset_geometry& g) {
  const offset_angles a = angles_of(g);
  return {std::max(-90.0, a.far_rim - 90), std::min(90.0, a.near_rim + 90)};
}

range_max offset_evaluator::best_tilt_found(offset_feed how) const {
  const offset_setup& setup = *setup_;
  const std::pair<double, double> range = tilt_range(setup.geometry);
  auto value = [&](double tilt) {
    offset_feed at = how;
    at.tilt = tilt;
    const offset_budget b = offset_aperture(setup, at).budget(at.shift);
    return std::isfinite(b.aperture) ? b.aperture : -1.0;
  };
  // The scan's tilts by the helper threads, each a tilt.
  auto scan = [&](const std::vector<double>& tilts, std::vector<double>& values) {
    for_each_at_once(tilts.size(), [&](size_t i) { values[i] = value(tilts[i]); });
  };
  return scanned_max(value, scan, range.first, range.second, 2, 0.01);
}

double offset_evaluator::best_tilt(offset_feed how) const { return best_tilt_found(how).at; }

double offset_evaluator::best_shift(offset_feed how) const {
  const offset_aperture aperture(*setup_, how);
  auto value = [&](double shift) {
    const offset_budget b = aperture.budget(shift);
    return std::isfinite(b.aperture) ? b.aperture : -1.0;
  };
  // Only the co-polar sum moves with the shift: the scan turns each cell's
  // phase on by a step instead of working it out again.
  constexpr double STEP = 0.1;
  const std::vector<double> scanned = aperture.scan(-40 * STEP, STEP, 81);
  double best = 0, best_value = value(0);
  for (int i = -40; i <= 40; ++i) {
    const double v = std::isfinite(scanned[i + 40]) ? scanned[i + 40] : -1.0;
    if (v > best_value) {
      best_value = v;
      best = i * STEP;
    }
  }
  const double found = golden_max(value, best - STEP, best + STEP, 1e-5);
  return value(found) >= best_value ? found : best;
}
