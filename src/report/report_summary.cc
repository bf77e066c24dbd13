/*
 * Turns evaluated feed reports into the plain text of the summary. A run of one feed gets a full
 * account in sentences, while several feeds get tables with one row for each frequency. Rows are
 * formatted and stored as each feed arrives, so later reports need not be kept; only the first
 * must stay available, because it decides which tables exist and fills their headings. Feeds are
 * therefore added in turn, always with the same first report, and the text is asked for after the
 * last one. The helpers append to a string they are handed, and the column widths of a heading and
 * its row writer must be changed together.
 */
#include "report/report_summary.h"

#include "report/whole_text.h"

#include <cmath>
#include <cstdio>

namespace {

// Numbers in this file's text go through here, apart from the few that snprintf formats itself. A
// width of 0 suits running sentences; the tables pass a width so that their columns line up.
std::string fixed(double value, int decimals, int width = 0) {
  return fixed_or_dash(value, decimals, width);
}

// Takes a fraction, not a percentage: 0.7312 becomes "73.12 %".
std::string percent(double fraction) { return fixed(100 * fraction, 2) + " %"; }

// A gain that is not finite, such as the minus infinity that the logarithm of a zero efficiency
// gives, is put into words instead of a number with a unit.
std::string gain(double dbi) {
  if (!std::isfinite(dbi)) return "no gain";
  return fixed(dbi, 2) + " dBi";
}

std::string dish_words(const dish_figures& d) {
  return "half-angle " + fixed(d.half_angle, 1) + " degrees, f/D " + fixed(d.fd_ratio, 3);
}

std::string shift_words(double shift) { return fixed(shift, 3) + " wavelengths"; }

// Appends the answers of one budget. Both budgets share the wording, and `bor1` selects which set
// of figures is read from each dish, so a caller must pass the flag that belongs to `a`.
void budget_lines(std::string& out, const budget_answer& a, bool bor1) {
  auto efficiency = [&](const dish_figures& d) {
    // With a surface error, its factor is in both efficiencies.
    const std::string surface =
        d.surface != 1 ? ", surface " + fixed(100 * d.surface, 2) : std::string();
    // The classic figure is multiplied by the surface factor here, while the BOR1 aperture
    // efficiency is printed as it stands. A classic efficiency of 0.70 with a surface factor of
    // 0.95 reads "66.50 %".
    std::string text = percent(bor1 ? d.bor1.aperture : d.classic.with_phase * d.surface) +
                       ", " + gain(bor1 ? d.bor1_gain_dbi : d.classic_gain_dbi);
    // The parts are given as bare percentages with one "%" at the end. The surface part appears
    // only when its factor differs from 1, so a perfect reflector adds no words.
    if (bor1) {
      text += " (spillover " + fixed(100 * d.bor1.spillover, 2) + ", polarization " +
              fixed(100 * d.bor1.polarization, 2) + ", illumination " +
              fixed(100 * d.bor1.illumination, 2) + ", phase " + fixed(100 * d.bor1.phase, 2) +
              ", blockage " + fixed(100 * d.bor1.blockage, 2) + surface + " %)";
    } else {
      text += " (illumination " + fixed(100 * d.classic.illum, 2) + ", spillover " +
              fixed(100 * d.classic.spill, 2) + ", blockage " + fixed(100 * d.classic.block, 2) +
              surface + " %)";
    }
    return text;
  };
  out += "  best dish:          " + dish_words(a.best_dish) + ": " + efficiency(a.best_dish) +
         "\n";
  // A best dish on the edge of the search range may be only the best of what was tried, so the
  // reader is told. The comparisons include the bounds themselves, since a search that ran into
  // its end returns exactly that end or a value past it.
  if (a.best_dish.half_angle <= FIRST_HALF_ANGLE || a.best_dish.half_angle >= LAST_HALF_ANGLE) {
    out += "    (at the end of the half-angles searched, " + std::to_string(FIRST_HALF_ANGLE) +
           " to " + std::to_string(LAST_HALF_ANGLE) + " degrees: a dish beyond may be better)\n";
  }
  out += "  best feed position: " + shift_words(a.best_position.shift) + " at that dish: " +
         efficiency(a.best_position) + "\n";
  // The shift may lie on either side of zero, hence the absolute value. The margin of 0.1
  // wavelengths also catches an optimum that stopped just short of the bound.
  if (std::fabs(a.best_position.shift) > SEARCHED_SHIFT - 0.1) {
    out += "    (at the end of the shifts searched, " + fixed(SEARCHED_SHIFT, 0) +
           " wavelengths either way: a position beyond may be better)\n";
  }
  // The given dish is reported twice, at its own feed shift and at its best one, so that the gain
  // from moving the feed can be read off directly.
  if (a.has_given) {
    out += "  given dish:         " + dish_words(a.given) + ": " + efficiency(a.given) + "\n";
    out += "    at its best feed position, " + shift_words(a.given_best_position.shift) +
           ": " + efficiency(a.given_best_position) + "\n";
  }
}


/// The summary's line of the phase sign.
std::string sign_line(const phase_sign_used& sign) {
  return std::string("Phase sign: ") +
         (sign.nec ? "NEC-2 (phases reversed)" : "physical optics (phases as read)") + ", " +
         sign.reason + "\n";
}

/// The heading of one budget's table of one dish per frequency: the dish,
/// its efficiency and gain at the shift in force, the budget's best shift
/// there and what it gives.
void frequency_heading(std::string& out, bool bor1, bool given) {
  const char* name = bor1 ? "BOR1" : "classic";
  char line[320];
  // The leading newline sets each table off from the one before it, so the callers add no blank
  // line of their own.
  std::snprintf(line, sizeof line, "\n%s at each frequency, %s:\n",
                given ? "The given dish" : "The best dish",
                bor1 ? "BOR1 budget (aperture efficiency with the polarization loss)"
                     : "classic budget (parabeff's table, TOTAL with phase error)");
  out += line;
  // The budget's name is padded to 7 characters, the length of "classic", so that the shorter
  // "BOR1" leaves the columns in the same places and one row format serves both budgets.
  std::snprintf(line, sizeof line,
                "     MHz  dish (wl)  half-angle    f/D  %7s %%  %7s dBi  %7s best shift (wl)"
                "  there %%  there dBi\n",
                name, name, name);
  out += line;
}

/// The line of feed `r` in that table.
void frequency_row(std::string& out, const feed_report& r, bool bor1, bool given) {
  // The two flags choose one of four views of the same feed: the budget first, then the dish
  // within it. `at` has the shift in force and `best` the best shift for that same dish.
  const budget_answer& a = bor1 ? r.budget.bor1 : r.budget.classic;
  const dish_figures& at = given ? a.given : a.best_dish;
  const dish_figures& best = given ? a.given_best_position : a.best_position;
  auto efficiency = [&](const dish_figures& d) {
    return 100 * (bor1 ? d.bor1.aperture : d.classic.with_phase);
  };
  auto gain = [&](const dish_figures& d) { return bor1 ? d.bor1_gain_dbi : d.classic_gain_dbi; };
  // Each width equals that of its heading with the two separating spaces left out. The best shift,
  // for example, is 23 wide because its heading is a 7-character name followed by 16 characters.
  out += fixed(r.feed.mhz, 2, 8) + "  " + fixed(r.request.dish_diameter, 3, 9) + "  " +
         fixed(at.half_angle, 1, 10) + "  " + fixed(at.fd_ratio, 3, 5) + "  " +
         fixed(efficiency(at), 2, 9) + "  " + fixed(gain(at), 2, 11) + "  " +
         fixed(best.shift, 3, 23) + "  " + fixed(efficiency(best), 2, 7) + "  " +
         fixed(gain(best), 2, 9) + "\n";
}

/// The surface's line, when it has an error (after the frequency, when
/// there are several).
void surface_line(std::string& out, const feed_report& r, bool with_mhz = false) {
  // Written as a negated comparison so that a NaN is skipped along with zero and negative values.
  if (!(r.surface_rms > 0)) return;
  // Alone, the line brings its own blank line before it. With a frequency it is one of several
  // gathered together, and the blank line is put once before the whole group.
  out += std::string(with_mhz ? "" : "\n") + "Surface" +
         (with_mhz ? " at " + fixed(r.feed.mhz, 2) + " MHz" : std::string()) + ": " +
         fixed(r.surface_rms, 4) + " wavelengths rms, Ruze factor " +
         percent(ruze_factor(r.surface_rms)) +
         " (in both budgets' efficiencies and gains)\n";
}

/// A level below the peak, or "none".
std::string below_peak(double db, double degrees, double searched) {
  // A level that is not finite means that no such peak was found within the angles searched, so
  // the span is named instead. Levels are relative to the peak and thus negative: -23.4 at 1.5
  // degrees reads "23.40 dB at 1.500 degrees".
  if (!std::isfinite(db)) return "beyond the span of " + fixed(searched, 3) + " degrees";
  return fixed(-db, 2) + " dB at " + fixed(degrees, 3) + " degrees";
}

/// The beam's lines.
void beam_lines(std::string& out, const feed_report& r) {
  if (!r.has_beam) return;
  const beam_pattern& b = r.beam;
  // The beam belongs to the dish that beam_dish() selects, which need not be the best dish of a
  // budget, so its geometry and feed shift are repeated in the heading.
  const dish_figures& d = r.beam_dish();
  out += "\nBeam of the dish (" + dish_words(d) + ", feed shift " + shift_words(d.shift) +
         "): gain " + gain(b.gain_dbi) + "\n";
  out += "  -3 dB beamwidth:  E-plane " + fixed(b.beamwidth_e, 3) + ", H-plane " +
         fixed(b.beamwidth_h, 3) + " degrees\n";
  out += "  first sidelobe:   E-plane " +
         below_peak(b.sidelobe_e_db, b.sidelobe_e_deg, b.searched_deg) + ", H-plane " +
         below_peak(b.sidelobe_h_db, b.sidelobe_h_deg, b.searched_deg) + "\n";
  // Three outcomes are told apart: a finite level is printed, a peak flagged as beyond the span is
  // worded so by below_peak, and with neither the answer is "none".
  out += "  cross-polar peak: " +
         (std::isfinite(b.cross_db) || b.cross_beyond
              ? below_peak(b.cross_db, b.cross_deg, b.searched_deg)
              : std::string("none")) +
         " (45-degree plane; none in the E- and H-planes)\n";
}

/// The noise table of one feed (`mhz` first when there are several).
void noise_lines(std::string& out, const feed_report& r, bool heading, bool with_mhz) {
  // This check must stay first, because both headings below take their shared figures from the
  // front element.
  if (r.noise.empty()) return;
  // Two table forms exist. With one sky brightness for every elevation the table is short and ends
  // with the return below; with a sky that varies by elevation it has more columns and the
  // Y-factors.
  if (!r.sky_by_elevation) {
    if (heading) {
      const noise_budget& n = r.noise.front();
      out += "\nNoise (sky " + fixed(n.sky_k, 1) + " K, ground " + fixed(n.ground_k, 1) +
             " K, receiver " + fixed(n.receiver_k, 1) + " K, E-plane " +
             (n.e_plane_vertical ? "vertical" : "horizontal") + "; at the beam's dish):\n";
      out += "  (the sky one brightness at every elevation and frequency, the ground a "
             "uniform emitter below the horizon; the feed's power inside the rim sees the sky "
             "through the dish, its spillover the sky or the ground by its direction)\n";
      out += with_mhz ? "     MHz" : "";
      out += "  elevation  dish K  ground K   sky K  antenna K  G/T dB/K\n";
    }
    // One row for each elevation. The heading is separate from the rows so that later feeds can
    // add theirs under the heading the first feed wrote.
    for (const noise_budget& n : r.noise) {
      if (with_mhz) out += fixed(r.feed.mhz, 2, 8);
      out += fixed(n.elevation, 1, 11) + fixed(n.through_dish_k, 2, 8) +
             fixed(n.spill_ground_k, 2, 10) + fixed(n.spill_sky_k, 2, 8) +
             fixed(n.antenna_k, 2, 11) + fixed(n.g_over_t_db, 2, 10) + "\n";
    }
    return;
  }
  const noise_budget& first = r.noise.front();
  if (heading) {
    const sky_model& s = r.sky;
    // The galaxy's figure and the opacity are those of the feed that writes the heading, so in a
    // table of several frequencies they describe the first one, which is why the frequency is
    // named. By the printed law f^-2.55, doubling the frequency divides the galaxy's temperature
    // by about 5.9.
    out += "\nNoise (the sky by elevation: background " + fixed(BACKGROUND_K, 3) + " K, galaxy " +
           fixed(s.galaxy.at(s.mhz), 2) + " K at " + fixed(s.mhz, 2) + " MHz (" +
           fixed(s.galaxy.reference_k, 1) + " K at " + fixed(s.galaxy.reference_mhz, 0) +
           " MHz, f^-2.55), an atmosphere at " + fixed(s.atmosphere_k, 1) + " K of zenith opacity " +
           fixed(s.zenith_opacity, 4) + " nepers (" +
           (r.opacity_given ? "given" : "the standard atmosphere's by ITU-R P.676 Annex 2") +
           "); ground " + fixed(first.ground_k, 1) + " K, receiver " + fixed(first.receiver_k, 1) +
           " K" +
           (first.line_loss_db > 0 ? ", a line of " + fixed(first.line_loss_db, 2) + " dB at " +
                                         fixed(first.line_k, 1) + " K before it"
                                   : "") +
           ", E-plane " + (first.e_plane_vertical ? "vertical" : "horizontal") +
           "; at the beam's dish):\n";
    out += "  (the feed's power inside the rim sees the sky where the dish points through the dish; "
           "its spillover the sky at its own elevation or the ground, a uniform emitter, below the "
           "horizon; " +
           std::string(r.has_beam ? "the dish's own beam below the horizon sees the ground, as far "
                                    "off its axis as its cuts reach"
                                  : "the dish's own beam below the horizon is not counted (--beam "
                                    "counts it)") +
           "; the system at the antenna's terminals)\n";
    out += with_mhz ? "     MHz" : "";
    out += "  elevation  sky K  dish K  of it air  ground K  sky spill  antenna K  system K  G/T dB/K"
           "  moon Y dB  sun Y dB\n";
  }
  // Walked by index because the moon and sun Y-factors are kept in vectors parallel to the noise
  // budgets. Both must hold at least as many entries as `noise`, in the same order of elevations.
  for (size_t i = 0; i < r.noise.size(); ++i) {
    const noise_budget& n = r.noise[i];
    if (with_mhz) out += fixed(r.feed.mhz, 2, 8);
    out += fixed(n.elevation, 1, 11) + fixed(n.pointing_sky_k, 2, 7) + fixed(n.through_dish_k, 2, 8) +
           fixed(n.atmosphere_k, 2, 11) + fixed(n.spill_ground_k, 2, 10) +
           fixed(n.spill_sky_k, 2, 11) + fixed(n.antenna_k, 2, 11) + fixed(n.system_k, 2, 10) +
           fixed(n.g_over_t_db, 2, 10) + fixed(r.moon_y_db[i], 3, 11) +
           fixed(r.sun_y_db[i], 3, 10) + "\n";
  }
  // These figures, such as the width of the beam that weighs the discs, belong to one feed, so the
  // note is left out of a table of several frequencies.
  if (heading && !with_mhz) {
    char line[800];
    // The sun's part has three forms: a flux in use, a flux asked for that does not serve this
    // frequency, and none asked for. The c_str() of the temporary string stays valid because
    // temporaries live until the end of the full expression, which includes the snprintf call;
    // storing the pointer first would leave it dangling.
    std::snprintf(line, sizeof line,
                  "  (Y-factors against the cold sky: the moon %.0f K over %.2f degrees, the sun "
                  "%s; each disc weighed by a Gaussian beam of %.3f degrees%s; the cold sky at the "
                  "zenith against the ground filling the beam and the spillover: %.3f dB)\n",
                  r.moon_k, r.moon_deg,
                  std::isfinite(r.solar_flux_sfu)
                      ? (fixed(r.solar_flux_sfu, 1) + " SFU at this frequency" +
                         (r.solar_flux_from == "scaled" ? " (the 10.7 cm flux by a quiet sun's spectrum)" : "") +
                         " over " + fixed(r.sun_deg, 2) + " degrees").c_str()
                      : r.solar_flux_from == "none here"
                            ? "without a flux at this frequency (--solar-flux-at within 10 % or round it; --solar-flux from 100 to 50000 MHz)"
                            : "not asked for (--solar-flux or --solar-flux-at)",
                  r.disc_beam_deg,
                  r.disc_beam_estimated ? ", 70 wavelengths over the diameter (--beam measures it)" : "",
                  r.cold_sky_y_db);
    out += line;
  }
}

/// The dual-reflector dish's geometry and what its budgets mean.
void dual_lines(std::string& out, const feed_report& r) {
  const dual_geometry& g = r.dual;
  const bool metres = r.dual_wavelength_m > 0;
  // The geometry is held in wavelengths and scaled only when printed. With a wavelength of 0.03 m,
  // a length of 40 reads "1.2000 m"; without a known wavelength the factor is 1 and it reads
  // "40.000 wavelengths".
  const double unit = metres ? r.dual_wavelength_m : 1;
  const char* in = metres ? " m" : " wavelengths";
  auto length = [&](double wl) { return fixed(wl * unit, metres ? 4 : 3) + in; };
  out += "\nDual-reflector dish (" +
         std::string(g.kind == dual_kind::cassegrain ? "Cassegrain: a hyperboloid" : "Gregorian: an ellipsoid") +
         " subreflector; Granet's design equations):\n";
  out += "  main dish: diameter " + length(g.main_diameter) + ", focal length " + length(g.focal) +
         " (f/D " + fixed(g.focal / g.main_diameter, 3) + ", half-angle " + fixed(g.main_half_angle, 2) +
         " degrees)\n";
  // When lengths are in metres, the subreflector's diameter is also given in wavelengths, since
  // that is the measure the note at the end of this function judges it by.
  out += "  subreflector: diameter " + length(g.sub_diameter) +
         (metres ? " (" + fixed(g.sub_diameter, 2) + " wavelengths)" : std::string()) + ", eccentricity " + fixed(g.eccentricity, 5) + ", magnification " +
         fixed(g.magnification, 4) + ", semi-axis " + length(g.semi_axis) + "\n";
  // The feed's height above the main vertex is the focal length less the distance between the
  // foci: a focal length of 20 and a distance of 15 put it 5 above the vertex.
  out += "  feed at the second focus: " + length(g.focal_distance) + " from the main focus, " +
         length(g.focal - g.focal_distance) + " above the main vertex, " + length(g.feed_to_sub_vertex) +
         " from the sub's vertex (at " + length(g.sub_vertex_z) + ", its rim at " + length(g.sub_edge_z) +
         "); the feed's half-angle to the sub's edge " + fixed(g.feed_angle, 3) + " degrees\n";
  out += "  equivalent paraboloid: focal length " + length(g.equivalent_focal) + ", f/D " +
         fixed(g.equivalent_focal / g.main_diameter, 3) +
         ": the budgets' given dish below is it (exact in geometrical optics for a feed at the "
         "focus; its spillover the sub's, its blockage the sub's shadow; the main dish takes all "
         "the sub reflects; a feed moved along the axis by its first-order path)\n";
  const double best = r.dual_best_angle;
  // The magnification is the tangent of half the main dish's half-angle over that of half the feed
  // angle; PI / 360 halves an angle and turns degrees into radians in one step. A main half-angle
  // of 60 degrees and a feed angle of 15 give 0.5774 / 0.1317, about 4.385.
  out += "  the best feed angle for this main dish and sub's size (the BOR1 budget's, 1 degree to the "
         "main dish's half-angle): " +
         fixed(best, 2) + " degrees, magnification " +
         fixed(std::tan(g.main_half_angle * PI / 360) / std::tan(best * PI / 360), 3) + ": " +
         fixed(100 * r.dual_best.bor1.aperture, 2) + " %, " + fixed(r.dual_best.bor1_gain_dbi, 2) + " dBi" +
         (r.dual_best_at_bound ? " (at an end of the angles searched)" : "") + "\n";
  // Words one traced budget, used for the feed where it is and at its best place. The gain is
  // worked out here from the aperture efficiency and the main dish's diameter, not the
  // subreflector's.
  auto traced = [&](const dual_trace_budget& t) {
    return fixed(100 * t.aperture, 2) + " %, " +
           fixed(dish_gain_dbi(t.aperture, g.main_diameter), 2) +
           " dBi (sub spillover " + fixed(100 * t.sub_spillover, 2) + ", main spillover " +
           fixed(100 * t.main_spillover, 2) + ", polarization " + fixed(100 * t.polarization, 2) +
           ", illumination " + fixed(100 * t.illumination, 2) + ", phase " + fixed(100 * t.phase, 2) +
           ", blockage " + fixed(100 * t.blockage, 2) + ", surface " + fixed(100 * t.surface, 2) +
           " %; the feed sees the sub's rim at " + fixed(t.edge_angle, 3) + " degrees)";
  };
  out += "  traced through both reflectors, the feed " + fixed(r.budget.shift, 3) +
         " wavelengths toward the sub from the second focus: " + traced(r.dual_traced) + "\n";
  out += "    at its best place, " + fixed(r.dual_best_offset, 3) + " wavelengths: " + traced(r.dual_traced_best) +
         " (the sub's edge moves with the feed, which the budgets below do not count)\n";
  if (r.has_gt_goal) {
    // The half-angle of the dish found for G/T is read here as the feed's angle to the
    // subreflector's edge, because the budgets treat the pair of reflectors as its equivalent
    // paraboloid. The magnification follows by the same formula as above.
    const double angle = r.gt_dish.half_angle;
    out += "  the best feed angle for G/T at " + fixed(r.gt_elevation, 1) + " degrees elevation: " +
           fixed(angle, 1) + " degrees, magnification " +
           fixed(std::tan(g.main_half_angle * PI / 360) / std::tan(angle * PI / 360), 3) + ", G/T " +
           fixed(r.gt_noise.g_over_t_db, 2) + " dB/K (the sub's size, in geometrical optics, sets only its "
           "blockage: the smaller the better, down to where diffraction counts)\n";
  }
  if (g.sub_diameter < 10) {
    out += "  note: a subreflector of " + fixed(g.sub_diameter, 2) +
           " wavelengths is small for geometrical optics (10 or more): its diffraction, not "
           "counted, changes these figures\n";
  }
}

/// The match's and the BOR1 check's lines of one feed.
void match_lines(std::string& out, const feed_report& r, double tolerance) {
  if (r.has_match) {
    const feed_match& m = r.match;
    // The sign is written apart and the reactance by its magnitude, so that 50 - 12.5i reads
    // "50.00 - j12.50 ohms" and not "+ j-12.50".
    out += "\nMatch: " + fixed(m.impedance.real(), 2) + (m.impedance.imag() < 0 ? " - j" : " + j") +
           fixed(std::fabs(m.impedance.imag()), 2) + " ohms: VSWR " + fixed(m.vswr, 3) +
           ", return loss " + fixed(m.return_loss_db, 2) + " dB (Z0 " + fixed(m.z0, 1) + " ohms)\n";
  }
  // The check is independent of the match: either can be present without the other. A cross-polar
  // peak that is not finite is given as "none" for its source.
  if (r.has_check) {
    const bor1_check& c = r.check;
    out += "BOR1 check (45-degree plane, out to the beam's half-angle of " +
           fixed(r.beam_dish().half_angle, 1) + " degrees): the field within " +
           fixed(c.field_difference_db, 2) + " dB of the BOR1 prediction (co-polar level within " +
           fixed(c.co_difference_db, 2) + " dB); cross-polar peak " +
           (std::isfinite(c.nec_cross_db) ? fixed(c.nec_cross_db, 2) + " dB" : "none") +
           " (NEC-2), " +
           (std::isfinite(c.bor1_cross_db) ? fixed(c.bor1_cross_db, 2) + " dB" : "none") +
           " (BOR1)\n";
    // The verdict was reached earlier and is only reported here; `tolerance` serves the wording
    // and does not decide it.
    if (!r.check_holds) {
      out += "  over " + fixed(tolerance, 2) + " dB: the feed is not of the BOR1 form, and the "
             "polarization factor is approximate\n";
    }
  }
}

/// The heading of the match's table and the check's (the check's columns
/// only where the output has the 45-degree plane), from the first feed.
void match_heading(std::string& out, const feed_report& first, double tolerance) {
  out += "\nMatch (Z0 " + fixed(first.match.z0, 1) + " ohms)" +
         (first.has_check ? " and BOR1 check (tolerance " + fixed(tolerance, 2) + " dB)" : "") +
         " at each frequency:\n";
  out += "     MHz    R ohms    X ohms    VSWR  RL dB";
  // The check's columns come last, so leaving them out moves none of the match's columns.
  out += first.has_check ? "  field dB  co dB  cross NEC  cross BOR1  BOR1\n" : "\n";
}

/// The line of feed `r` in that table.
void match_row(std::string& out, const feed_report& r) {
  out += fixed(r.feed.mhz, 2, 8);
  if (r.has_match) {
    out += fixed(r.match.impedance.real(), 2, 10) + fixed(r.match.impedance.imag(), 2, 10) +
           fixed(r.match.vswr, 3, 8) + fixed(r.match.return_loss_db, 2, 7);
  } else {
    // A feed without a match still fills the four columns at their usual widths, which keeps the
    // check's figures beside it under their headings.
    out += fixed(NAN, 2, 10) + fixed(NAN, 2, 10) + fixed(NAN, 3, 8) + fixed(NAN, 2, 7);
  }
  if (r.has_check) {
    out += fixed(r.check.field_difference_db, 2, 10) + fixed(r.check.co_difference_db, 2, 7) +
           fixed(r.check.nec_cross_db, 2, 11) +
           fixed(r.check.bor1_cross_db, 2, 12) + (r.check_holds ? "  yes" : "  no");
  }
  out += "\n";
}

/// The line of feed `r` in the beam's table.
void beam_row(std::string& out, const feed_report& r) {
  const beam_pattern& b = r.beam;
  // Turns a level relative to the peak into a positive number of decibels below it. Whatever is
  // not finite goes in as NAN, so the sign of an infinity has no effect on the column.
  auto level = [](double db) { return std::isfinite(db) ? fixed(-db, 2, 7) : fixed(NAN, 2, 7); };
  out += fixed(r.feed.mhz, 2, 8) + fixed(b.gain_dbi, 2, 10) + fixed(b.beamwidth_e, 3, 9) +
         fixed(b.beamwidth_h, 3, 9) + "  " + level(b.sidelobe_e_db) + fixed(b.sidelobe_e_deg, 2, 6) +
         "  " + level(b.sidelobe_h_db) + fixed(b.sidelobe_h_deg, 2, 6) + "  " +
         level(b.cross_db) + "\n";
}

/// The summary of one feed alone.
std::string one_feed_summary(const feed_report& r, const phase_sign_used& sign,
                             double bor1_tolerance) {
  std::string out;
  const feed_budget& b = r.budget;
  char line[240];
  // A frequency of 0 means that it is not known, and the line is then left out.
  if (r.feed.mhz > 0) {
    std::snprintf(line, sizeof line, "Frequency %.10g MHz\n", r.feed.mhz);
    out += line;
  }
  std::snprintf(line, sizeof line, "Dish %.4g wavelengths, feed %.4g wavelengths\n",
                r.request.dish_diameter, r.request.feed_diameter);
  out += line;
  out += sign_line(sign);
  // Both planes share one wording, so the loop pairs each name with a pointer to its estimate.
  // Where the phase centre could not be estimated the text says that 0 was taken, so that the feed
  // shift below can be understood.
  for (const auto& plane : {std::make_pair("E-plane", &b.estimate.e_plane),
                            std::make_pair("H-plane", &b.estimate.h_plane)}) {
    std::snprintf(line, sizeof line,
                  "%s: 10 dB down at %d degrees, phase centre %s\n", plane.first,
                  plane.second->edge,
                  plane.second->usable.ok()
                      ? (shift_words(plane.second->estimate) + " toward the dish").c_str()
                      : "not estimated (0 taken)");
    out += line;
  }
  std::snprintf(line, sizeof line, "Feed shift: %s toward the dish (%s)\n",
                shift_words(b.shift).c_str(),
                r.shift_from == shift_choice::given  ? "given"
                : r.shift_from == shift_choice::best ? "the best position"
                                                     : "the estimate");
  out += line;
  // An offset dish ends the summary here: the prime-focus budgets, beam, noise and match lines
  // that follow are not written for it.
  if (r.has_offset) {
    // An offset dish: its own budget instead of the prime-focus ones.
    out += offset_summary(r.offset);
    if (r.has_whole) out += whole_summary(r.whole);
    return out;
  }
  if (r.has_dual) dual_lines(out, r);
  out += "\nClassic budget (parabeff's table, TOTAL with phase error):\n";
  budget_lines(out, b.classic, false);
  out += "\nBOR1 budget (aperture efficiency with the polarization loss):\n";
  budget_lines(out, b.bor1, true);
  surface_line(out, r);
  // The G/T goal gives a compromise between gain and noise, so the dish found for it is set beside
  // the best dish for gain alone. The difference between the two G/T figures is what the goal won.
  if (r.has_gt_goal) {
    const dish_figures& d = r.gt_dish;
    out += "\nBest dish for G/T at " + fixed(r.gt_elevation, 1) +
           " degrees elevation (BOR1 budget, " +
           (r.gt_shift_each ? "each dish at its best shift" : "the shift in force") + "): half-angle " +
           fixed(d.half_angle, 2) + " degrees, f/D " + fixed(d.fd_ratio, 3) + ", feed shift " +
           fixed(d.shift, 3) + " wavelengths: G/T " +
           fixed(r.gt_noise.g_over_t_db, 2) + " dB/K (gain " + fixed(d.bor1_gain_dbi, 2) +
           " dBi, antenna " + fixed(r.gt_noise.antenna_k, 2) + " K, system " +
           fixed(r.gt_noise.system_k, 2) + " K)" +
           (r.gt_at_bound ? " (at an end of the half-angles searched, 20 to 90: a better one may "
                            "lie beyond)"
                          : "") +
           "\n";
    out += "  the best dish for gain, half-angle " + fixed(b.bor1.best_dish.half_angle, 2) +
           " degrees: G/T " + fixed(r.gain_dish_noise.g_over_t_db, 2) + " dB/K (gain " +
           fixed(b.bor1.best_dish.bor1_gain_dbi, 2) + " dBi, antenna " +
           fixed(r.gain_dish_noise.antenna_k, 2) + " K)\n";
    // The same comparison by the classic budget, on one line. Its dish, shift and end-of-search
    // flag are its own and can differ from those of the BOR1 budget.
    const dish_figures& c = r.classic_gt_dish;
    out += "  classic budget: the best dish for G/T, half-angle " + fixed(c.half_angle, 2) +
           " degrees, f/D " + fixed(c.fd_ratio, 3) + ", feed shift " + fixed(c.shift, 3) +
           " wavelengths: G/T " + fixed(r.classic_gt_noise.g_over_t_db, 2) + " dB/K (gain " +
           fixed(c.classic_gain_dbi, 2) + " dBi" +
           (r.classic_gt_at_bound ? ", at an end of the half-angles searched" : "") +
           "); for gain, half-angle " +
           fixed(b.classic.best_dish.half_angle, 2) + " degrees: G/T " +
           fixed(r.classic_gain_dish_noise.g_over_t_db, 2) + " dB/K\n";
  }
  if (r.has_whole) out += whole_summary(r.whole);
  beam_lines(out, r);
  noise_lines(out, r, true, false);
  match_lines(out, r, bor1_tolerance);
  return out;
}

}  // namespace

// Rows are needed only once a second feed shows that there will be a table, so the first feed is
// held back until then. Three feeds give no rows, then those of the first and second, then those
// of the third. `first` must be the same report on every call.
void summary_lines::add(const feed_report& first, const feed_report& r) {
  ++feeds_;
  if (feeds_ == 1) return;  // the summary of one feed is its own
  // Only this call passes true, which is what writes the noise heading once, above all the rows.
  if (feeds_ == 2) lines_of(first, first, true);
  lines_of(first, r, false);
}

void summary_lines::lines_of(const feed_report& first, const feed_report& r, bool is_first) {
  if (first.has_offset) {
    offsets_ += "\nAt " + fixed(r.feed.mhz, 2) + " MHz:";
    offsets_ += offset_summary(r.offset);
    if (r.has_whole) offsets_ += whole_summary(r.whole);
    return;
  }
  // Which tables get rows is decided by the first feed and not by `r`, since text() uses the same
  // tests on the first feed to choose the headings.
  const bool given = first.budget.classic.has_given;
  for (int table = 0; table < 4; ++table) {
    // The table's number encodes both choices: 0 is classic with the best dish, 1 classic with the
    // given dish, 2 BOR1 with the best dish and 3 BOR1 with the given dish. text() decodes it in
    // the same way, so the two loops must change together.
    const bool bor1 = table >= 2, of_given = table % 2 == 1;
    if (!of_given || given) frequency_row(tables_[table], r, bor1, of_given);
  }
  surface_line(surfaces_, r, true);
  if (first.has_beam) beam_row(beams_, r);
  noise_lines(noise_, r, is_first, true);
  if (first.has_match || first.has_check) match_row(matches_, r);
  if (!first.has_check) return;
  // Stays false once any feed's half-angle differs from the first one's. The comparison is exact,
  // so even a tiny difference makes the closing note speak of each frequency's own angle.
  same_check_angle_ =
      same_check_angle_ && r.beam_dish().half_angle == first.beam_dish().half_angle;
  // Failures are gathered apart from the rows, because their sentences are printed after the whole
  // table.
  if (r.has_check && !r.check_holds) {
    failed_checks_ += "  " + fixed(r.feed.mhz, 2) + " MHz: over " + fixed(tolerance_, 2) +
                      " dB: the feed is not of the BOR1 form, and the polarization factor is "
                      "approximate\n";
  }
}

// Puts the stored rows under their headings without changing anything, so it can be called more
// than once. `first` must be the report that was passed to add; null, or no feeds added, gives an
// empty text.
std::string summary_lines::text(const feed_report* first, const phase_sign_used& sign) const {
  if (feeds_ == 0 || !first) return "";
  // With a single feed no rows were stored, so its summary is made here from the report itself.
  if (feeds_ == 1) return one_feed_summary(*first, sign, tolerance_);
  std::string out = sign_line(sign);
  if (first->has_offset) return out + offsets_;
  const bool given = first->budget.classic.has_given;
  for (int table = 0; table < 4; ++table) {
    const bool bor1 = table >= 2, of_given = table % 2 == 1;
    if (of_given && !given) continue;
    frequency_heading(out, bor1, of_given);
    out += tables_[table];
  }
  // The blank line that surface_line leaves out when it names a frequency is added here, once for
  // the group.
  if (first->surface_rms > 0) out += "\n";
  out += surfaces_;
  if (first->has_beam) {
    out += "\nBeam of the dish at each frequency (dB below the peak, at degrees):\n";
    out += "     MHz  gain dBi  width E  width H   sidelobe E   sidelobe H   cross 45\n";
    out += beams_;
  }
  // Needs no heading here, as the stored text already begins with the one written for the first
  // feed.
  out += noise_;
  if (!first->has_match && !first->has_check) return out;
  match_heading(out, *first, tolerance_);
  out += matches_;
  // The check's half-angle, and the sentence of each frequency that fails.
  if (!first->has_check) return out;
  out += "  (the BOR1 check out to the beam's half-angle of " +
         fixed(first->beam_dish().half_angle, 1) + " degrees";
  // One angle is quoted for all the frequencies only if they share it; otherwise the note says
  // that it is the first one's.
  out += same_check_angle_ ? ")\n" : " at the first frequency, each frequency at its own)\n";
  return out + failed_checks_;
}

// Makes the summary from reports that are all at hand, by feeding them through the same
// accumulator as a run that keeps only the first, so both ways give the same text.
std::string summary_text(const std::vector<feed_report>& reports, const phase_sign_used& sign,
                         double bor1_tolerance) {
  summary_lines lines(bor1_tolerance);
  for (const feed_report& r : reports) lines.add(reports.front(), r);
  // front() must not be called on an empty vector, so null stands for no reports and the result is
  // an empty text.
  return lines.text(reports.empty() ? nullptr : &reports.front(), sign);
}
