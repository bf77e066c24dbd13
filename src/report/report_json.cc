/*
 * Turns a finished report into indented JSON text in three steps: json_head writes the inputs and
 * opens the "feeds" array, json_feed writes one feed, and json_tail closes what is open. The
 * pieces are meant to be joined in that order, so brackets, commas and line breaks are shared
 * between them. Within a feed, feed_json builds a tree from the helpers for the separate parts and
 * puts a placeholder string where the rows belong. json_feed then dumps that tree and replaces the
 * placeholder with text that append_rows_json writes straight from the ready-made digits in
 * row_numbers. Member names and their order therefore live in two places, dish_json for single
 * dishes and the MEMBERS table for rows, and the two must agree.
 */
#include "report/report_json.h"

#include "report/whole_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// `default` takes in whatever has no case of its own, so a value added to shift_choice reads
// "estimate" until it gets a case here.
const char* shift_word(shift_choice choice) {
  switch (choice) {
    case shift_choice::given: return "given";
    case shift_choice::best: return "best";
    default: return "estimate";
  }
}

/// A number for JSON: null when it is not finite.
ordered_json number(double value) {
  return std::isfinite(value) ? ordered_json(value) : ordered_json(nullptr);
}

ordered_json dish_json(const dish_figures& d) {
  ordered_json j;
  j["half_angle_deg"] = number(d.half_angle);
  j["f_over_d"] = number(d.fd_ratio);
  j["shift_wavelengths"] = number(d.shift);
  j["edge_db"] = number(d.edge_db);
  j["rim_illumination_db"] = number(d.rim_db);
  // Member by member: an initializer list would build each pair as an
  // array first.
  ordered_json& classic = j["classic"];
  classic["total_percent"] = number(100 * d.classic.no_phase);
  classic["illumination_percent"] = number(100 * d.classic.illum);
  classic["spillover_percent"] = number(100 * d.classic.spill);
  classic["blockage_percent"] = number(100 * d.classic.block);
  classic["with_phase_percent"] = number(100 * d.classic.with_phase);
  classic["gain_dbi"] = number(d.classic_gain_dbi);
  // `classic` must be complete before this line: an ordered_json object keeps its members in a
  // vector, so adding "bor1" may move them and leave the earlier reference dangling. For the same
  // reason "surface_percent" is added only after the last use of `bor1`.
  ordered_json& bor1 = j["bor1"];
  bor1["spillover_percent"] = number(100 * d.bor1.spillover);
  bor1["polarization_percent"] = number(100 * d.bor1.polarization);
  bor1["illumination_percent"] = number(100 * d.bor1.illumination);
  bor1["phase_percent"] = number(100 * d.bor1.phase);
  bor1["blockage_percent"] = number(100 * d.bor1.blockage);
  bor1["aperture_percent"] = number(100 * d.bor1.aperture);
  bor1["gain_dbi"] = number(d.bor1_gain_dbi);
  j["surface_percent"] = number(100 * d.surface);
  return j;
}

/// Writes `number` as the JSON library's dump writes a double (its digits
/// in the library's layout), or null when it is not finite; returns the
/// end of the text (JSON_NUMBER_SIZE characters at most).
constexpr size_t JSON_NUMBER_SIZE = 32;
// No terminating zero is written; the caller gets the length by subtracting `out` from the
// returned pointer.
char* put_json_number(char* out, const shortest_number& number) {
  if (!number.finite) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  if (number.negative) *out++ = '-';
  // A finite number without digits is zero, since shortest_of leaves the digits empty for it. The
  // sign is already out by now, so negative zero comes out as "-0.0".
  if (number.length == 0) {  // +-0
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  // format_buffer works in place: it expects the bare digits at `out` and then shifts them, pads
  // them or adds a point or an exponent. The limits -4 and digits10 (15) are those the library's
  // own conversion uses, and must stay so for the text to match dump. Digits "125" with exponent
  // -1 give "12.5", "5" with exponent 1 gives "50.0", and "1" with exponent -5 gives "1e-05".
  std::memcpy(out, number.digits, static_cast<size_t>(number.length));
  return nlohmann::detail::dtoa_impl::format_buffer(out, number.length, number.exponent, -4,
                                                    std::numeric_limits<double>::digits10);
}

/// The rows' array as dump(2) writes it where its opening bracket follows
/// a member name indented by `indent` spaces: the same text as the array of
/// dish_json objects, without building them.
void append_rows_json(std::string& out, const row_numbers& numbers, int indent) {
  // dump writes an empty array as "[]" with no line break inside, so the general path below, which
  // breaks the line after "[", cannot serve for no rows.
  if (numbers.rows() == 0) {
    out += "[]";
    return;
  }
  // The members in the order dump(2) writes them: the row's own, then the
  // objects "classic" and "bor1"; `column` is the number's place among the
  // row's (the CSV's order).
  struct member {
    const char* name;
    // An index into the order in which the row_numbers constructor pushes its values. The shift is
    // column 0 there but the third member here, and the two gains are columns 16 and 17, after all
    // the efficiencies except the surface's. Percentages are already multiplied by 100 in those
    // columns.
    int column;
    const char* object;  ///< "" for a member of the row itself
  };
  // The order must be that of dish_json, and the members of one object must stand next to each
  // other, because the loop below finds where an object opens and closes by comparing neighbours.
  static const member MEMBERS[] = {
      {"half_angle_deg", 1, ""},       {"f_over_d", 2, ""},
      {"shift_wavelengths", 0, ""},    {"edge_db", 3, ""},
      {"rim_illumination_db", 4, ""},  {"total_percent", 5, "classic"},
      {"illumination_percent", 6, "classic"}, {"spillover_percent", 7, "classic"},
      {"blockage_percent", 8, "classic"},     {"with_phase_percent", 9, "classic"},
      {"gain_dbi", 16, "classic"},     {"spillover_percent", 10, "bor1"},
      {"polarization_percent", 11, "bor1"},   {"illumination_percent", 12, "bor1"},
      {"phase_percent", 13, "bor1"},   {"blockage_percent", 14, "bor1"},
      {"aperture_percent", 15, "bor1"}, {"gain_dbi", 17, "bor1"},
      {"surface_percent", 18, ""},
  };
  constexpr size_t COUNT = sizeof MEMBERS / sizeof MEMBERS[0];
  // This compares the counts only. That each column stands once, under the right name, rests on
  // the table itself.
  static_assert(COUNT == row_numbers::COLUMNS, "every column is a member");
  // Each member's text before and after its number, made once: an object
  // opens before its first member and closes after its last.
  const std::string element(static_cast<size_t>(indent + 2), ' ');
  const std::string inner(static_cast<size_t>(indent + 4), ' ');
  const std::string innermost(static_cast<size_t>(indent + 6), ' ');
  std::string before[COUNT], after[COUNT];
  for (size_t m = 0; m < COUNT; ++m) {
    // A std::string, so that the comparisons below compare text and not the addresses of the
    // literals.
    const std::string object = MEMBERS[m].object;
    // The test for m == 0 comes first and keeps the index m - 1 from wrapping; m + 1 == COUNT
    // guards the other end in the same way.
    const bool first = m == 0 || object != MEMBERS[m - 1].object;
    const bool last = m + 1 == COUNT || object != MEMBERS[m + 1].object;
    // For m = 5, "total_percent", the text before the number opens "classic" on a line of its own
    // and then names the member one level deeper. For m = 10, the "gain_dbi" of "classic", the
    // text after it is a line break, the closing brace at the inner indentation, and a comma with
    // a line break, since "bor1" follows.
    if (!object.empty() && first) before[m] = inner + '"' + object + "\": {\n";
    before[m] += (object.empty() ? inner : innermost) + '"' + MEMBERS[m].name + "\": ";
    if (!object.empty() && last) after[m] = "\n" + inner + "}";
    after[m] += m + 1 < COUNT ? ",\n" : "\n";
  }
  out += "[\n";
  for (size_t r = 0; r < numbers.rows(); ++r) {
    out += element + "{\n";
    for (size_t m = 0; m < COUNT; ++m) {
      out += before[m];
      // Left uninitialized on purpose of speed or not, its contents count only up to the pointer
      // that put_json_number returns, which is why the append below passes a length.
      char text[JSON_NUMBER_SIZE];
      out.append(text, static_cast<size_t>(
                           put_json_number(text, numbers.at(r, MEMBERS[m].column)) - text));
      out += after[m];
    }
    out += element + (r + 1 < numbers.rows() ? "},\n" : "}\n");
  }
  // The closing bracket lines up with the member name "rows". No comma or line break follows it,
  // because the dumped text after the placeholder supplies what comes next.
  out.append(static_cast<size_t>(indent), ' ');
  out += ']';
}

/// The string that stands for the rows in the feed's tree until its text
/// takes their place.
constexpr const char* ROWS_MARK = "@rows@";

ordered_json answer_json(const budget_answer& a) {
  ordered_json j;
  j["best_dish"] = dish_json(a.best_dish);
  j["best_position"] = dish_json(a.best_position);
  // Without a given dish both members are left out altogether, not written as null.
  if (a.has_given) {
    j["given_dish"] = dish_json(a.given);
    j["given_dish_best_position"] = dish_json(a.given_best_position);
  }
  return j;
}

ordered_json plane_json(const plane_estimate& p) {
  // The library makes an object of a braced list when each element is a pair that begins with a
  // string; an element of another shape would turn the whole list into an array.
  return {{"edge_deg", p.edge},
          {"phase_center_wavelengths", number(p.estimate)},
          {"estimated", p.usable.ok()}};
}

}  // namespace

namespace {

// The optional parts of a feed's JSON, each a function of its own: the
// web page's browser compiles a function whole when it is first called, so
// that a report compiles only the parts that it writes.

[[gnu::noinline]] ordered_json sweep_json(const feed_report& r) {
  // Made an array at the start, because a default-constructed value is null and a sweep without
  // points would be written as null instead of [].
  ordered_json sweep = ordered_json::array();
  for (const sweep_point& p : r.sweep) {
    sweep.push_back({{"shift_wavelengths", number(p.shift)},
                     {"classic_with_phase_percent", number(100 * p.figures.classic.with_phase)},
                     {"bor1_aperture_percent", number(100 * p.figures.bor1.aperture)}});
  }
  return sweep;
}

[[gnu::noinline]] ordered_json beam_json(const feed_report& r) {
  const beam_pattern& b = r.beam;
  // The beam's figures belong to the dish that beam_dish() picks; check_json asks the same
  // function for its half-angle, so the two parts name the same dish.
  const dish_figures& d = r.beam_dish();
  return {{"half_angle_deg", number(d.half_angle)},
          {"shift_wavelengths", number(d.shift)},
          {"gain_dbi", number(b.gain_dbi)},
          {"aperture_integral_gain_dbi", number(b.aperture_gain_dbi)},
          {"beamwidth_e_deg", number(b.beamwidth_e)},
          {"beamwidth_h_deg", number(b.beamwidth_h)},
          {"sidelobe_e_db", number(b.sidelobe_e_db)},
          {"sidelobe_e_deg", number(b.sidelobe_e_deg)},
          {"sidelobe_h_db", number(b.sidelobe_h_db)},
          {"sidelobe_h_deg", number(b.sidelobe_h_deg)},
          {"cross_polar_45_db", number(b.cross_db)},
          {"cross_polar_45_deg", number(b.cross_deg)}};
}

[[gnu::noinline]] ordered_json offset_json(const feed_report& r) {
  const offset_report& o = r.offset;
  // One layout for three budgets: at the tilt and shift in use, at the best tilt, and at the best
  // shift. A change here shows in all three.
  auto budget = [](const offset_budget& b) {
    return ordered_json{{"spillover_percent", number(100 * b.spillover)},
                        {"polarization_percent", number(100 * b.polarization)},
                        {"illumination_percent", number(100 * b.illumination)},
                        {"phase_percent", number(100 * b.phase)},
                        {"blockage_percent", number(100 * b.blockage)},
                        {"aperture_percent", number(100 * b.aperture)},
                        {"gain_dbi", number(b.gain_dbi)},
                        {"squint_deg", number(b.squint)}};
  };
  // The rim angles from the feed are measured from its tilt, each positive when the tilt lies
  // between the two rims: with the near rim at 10 degrees, the far rim at 80 and a tilt of 50,
  // they are 40 and 30.
  return {{"focal_wavelengths", number(o.geometry.focal)},
          {"diameter_wavelengths", number(o.geometry.diameter)},
          {"clearance_wavelengths", number(o.geometry.clearance)},
          {"near_rim_deg", number(o.angles.near_rim)},
          {"far_rim_deg", number(o.angles.far_rim)},
          {"bisector_deg", number(o.angles.bisector)},
          {"half_angle_deg", number(o.angles.half_angle)},
          {"equivalent_f_over_d", number(o.angles.equivalent_fd)},
          {"near_rim_distance_wavelengths", number(o.angles.near_distance)},
          {"far_rim_distance_wavelengths", number(o.angles.far_distance)},
          {"circular", o.circular},
          {"tilt_deg", number(o.tilt)},
          {"near_rim_from_feed_deg", number(o.tilt - o.angles.near_rim)},
          {"far_rim_from_feed_deg", number(o.angles.far_rim - o.tilt)},
          {"shift_wavelengths", number(o.shift)},
          {"budget", budget(o.at)},
          {"best_tilt_deg", number(o.best_tilt)},
          {"best_tilt", budget(o.at_best_tilt)},
          {"best_shift_wavelengths", number(o.best_shift)},
          {"best_position", budget(o.at_best_shift)}};
}

[[gnu::noinline]] ordered_json match_json(const feed_report& r) {
  const feed_match& m = r.match;
  return {{"resistance_ohms", number(m.impedance.real())},
          {"reactance_ohms", number(m.impedance.imag())},
          {"z0_ohms", number(m.z0)},
          {"reflection", number(m.reflection)},
          {"vswr", number(m.vswr)},
          {"return_loss_db", number(m.return_loss_db)},
          {"excitations", r.feed.excitations}};
}

[[gnu::noinline]] ordered_json check_json(const feed_report& r) {
  return {{"half_angle_deg", number(r.beam_dish().half_angle)},
          {"field_difference_db", number(r.check.field_difference_db)},
          {"co_difference_db", number(r.check.co_difference_db)},
          {"nec_cross_polar_db", number(r.check.nec_cross_db)},
          {"bor1_cross_polar_db", number(r.check.bor1_cross_db)},
          {"holds", r.check_holds}};
}

[[gnu::noinline]] ordered_json noise_json(const feed_report& r) {
  ordered_json noise = ordered_json::array();
  // Counted by index because moon_y_db and sun_y_db run parallel to `noise`: entry i of each
  // belongs to the same elevation, and both need an entry for every budget when sky_by_elevation
  // is set.
  for (size_t i = 0; i < r.noise.size(); ++i) {
    const noise_budget& n = r.noise[i];
    ordered_json e = {{"elevation_deg", number(n.elevation)},
                      {"sky_k", number(n.sky_k)},
                      {"ground_k", number(n.ground_k)},
                      {"e_plane", n.e_plane_vertical ? "vertical" : "horizontal"},
                      {"through_dish_k", number(n.through_dish_k)},
                      {"spillover_ground_k", number(n.spill_ground_k)},
                      {"spillover_sky_k", number(n.spill_sky_k)},
                      {"antenna_k", number(n.antenna_k)},
                      {"receiver_k", number(n.receiver_k)},
                      {"g_over_t_db_per_k", number(n.g_over_t_db)}};
    // These members appear only when the sky was worked out by elevation, the same condition under
    // which feed_json adds the "sky" object.
    if (r.sky_by_elevation) {
      e["pointing_sky_k"] = number(n.pointing_sky_k);
      e["atmosphere_k"] = number(n.atmosphere_k);
      e["beam_ground_k"] = number(n.beam_ground_k);
      e["line_loss_db"] = number(n.line_loss_db);
      e["line_k"] = number(n.line_k);
      e["system_k"] = number(n.system_k);
      e["moon_y_db"] = number(r.moon_y_db[i]);
      e["sun_y_db"] = number(r.sun_y_db[i]);
    }
    noise.push_back(e);
  }
  return noise;
}

/// The sky the noise saw.
[[gnu::noinline]] ordered_json sky_json(const feed_report& r) {
  const sky_model& s = r.sky;
  ordered_json j;
  j["background_k"] = number(BACKGROUND_K);
  j["galaxy_k"] = number(s.galaxy.at(s.mhz));
  j["galaxy_reference_k"] = number(s.galaxy.reference_k);
  j["galaxy_reference_mhz"] = number(s.galaxy.reference_mhz);
  j["galaxy_index"] = number(s.galaxy.index);
  j["zenith_opacity_nepers"] = number(s.zenith_opacity);
  j["zenith_opacity_from"] = r.opacity_given ? "given" : "standard atmosphere";
  j["atmosphere_k"] = number(s.atmosphere_k);
  j["solar_flux_sfu"] = number(r.solar_flux_sfu);
  // Left out when there is no source to name, while the flux itself is written either way.
  if (!r.solar_flux_from.empty()) j["solar_flux_from"] = r.solar_flux_from;
  j["disc_beam_deg"] = number(r.disc_beam_deg);
  j["cold_sky_against_ground_y_db"] = number(r.cold_sky_y_db);
  return j;
}

// The members up to "rows" are written for every feed; each later part depends on its own flag or
// value, and is absent, not null, when that does not hold. A reader of the JSON can thus test for
// a part by its name.
ordered_json feed_json(const feed_report& r) {
  ordered_json f;
  // A frequency of zero or less becomes null here, so it does not appear as a number.
  f["frequency_mhz"] = r.feed.mhz > 0 ? number(r.feed.mhz) : ordered_json(nullptr);
  f["dish_wavelengths"] = number(r.request.dish_diameter);
  f["feed_wavelengths"] = number(r.request.feed_diameter);
  f["e_plane"] = plane_json(r.budget.estimate.e_plane);
  f["h_plane"] = plane_json(r.budget.estimate.h_plane);
  f["phase_center_wavelengths"] = number(r.budget.estimate.center);
  f["shift_from"] = shift_word(r.shift_from);
  f["shift_wavelengths"] = number(r.budget.shift);
  f["classic"] = answer_json(r.budget.classic);
  f["bor1"] = answer_json(r.budget.bor1);
  // The name and the mark are searched for together, as `"rows": "@rows@"`. If this member is
  // renamed, the text built in json_feed must change with it, or the search finds nothing and the
  // mark stays in the output.
  f["rows"] = ROWS_MARK;  // json_feed writes them in its place
  if (r.has_sweep) {
    f["sweep_half_angle_deg"] = number(r.sweep_half_angle);
    f["sweep"] = sweep_json(r);
  }
  if (r.surface_rms > 0) {
    f["surface"] = {{"rms_wavelengths", number(r.surface_rms)},
                    {"ruze_percent", number(100 * ruze_factor(r.surface_rms))}};
  }
  if (r.has_beam) f["beam"] = beam_json(r);
  if (r.has_offset) f["offset"] = offset_json(r);
  if (r.has_whole) f["whole"] = whole_json(r.whole);
  if (r.has_match) f["match"] = match_json(r);
  if (r.has_check) f["bor1_check"] = check_json(r);
  if (!r.noise.empty()) f["noise"] = noise_json(r);
  if (!r.noise.empty() && r.sky_by_elevation) f["sky"] = sky_json(r);
  if (r.has_dual) {
    const dual_geometry& g = r.dual;
    ordered_json d;
    d["kind"] = g.kind == dual_kind::cassegrain ? "cassegrain" : "gregorian";
    d["main_diameter_wavelengths"] = number(g.main_diameter);
    d["focal_wavelengths"] = number(g.focal);
    d["main_half_angle_deg"] = number(g.main_half_angle);
    d["sub_diameter_wavelengths"] = number(g.sub_diameter);
    d["feed_angle_deg"] = number(g.feed_angle);
    d["magnification"] = number(g.magnification);
    d["eccentricity"] = number(g.eccentricity);
    d["focal_distance_wavelengths"] = number(g.focal_distance);
    d["semi_axis_wavelengths"] = number(g.semi_axis);
    d["feed_to_sub_vertex_wavelengths"] = number(g.feed_to_sub_vertex);
    d["sub_vertex_z_wavelengths"] = number(g.sub_vertex_z);
    d["sub_edge_z_wavelengths"] = number(g.sub_edge_z);
    d["equivalent_focal_wavelengths"] = number(g.equivalent_focal);
    d["best_feed_angle_deg"] = number(r.dual_best_angle);
    d["best_feed_angle_at_bound"] = r.dual_best_at_bound;
    d["best_feed_angle_aperture_percent"] = number(100 * r.dual_best.bor1.aperture);
    // Used for the feed where the budget puts it and again for the best offset found. The gain is
    // worked out here from the traced aperture efficiency and the main reflector's diameter, as
    // the trace's figures hold no gain that is used.
    auto traced = [&](const dual_trace_budget& t, double offset) {
      ordered_json j;
      j["feed_offset_wavelengths"] = number(offset);
      j["edge_angle_deg"] = number(t.edge_angle);
      j["sub_spillover_percent"] = number(100 * t.sub_spillover);
      j["main_spillover_percent"] = number(100 * t.main_spillover);
      j["polarization_percent"] = number(100 * t.polarization);
      j["illumination_percent"] = number(100 * t.illumination);
      j["phase_percent"] = number(100 * t.phase);
      j["blockage_percent"] = number(100 * t.blockage);
      j["surface_percent"] = number(100 * t.surface);
      j["aperture_percent"] = number(100 * t.aperture);
      j["gain_dbi"] = number(dish_gain_dbi(t.aperture, r.dual.main_diameter));
      return j;
    };
    d["traced"] = traced(r.dual_traced, r.budget.shift);
    d["traced_best"] = traced(r.dual_traced_best, r.dual_best_offset);
    f["dual"] = d;
  }
  if (r.has_gt_goal) {
    ordered_json g;
    g["elevation_deg"] = number(r.gt_elevation);
    g["half_angle_deg"] = number(r.gt_dish.half_angle);
    g["f_over_d"] = number(r.gt_dish.fd_ratio);
    g["shift_wavelengths"] = number(r.gt_dish.shift);
    g["shift_each_dish"] = r.gt_shift_each;
    g["g_over_t_db_per_k"] = number(r.gt_noise.g_over_t_db);
    g["gain_dbi"] = number(r.gt_dish.bor1_gain_dbi);
    g["antenna_k"] = number(r.gt_noise.antenna_k);
    g["system_k"] = number(r.gt_noise.system_k);
    g["gain_dish_g_over_t_db_per_k"] = number(r.gain_dish_noise.g_over_t_db);
    g["at_bound"] = r.gt_at_bound;
    // The same goal by the classic figures, with a dish, noise and bound flag of its own; its gain
    // is therefore classic_gain_dbi, where the outer object takes bor1_gain_dbi.
    ordered_json classic;
    classic["half_angle_deg"] = number(r.classic_gt_dish.half_angle);
    classic["f_over_d"] = number(r.classic_gt_dish.fd_ratio);
    classic["shift_wavelengths"] = number(r.classic_gt_dish.shift);
    classic["g_over_t_db_per_k"] = number(r.classic_gt_noise.g_over_t_db);
    classic["gain_dbi"] = number(r.classic_gt_dish.classic_gain_dbi);
    classic["gain_dish_g_over_t_db_per_k"] = number(r.classic_gain_dish_noise.g_over_t_db);
    classic["at_bound"] = r.classic_gt_at_bound;
    g["classic"] = classic;
    f["gt_goal"] = g;
  }
  return f;
}

}  // namespace

std::string json_head(const report_sources& sources) {
  ordered_json root;
  root["program"] = "parabeff-report";
  root["version"] = "1.1";
  ordered_json inputs;
  // A NEC file takes the place of the two pattern files: when it is named, the plane files are not
  // mentioned even if they are set.
  if (!sources.nec_file.empty()) {
    inputs["nec_file"] = sources.nec_file;
  } else {
    inputs["e_plane_file"] = sources.e_file;
    inputs["h_plane_file"] = sources.h_file;
  }
  inputs["nec_phase_sign"] = sources.sign.nec;
  inputs["phase_sign_reason"] = sources.sign.reason;
  root["inputs"] = inputs;
  // A name that is not UTF-8 (a Latin-1 file name, say) cannot stand in
  // JSON as it is: each byte that is not UTF-8 becomes U+FFFD.
  std::string text = root.dump(2, ' ', false, ordered_json::error_handler_t::replace);
  text.erase(text.size() - 2);  // the closing "\n}"
  // No line break follows the bracket: json_feed begins with one, and with no feeds json_tail puts
  // its "]" right here, which gives the "[]" that dump writes for an empty array.
  return text + ",\n  \"feeds\": [";
}

// `numbers` must be made from this same `report`: the rows' text comes from it alone, while the
// rest of the feed comes from `report`.
std::string json_feed(const feed_report& report, bool first, const row_numbers& numbers) {
  // Indented as an element of the "feeds" array of the document: dumped
  // as the one element of such an array, whose head and tail are cut off.
  ordered_json wrapper;
  wrapper["feeds"] = ordered_json::array({feed_json(report)});
  const std::string text = wrapper.dump(2);
  // sizeof counts the terminating zero, hence the - 1: the head is 19 characters and the tail 6.
  // Both literals must match what dump(2) puts around the single element, so another indent or
  // wrapper name means changing them too.
  constexpr size_t HEAD = sizeof "{\n  \"feeds\": [\n    " - 1;
  constexpr size_t TAIL = sizeof "\n  ]\n}" - 1;
  // The rows' text where the mark stands (the feed's member "rows", the
  // only place the mark can stand as a whole value: any other string
  // holding it is quoted around it).
  const std::string mark = std::string("\"rows\": \"") + ROWS_MARK + "\"";
  const size_t at = text.find(mark);
  // The comma goes before each feed but the first, so a feed can be written without knowing
  // whether another follows.
  std::string out = first ? "\n    " : ",\n    ";
  // 1100 characters a row is an estimate to spare reallocations; a wrong guess costs time or
  // memory, not correctness.
  out.reserve(text.size() + report.budget.rows.size() * 1100);
  if (at == std::string::npos) {
    out.append(text, HEAD, text.size() - HEAD - TAIL);
    return out;
  }
  // The start of the line that holds "rows", so that at - line is the number of spaces before the
  // name, 6 in this layout.
  const size_t line = text.rfind('\n', at) + 1;
  // The position of the placeholder's opening quote: the mark text is 16 characters long, and 6
  // for @rows@ plus its 2 quotes leave 8, the length of the name, colon and space that are kept.
  const size_t value = at + mark.size() - (std::strlen(ROWS_MARK) + 2);
  out.append(text, HEAD, value - HEAD);
  append_rows_json(out, numbers, static_cast<int>(at - line));
  // Goes on after the placeholder's closing quote, with the comma of the next member or the end of
  // the feed, and stops before the wrapper's tail.
  out.append(text, at + mark.size(), text.size() - TAIL - (at + mark.size()));
  return out;
}

// With feeds, the bracket goes on a line of its own under "feeds"; with none, it closes the
// bracket json_head left open on the same line. Both forms end with a line break, which dump
// itself does not write.
std::string json_tail(bool any_feed) { return any_feed ? "\n  ]\n}\n" : "]\n}\n"; }
