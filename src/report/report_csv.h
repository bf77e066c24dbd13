// The report's CSV files: the rows of the budgets, the sweep, the beam.
#ifndef PARABEFF_REPORT_REPORT_CSV_H_
#define PARABEFF_REPORT_REPORT_CSV_H_

#include <string>

#include "report/feed_report.h"
#include "report/report_numbers.h"

/// The CSV of a report, as the feeds come: the header row that names each
/// column and its unit, then one row per half-angle 20..90 of each feed
/// (`frequency`: with the frequency column first).
std::string csv_header(bool frequency);
std::string csv_rows(const feed_report& report, bool frequency, const row_numbers& numbers);

/// The sweep CSV, as the feeds come: per feed that has a sweep, the shift
/// and both efficiencies.
std::string sweep_csv_header(bool frequency);
std::string sweep_csv_rows(const feed_report& report, bool frequency);

/// The beam CSV, as the feeds come: per feed that has a beam, a row per
/// angle of its cuts (dBi; an empty cell where a cut has no field).
std::string beam_csv_header(bool frequency);
std::string beam_csv_rows(const feed_report& report, bool frequency);

/// The header of --noise-csv and a feed's rows, one per elevation: the
/// sky where the dish points, the parts of the antenna's noise, the
/// system's, G/T and the moon's and the sun's Y-factors.
std::string noise_csv_header();
std::string noise_csv_rows(const feed_report& report);
/// The dual dish's figures against the feed angle: a header, then a row
/// per whole degree below the main dish's half-angle (the sub's size kept;
/// the equivalent paraboloid's BOR1 budget at the shift in force).
std::string dual_csv_header();
std::string dual_csv_rows(const feed_report& report);

#endif  // PARABEFF_REPORT_REPORT_CSV_H_
