/*
 * Works out the noise temperature of a dish and its feed by summing the feed's power ring by ring
 * over the sphere: power inside the dish's half-angle sees what the beam sees, and the rest spills
 * onto ground or sky. A uniform sky needs only the arc of each ring below the horizon, in closed
 * form; a sky that varies with elevation is summed round each ring from a table. Both ways divide
 * by the total power and end in complete_system, which needs the antenna, line and receiver
 * figures set beforehand.
 */
#include "analysis/noise_budget.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pattern/core_math.h"

namespace {

constexpr double RADIAN = PI / 180;
constexpr int STEPS_PER_DEGREE = 10;

/// Over the circle theta: the parts of int cos^2 phi and int sin^2 phi
/// (phi from 0 to 2 pi, phi measured from the axis of c) that lie where
/// cos phi < c0: the arc from a = acos(c0) to 2 pi - a.
struct arc_weights {
  double cos2 = 0, sin2 = 0;
};

arc_weights below(double c0) {
  // Past either limit the ring lies wholly on one side, and the square root below would be of a
  // negative number. In between, c0 = 0.5 gives a = 1.047 and s = 0.433, so cos2 = 1.661 and sin2
  // = 2.527, together the arc's length of 4.189.
  if (c0 <= -1) return {};
  if (c0 >= 1) return {PI, PI};
  const double a = core_math::atan2(std::sqrt(1 - c0 * c0), c0);
  const double s = core_math::sin(2 * a) / 2;
  return {PI - a - s, PI - a + s};
}

}  // namespace

// The gain is linear, not in decibels, as it multiplies the ring's weight directly. The longer
// list is cut to the shorter, and fewer than two samples give 0.
double beam_share_below(const std::vector<double>& angle, const std::vector<double>& gain,
                        double elevation) {
  const double tan_el = core_math::tan(std::max(0.0, std::min(89.999, elevation)) * RADIAN);
  double below = 0, whole = 0;
  for (size_t i = 0; i + 1 < angle.size() && i + 1 < gain.size(); ++i) {
    // The trapezoid rule over each step of the angles.
    for (const size_t k : {i, i + 1}) {
      const double psi = angle[k] * RADIAN;
      const double w = 0.5 * (angle[i + 1] - angle[i]) * RADIAN * core_math::sin(psi) * gain[k];
      whole += w;
      const double t = core_math::tan(psi);
      if (!(psi > 0) || angle[k] >= 90) {
        if (angle[k] >= 90) below += w * 0.5;
        continue;
      }
      // The ratio is the cosine of half the arc below the horizon: elevation 30 and psi 45 degrees
      // give 0.577, so 54.7 / 180 = 0.304 of the ring. At 1 or more the ring clears the horizon.
      const double ratio = tan_el / t;
      if (ratio < 1) below += w * core_math::atan2(std::sqrt(1 - ratio * ratio), ratio) / PI;
    }
  }
  return whole > 0 ? below / whole : 0;
}

void complete_system(noise_budget& n, double gain_dbi) {
  const double loss = core_math::exp10(n.line_loss_db / 10);
  n.system_k = n.line_loss_db > 0 ? n.antenna_k + n.line_k * (loss - 1) + loss * n.receiver_k
                                  : n.antenna_k + n.receiver_k;
  n.g_over_t_db = gain_dbi - 10 * core_math::log10(n.system_k);
}

namespace {

/// The sky's brightness against sin(elevation), 0 to 1, in even steps.
struct sky_table {
  // Even steps in the sine let the inner loop look up its sine of elevation directly, with no
  // arcsine per sample.
  static constexpr int POINTS = 2001;
  explicit sky_table(const sky_model& sky) {
    for (int i = 0; i < POINTS; ++i) {
      const double s = static_cast<double>(i) / (POINTS - 1);
      k[i] = sky.at(core_math::atan2(s, std::sqrt(std::max(0.0, 1 - s * s))) / RADIAN);
    }
  }
  double at(double s) const {
    const double u = std::max(0.0, std::min(1.0, s)) * (POINTS - 1);
    // The cap keeps k[i + 1] inside the table: s = 1 gives u = 2000, i = 1999 and a fraction of 1,
    // which is the last point.
    const int i = std::min(static_cast<int>(u), POINTS - 2);
    return k[i] + (k[i + 1] - k[i]) * (u - i);
  }
  double k[POINTS];
};

/// The budget with the sky by elevation.
noise_budget sky_noise(const grid& e_power, const grid& h_power, const noise_request& request) {
  const sky_model& sky = *request.sky;
  const std::unique_ptr<sky_table> table(new sky_table(sky));
  const double facing = request.feed_faces_sky ? 1 : -1;
  const double el = request.elevation * RADIAN;
  const double sin_el = core_math::sin(el), cos_el = core_math::cos(el);
  constexpr int PHIS = 720;
  double cos2[PHIS], sin2[PHIS], c[PHIS];
  for (int k = 0; k < PHIS; ++k) {
    const double phi = (k + 0.5) * 2 * PI / PHIS;
    const double cp = core_math::cos(phi), sp = core_math::sin(phi);
    cos2[k] = cp * cp;
    sin2[k] = sp * sp;
    c[k] = request.e_plane_vertical ? cp : sp;
  }
  double inside = 0, outside = 0, ground = 0, sky_spill = 0;
  for (int whole = 0; whole < GRID_SIZE - 1; ++whole) {
    for (int sub = 0; sub < STEPS_PER_DEGREE; ++sub) {
      const double t = (sub + 0.5) / STEPS_PER_DEGREE;
      const double theta_deg = whole + t;
      const double theta = theta_deg * RADIAN;
      const double pe = e_power[whole] + (e_power[whole + 1] - e_power[whole]) * t;
      const double ph = h_power[whole] + (h_power[whole + 1] - h_power[whole]) * t;
      const double sin_t = core_math::sin(theta), cos_t = core_math::cos(theta);
      // The step in theta is left out of every sum, since it cancels on dividing by the total.
      const double ring = PI * (pe + ph) * sin_t;
      // The midpoint decides for its whole step, so the rim falls on a tenth of a degree: 45.03
      // counts as 45.0, because 45.05 is already outside.
      if (theta_deg < request.half_angle) {
        inside += ring;
        continue;
      }
      outside += ring;
      const double along = request.e_plane_vertical ? pe : ph;
      const double across = request.e_plane_vertical ? ph : pe;
      double g = 0, s = 0;
      for (int k = 0; k < PHIS; ++k) {
        // Either orientation comes to pe cos^2 phi + ph sin^2 phi; what turns with the E-plane is
        // c[k], the direction of the vertical.
        const double power = along * (request.e_plane_vertical ? cos2[k] : sin2[k]) +
                             across * (request.e_plane_vertical ? sin2[k] : cos2[k]);
        const double up = sin_t * cos_el * c[k] + facing * cos_t * sin_el;  // sin of its elevation
        if (up < 0) {
          g += power;
        } else {
          // Already weighted by kelvins, unlike g, so the spill from the sky is later divided by
          // the total alone.
          s += power * table->at(up);
        }
      }
      ground += g * sin_t * (2 * PI / PHIS);
      sky_spill += s * sin_t * (2 * PI / PHIS);
    }
  }
  const double total = inside + outside;
  noise_budget n;
  n.elevation = request.elevation;
  n.sky_k = sky.at(90);
  n.ground_k = request.ground_k;
  n.e_plane_vertical = request.e_plane_vertical;
  n.sky_by_elevation = true;
  n.pointing_sky_k = sky.at(request.elevation);
  const double b = std::max(0.0, std::min(1.0, request.beam_ground_share));
  n.beam_ground_k = inside / total * b * request.ground_k;
  n.through_dish_k = inside / total * (1 - b) * n.pointing_sky_k + n.beam_ground_k;
  // Reported on its own and not added to antenna_k.
  n.atmosphere_k = inside / total * (1 - b) * sky.atmosphere_at(request.elevation);
  n.spill_ground_k = ground / total * request.ground_k;
  n.spill_sky_k = sky_spill / total;
  n.antenna_k = n.through_dish_k + n.spill_ground_k + n.spill_sky_k;
  n.receiver_k = request.receiver_k;
  n.line_loss_db = request.line_loss_db;
  n.line_k = request.line_k;
  complete_system(n, request.gain_dbi);
  return n;
}

}  // namespace

noise_budget compute_noise(const grid& e_power, const grid& h_power,
                           const noise_request& request) {
  if (request.sky && !request.sky->uniform) return sky_noise(e_power, h_power, request);
  const double el = request.elevation * RADIAN;
  const double sin_el = core_math::sin(el), cos_el = core_math::cos(el);
  double inside = 0, ground = 0, outside = 0;
  for (int whole = 0; whole < GRID_SIZE - 1; ++whole) {
    for (int sub = 0; sub < STEPS_PER_DEGREE; ++sub) {
      const double t = (sub + 0.5) / STEPS_PER_DEGREE;
      const double theta_deg = whole + t;
      const double theta = theta_deg * RADIAN;
      const double pe = e_power[whole] + (e_power[whole + 1] - e_power[whole]) * t;
      const double ph = h_power[whole] + (h_power[whole + 1] - h_power[whole]) * t;
      const double sin_t = core_math::sin(theta), cos_t = core_math::cos(theta);
      const double ring = PI * (pe + ph) * sin_t;  // int over phi of the power, times sin
      if (theta_deg < request.half_angle) {
        inside += ring;
        continue;
      }
      outside += ring;
      // Below the horizon where sin_t cos_el c(phi) < cos_t sin_el (the
      // other sign for a feed that faces the sky).
      const double reach = sin_t * cos_el;
      const double level = (request.feed_faces_sky ? -1 : 1) * cos_t * sin_el;
      arc_weights w;
      // With the beam at the zenith reach is practically zero and cannot divide; the whole ring is
      // then on one side, told by the sign of level.
      if (std::fabs(reach) < 1e-15) {
        w = level > 0 ? arc_weights{PI, PI} : arc_weights{};
      } else {
        w = below(level / reach);
      }
      // cos^2 of the E-plane angle: along c for a vertical E-plane, across
      // it for a horizontal one.
      const double along = request.e_plane_vertical ? pe : ph;
      const double across = request.e_plane_vertical ? ph : pe;
      ground += (along * w.cos2 + across * w.sin2) * sin_t;
    }
  }
  const double total = inside + outside;
  noise_budget n;
  n.elevation = request.elevation;
  n.sky_k = request.sky_k;
  n.ground_k = request.ground_k;
  n.e_plane_vertical = request.e_plane_vertical;
  n.through_dish_k = inside / total * request.sky_k;
  n.spill_ground_k = ground / total * request.ground_k;
  // A ring's full power less its part below the horizon is its sky part, so the three shares add
  // up to 1: equal sky and ground temperatures give that same antenna temperature.
  n.spill_sky_k = (outside - ground) / total * request.sky_k;
  n.antenna_k = n.through_dish_k + n.spill_ground_k + n.spill_sky_k;
  n.receiver_k = request.receiver_k;
  n.line_loss_db = request.line_loss_db;
  n.line_k = request.line_k;
  n.pointing_sky_k = request.sky_k;
  complete_system(n, request.gain_dbi);
  return n;
}
