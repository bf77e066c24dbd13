/*
 * Builds the text of the CSV tables of a feed's report: the half-angle rows, the beam cuts, the
 * shift sweep, the noise per elevation and the dual dish's figures. A table is a pair of
 * functions, one for the header and one for the rows of one feed, so that a caller can write the
 * header once and append the rows of feed after feed. A header and its rows agree by position
 * alone, so a column added, moved or dropped in one has to change in the other too.
 */
#include "report/report_csv.h"

#include "pattern/core_math.h"

namespace {

// The comma goes first, so the line must already hold its first cell. A value that is not finite
// adds the comma alone, which leaves an empty cell.
void add(std::string& line, double value) {
  line += ',';
  line += decimal_text(value);
}

}  // namespace

std::string csv_header(bool frequency) {
  std::string out = frequency ? "frequency_MHz," : "";
  out +=
      "shift_wavelengths,half_angle_deg,f_over_D,edge_dB,rim_illumination_dB,"
      "classic_total_percent,classic_illumination_percent,classic_spillover_percent,"
      "classic_blockage_percent,classic_with_phase_percent,bor1_spillover_percent,"
      "bor1_polarization_percent,bor1_illumination_percent,bor1_phase_percent,"
      "bor1_blockage_percent,bor1_aperture_percent,classic_gain_dBi,bor1_gain_dBi,"
      "surface_percent\n";
  return out;
}

std::string csv_rows(const feed_report& report, bool frequency, const row_numbers& numbers) {
  // The frequency's cell is the same in each row of the feed, so its text is made once.
  const std::string first = frequency ? decimal_text(report.feed.mhz) + "," : "";
  std::string out;
  out.reserve(numbers.rows() * (first.size() + 24 * row_numbers::COLUMNS));
  for (size_t r = 0; r < numbers.rows(); ++r) {
    out += first;
    for (int c = 0; c < static_cast<int>(row_numbers::COLUMNS); ++c) {
      char text[DECIMAL_SIZE + 1];
      // The character beyond DECIMAL_SIZE is room for the comma or newline that follows the
      // number.
      char* end = put_decimal(text, numbers.at(r, c));
      *end++ = c + 1 < static_cast<int>(row_numbers::COLUMNS) ? ',' : '\n';
      out.append(text, static_cast<size_t>(end - text));
    }
  }
  return out;
}

std::string beam_csv_header(bool frequency) {
  std::string out = frequency ? "frequency_MHz," : "";
  out += "angle_deg,e_plane_co_dBi,h_plane_co_dBi,plane_45_co_dBi,plane_45_cross_dBi\n";
  return out;
}

std::string beam_csv_rows(const feed_report& r, bool frequency) {
  std::string out;
  if (!r.has_beam) return out;
  const beam_pattern& b = r.beam;
  for (size_t i = 0; i < b.angle.size(); ++i) {
    std::string line = frequency ? decimal_text(r.feed.mhz) + "," : "";
    line += decimal_text(b.angle[i]);
    // The cuts are read by the index of the angle, so the four must be at least as long as
    // `angle`.
    for (double v : {b.e_co[i], b.h_co[i], b.d45_co[i], b.d45_cross[i]}) add(line, v);
    out += line + "\n";
  }
  return out;
}

std::string sweep_csv_header(bool frequency) {
  std::string out = frequency ? "frequency_MHz," : "";
  out += "half_angle_deg,shift_wavelengths,classic_with_phase_percent,bor1_aperture_percent\n";
  return out;
}

std::string sweep_csv_rows(const feed_report& r, bool frequency) {
  std::string out;
  for (const sweep_point& p : r.sweep) {
    std::string line = frequency ? decimal_text(r.feed.mhz) + "," : "";
    line += decimal_text(r.sweep_half_angle);
    for (double v : {p.shift, 100 * p.figures.classic.with_phase, 100 * p.figures.bor1.aperture}) {
      add(line, v);
    }
    out += line + "\n";
  }
  return out;
}

std::string noise_csv_header() {
  return "frequency_mhz,elevation_deg,sky_k,through_dish_k,atmosphere_k,spillover_ground_k,"
         "spillover_sky_k,antenna_k,receiver_k,line_loss_db,system_k,g_over_t_db_per_k,moon_y_db,"
         "sun_y_db,beam_ground_k\n";
}

std::string noise_csv_rows(const feed_report& report) {
  std::string out;
  for (size_t i = 0; i < report.noise.size(); ++i) {
    const noise_budget& n = report.noise[i];
    // The order is that of noise_csv_header. The moon's and sun's lists may be shorter than the
    // elevations; NAN fills in for what they lack.
    const double values[] = {report.feed.mhz, n.elevation, n.pointing_sky_k, n.through_dish_k,
                             n.atmosphere_k, n.spill_ground_k, n.spill_sky_k, n.antenna_k,
                             n.receiver_k, n.line_loss_db, n.system_k, n.g_over_t_db,
                             i < report.moon_y_db.size() ? report.moon_y_db[i] : NAN,
                             i < report.sun_y_db.size() ? report.sun_y_db[i] : NAN,
                             n.beam_ground_k};
    out += csv_line(values);
  }
  return out;
}

std::string dual_csv_header() {
  return "frequency_mhz,feed_angle_deg,magnification,spillover_percent,polarization_percent,"
         "illumination_percent,phase_percent,blockage_percent,aperture_percent,gain_dbi\n";
}

std::string dual_csv_rows(const feed_report& report) {
  std::string out;
  // Half of the main dish's half-angle, in radians: degrees times PI / 360. The magnification is
  // the ratio of the two half-angle tangents: 60 degrees at the main dish and 20 at the feed give
  // tan 30 / tan 10 = 3.27.
  const double main = report.dual.main_half_angle * PI / 360;
  for (const dish_figures& d : report.dual_sweep) {
    const bor1_budget& b = d.bor1;
    const double values[] = {report.feed.mhz, d.half_angle,
                             core_math::tan(main) / core_math::tan(d.half_angle * PI / 360),
                             100 * b.spillover, 100 * b.polarization, 100 * b.illumination,
                             100 * b.phase, 100 * b.blockage, 100 * b.aperture, d.bor1_gain_dbi};
    out += csv_line(values);
  }
  return out;
}
