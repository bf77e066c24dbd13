/*
 * Finds one feed position and one dish half-angle for a set of frequencies and writes the result
 * as summary lines, CSV, JSON or a plotted page. evaluate_band fills a band_report, and the
 * writers read it without changing it. Index i means the same frequency in frequencies,
 * answer.at_band and answer.own_best, and in system_k and g_over_t_db, which are read just when
 * the goal is G/T. Efficiencies are held as fractions and multiplied by 100 on the way out.
 */
#include "report/band_report.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "plot/band_graph.h"
#include "report/feed_report.h"
#include "report/report_data.h"
#include "report/report_page.h"

namespace {

using nlohmann::ordered_json;

ordered_json number(double value) {
  // JSON has no NaN or infinity, so a value that is not finite becomes an explicit null.
  return std::isfinite(value) ? ordered_json(value) : ordered_json(nullptr);
}

std::string fixed(double value, int decimals, int width = 0) {
  return fixed_or_dash(value, decimals, width);
}

double wavelength_m(double mhz) { return LIGHT_M_MHZ / mhz; }

/// Percentage points of `own` over `band`; 0 for less than shows, so that
/// the searches' last digits do not print as "-0.00".
double points_lost(double own, double band) {
  // An own best of 0.7123 against 0.7000 in the band gives 1.23 points. NaN fails the comparison
  // below and is returned as it is.
  const double points = 100 * (own - band);
  return std::fabs(points) < 0.005 ? 0.0 : points;
}

}  // namespace

result<band_report> evaluate_band(const std::deque<band_input>& inputs,
                                  const report_options& options) {
  band_report band;
  band.dish_given = options.fd_ratio > 0 || options.half_angle > 0;
  band.dish_in_metres = options.dish_metres > 0;
  band.goal = options.goal;
  std::vector<band_member> members;
  band.gt = options.goal_gt;
  band.gt_elevation = options.goal_elevation;
  // A deque, since the members keep pointers into it: push_back leaves its elements where they
  // are, while a vector could move them.
  std::deque<sky_model> skies;
  for (const band_input& in : inputs) {
    band_member m;
    // The member points into `inputs`, which must therefore stay alive and unchanged until the
    // search returns.
    m.feed = &in.feed;
    m.request = in.frequency.request;
    m.wavelength_m = wavelength_m(in.frequency.mhz);
    // The sky depends on the frequency, so each member gets its own; with a given sky temperature,
    // or a goal other than G/T, none is made.
    if (band.gt && !options.sky_k_given) {
      skies.push_back(run_sky(options, in.frequency.mhz));
      m.sky = &skies.back();
    }
    members.push_back(m);
    band.frequencies.push_back(in.frequency);
  }
  band_request request;
  request.goal = options.goal;
  // Made outside the condition because the request keeps its address: inside the if it would be
  // gone before the search.
  const noise_request gt = run_noise(options, options.goal_elevation);
  if (band.gt) request.gt = &gt;
  // f/D goes before the half-angle when both are given. With neither above 0 the option's value
  // passes on as it is, and dish_given is false.
  request.half_angle =
      options.fd_ratio > 0 ? half_angle_of(options.fd_ratio) : options.half_angle;
  result<band_answer> answer = search_band(members, request);
  if (!answer.ok()) return answer.why();
  band.answer = std::move(answer).value();
  return band;
}

std::string band_summary(const band_report& band) {
  // goal_value has two scales: dB/K for G/T, printed as it is, or a fraction, where 0.7 is printed
  // as 70 %.
  const band_answer& a = band.answer;
  std::string out = "\nThe band: one feed position and one dish for all " +
                    std::to_string(band.frequencies.size()) + " frequencies, maximising the " +
                    (band.goal == band_goal::lowest ? "lowest" : "mean") +
                    (band.gt ? " G/T at " + fixed(band.gt_elevation, 1) + " degrees elevation (BOR1 gain; " +
                                   fixed(a.goal_value, 2) + " dB/K)\n"
                             : " BOR1 aperture efficiency (" + fixed(100 * a.goal_value, 2) + " %)\n");
  out += "  feed position: " + fixed(1000 * a.position_m, 3) +
         " mm toward the dish from the focus\n";
  if (a.position_at_bound) {
    out += "    (at the end of the positions searched, " + fixed(1000 * a.position_reach_m, 1) +
           " mm either way: a position beyond may be better)\n";
  }
  // f/D is worked back from the half-angle even where f/D was the option given.
  out += "  dish: half-angle " + fixed(a.half_angle, 2) + " degrees, f/D " +
         fixed(fd_ratio_of(a.half_angle), 4) +
         (band.dish_given ? " (as given)" : " (found)") + "; its diameter " +
         (band.dish_in_metres ? "in metres, so in wavelengths it grows with the frequency"
                              : "in wavelengths, the same at every frequency") +
         "\n";
  if (a.half_angle_at_bound) {
    out += "    (at the end of the half-angles searched, " + fixed(BAND_LOWEST_HALF_ANGLE, 0) +
           " to " + fixed(BAND_HIGHEST_HALF_ANGLE, 0) +
           " degrees: a dish beyond may be better)\n";
  }
  // The widths given to fixed in the rows are the lengths of these headings with their leading
  // spaces, 8 for MHz and 11 for dish (wl), so a heading and its width change together.
  out += std::string("     MHz  dish (wl)  shift (wl)  BOR1 %  BOR1 dBi  classic %  classic dBi"
                     "  own best (wl)  own BOR1 %  loss (points)") +
         (band.gt ? "  system K  G/T dB/K" : "") + "\n";
  for (size_t i = 0; i < band.frequencies.size(); ++i) {
    // d is the dish at the shared position, own the same frequency at its own best; the loss
    // compares their BOR1 efficiencies. The classic column includes the surface factor, while the
    // CSV and JSON give with_phase without it.
    const dish_figures& d = a.at_band[i];
    const dish_figures& own = a.own_best[i];
    out += fixed(band.frequencies[i].mhz, 2, 8) + fixed(band.frequencies[i].request.dish_diameter, 3, 11) +
           fixed(d.shift, 4, 12) + fixed(100 * d.bor1.aperture, 2, 8) +
           fixed(d.bor1_gain_dbi, 2, 10) + fixed(100 * d.classic.with_phase * d.surface, 2, 11) +
           fixed(d.classic_gain_dbi, 2, 13) + fixed(own.shift, 4, 15) +
           fixed(100 * own.bor1.aperture, 2, 12) +
           fixed(points_lost(own.bor1.aperture, d.bor1.aperture), 2, 15) +
           (band.gt ? fixed(a.system_k[i], 2, 10) + fixed(a.g_over_t_db[i], 2, 10) : "") + "\n";
  }
  return out;
}

std::string band_csv(const band_report& band) {
  // The 15 fixed columns are the frequency and the 14 values of the list below, in the same order;
  // a new column must go into both.
  std::string out =
      "frequency_MHz,dish_wavelengths,half_angle_deg,position_m,shift_wavelengths,"
      "bor1_aperture_percent,bor1_gain_dBi,classic_with_phase_percent,classic_gain_dBi,"
      "own_best_shift_wavelengths,own_best_bor1_aperture_percent,own_best_bor1_gain_dBi,"
      "resistance_ohms,reactance_ohms,vswr" +
      std::string(band.gt ? ",system_k,g_over_t_db_per_k" : "") + "\n";
  const band_answer& a = band.answer;
  for (size_t i = 0; i < band.frequencies.size(); ++i) {
    const band_frequency& in = band.frequencies[i];
    const dish_figures& d = a.at_band[i];
    const dish_figures& own = a.own_best[i];
    std::string line = decimal_text(in.mhz);
    // Fills the three match columns of a frequency without a match, so its row keeps the same
    // number of columns.
    const double nan = std::nan("");
    for (double v : {in.request.dish_diameter, a.half_angle, a.position_m, d.shift,
                     100 * d.bor1.aperture, d.bor1_gain_dbi, 100 * d.classic.with_phase,
                     d.classic_gain_dbi, own.shift, 100 * own.bor1.aperture, own.bor1_gain_dbi,
                     in.has_match ? in.match.impedance.real() : nan,
                     in.has_match ? in.match.impedance.imag() : nan,
                     in.has_match ? in.match.vswr : nan}) {
      line += ',';
      line += decimal_text(v);
    }
    if (band.gt) line += ',' + decimal_text(a.system_k[i]) + ',' + decimal_text(a.g_over_t_db[i]);
    out += line + "\n";
  }
  return out;
}

std::string band_json(const band_report& band) {
  const band_answer& a = band.answer;
  ordered_json j;
  j["goal"] = band.goal == band_goal::lowest ? "min" : "mean";
  if (band.gt) {
    j["goal_quantity"] = "g_over_t";
    j["goal_elevation_deg"] = number(band.gt_elevation);
    j["goal_g_over_t_db_per_k"] = number(a.goal_value);
  } else {
    j["goal_percent"] = number(100 * a.goal_value);
  }
  j["position_m"] = number(a.position_m);
  j["half_angle_deg"] = number(a.half_angle);
  j["dish_given"] = band.dish_given;
  j["dish_in_metres"] = band.dish_in_metres;
  ordered_json rows = ordered_json::array();
  for (size_t i = 0; i < band.frequencies.size(); ++i) {
    const band_frequency& in = band.frequencies[i];
    const dish_figures& d = a.at_band[i];
    const dish_figures& own = a.own_best[i];
    ordered_json r;
    r["frequency_mhz"] = number(in.mhz);
    r["dish_wavelengths"] = number(in.request.dish_diameter);
    r["shift_wavelengths"] = number(d.shift);
    r["bor1_aperture_percent"] = number(100 * d.bor1.aperture);
    r["bor1_gain_dbi"] = number(d.bor1_gain_dbi);
    r["classic_with_phase_percent"] = number(100 * d.classic.with_phase);
    r["classic_gain_dbi"] = number(d.classic_gain_dbi);
    r["own_best_shift_wavelengths"] = number(own.shift);
    r["own_best_bor1_aperture_percent"] = number(100 * own.bor1.aperture);
    r["own_best_bor1_gain_dbi"] = number(own.bor1_gain_dbi);
    if (band.gt) {
      r["system_k"] = number(a.system_k[i]);
      r["g_over_t_db_per_k"] = number(a.g_over_t_db[i]);
    }
    // Without a match these keys are left out, not null, so a reader of the JSON must test for
    // them.
    if (in.has_match) {
      r["vswr"] = number(in.match.vswr);
      r["return_loss_db"] = number(in.match.return_loss_db);
    }
    rows.push_back(r);
  }
  j["frequencies"] = rows;
  // Indented as a member of the document's top level.
  const std::string text = j.dump(2);
  // dump starts at the left margin, so two spaces go after each line break to set the object one
  // level in. Breaks inside strings are escaped in JSON, so those found here are layout. The text
  // ends at the closing brace, without a comma or line break.
  std::string out = "  \"band\": ";
  for (char c : text) {
    out.push_back(c);
    if (c == '\n') out += "  ";
  }
  return out;
}

namespace {

// Builds three efficiency and three gain series, value i of each at mhz[i], in pairs that share
// legend, colour and marks.
void draw_band(page& p, const band_report& band, const std::string& title) {
  const band_answer& a = band.answer;
  std::vector<double> mhz, vswr;
  band_series bor1, classic, own, bor1_gain, classic_gain, own_gain;
  bor1.legend = bor1_gain.legend = "BOR1 at the band position";
  classic.legend = classic_gain.legend = "classic at the band position";
  own.legend = own_gain.legend = "BOR1 at each frequency's own best";
  for (band_series* s : {&bor1, &bor1_gain}) {
    // The colour is given twice, as numbers and as PostScript text, and the two must agree.
    s->r = 1;
    s->eps_color = "1 0 0 setrgbcolor";
  }
  for (band_series* s : {&classic, &classic_gain}) {
    s->b = 1;
    s->eps_color = "0 0 1 setrgbcolor";
  }
  // Each frequency's own best: its own colour, dashed, its points squares.
  for (band_series* s : {&own, &own_gain}) {
    s->r = 0.85;
    s->g = 0.45;
    s->eps_color = "0.85 0.45 0 setrgbcolor";
    s->dashed = true;
    s->square_marks = true;
  }
  bool any_match = false;
  for (size_t i = 0; i < band.frequencies.size(); ++i) {
    const dish_figures& d = a.at_band[i];
    mhz.push_back(band.frequencies[i].mhz);
    bor1.values.push_back(100 * d.bor1.aperture);
    classic.values.push_back(100 * d.classic.with_phase * d.surface);
    own.values.push_back(100 * a.own_best[i].bor1.aperture);
    bor1_gain.values.push_back(d.bor1_gain_dbi);
    classic_gain.values.push_back(d.classic_gain_dbi);
    own_gain.values.push_back(a.own_best[i].bor1_gain_dbi);
    // NaN holds the place of a frequency without a match, so vswr stays as long as mhz; with no
    // match at all an empty list is passed below instead.
    vswr.push_back(band.frequencies[i].has_match ? band.frequencies[i].match.vswr : std::nan(""));
    any_match = any_match || band.frequencies[i].has_match;
  }
  draw_band_page(p, title, mhz, {bor1, classic, own}, {bor1_gain, classic_gain, own_gain},
                 any_match ? vswr : std::vector<double>());
}

}  // namespace

std::string band_page_eps(const band_report& band, const std::string& title) {
  // draw_band knows just the page interface, so the same drawing serves EPS here and SVG below.
  return page_as_eps(title, [&](page& p) { draw_band(p, band, title); });
}

std::string band_page_svg(const band_report& band, const std::string& title) {
  return page_as_svg(title, [&](page& p) { draw_band(p, band, title); });
}
