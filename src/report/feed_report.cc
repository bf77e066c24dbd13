#include "report/feed_report.h"

#include <cmath>

#include "base/stop_signal.h"

namespace {

/// The sweep of the feed shift at the best (or the given) dish.
status add_sweep(const report_feed& feed, const report_options& options,
                 const budget_request& request, feed_report& report) {
  report.has_sweep = true;
  report.sweep_half_angle = request.dish_half_angle > 0
                                ? request.dish_half_angle
                                : report.budget.classic.best_dish.half_angle;
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    sweep_point point;
    point.shift = sweep_shift(s, options.max_shift);
    const result<dish_figures> figures =
        dish_at(feed.planes, request, report.sweep_half_angle, point.shift);
    if (!figures.ok()) return figures.why();
    point.figures = *figures;
    report.sweep.push_back(point);
  }
  return status();
}

/// The feed in the offset dish of the options.
status add_offset(const report_feed& feed, const report_options& options, double mhz,
                  feed_report& report) {
  const double shift = options.shift_from == shift_choice::given ? options.shift
                                                                  : report.budget.estimate.center;
  result<offset_report> offset =
      evaluate_offset(feed.planes, options, mhz, shift,
                      !options.csv_file.empty() || !options.eps_file.empty() ||
                          !options.svg_file.empty());
  if (!offset.ok()) return offset.why();
  report.has_offset = true;
  report.offset = std::move(offset).value();
  return status();
}

/// The beam of the beam's dish.
status add_beam(const report_feed& feed, const report_options& options,
                const budget_request& request, feed_report& report) {
  const dish_figures& dish = report.beam_dish();
  beam_request beam;
  beam.dish_diameter = request.dish_diameter;
  beam.feed_diameter = request.feed_diameter;
  beam.half_angle = dish.half_angle;
  beam.shift = dish.shift;
  beam.span = options.beam_span;
  beam.gain_dbi = dish.bor1_gain_dbi;
  result<beam_pattern> pattern = compute_beam(feed.planes, beam);
  if (!pattern.ok()) return pattern.why();
  report.has_beam = true;
  report.beam = std::move(pattern).value();
  return status();
}

/// The feed's match and the BOR1 check, where the NEC-2 output gives them.
void add_match_and_check(const report_feed& feed, const report_options& options,
                         feed_report& report) {
  if (feed.excitations > 0) {
    report.has_match = true;
    report.match = match_of(feed.impedance, options.z0);
  }
  const bor1_check_result check = check_bor1(feed.plane_45, report.beam_dish().half_angle);
  if (check.checked) {
    report.has_check = true;
    report.check = check.check;
    report.check_holds = check.check.holds(options.bor1_tolerance);
  }
}

/// The noise budget at each elevation, at the beam's dish.
status add_noise(const report_feed& feed, const report_options& options, feed_report& report) {
  const dish_figures& dish = report.beam_dish();
  for (double elevation : options.elevations) {
    if (stop_requested()) return stop_failure();
    noise_request noise;
    noise.half_angle = dish.half_angle;
    noise.elevation = elevation;
    noise.e_plane_vertical = options.e_plane_vertical;
    noise.sky_k = options.sky_k;
    noise.ground_k = options.ground_k;
    noise.receiver_k = options.receiver_k;
    noise.gain_dbi = dish.bor1_gain_dbi;
    report.noise.push_back(compute_noise(feed.planes.e_power, feed.planes.h_power, noise));
  }
  return status();
}

/// The whole pattern's figures, in the dish of the beam (or the offset dish).
status add_whole(const report_feed& feed, const report_options& options, double mhz,
                 const budget_request& request, feed_report& report) {
  const dish_figures& dish = report.beam_dish();
  const bool with_page = !options.aperture_svg_file.empty() || !options.aperture_eps_file.empty();
  result<whole_report> whole = evaluate_whole(
      *feed.whole, options, mhz, request.dish_diameter, dish.half_angle, request.feed_diameter,
      request.surface_rms, report.has_offset,
      report.has_offset ? report.offset.geometry : offset_geometry{}, report.has_offset ? report.offset.tilt : 0,
      with_page);
  if (!whole.ok()) return whole.why();
  report.has_whole = true;
  report.whole = std::move(whole).value();
  report.whole.bor1_aperture = report.whole.bor1_spillover = std::nan("");
  if (!report.has_offset && !options.feed_offset_given) {
    const result<dish_figures> at_focus = dish_at(feed.planes, request, dish.half_angle, 0);
    if (at_focus.ok()) {
      report.whole.bor1_aperture = at_focus->bor1.aperture;
      report.whole.bor1_spillover = at_focus->bor1.spillover;
    }
  }
  return status();
}

}  // namespace

result<feed_report> evaluate_report(const report_feed& feed, const report_options& options) {
  feed_report report;
  report.feed = feed;  // where it came from
  const double mhz = feed.mhz > 0 ? feed.mhz : options.frequency_mhz;
  const double wavelength = mhz > 0 ? LIGHT_M_MHZ / mhz : 0;
  budget_request& request = report.request;
  request.dish_diameter =
      options.dish_metres > 0 ? options.dish_metres / wavelength : options.dish_wavelengths;
  if (options.offset) {
    // The prime-focus figures are of a dish of the offset dish's diameter.
    const result<offset_geometry> g = offset_geometry_of(options, mhz);
    if (!g.ok()) return g.why();
    request.dish_diameter = g->diameter;
  }
  request.feed_diameter =
      options.feed_metres > 0 ? options.feed_metres / wavelength : options.feed_wavelengths;
  request.shift_from = options.shift_from;
  request.shift = options.shift;
  request.dish_half_angle =
      options.fd_ratio > 0 ? half_angle_of(options.fd_ratio) : options.half_angle;
  request.surface_rms =
      options.surface_mm > 0 ? options.surface_mm / 1000 / wavelength : options.surface_wavelengths;
  report.surface_rms = request.surface_rms;
  report.shift_from = options.shift_from;
  auto of_feed = [&](failure why) {
    why.name = feed.e_source + ", " + feed.h_source;
    return why;
  };
  result<feed_budget> budget = evaluate_feed(feed.planes, request);
  if (!budget.ok()) return of_feed(budget.why());
  report.budget = std::move(budget).value();
  if (!options.sweep_csv_file.empty()) {
    const status swept = add_sweep(feed, options, request, report);
    if (!swept.ok()) return of_feed(swept.why());
  }
  if (options.offset) {
    const status placed = add_offset(feed, options, mhz, report);
    if (!placed.ok()) return of_feed(placed.why());
  }
  if (options.wants_beam()) {
    const status beamed = add_beam(feed, options, request, report);
    if (!beamed.ok()) return of_feed(beamed.why());
  }
  if (feed.whole) {
    const status whole = add_whole(feed, options, mhz, request, report);
    if (!whole.ok()) return of_feed(whole.why());
  }
  add_match_and_check(feed, options, report);
  const status noted = add_noise(feed, options, report);
  if (!noted.ok()) return noted.why();
  return report;
}
