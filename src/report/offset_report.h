// The report on a feed in an offset dish: the geometry, the budget at the
// tilt and position in force, the best tilt and the best position, and the
// rows of the CSV.
#ifndef PARABEFF_REPORT_OFFSET_REPORT_H_
#define PARABEFF_REPORT_OFFSET_REPORT_H_

#include <string>
#include <vector>

#include "analysis/offset_dish.h"
#include "base/failure.h"
#include "report/report_options.h"

/// A row of the CSV: a tilt (or a focal length) and the budget there.
struct offset_row {
  double focal = 0;   ///< wavelengths
  double tilt = 0;    ///< degrees
  offset_angles angles;
  offset_budget budget;
  double best_tilt = 0;        ///< rows over f: each dish's best tilt
  offset_budget at_best_tilt;  ///< and its budget there
};

struct offset_report {
  offset_geometry geometry;  ///< wavelengths
  double wavelength_m = 0;   ///< 0 when the sizes are in wavelengths
  offset_angles angles;
  double tilt = 0;           ///< degrees, as given or the bisector
  double shift = 0;          ///< wavelengths along the feed's axis
  bool circular = false;
  offset_budget at;          ///< at the tilt and shift in force
  double best_tilt = 0;
  bool best_tilt_at_bound = false;     ///< at an end of tilt_range: the best may lie beyond
  std::pair<double, double> tilt_range;  ///< the tilts at which both rims lie in front of the feed
  offset_budget at_best_tilt;    ///< at the shift in force
  double best_shift = 0;         ///< at the best tilt
  offset_budget at_best_shift;
  bool rows_over_focal = false;  ///< the CSV's rows are over f, not the tilt
  std::vector<offset_row> rows;
};

/// The geometry of `options` at `mhz` (wavelengths), from --rim-m or from
/// --dish, --focal and --clearance (the first f of a range).
result<offset_geometry> offset_geometry_of(const report_options& options, double mhz);

/// The usage failure of an offset dish outside its ranges, naming what to
/// change: a clearance below -D/2; a half-angle seen from the focus
/// outside 1 to 100 degrees (as the prime-focus dish's); the rims'
/// bisector beyond 90 degrees from the parent's axis (the clearance at
/// most (sqrt(D^2 + 16 f^2) - D) / 2); a given tilt at which a rim lies
/// behind the feed. `wavelength` (metres, or 0) words lengths in metres.
status check_offset_dish(const offset_geometry& g, const report_options& options,
                         double wavelength);

/// The offset report of `feed` for `options` at `mhz`, the feed shifted by
/// `shift` wavelengths along its axis (or the best shift, when the options
/// ask for it); with `want_rows`, the CSV's rows.
result<offset_report> evaluate_offset(const feed_grid& feed, const report_options& options,
                                      double mhz, double shift, bool want_rows);

/// The summary's lines of the offset dish.
std::string offset_summary(const offset_report& r);

/// The CSV of an offset report: a header, then its rows (the frequency
/// first when `frequency`).
std::string offset_csv_header(bool over_focal, bool frequency);
std::string offset_csv_rows(const offset_report& r, double mhz, bool frequency);

#endif  // PARABEFF_REPORT_OFFSET_REPORT_H_
