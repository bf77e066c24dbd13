#include "report/whole_report.h"

#include <cmath>

#include "analysis/whole_noise.h"
#include "base/stop_signal.h"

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
  if (!offset && !options.elevations.empty()) {
    const whole_noise sky(field, half_angle);
    for (const double elevation : options.elevations) {
      if (stop_requested()) return stop_failure();
      noise_request n;
      n.half_angle = half_angle;
      n.elevation = elevation;
      n.e_plane_vertical = options.e_plane_vertical;
      n.sky_k = options.sky_k;
      n.ground_k = options.ground_k;
      n.receiver_k = options.receiver_k;
      n.gain_dbi = w.at.gain_dbi;
      n.sky = sky_model_of_run;
      n.line_loss_db = options.line_loss_db;
      n.line_k = options.line_k;
      n.feed_faces_sky = options.dual;  // behind a subreflector the feed looks up
      w.noise.push_back(sky.budget(n));
    }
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
