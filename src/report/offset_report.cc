/*
 * Turns the dish options into an offset paraboloid measured in wavelengths, refuses shapes and
 * tilts outside the accepted ranges, evaluates a feed in it and writes the outcome as text and
 * CSV. The options pass through offset_geometry_of, which ends in check_offset_dish, to
 * evaluate_offset, whose offset_report the summary and the CSV rows then read. Metres occur only
 * at the edges: sizes are divided by the wavelength on the way in and multiplied back for messages
 * and the summary. The CSV header and rows are built apart, so a caller must give both the same
 * choice of table and of frequency column.
 */
#include "report/offset_report.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/at_once.h"
#include "base/stop_signal.h"
#include "report/report_data.h"

namespace {

std::string fixed(double value, int decimals) { return fixed_or_dash(value, decimals); }

// Efficiencies are kept as fractions and shown as percentages, so 0.7 reads 70.00 %.
std::string budget_words(const offset_budget& b, bool circular) {
  std::string text = fixed(100 * b.aperture, 2) + " %, " + fixed(b.gain_dbi, 2) +
                     " dBi (spillover " + fixed(100 * b.spillover, 2) + ", polarization " +
                     fixed(100 * b.polarization, 2) + ", illumination " +
                     fixed(100 * b.illumination, 2) + ", phase " + fixed(100 * b.phase, 2) +
                     ", blockage " + fixed(100 * b.blockage, 2) + " %)";
  if (circular) text += ", squint " + fixed(b.squint, 4) + " degrees";
  return text;
}

}  // namespace

namespace {

failure offset_usage(const std::string& what) { return make_failure(failure_code::usage, what); }

/// `value` in the unit of the options (metres when `metres`, else
/// wavelengths), as the options are written.
std::string length_text(double value, bool metres) {
  return fixed(value, metres ? 4 : 3) + (metres ? " m" : " wavelengths");
}

}  // namespace

// The geometry is in wavelengths, whatever unit the options used; the wavelength in metres serves
// only to word the messages. The first failed test decides the message, so the gross shape is
// settled before the tilt is judged against it.
status check_offset_dish(const offset_geometry& g, const report_options& o, double wavelength) {
  const bool rim = o.rim_width > 0;
  const bool metres = rim || o.clearance_metres != 0 || o.dish_metres > 0;
  const double unit = metres && wavelength > 0 ? wavelength : 1;
  const char* clearance = o.clearance_metres != 0 ? "--clearance-m" : "--clearance";
  // A dish measured by its rim has no clearance option to blame, so this test is left out for it.
  // The factor 1e-12 lets a clearance of exactly -D/2 pass after rounding in the division by the
  // wavelength.
  if (!rim && g.clearance < -g.diameter / 2 * (1 + 1e-12)) {
    return offset_usage(std::string(clearance) + " takes a clearance from -D/2 (" +
                        length_text(-g.diameter / 2 * unit, metres) +
                        ", the centred dish) up, not " + length_text(g.clearance * unit, metres));
  }
  const offset_angles a = angles_of(g);
  if (a.bisector > 90) {
    // The bisector reaches 90 degrees where c(c + D) = 4F², and this is the positive root for c.
    // With D = 6 and F = 2 it gives (sqrt(36 + 64) - 6) / 2 = 2, and indeed 2 * 8 = 16 = 4 * 4.
    const double most = (std::sqrt(g.diameter * g.diameter + 16 * g.focal * g.focal) -
                         g.diameter) / 2;
    return offset_usage(std::string("the offset dish's rims' bisector lies ") +
                        fixed(a.bisector, 2) +
                        " degrees from the parent's axis, beyond 90: " +
                        (rim ? "check --rim-m"
                             : std::string(clearance) + " takes at most " +
                                   length_text(most * unit, metres) + " with this focal length"));
  }
  // The f/D limits in the message follow from 1 / (4 tan(half-angle / 2)): 1 degree gives 28.6 and
  // 100 degrees gives 0.21. Change them together with these bounds.
  if (a.half_angle < 1 || a.half_angle > 100) {
    return offset_usage(std::string("the offset dish is seen from the focus under a half-angle "
                                    "of ") + fixed(a.half_angle, 2) +
                        " degrees; it must lie from 1 to 100 degrees (an equivalent f/D from "
                        "0.21 to 28.6): " +
                        (rim ? "check --rim-m (the depth above all)"
                             : a.half_angle < 1 ? "the focal length is too long for the dish"
                                                : "the focal length is too short for the dish"));
  }
  // Only a tilt the user gave is tested; the default is the bisector of the rims.
  if (o.tilt_given) {
    const std::pair<double, double> range = tilt_range(g);
    if (o.feed_tilt < range.first || o.feed_tilt > range.second) {
      return offset_usage("--feed-tilt takes a tilt at which both rims lie in front of the feed, "
                          "here " + fixed(range.first, 2) + " to " + fixed(range.second, 2) +
                          " degrees, not " + fixed(o.feed_tilt, 2));
    }
  }
  return status();
}

// Sizes in metres, the rim's among them, need a frequency above 0, since they are divided by the
// wavelength. At 1296 MHz that is about 0.2313 m, so a 3 m dish is about 12.97 wavelengths across.
// Without a rim, one of the two focal lists must hold a value.
result<offset_geometry> offset_geometry_of(const report_options& o, double mhz) {
  const double wavelength = mhz > 0 ? LIGHT_M_MHZ / mhz : 0;
  if (o.rim_width > 0) {
    result<offset_geometry> g = geometry_from_rim(o.rim_width, o.rim_height, o.rim_depth);
    if (!g.ok()) return g;
    offset_geometry w = *g;
    w.focal /= wavelength;
    w.diameter /= wavelength;
    w.clearance /= wavelength;
    const status checked = check_offset_dish(w, o, wavelength);
    if (!checked.ok()) return checked.why();
    return w;
  }
  offset_geometry g;
  g.diameter = o.dish_metres > 0 ? o.dish_metres / wavelength : o.dish_wavelengths;
  // Only the first focal length shapes the main dish; evaluate_offset takes the whole list for its
  // rows.
  g.focal = !o.focal_metres.empty() ? o.focal_metres.front() / wavelength
                                    : o.focal_wavelengths.front();
  // Zero metres counts as not given, so the clearance in wavelengths then applies.
  g.clearance = o.clearance_metres != 0 ? o.clearance_metres / wavelength : o.clearance_wavelengths;
  const status checked = check_offset_dish(g, o, wavelength);
  if (!checked.ok()) return checked.why();
  return g;
}

// Evaluates three settings in turn: the tilt and shift in force, the best tilt at that same shift,
// and the best shift at that best tilt. The table rows come last and only when wanted; a failure
// at any step ends the whole report.
result<offset_report> evaluate_offset(const feed_grid& feed, const report_options& o, double mhz,
                                      double shift, bool want_rows) {
  result<offset_geometry> geometry = offset_geometry_of(o, mhz);
  if (!geometry.ok()) return geometry.why();
  offset_report r;
  r.geometry = *geometry;
  const bool metres = o.rim_width > 0 || o.dish_metres > 0 || !o.focal_metres.empty();
  // Zero tells offset_summary to write lengths in wavelengths.
  r.wavelength_m = metres && mhz > 0 ? LIGHT_M_MHZ / mhz : 0;
  r.angles = angles_of(r.geometry);
  r.circular = o.circular;
  r.tilt = o.tilt_given ? o.feed_tilt : r.angles.bisector;
  offset_feed how;
  how.tilt = r.tilt;
  how.circular = o.circular;
  how.feed_diameter = o.feed_metres > 0 && mhz > 0 ? o.feed_metres / (LIGHT_M_MHZ / mhz)
                                                   : o.feed_wavelengths;
  const offset_evaluator dish(feed, r.geometry);
  // The tilt must already be set in `how`, because the best shift is sought for that tilt.
  how.shift = o.shift_from == shift_choice::best ? dish.best_shift(how) : shift;
  r.shift = how.shift;
  result<offset_budget> at = dish.efficiency(how);
  if (!at.ok()) return at.why();
  r.at = *at;
  const range_max tilt = dish.best_tilt_found(how);
  r.best_tilt = tilt.at;
  r.best_tilt_at_bound = tilt.at_bound;
  r.tilt_range = tilt_range(r.geometry);
  offset_feed best = how;
  best.tilt = r.best_tilt;
  result<offset_budget> at_best_tilt = dish.efficiency(best);
  if (!at_best_tilt.ok()) return at_best_tilt.why();
  r.at_best_tilt = *at_best_tilt;
  // The shift is sought with the tilt held at its best, one after the other, so this is not a
  // joint search over both.
  best.shift = r.best_shift = dish.best_shift(best);
  result<offset_budget> at_best_shift = dish.efficiency(best);
  if (!at_best_shift.ok()) return at_best_shift.why();
  r.at_best_shift = *at_best_shift;
  if (!want_rows) return r;
  const std::vector<double>& focals = !o.focal_metres.empty() ? o.focal_metres : o.focal_wavelengths;
  r.rows_over_focal = focals.size() > 1;
  if (r.rows_over_focal) {
    // Each row keeps the diameter, the clearance and the shift in force and changes only the focal
    // length. The shift is not sought anew, even when the main dish used its best one.
    for (double focal : focals) {
      if (stop_requested()) return stop_failure();
      offset_row row;
      row.focal = !o.focal_metres.empty() ? focal * mhz / LIGHT_M_MHZ : focal;
      offset_geometry g = r.geometry;
      g.focal = row.focal;
      // offset_geometry_of tested only the first focal length, so each one is tested here; one
      // unfit length fails the report instead of dropping its row.
      const status checked = check_offset_dish(g, o, mhz > 0 ? LIGHT_M_MHZ / mhz : 0);
      if (!checked.ok()) return checked.why();
      row.angles = angles_of(g);
      offset_feed each = how;
      // Without a given tilt the feed follows each dish's own bisector, which moves with the focal
      // length.
      each.tilt = row.tilt = o.tilt_given ? o.feed_tilt : row.angles.bisector;
      const offset_evaluator family(feed, g);
      const result<offset_budget> b = family.efficiency(each);
      if (!b.ok()) return b.why();
      row.budget = *b;
      each.tilt = row.best_tilt = family.best_tilt(each);
      const result<offset_budget> bb = family.efficiency(each);
      if (!bb.ok()) return bb.why();
      row.at_best_tilt = *bb;
      r.rows.push_back(row);
    }
  } else {
    // The tilts' budgets by the helper threads, a tilt a thread; then
    // taken in turn (the first failure is the report's).
    constexpr int REACH = 20;
    // One slot per whole degree from 20 below the bisector to 20 above, 41 in all. With a bisector
    // of 40 degrees, slot 0 is 20, slot 20 is 40 and slot 40 is 60. The slots exist before the
    // threads start and each index writes only its own, so no lock is needed.
    std::vector<result<offset_budget>> budgets(2 * REACH + 1, result<offset_budget>(offset_budget()));
    for_each_at_once(budgets.size(), [&](size_t i) {
      offset_feed each = how;
      each.tilt = r.angles.bisector + (static_cast<int>(i) - REACH);
      budgets[i] = dish.efficiency(each);
    });
    for (int k = -REACH; k <= REACH; ++k) {
      offset_row row;
      row.focal = r.geometry.focal;
      row.angles = r.angles;
      // The table is centred on the bisector even when another tilt was given. This must match the
      // tilt computed in the threads, or rows would carry another tilt's budget.
      row.tilt = r.angles.bisector + k;
      const result<offset_budget>& b = budgets[static_cast<size_t>(k + REACH)];
      if (!b.ok()) return b.why();
      row.budget = *b;
      r.rows.push_back(row);
    }
  }
  return r;
}

// The shifts are written in wavelengths even when the dish's lengths are in metres.
std::string offset_summary(const offset_report& r) {
  const offset_geometry& g = r.geometry;
  const offset_angles& a = r.angles;
  // Lengths in metres when the sizes were, else in wavelengths.
  const double unit = r.wavelength_m > 0 ? r.wavelength_m : 1;
  const char* name = r.wavelength_m > 0 ? " m" : " wavelengths";
  const int decimals = r.wavelength_m > 0 ? 4 : 3;
  std::string out = "\nOffset dish: diameter " + fixed(g.diameter * unit, decimals) + name +
                    ", parent focal length " + fixed(g.focal * unit, decimals) + name +
                    ", clearance " + fixed(g.clearance * unit, decimals) + name + "\n";
  out += "  rim angles from the parent's axis: near " + fixed(a.near_rim, 2) + ", far " +
         fixed(a.far_rim, 2) + " degrees; bisector " + fixed(a.bisector, 2) +
         " degrees, half-angle " + fixed(a.half_angle, 2) + ", equivalent f/D " +
         fixed(a.equivalent_fd, 4) + "\n";
  out += "  focus: " + fixed(a.near_distance * unit, decimals) + name + " from the near rim, " +
         fixed(a.far_distance * unit, decimals) + name + " from the far rim, " +
         fixed(g.focal * unit, decimals) + name + " above the parent's vertex\n";
  // The two angles add up to the rims' full opening. With rims at 10 and 70 degrees and a tilt of
  // 45 they are 35 and 25; at the bisector, 40, both are 30.
  out += "  from the feed's axis (tilted " + fixed(r.tilt, 2) + " degrees): the near rim " +
         fixed(r.tilt - a.near_rim, 2) + ", the far rim " + fixed(a.far_rim - r.tilt, 2) +
         " degrees\n";
  out += std::string("  feed: ") + (r.circular ? "circularly" : "linearly") +
         " polarized, tilted " + fixed(r.tilt, 2) + " degrees, shifted " + fixed(r.shift, 3) +
         " wavelengths along its axis: " + budget_words(r.at, r.circular) + "\n";
  out += "  best tilt: " + fixed(r.best_tilt, 2) + " degrees: " +
         budget_words(r.at_best_tilt, r.circular) + "\n";
  if (r.best_tilt_at_bound) {
    out += "    (at the end of the tilts at which both rims lie in front of the feed, " +
           fixed(r.tilt_range.first, 2) + " to " + fixed(r.tilt_range.second, 2) +
           " degrees: the best may lie beyond)\n";
  }
  out += "  best position at that tilt: " + fixed(r.best_shift, 3) + " wavelengths: " +
         budget_words(r.at_best_shift, r.circular) + "\n";
  return out;
}

// The column names must keep the order of the cells in offset_csv_rows, and `over_focal` must
// equal the report's rows_over_focal.
std::string offset_csv_header(bool over_focal, bool frequency) {
  std::string out = frequency ? "frequency_MHz," : "";
  if (over_focal) {
    out += "focal_wavelengths,near_rim_deg,far_rim_deg,bisector_deg,equivalent_f_over_D,"
           "aperture_percent,gain_dBi,best_tilt_deg,best_tilt_aperture_percent\n";
  } else {
    out += "tilt_deg,spillover_percent,polarization_percent,illumination_percent,"
           "phase_percent,blockage_percent,aperture_percent,gain_dBi,squint_deg\n";
  }
  return out;
}

// Writes no header, so rows of several frequencies can follow one header. A report evaluated
// without rows gives an empty text.
std::string offset_csv_rows(const offset_report& r, double mhz, bool frequency) {
  std::string out;
  for (const offset_row& row : r.rows) {
    std::string line = frequency ? decimal_text(mhz) + "," : "";
    std::vector<double> cells;
    const offset_budget& b = row.budget;
    if (r.rows_over_focal) {
      // The focal length is in wavelengths here, even when it was given in metres.
      cells = {row.focal, row.angles.near_rim, row.angles.far_rim, row.angles.bisector,
               row.angles.equivalent_fd, 100 * b.aperture, b.gain_dbi, row.best_tilt,
               100 * row.at_best_tilt.aperture};
    } else {
      cells = {row.tilt, 100 * b.spillover, 100 * b.polarization, 100 * b.illumination,
               100 * b.phase, 100 * b.blockage, 100 * b.aperture, b.gain_dbi, b.squint};
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      // The frequency brings its own comma, so the first cell takes none.
      if (i > 0) line += ',';
      line += decimal_text(cells[i]);
    }
    out += line + "\n";
  }
  return out;
}
