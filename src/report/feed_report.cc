#include "report/feed_report.h"

#include <cmath>
#include <cstdio>

std::string evaluate_report(const report_feed& feed, const report_options& options,
                            feed_report& report) {
  report = feed_report();
  report.feed = feed;  // where it came from
  const double mhz = feed.mhz > 0 ? feed.mhz : options.frequency_mhz;
  const double wavelength = mhz > 0 ? LIGHT_M_MHZ / mhz : 0;
  budget_request& request = report.request;
  request.dish_diameter =
      options.dish_metres > 0 ? options.dish_metres / wavelength : options.dish_wavelengths;
  request.feed_diameter =
      options.feed_metres > 0 ? options.feed_metres / wavelength : options.feed_wavelengths;
  request.shift_from = options.shift_from;
  request.shift = options.shift;
  request.dish_half_angle =
      options.fd_ratio > 0 ? half_angle_of(options.fd_ratio) : options.half_angle;
  report.shift_from = options.shift_from;
  report.budget = evaluate_feed(feed.planes, request);
  if (report.budget.fault != efficiency_fault::none) {
    char angle[32];
    std::snprintf(angle, sizeof angle, "%.10g", report.budget.fault_half_angle);
    const std::string where = feed.e_source + ", " + feed.h_source + ": at a half-angle of " +
                              angle + " degrees ";
    return report.budget.fault == efficiency_fault::zero_edge
               ? where + "the combined level at the rim is zero: give the patterns a small "
                         "level there (say 60 dB down) instead of none"
               : where + "the efficiency is not a finite number (absurd levels): check the "
                         "pattern files";
  }
  if (!options.sweep_csv_file.empty()) {
    report.has_sweep = true;
    report.sweep_half_angle = request.dish_half_angle > 0
                                  ? request.dish_half_angle
                                  : report.budget.classic.best_dish.half_angle;
    for (int s = 0; s <= 100; ++s) {
      sweep_point point;
      point.shift = (2 * s * 0.01 - 1) * options.max_shift;
      dish_at(feed.planes, request, report.sweep_half_angle, point.shift, point.figures);
      report.sweep.push_back(point);
    }
  }
  return "";
}
