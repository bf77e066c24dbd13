#include "report/whole_report.h"

#include <cmath>
#include <memory>

#include "analysis/golden_search.h"
#include "analysis/whole_noise.h"
#include "base/stop_signal.h"

namespace {

/// The angle (degrees) off the feed's axis at which a feed `z` wavelengths
/// toward the vertex from the focus of a centred dish sees its rim.
double rim_angle(const offset_geometry& dish, double z) {
  const double r = dish.diameter / 2;
  return std::atan2(r, dish.focal - z - r * r / (4 * dish.focal)) * 180 / PI;
}

}  // namespace

result<whole_report> evaluate_whole(const far_field& field, const report_options& options,
                                    double mhz, double dish_diameter, double half_angle,
                                    double feed_diameter, double surface_rms, bool offset,
                                    const offset_geometry& offset_dish, double tilt,
                                    bool with_page, const sky_model* sky_model_of_run) {
  whole_report w;
  w.offset = offset;
  w.wavelength_m = mhz > 0 ? LIGHT_M_MHZ / mhz : 0;
  if (offset) {
    w.geometry = offset_dish;
  } else {
    w.half_angle = half_angle;
    w.geometry.diameter = dish_diameter;
    w.geometry.focal = dish_diameter / (4 * std::tan(half_angle * PI / 360));
    w.geometry.clearance = -dish_diameter / 2;
  }
  w.request.feed_diameter = feed_diameter;
  w.request.surface_rms = surface_rms;
  w.request.circular = options.circular;
  w.request.pose.tilt = offset ? tilt : 0;
  if (options.feed_offset_given) {
    const double scale = options.feed_offset_mm ? (w.wavelength_m > 0 ? 1 / (1000 * w.wavelength_m) : 0) : 1;
    if (options.feed_offset_mm && !(w.wavelength_m > 0)) {
      return make_failure(failure_code::usage, "--feed-offset-mm needs the frequency (--frequency)");
    }
    w.request.pose.x = options.feed_offset[0] * scale;
    w.request.pose.y = options.feed_offset[1] * scale;
    w.request.pose.z = options.feed_offset[2] * scale;
  }
  const aperture_evaluator evaluator(field, w.geometry);
  result<aperture_budget> at = evaluator.budget(w.request);
  if (!at.ok()) return at.why();
  w.at = *at;
  if (stop_requested()) return stop_failure();
  aperture_request best = w.request;
  best.pose = evaluator.best_pose(w.request, offset);
  best.pose.y = w.request.pose.y;
  result<aperture_budget> at_best = evaluator.budget(best);
  if (!at_best.ok()) return at_best.why();
  w.best = best.pose;
  w.at_best = *at_best;
  if (stop_requested()) return stop_failure();
  // The beam's planes through its peak, out to eight beamwidths of a
  // uniformly lit aperture (58.4 / D degrees each), at most 90 degrees.
  const double span = std::min(90.0, 4 * 58.4 / w.geometry.diameter * 2);
  std::vector<double> planes = {0, 90, 45};
  planes.insert(planes.end(), options.beam_phis.begin(), options.beam_phis.end());
  w.cuts = evaluator.cuts(w.request, w.at, planes, span, 240);
  if (stop_requested()) return stop_failure();
  // The noise with the feed where it stands on the axis: the rim as it
  // sees it from there.
  auto noise_at = [&](const whole_noise& sky, double z, double elevation, double gain_dbi) {
    noise_request n;
    n.half_angle = rim_angle(w.geometry, z);
    n.elevation = elevation;
    n.e_plane_vertical = options.e_plane_vertical;
    n.sky_k = options.sky_k;
    n.ground_k = options.ground_k;
    n.receiver_k = options.receiver_k;
    n.gain_dbi = gain_dbi;
    n.sky = sky_model_of_run;
    n.line_loss_db = options.line_loss_db;
    n.line_k = options.line_k;
    n.feed_faces_sky = options.dual;  // behind a subreflector the feed looks up
    return sky.budget(n);
  };
  // The feed's power on its fine grid, worked out only for a noise budget.
  const bool noise = !offset && (!options.elevations.empty() || options.goal_gt);
  const std::unique_ptr<whole_noise> grid =
      noise ? std::make_unique<whole_noise>(field, rim_angle(w.geometry, w.request.pose.z)) : nullptr;
  if (!offset && !options.elevations.empty()) {
    for (const double elevation : options.elevations) {
      if (stop_requested()) return stop_failure();
      w.noise.push_back(noise_at(*grid, w.request.pose.z, elevation, w.at.gain_dbi));
    }
  }
  if (!offset && options.goal_gt) {
    // The axial position for G/T at the goal's elevation: steps of 0.25
    // wavelengths over 2 either way of the best for gain, then golden
    // sections between the neighbours of the best step to 0.005.
    aperture_request moved = w.request;
    moved.pose.x = best.pose.x;
    auto gt_at = [&](double z, aperture_budget* budget, noise_budget* noise) {
      moved.pose.z = z;
      const result<aperture_budget> b = evaluator.budget(moved);
      if (!b.ok()) return -1e9;
      const noise_budget n = noise_at(*grid, z, options.goal_elevation, b->gain_dbi);
      if (budget) *budget = *b;
      if (noise) *noise = n;
      return n.g_over_t_db;
    };
    const range_max found = scanned_max([&](double z) { return gt_at(z, nullptr, nullptr); },
                                        w.best.z - 2, w.best.z + 2, 0.25, 0.005);
    if (stop_requested()) return stop_failure();
    w.has_gt_goal = true;
    w.gt_elevation = options.goal_elevation;
    w.gt_pose = moved.pose;
    w.gt_pose.z = found.at;
    w.gt_at_bound = found.at_bound;
    gt_at(found.at, &w.at_gt, &w.gt_noise);
    gt_at(w.best.z, nullptr, &w.gain_best_noise);
  }
  if (with_page) {
    for (int k = -20; k <= 20; ++k) {
      if (stop_requested()) return stop_failure();
      aperture_request moved = w.request;
      moved.pose.z = w.request.pose.z + 0.1 * k;
      const result<aperture_budget> b = evaluator.budget(moved);
      if (!b.ok()) continue;
      w.positions.push_back({moved.pose.z, b->aperture, b->spillover});
    }
    w.map = evaluator.map(w.request, w.at, 81);
  }
  return w;
}
