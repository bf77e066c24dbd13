/*
 * Turns a finished whole_report into text for standard output, a JSON object and CSV rows. Nothing
 * is evaluated again here: the writers read the figures the report holds, apart from scaling
 * fractions to percent, changing signs and taking a few ratios and differences. Small helpers
 * format one value, one feed pose or one budget, so the feed's own place, the best place and the
 * G/T place read alike in each output. The functions share no state and can be called in any
 * order, but the beam rows need the planes' samples, so they must be made before
 * whole_report::drop_samples empties them.
 */
#include "report/whole_text.h"

#include <cmath>
#include <cstdio>

#include "report/report_numbers.h"

namespace {

using nlohmann::ordered_json;

std::string f(double value, int decimals) { return fixed_or_dash(value, decimals); }
// Efficiencies are stored as fractions and shown as percent: 0.6543 becomes 65.43. The caller adds
// the % sign, so one sign can serve a whole list.
std::string pc(double fraction) { return fixed_or_dash(100 * fraction, 2); }

// The tilt is written for an offset dish alone, although the pose always carries one; pose_json
// writes it in both cases.
std::string place(const feed_pose& p, bool offset) {
  std::string out = "x " + f(p.x, 3) + ", y " + f(p.y, 3) + ", z " + f(p.z, 3) + " wavelengths";
  if (offset) out += ", tilt " + f(p.tilt, 2) + " degrees";
  return out;
}

std::string figures(const aperture_budget& b) {
  return pc(b.aperture) + " %, " + f(b.gain_dbi, 2) + " dBi (spillover " + pc(b.spillover) +
         ", polarization " + pc(b.polarization) + ", illumination " + pc(b.illumination) +
         ", phase " + pc(b.phase) + ", blockage " + pc(b.blockage) + ", surface " + pc(b.surface) +
         " %)";
}

// JSON has no NaN or infinity, so such a value becomes null and the key stays. The BOR1 figures of
// an offset dish, which are NaN, come out this way.
ordered_json number(double v) { return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr); }

ordered_json pose_json(const feed_pose& p) {
  ordered_json j;
  j["x_wavelengths"] = number(p.x);
  j["y_wavelengths"] = number(p.y);
  j["z_wavelengths"] = number(p.z);
  j["tilt_deg"] = number(p.tilt);
  return j;
}

// Keys ending in _percent hold 100 times the stored fraction, while gains and angles go out as
// they are. A NaN stays NaN through the scaling and so still ends as null.
ordered_json budget_json(const aperture_budget& b) {
  ordered_json j;
  j["spillover_percent"] = number(100 * b.spillover);
  j["polarization_percent"] = number(100 * b.polarization);
  j["illumination_percent"] = number(100 * b.illumination);
  j["phase_percent"] = number(100 * b.phase);
  j["blockage_percent"] = number(100 * b.blockage);
  j["surface_percent"] = number(100 * b.surface);
  j["aperture_percent"] = number(100 * b.aperture);
  j["gain_dbi"] = number(b.gain_dbi);
  j["axis_aperture_percent"] = number(100 * b.axis_aperture);
  j["axis_gain_dbi"] = number(b.axis_gain_dbi);
  j["beam_off_axis_deg"] = number(b.off_axis_deg);
  j["beam_azimuth_deg"] = number(b.azimuth_deg);
  j["cross_polar_share_percent"] = number(100 * b.cross_share);
  j["phase_center_wavelengths"] = number(b.phase_centre);
  // The sign alone carries the hand: above zero is right, below is left, and zero is linear.
  j["hand"] = b.hand > 0 ? "right" : b.hand < 0 ? "left" : "linear";
  j["polarization_split"] = b.bor1_split ? "bor1" : "ludwig3";
  return j;
}

}  // namespace

std::string whole_summary(const whole_report& w) {
  std::string out = "\nWhole pattern (every phi of the feed, its vector aperture field; the feed "
                    "really moved):\n";
  if (!w.offset) {
    // The f/D comes from the geometry, which evaluate_whole derives from the half-angle as 1 / (4
    // tan(half-angle / 2)): 90 degrees gives 0.250.
    out += "  dish: half-angle " + f(w.half_angle, 1) + " degrees, f/D " +
           f(w.geometry.focal / w.geometry.diameter, 3) + "\n";
  }
  out += "  feed at " + place(w.request.pose, w.offset) + " from the focus: " + figures(w.at) + "\n";
  out += "  beam " + f(w.at.off_axis_deg, 3) + " degrees off the axis (azimuth " +
         f(w.at.azimuth_deg, 1) + ")";
  // A linear feed has hand 0 and gets no words here, whereas the JSON names it "linear".
  if (w.at.hand != 0) out += ", " + std::string(w.at.hand > 0 ? "right" : "left") + "-hand";
  out += "; on the axis " + pc(w.at.axis_aperture) + " %, " + f(w.at.axis_gain_dbi, 2) +
         " dBi; cross-polar share " + pc(w.at.cross_share) + " %; phase centre " +
         f(w.at.phase_centre, 3) + " wavelengths out along the feed's axis\n";
  // NaN marks a dish without a BOR1 budget here and drops the line. evaluate_whole leaves both
  // BOR1 fields at 0, which is finite, so the caller has to set them before asking for the
  // summary.
  if (std::isfinite(w.bor1_aperture)) {
    out += "  BOR1 budget of the same place: " + pc(w.bor1_aperture) + " % (spillover " +
           pc(w.bor1_spillover) + " %): the whole pattern " +
           f(100 * (w.at.aperture - w.bor1_aperture), 2) + " points (spillover " +
           f(100 * (w.at.spillover - w.bor1_spillover), 2) + ")\n";
  }
  out += "  best position: " + place(w.best, w.offset) + ": " + figures(w.at_best) + "\n";
  if (!w.offset) {
    out += "  (the classic and BOR1 budgets above move only the feed's phase with its shift; these "
           "figures move the feed)\n";
  }
  out += "  beam planes through the peak (phi and widths in degrees; dB relative to the peak, at degrees):\n";
  out += "      phi  width 3 dB  width 10 dB   sidelobe         cross-polar\n";
  for (const aperture_cut& c : w.cuts) {
    char line[200];
    // The cut holds the sidelobe and cross-polar levels as decibels below the peak, so the minus
    // sign makes them relative to it: 20 prints as -20.00. The field widths line up with the
    // heading above and must change together with it. snprintf cuts a line too long for the buffer
    // instead of overrunning it, which would also lose the newline; at the set widths a line takes
    // 69 characters.
    std::snprintf(line, sizeof line, "  %7s  %10s  %11s  %7s %7s  %7s %7s\n", f(c.phi, 1).c_str(),
                  f(c.width_3db, 3).c_str(), f(c.width_10db, 3).c_str(),
                  f(-c.sidelobe_db, 2).c_str(), f(c.sidelobe_deg, 2).c_str(),
                  f(-c.cross_db, 2).c_str(), f(c.cross_deg, 2).c_str());
    out += line;
  }
  // The list is empty for an offset dish or when no elevation was asked for, and the heading then
  // goes too.
  if (!w.noise.empty()) {
    out += "  noise (kelvin; the spillover from the whole pattern):\n";
    out += "    elevation  through dish  ground  sky spill  antenna   G/T dB/K\n";
    for (const noise_budget& n : w.noise) {
      char line[160];
      std::snprintf(line, sizeof line, "    %9s  %12s  %6s  %9s  %7s  %9s\n", f(n.elevation, 1).c_str(),
                    f(n.through_dish_k, 2).c_str(), f(n.spill_ground_k, 2).c_str(),
                    f(n.spill_sky_k, 2).c_str(), f(n.antenna_k, 2).c_str(),
                    f(n.g_over_t_db, 2).c_str());
      out += line;
    }
  }
  // evaluate_whole sets this goal for a prime-focus dish only, hence the pose without its tilt.
  if (w.has_gt_goal) {
    out += "  best position for G/T at " + f(w.gt_elevation, 1) + " degrees elevation: " +
           place(w.gt_pose, false) + ": G/T " + f(w.gt_noise.g_over_t_db, 2) + " dB/K (antenna " +
           f(w.gt_noise.antenna_k, 2) + " K), " + figures(w.at_gt) +
           (w.gt_at_bound ? " (at an end of the 2 wavelengths searched either way)" : "") +
           "; the best position for gain there: G/T " + f(w.gain_best_noise.g_over_t_db, 2) +
           " dB/K (antenna " + f(w.gain_best_noise.antenna_k, 2) + " K)\n";
  }
  out += "  (the polarization is the " +
         std::string(w.at.bor1_split ? "co-polar field's part the same all round the axis, as the "
                                       "BOR1 budget splits it"
                                     : "co-polar (Ludwig-3) share of the power on the dish") +
         ")\n";
  return out;
}

// ordered_json keeps the keys in the order they are assigned, so moving a line moves the key in
// the output. The planes' samples, the axial sweep and the map are left out, so the object is the
// same after drop_samples.
ordered_json whole_json(const whole_report& w) {
  ordered_json j;
  j["dish"] = {{"diameter_wavelengths", number(w.geometry.diameter)},
               {"focal_wavelengths", number(w.geometry.focal)},
               {"clearance_wavelengths", number(w.geometry.clearance)}};
  j["feed"] = pose_json(w.request.pose);
  j["at"] = budget_json(w.at);
  j["best_position"] = pose_json(w.best);
  j["at_best"] = budget_json(w.at_best);
  j["bor1_aperture_percent"] = number(100 * w.bor1_aperture);
  j["bor1_spillover_percent"] = number(100 * w.bor1_spillover);
  ordered_json planes = ordered_json::array();
  for (const aperture_cut& c : w.cuts) {
    ordered_json p;
    p["phi_deg"] = number(c.phi);
    p["width_3db_deg"] = number(c.width_3db);
    p["width_10db_deg"] = number(c.width_10db);
    // Negated as in the summary, so that both give levels relative to the peak.
    p["sidelobe_db"] = number(-c.sidelobe_db);
    p["sidelobe_deg"] = number(c.sidelobe_deg);
    p["cross_peak_db"] = number(-c.cross_db);
    p["cross_peak_deg"] = number(c.cross_deg);
    planes.push_back(p);
  }
  j["beam_planes"] = planes;
  // Without noise budgets the key is absent, not an empty array; "gt_goal" below is likewise
  // absent without a goal.
  if (!w.noise.empty()) {
    ordered_json noise = ordered_json::array();
    for (const noise_budget& n : w.noise) {
      ordered_json e;
      e["elevation_deg"] = number(n.elevation);
      e["through_dish_k"] = number(n.through_dish_k);
      e["spill_ground_k"] = number(n.spill_ground_k);
      e["spill_sky_k"] = number(n.spill_sky_k);
      e["antenna_k"] = number(n.antenna_k);
      e["g_over_t_db"] = number(n.g_over_t_db);
      noise.push_back(e);
    }
    j["noise"] = noise;
  }
  if (w.has_gt_goal) {
    ordered_json g;
    g["elevation_deg"] = number(w.gt_elevation);
    g["position"] = pose_json(w.gt_pose);
    g["at_bound"] = w.gt_at_bound;
    g["at"] = budget_json(w.at_gt);
    g["antenna_k"] = number(w.gt_noise.antenna_k);
    g["system_k"] = number(w.gt_noise.system_k);
    g["g_over_t_db_per_k"] = number(w.gt_noise.g_over_t_db);
    g["gain_position_antenna_k"] = number(w.gain_best_noise.antenna_k);
    g["gain_position_g_over_t_db_per_k"] = number(w.gain_best_noise.g_over_t_db);
    j["gt_goal"] = g;
  }
  return j;
}

std::string whole_csv_header() {
  return "frequency_mhz,x_wavelengths,y_wavelengths,z_wavelengths,tilt_deg,spillover_percent,"
         "polarization_percent,illumination_percent,phase_percent,blockage_percent,"
         "surface_percent,aperture_percent,gain_dbi,axis_aperture_percent,beam_off_axis_deg,"
         "beam_azimuth_deg,cross_polar_share_percent,phase_center_wavelengths,best_x_wavelengths,"
         "best_z_wavelengths,best_tilt_deg,best_aperture_percent,bor1_aperture_percent\n";
}

std::string whole_csv_row(const whole_report& w, double mhz) {
  const aperture_budget& b = w.at;
  // The values stand in the order of whole_csv_header, 23 in each; a column added or moved in one
  // must be added or moved in the other. The best position has no y column because evaluate_whole
  // keeps the y of the feed as placed.
  const double values[] = {mhz, w.request.pose.x, w.request.pose.y, w.request.pose.z,
                           w.request.pose.tilt, 100 * b.spillover, 100 * b.polarization,
                           100 * b.illumination, 100 * b.phase, 100 * b.blockage,
                           100 * b.surface, 100 * b.aperture, b.gain_dbi, 100 * b.axis_aperture,
                           b.off_axis_deg, b.azimuth_deg, 100 * b.cross_share, b.phase_centre,
                           w.best.x, w.best.z, w.best.tilt, 100 * w.at_best.aperture,
                           100 * w.bor1_aperture};
  return csv_line(values);
}

std::string whole_beam_csv_header() { return "frequency_mhz,phi_deg,angle_deg,co_dbi,cross_dbi\n"; }

std::string whole_beam_csv_rows(const whole_report& w, double mhz) {
  std::string out;
  for (const aperture_cut& c : w.cuts) {
    // The length of `angle` governs all three lists, so co_dbi and cross_dbi must be at least as
    // long. A plane whose samples were dropped adds no rows.
    for (size_t i = 0; i < c.angle.size(); ++i) {
      out += decimal_text(mhz) + "," + decimal_text(c.phi) + "," + decimal_text(c.angle[i]) + "," +
             decimal_text(c.co_dbi[i]) + "," + decimal_text(c.cross_dbi[i]) + "\n";
    }
  }
  return out;
}
