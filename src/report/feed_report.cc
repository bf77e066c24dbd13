#include "report/feed_report.h"

#include <algorithm>
#include <cmath>

#include "analysis/dual_trace.h"
#include "analysis/golden_search.h"
#include "analysis/station_noise.h"
#include "base/stop_signal.h"
#include "pattern/core_math.h"

namespace {

/// The sweep of the feed shift at the best (or the given) dish.
status add_sweep(const report_feed& feed, const report_options& options,
                 const budget_request& request, feed_report& report) {
  report.has_sweep = true;
  report.sweep_half_angle = request.dish_half_angle > 0
                                ? request.dish_half_angle
                                : report.budget.classic.best_dish.half_angle;
  // One evaluator for every step (what a shift does not change worked out
  // once).
  dish_evaluator evaluator(feed.planes, request);
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    sweep_point point;
    point.shift = sweep_shift(s, options.max_shift);
    const result<dish_figures> figures =
        evaluator.figures(report.sweep_half_angle, point.shift, true);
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

/// The sun's flux at `mhz` from the observatories' fluxes `given` (SFU
/// at MHz, rising): interpolated in log f and log S between the two round
/// it, taken as it is within 10 % of one given; NaN beyond them.
double solar_flux_at(const std::vector<std::pair<double, double>>& given, double mhz) {
  for (const auto& [sfu, at] : given) {
    if (std::fabs(mhz - at) <= 0.1 * at) return sfu;
  }
  for (size_t i = 0; i + 1 < given.size(); ++i) {
    const auto& [s0, f0] = given[i];
    const auto& [s1, f1] = given[i + 1];
    if (mhz > f0 && mhz < f1) {
      const double t = core_math::log10(mhz / f0) / core_math::log10(f1 / f0);
      return core_math::exp10(core_math::log10(s0) + (core_math::log10(s1) - core_math::log10(s0)) * t);
    }
  }
  return std::nan("");
}

}  // namespace

sky_model run_sky(const report_options& options, double mhz) {
  sky_model sky;
  sky.uniform = options.sky_k_given || !(mhz > 0);
  sky.uniform_k = options.sky_k;
  sky.mhz = mhz;
  sky.galaxy = {options.galaxy_k, options.galaxy_mhz, 2.55};
  sky.zenith_opacity = std::isfinite(options.zenith_opacity) ? options.zenith_opacity : standard_zenith_opacity(mhz);
  sky.atmosphere_k = options.atmosphere_k;
  return sky;
}

noise_request run_noise(const report_options& options, double elevation) {
  noise_request noise;
  noise.elevation = elevation;
  noise.e_plane_vertical = options.e_plane_vertical;
  noise.sky_k = options.sky_k;
  noise.ground_k = options.ground_k;
  noise.receiver_k = options.receiver_k;
  noise.line_loss_db = options.line_loss_db;
  noise.line_k = options.line_k;
  noise.feed_faces_sky = options.dual;
  return noise;
}

namespace {

/// The noise budget at each elevation, at the beam's dish, with the sky by
/// elevation where it can be had, and what a station measures.
status add_noise(const report_feed& feed, const report_options& options, double mhz,
                 feed_report& report) {
  if (options.elevations.empty() && !options.goal_gt) return status();
  const dish_figures& dish = report.beam_dish();
  report.sky_by_elevation = !options.sky_k_given && mhz > 0;
  report.sky = run_sky(options, mhz);
  report.opacity_given = std::isfinite(options.zenith_opacity);
  auto request_at = [&](double elevation) {
    noise_request noise = run_noise(options, elevation);
    noise.half_angle = dish.half_angle;
    noise.gain_dbi = dish.bor1_gain_dbi;
    noise.sky = report.sky_by_elevation ? &report.sky : nullptr;
    noise.feed_faces_sky = report.has_dual;
    if (report.sky_by_elevation && report.has_beam) {
      // The dish's own beam below the horizon, as far as its cuts reach.
      std::vector<double> angle, gain;
      const beam_pattern& b = report.beam;
      for (size_t i = 0; i < b.angle.size(); ++i) {
        angle.push_back(b.angle[i]);
        gain.push_back((core_math::exp10(b.e_co[i] / 10) + core_math::exp10(b.h_co[i] / 10)) / 2);
      }
      noise.beam_ground_share = beam_share_below(angle, gain, elevation);
    }
    return noise;
  };
  for (double elevation : options.elevations) {
    if (stop_requested()) return stop_failure();
    report.noise.push_back(compute_noise(feed.planes.e_power, feed.planes.h_power, request_at(elevation)));
  }
  if (options.goal_gt) {
    // The dish for G/T: each whole half-angle of the table, then golden
    // sections between the neighbours of the best, to 0.01 degrees; each
    // dish with the feed at its own best shift under --shift=best (the
    // noise does not move with the shift, the gain does), else at the
    // shift in force.
    bool classic = false;  // which budget's gain
    dish_evaluator evaluator(feed.planes, report.request);
    auto gt_at = [&](double half_angle, dish_figures* figures, noise_budget* noise) {
      const double shift = options.shift_from == shift_choice::best ? best_shift(evaluator, half_angle, !classic)
                                                                    : report.budget.shift;
      const result<dish_figures> d = evaluator.figures(half_angle, shift, true);
      if (!d.ok()) return -1e9;
      noise_request n = request_at(options.goal_elevation);
      n.half_angle = half_angle;
      n.gain_dbi = classic ? d->classic_gain_dbi : d->bor1_gain_dbi;
      n.beam_ground_share = 0;  // the beam's cuts are of one dish only
      const noise_budget b = compute_noise(feed.planes.e_power, feed.planes.h_power, n);
      if (figures) *figures = *d;
      if (noise) *noise = b;
      return b.g_over_t_db;
    };
    // A dual dish's feed angle ranges from 1 degree to just below its main
    // dish's half-angle; a prime-focus dish's half-angle over the table's.
    const double lowest = report.has_dual ? 1 : FIRST_HALF_ANGLE;
    const double highest = report.has_dual ? std::max(1.0, report.dual.main_half_angle - 0.01) : LAST_HALF_ANGLE;
    const range_max best = scanned_max([&](double h) { return gt_at(h, nullptr, nullptr); },
                                       lowest, highest, 1, 0.01);
    report.has_gt_goal = true;
    report.gt_elevation = options.goal_elevation;
    gt_at(best.at, &report.gt_dish, &report.gt_noise);
    report.gt_at_bound = best.at_bound;
    report.gt_shift_each = options.shift_from == shift_choice::best;
    gt_at(report.budget.bor1.best_dish.half_angle, nullptr, &report.gain_dish_noise);
    classic = true;
    const range_max classic_best = scanned_max([&](double h) { return gt_at(h, nullptr, nullptr); },
                                               lowest, highest, 1, 0.01);
    gt_at(classic_best.at, &report.classic_gt_dish, &report.classic_gt_noise);
    report.classic_gt_at_bound = classic_best.at_bound;
    gt_at(report.budget.classic.best_dish.half_angle, nullptr, &report.classic_gain_dish_noise);
  }
  // What a station measures: the discs weighed by the beam (its -3 dB
  // width, or 70 wavelengths over the diameter without --beam).
  const double d = report.request.dish_diameter;
  report.disc_beam_estimated = !report.has_beam;
  report.moon_k = options.moon_k;
  report.moon_deg = options.moon_deg;
  report.sun_deg = options.sun_deg;
  report.disc_beam_deg = report.has_beam ? (report.beam.beamwidth_e + report.beam.beamwidth_h) / 2 : 70 / d;
  const double gain = core_math::exp10(dish.bor1_gain_dbi / 10);
  // The observatories' fluxes where they reach the frequency; else the
  // 10.7 cm flux by a quiet sun's spectrum.
  report.solar_flux_sfu = options.solar_flux.empty() || !(mhz > 0) ? std::nan("")
                                                                    : solar_flux_at(options.solar_flux, mhz);
  if (std::isfinite(report.solar_flux_sfu)) {
    report.solar_flux_from = "given";
  } else if (std::isfinite(options.solar_flux_10cm) && mhz > 0) {
    report.solar_flux_sfu = options.solar_flux_10cm * quiet_sun_ratio(mhz);
    if (std::isfinite(report.solar_flux_sfu)) report.solar_flux_from = "scaled";
  }
  if (report.solar_flux_from.empty() && (!options.solar_flux.empty() || std::isfinite(options.solar_flux_10cm))) {
    report.solar_flux_from = "none here";
  }
  const double wavelength = mhz > 0 ? LIGHT_M_MHZ / mhz : 0;
  const double area_m2 = gain * wavelength * wavelength / (4 * PI);
  for (const noise_budget& n : report.noise) {
    report.sun_y_db.push_back(
        std::isfinite(report.solar_flux_sfu) && wavelength > 0
            ? 10 * core_math::log10(sun_y_factor(report.solar_flux_sfu, area_m2, n.system_k, options.sun_deg,
                                           report.disc_beam_deg))
            : std::nan(""));
    report.moon_y_db.push_back(10 * core_math::log10(disc_y_factor(options.moon_k, n.pointing_sky_k, gain,
                                                             options.moon_deg, report.disc_beam_deg,
                                                             n.system_k)));
  }
  // The cold sky at the zenith against the ground filling the whole
  // pattern: the same receiver and line.
  const noise_budget zenith = compute_noise(feed.planes.e_power, feed.planes.h_power, request_at(90));
  noise_budget ground = zenith;
  ground.antenna_k = options.ground_k;
  complete_system(ground, dish.bor1_gain_dbi);
  report.cold_sky_y_db = 10 * core_math::log10(ground.system_k / zenith.system_k);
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
      with_page, report.sky_by_elevation ? &report.sky : nullptr);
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
  request.positions = !options.goal_only;
  request.dish_half_angle =
      options.fd_ratio > 0 ? half_angle_of(options.fd_ratio) : options.half_angle;
  request.surface_rms =
      options.surface_mm > 0 ? options.surface_mm / 1000 / wavelength : options.surface_wavelengths;
  if (options.dual) {
    // The dual dish is its equivalent paraboloid: the feed's angle to the
    // sub's edge as its half-angle, the sub's shadow as its blockage, both
    // surfaces' errors in its Ruze factor.
    const double to_wl = wavelength > 0 ? 1 / wavelength : 0;
    dual_given given;
    given.sub_diameter = std::isfinite(options.sub_diameter_m) ? options.sub_diameter_m * to_wl
                                                               : options.sub_diameter;
    given.feed_angle = options.feed_angle;
    given.magnification = options.magnification;
    given.eccentricity = options.eccentricity;
    given.focal_distance = std::isfinite(options.focal_distance_m) ? options.focal_distance_m * to_wl
                                                                   : options.focal_distance;
    const double d = request.dish_diameter;
    result<dual_geometry> g = dual_geometry_of(
        options.gregorian ? dual_kind::gregorian : dual_kind::cassegrain, d, options.fd_ratio * d, given);
    if (!g.ok()) return g.why();
    report.has_dual = true;
    report.dual = std::move(g).value();
    report.dual_wavelength_m = wavelength;
    request.dish_half_angle = report.dual.feed_angle;
    request.feed_diameter = std::max(request.feed_diameter, report.dual.sub_diameter);
    const double sub_rms = options.sub_surface_mm > 0 && wavelength > 0 ? options.sub_surface_mm / 1000 / wavelength : 0;
    request.surface_rms = std::sqrt(request.surface_rms * request.surface_rms + sub_rms * sub_rms);
  }
  report.surface_rms = request.surface_rms;
  report.shift_from = options.shift_from;
  auto of_feed = [&](failure why) {
    why.name = feed.e_source + ", " + feed.h_source;
    return why;
  };
  result<feed_budget> budget = evaluate_feed(feed.planes, request);
  if (!budget.ok()) return of_feed(budget.why());
  report.budget = std::move(budget).value();
  if (report.has_dual) {
    // The best feed angle for this main dish and sub's size: from 1 degree
    // to just below the main dish's half-angle, the BOR1 aperture
    // efficiency at the shift in force.
    dish_evaluator evaluator(feed.planes, request);
    const range_max best = scanned_max(
        [&](double angle) {
          const result<dish_figures> d = evaluator.figures(angle, report.budget.shift, true);
          return d.ok() ? d->bor1.aperture : -1.0;
        },
        1, std::max(1.0, report.dual.main_half_angle - 0.01), 1, 0.01);
    // The rays traced through both reflectors, the feed at the shift in
    // force and at its best place.
    const double surface = ruze_factor(request.surface_rms);
    report.dual_traced = trace_dual(feed.planes, report.dual, report.budget.shift, request.feed_diameter, surface);
    report.dual_best_offset = best_dual_offset(feed.planes, report.dual, request.feed_diameter, 4);
    report.dual_traced_best =
        trace_dual(feed.planes, report.dual, report.dual_best_offset, request.feed_diameter, surface);
    report.dual_best_angle = best.at;
    report.dual_best_at_bound = best.at_bound;
    const result<dish_figures> at_best = evaluator.figures(best.at, report.budget.shift, true);
    if (at_best.ok()) report.dual_best = *at_best;
    if (!options.dual_svg_file.empty() || !options.dual_eps_file.empty() || !options.dual_csv_file.empty()) {
      // The page's efficiency against the feed angle, every degree below
      // the main dish's half-angle.
      for (int angle = 1; angle < report.dual.main_half_angle; ++angle) {
        const result<dish_figures> d = evaluator.figures(angle, report.budget.shift, true);
        if (d.ok()) report.dual_sweep.push_back(*d);
      }
    }
  }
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
  add_match_and_check(feed, options, report);
  const status noted = add_noise(feed, options, mhz, report);
  if (!noted.ok()) return noted.why();
  if (feed.whole) {
    const status whole = add_whole(feed, options, mhz, request, report);
    if (!whole.ok()) return of_feed(whole.why());
  }
  return report;
}
