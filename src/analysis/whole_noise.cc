/*
 * Sums the feed's power over the sphere as weighted rings of constant theta, then turns the shares
 * that fall inside the rim, on the ground and on the sky into noise temperatures. The constructor
 * samples the field once; budget() reuses those rings for each request and samples afresh only the
 * grid step holding the rim, when the request moves it. Past the rim, each ring is cut by the
 * horizon. Rings must stay four to a step, in order of theta, because budget() finds a ring's step
 * from its index.
 */
#include "analysis/whole_noise.h"

#include <algorithm>
#include <cmath>

#include "analysis/gauss_legendre.h"
#include "pattern/core_math.h"

namespace {

constexpr double RADIAN = PI / 180;

/// The angle a where cos(phi) < c0 is the set (a, 2 pi - a): 2 pi for
/// none of the circle (c0 at most -1), 0 for all of it (c0 at least 1).
double below_from(double c0) {
  if (c0 <= -1) return 2 * PI;
  if (c0 >= 1) return 0;
  // The arccosine of c0: 0.5 gives a = 60 degrees, so the set runs from 60 to 300.
  return core_math::atan2(std::sqrt(1 - c0 * c0), c0);
}

/// The length of [from, to] (radians, to - from at most 2 pi) that lies
/// where cos(phi) < c0, phi taken round the circle; a = below_from(c0).
double below_length(double from, double to, double a) {
  if (a >= 2 * PI) return 0;
  if (a <= 0) return to - from;
  double length = 0;
  // Measured from the vertical plane, cells can start at -pi/2, so the set is also tried a whole
  // turn away: with a = 60 degrees, a cell at -90 is found in (-300, -60).
  for (const double turn : {-2 * PI, 0.0, 2 * PI}) {
    const double lo = std::max(from, a + turn), hi = std::min(to, 2 * PI - a + turn);
    if (hi > lo) length += hi - lo;
  }
  return length;
}

}  // namespace

void whole_noise::add_rings(double from, double to, std::vector<double>& theta,
                            std::vector<double>& weight, std::vector<double>& power) const {
  for (int g = 0; g < 4; ++g) {
    const double t = (from + (to - from) * GL4_UNIT_NODE[g]) * RADIAN;
    theta.push_back(t);
    // Solid angle without its phi part; budget() multiplies that in.
    weight.push_back(GL4_UNIT_WEIGHT[g] * (to - from) * RADIAN * core_math::sin(t));
    for (int k = 0; k < PHIS; ++k) {
      const field_value e = field_at(*feed_, t, (k + 0.5) * 2 * PI / PHIS);
      power.push_back(std::norm(e.e_theta) + std::norm(e.e_phi));
    }
  }
}

whole_noise::whole_noise(const far_field& feed, double half_angle)
    : feed_(&feed), half_angle_(half_angle) {
  // Rounded, since the quotient can land just below a whole number and truncating would lose the
  // last step.
  const int steps = static_cast<int>(std::lround(180 / feed.theta_step));
  for (int i = 0; i < steps; ++i) add_rings(i * feed.theta_step, (i + 1) * feed.theta_step, theta_, weight_, power_);
  split_rings(half_angle, split_);
}

void whole_noise::split_rings(double rim, split& out) const {
  out = split();
  out.rim = rim;
  const double step = feed_->theta_step;
  const int steps = static_cast<int>(std::lround(180 / step));
  out.step = static_cast<int>(std::floor(rim / step));
  // With 1-degree steps, a rim at 60.3 splits step 60 into 60 to 60.3 and 60.3 to 61; a rim at 60
  // needs no split.
  if (out.step < 0 || out.step >= steps || rim <= out.step * step) {
    out.step = -1;  // the rim on a step's edge or beyond the sphere: no step split
    return;
  }
  add_rings(out.step * step, rim, out.theta, out.weight, out.power);
  // Must be read between the two calls: it marks where the outer rings begin.
  out.inside = out.theta.size();
  add_rings(rim, (out.step + 1) * step, out.theta, out.weight, out.power);
}

noise_budget whole_noise::budget(const noise_request& request) const {
  // The rim where the request puts it (the feed moved along the axis sees
  // it at another angle), else where it was made for.
  const double rim = request.half_angle > 0 ? request.half_angle : half_angle_;
  split moved;
  if (rim != split_.rim) split_rings(rim, moved);
  const split& cut = rim != split_.rim ? moved : split_;
  const bool by_elevation = request.sky && !request.sky->uniform;
  const double el = request.elevation * RADIAN;
  const double sin_el = core_math::sin(el), cos_el = core_math::cos(el);
  // The axis of c: the vertical plane, phi = 0 (E-plane vertical) or 90.
  const double axis = request.e_plane_vertical ? 0 : PI / 2;
  const double step = 2 * PI / PHIS;
  // The sky against sin(elevation), for a sky by elevation.
  constexpr int SKY_POINTS = 1001;
  std::vector<double> sky_k;
  if (by_elevation) {
    for (int i = 0; i < SKY_POINTS; ++i) {
      // Even steps in the sine let sky_at look up a direction without an arctangent for each cell.
      const double s = static_cast<double>(i) / (SKY_POINTS - 1);
      sky_k.push_back(request.sky->at(core_math::atan2(s, std::sqrt(std::max(0.0, 1 - s * s))) / RADIAN));
    }
  }
  auto sky_at = [&](double s) {
    const double u = std::max(0.0, std::min(1.0, s)) * (SKY_POINTS - 1);
    // Keeps i + 1 in the table: s = 1 gives u = 1000, i = 999 and a fraction of 1.
    const int i = std::min(static_cast<int>(u), SKY_POINTS - 2);
    return sky_k[i] + (sky_k[i + 1] - sky_k[i]) * (u - i);
  };
  double inside = 0, ground = 0, outside = 0, sky_spill = 0;
  auto take = [&](double t, double w, const double* p, bool in) {
    double ring = 0;
    for (int k = 0; k < PHIS; ++k) ring += p[k];
    ring *= step * w;
    if (in) {
      inside += ring;
      return;
    }
    outside += ring;
    const double sin_t = core_math::sin(t), cos_t = core_math::cos(t);
    // The sine of a direction's elevation is reach * c - level, so it is below the horizon where c
    // < level / reach.
    const double reach = sin_t * cos_el, level = (request.feed_faces_sky ? -1 : 1) * cos_t * sin_el;
    double below = 0, above_k = 0;
    // At the zenith or on the feed's axis the whole ring has one elevation, and the division below
    // would break down.
    if (std::fabs(reach) < 1e-15) {
      below = level > 0 ? ring : 0;
      if (by_elevation && level <= 0) above_k = ring * sky_at(-level);
    } else {
      // At elevation 30 and theta 60, with the feed facing away from the sky, level is 0.25 and
      // reach 0.75: a is about 70.5 degrees, leaving 219 below.
      const double a = below_from(level / reach);
      for (int k = 0; k < PHIS; ++k) {
        const double from = k * step - axis;
        const double part = below_length(from, from + step, a);
        below += p[k] * part;
        if (by_elevation && part < step) {
          const double phi = (k + 0.5) * step;
          const double c = request.e_plane_vertical ? core_math::cos(phi) : core_math::sin(phi);
          above_k += p[k] * (step - part) * sky_at(reach * c - level);
        }
      }
      // The parts are already in radians of phi, so only the theta weight is due.
      below *= w;
      above_k *= w;
    }
    ground += below;
    sky_spill += above_k;
  };
  for (size_t r = 0; r < theta_.size(); ++r) {
    const int in_step = static_cast<int>(r / 4);
    if (in_step == cut.step) {
      // The split's rings replace all four of this step, so they are taken once, at the first.
      if (r % 4 == 0) {
        for (size_t q = 0; q < cut.theta.size(); ++q) {
          take(cut.theta[q], cut.weight[q], &cut.power[q * PHIS], q < cut.inside);
        }
      }
      continue;
    }
    take(theta_[r], weight_[r], &power_[r * PHIS], theta_[r] / RADIAN < rim);
  }
  const double total = inside + outside;
  noise_budget n;
  n.elevation = request.elevation;
  n.ground_k = request.ground_k;
  n.e_plane_vertical = request.e_plane_vertical;
  if (by_elevation) {
    n.sky_by_elevation = true;
    n.sky_k = request.sky->at(90);
    n.pointing_sky_k = request.sky->at(request.elevation);
    const double b = std::max(0.0, std::min(1.0, request.beam_ground_share));
    n.beam_ground_k = inside / total * b * request.ground_k;
    // Already contains beam_ground_k, which is therefore not added again in antenna_k.
    n.through_dish_k = inside / total * (1 - b) * n.pointing_sky_k + n.beam_ground_k;
    n.atmosphere_k = inside / total * (1 - b) * request.sky->atmosphere_at(request.elevation);
    n.spill_sky_k = sky_spill / total;
  } else {
    n.sky_k = n.pointing_sky_k = request.sky_k;
    n.through_dish_k = inside / total * request.sky_k;
    // sky_spill stays 0 for a uniform sky, so the sky's share is what the ground leaves.
    n.spill_sky_k = (outside - ground) / total * request.sky_k;
  }
  n.spill_ground_k = ground / total * request.ground_k;
  n.antenna_k = n.through_dish_k + n.spill_ground_k + n.spill_sky_k;
  n.receiver_k = request.receiver_k;
  n.line_loss_db = request.line_loss_db;
  n.line_k = request.line_k;
  complete_system(n, request.gain_dbi);
  return n;
}
