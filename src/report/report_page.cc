/*
 * Turns a finished feed report into complete EPS and SVG documents, returned as strings. Each
 * drawing function picks one part of the report, turns it into curves and a caption line, and
 * issues them as calls on an abstract page, so the same drawing serves both formats. Small
 * wrappers bind the report and title into a callback and hand it to a helper that creates the
 * page, runs the callback and collects the text. The EPS helpers must open the document before
 * drawing and close and finish it before the text is taken; the SVG page needs only its title.
 * Nothing is kept between calls.
 */
#include "report/report_page.h"

#include <algorithm>

#include "plot/aperture_graph.h"
#include "plot/band_graph.h"
#include "plot/dual_graph.h"

#include <cstdio>
#include <sstream>

#include "analysis/phase_center.h"
#include "plot/beam_graph.h"
#include "plot/offset_graph.h"
#include "plot/eps_page.h"
#include "plot/graphs.h"
#include "plot/svg_page.h"

// Draws the main page from the feed's patterns and the shift in the report's budget. The
// efficiency curves are computed anew here rather than read from the report, so `feed` has to be
// the grid this report was made from, or the curves and the header's sizes would disagree.
void draw_report_page(page& p, const feed_report& report, const feed_grid& feed,
                      const std::string& title) {
  // The phase errors at the shift in force feed two things: the combined pattern behind the
  // efficiency curves, and the phase plot further down. Using one result for both keeps the
  // plotted phase and the efficiencies at the same shift.
  const phase_errors error = phase_error_for_shift(feed.e_phase, feed.h_phase, report.budget.shift);
  const combined_pattern combined = combine_planes(feed.e_power, feed.h_power, error);
  // The feed's evaluation went through these very rows: the table has no
  // fault (and were one to come, the graph would show no curves).
  const result<efficiency_table> computed =
      compute_efficiency_table(combined.mean_amplitude, combined.inphase_amplitude,
                               report.request.dish_diameter, report.request.feed_diameter);
  // A failed computation is not reported to the caller; an empty table takes its place and the
  // rest of the page is still drawn.
  const efficiency_table table = computed.ok() ? *computed : efficiency_table{};
  const graph_style colour{true, false};
  draw_page_header(p, title, report.request.dish_diameter, report.request.feed_diameter);
  draw_pattern_plot(p, feed.e_power, feed.h_power, colour);
  draw_phase_plot(p, error.e, error.h, colour);
  // The letter passed with the shift tells where it came from: 'E' when the user gave it, 'P' for
  // any other choice.
  draw_phase_center_label(p, report.budget.shift,
                          report.shift_from == shift_choice::given ? 'E' : 'P');
  draw_efficiency_graph(p,
                        {table.fd_ratio, table.with_phase, table.no_phase, table.illum,
                         table.spill, table.block},
                        colour);
}

namespace {

/// A page's text taken whole, in one piece of the size it has.
struct whole_text : text_sink {
  // Appends exactly `n` bytes; the data is taken by its length, not up to a terminating zero.
  void write(const char* data, size_t n) override { text.append(data, n); }
  std::string text;
};

}  // namespace

// Runs `draw` once on a fresh EPS page and returns the document. The page writes into `out`, so
// `out` is declared first and outlives it, and the text is taken only after `finish`.
std::string page_as_eps(const std::string& title, const std::function<void(page&)>& draw) {
  whole_text out;
  eps_page p(out);
  p.begin_document(title);
  draw(p);
  p.end_document();
  p.finish();
  // The explicit move matters: `out.text` is a member of a local, not a local itself, so a plain
  // return would copy the whole document.
  return std::move(out.text);
}

// The SVG counterpart: the title goes to the constructor and `take` hands over the text, with no
// separate opening or closing calls.
std::string page_as_svg(const std::string& title, const std::function<void(page&)>& draw) {
  svg_page p(title);
  draw(p);
  return p.take();
}

namespace {

/// A page that draws everything on two pages at once, in the same order.
class both_pages : public page {
 public:
  // Keeps references only, so both pages must outlive this object. Every drawing call is passed on
  // with unchanged arguments, first to `a`, then to `b`; a new drawing call added to `page` has to
  // be forwarded here too, or the two documents would drift apart.
  both_pages(page& a, page& b) : a_(a), b_(b) {}
  void digits(int n) override { a_.digits(n); b_.digits(n); }
  void comment(const char* text) override { a_.comment(text); b_.comment(text); }
  void gsave() override { a_.gsave(); b_.gsave(); }
  void grestore() override { a_.grestore(); b_.grestore(); }
  void translate(double x, double y) override { a_.translate(x, y); b_.translate(x, y); }
  void rotate(int degrees) override { a_.rotate(degrees); b_.rotate(degrees); }
  void line_width(int points) override { a_.line_width(points); b_.line_width(points); }
  void color(double r, double g, double b, bool on, const char* eps) override {
    a_.color(r, g, b, on, eps);
    b_.color(r, g, b, on, eps);
  }
  void dash(const int* lengths, int count, bool on, const char* eps) override {
    a_.dash(lengths, count, on, eps);
    b_.dash(lengths, count, on, eps);
  }
  void move_to(plot_point p) override { a_.move_to(p); b_.move_to(p); }
  void line_to(plot_point p, bool stroke_now) override {
    a_.line_to(p, stroke_now);
    b_.line_to(p, stroke_now);
  }
  void move_to_text(double x, double y, const char* eps) override {
    a_.move_to_text(x, y, eps);
    b_.move_to_text(x, y, eps);
  }
  void stroke() override { a_.stroke(); b_.stroke(); }
  void circle(float radius) override { a_.circle(radius); b_.circle(radius); }
  void font(const char* name, int size) override { a_.font(name, size); b_.font(name, size); }
  void show(const std::string& text, const char* before, const char* after,
            const std::string* eps_text) override {
    a_.show(text, before, after, eps_text);
    b_.show(text, before, after, eps_text);
  }
  void show_lambda(int size) override { a_.show_lambda(size); b_.show_lambda(size); }
  void show_centered(const std::string& measured, const std::string& text, double y_inches,
                     const std::string& eps_measured, const std::string& eps_text) override {
    a_.show_centered(measured, text, y_inches, eps_measured, eps_text);
    b_.show_centered(measured, text, y_inches, eps_measured, eps_text);
  }

 private:
  page& a_;
  page& b_;
};

}  // namespace

// Makes both formats from a single run of `draw`, so work done inside the callback, such as the
// efficiency table, is done once instead of once per format. The first string is the EPS, the
// second the SVG.
std::pair<std::string, std::string> page_as_eps_and_svg(
    const std::string& title, const std::function<void(page&)>& draw) {
  whole_text out;
  eps_page eps(out);
  svg_page svg(title);
  eps.begin_document(title);
  // The document's opening and closing are called on the EPS page directly, around the shared
  // drawing; only what `draw` issues goes to both.
  both_pages both(eps, svg);
  draw(both);
  eps.end_document();
  eps.finish();
  return {std::move(out.text), svg.take()};
}

// Gives the main page in both formats, EPS first, at the cost of one drawing.
std::pair<std::string, std::string> report_pages(const feed_report& report,
                                                 const feed_grid& feed,
                                                 const std::string& title) {
  return page_as_eps_and_svg(title,
                             [&](page& p) { draw_report_page(p, report, feed, title); });
}

std::string report_page_eps(const feed_report& report, const feed_grid& feed,
                            const std::string& title) {
  return page_as_eps(title, [&](page& p) { draw_report_page(p, report, feed, title); });
}

std::string report_page_svg(const feed_report& report, const feed_grid& feed,
                            const std::string& title) {
  return page_as_svg(title, [&](page& p) { draw_report_page(p, report, feed, title); });
}

namespace {

// Draws the beam of the dish that `beam_dish` selects. The caption's f/D, half-angle and shift
// come from that dish, while its gain comes from the beam pattern itself.
void draw_beam(page& p, const feed_report& report, const std::string& title) {
  const beam_pattern& b = report.beam;
  const dish_figures& d = report.beam_dish();
  char dish[200];
  std::snprintf(dish, sizeof dish,
                "The dish: f/D %.3f, half-angle %.1f degrees, feed shift %.3f wavelengths; "
                "gain %.2f dBi",
                d.fd_ratio, d.half_angle, d.shift, b.gain_dbi);
  draw_beam_page(p, title, report.request.dish_diameter, report.request.feed_diameter, dish,
                 {b.angle, b.e_co, b.h_co, b.d45_co, b.d45_cross});
}

}  // namespace

std::string beam_page_eps(const feed_report& report, const std::string& title) {
  return page_as_eps(title, [&](page& p) { draw_beam(p, report, title); });
}

std::string beam_page_svg(const feed_report& report, const std::string& title) {
  return page_as_svg(title, [&](page& p) { draw_beam(p, report, title); });
}

namespace {

// Plots the efficiencies of the offset dish's rows as percentages and adds a drawing of the dish
// with its sizes. The rows are swept either over the focal length or over the feed tilt.
void draw_offset(page& p, const feed_report& report, const std::string& title) {
  const offset_report& o = report.offset;
  std::vector<double> x;
  band_series aperture, spill, polarization;
  aperture.legend = "aperture efficiency";
  aperture.r = 1;
  // The colour is given twice, as components and as a PostScript command; change both together,
  // here and for the other curves, to keep the formats alike.
  aperture.eps_color = "1 0 0 setrgbcolor";
  spill.legend = "spillover";
  spill.b = 1;
  spill.eps_color = "0 0 1 setrgbcolor";
  polarization.legend = "polarization";
  polarization.g = 0.6;
  polarization.eps_color = "0 0.6 0 setrgbcolor";
  polarization.dashed = true;
  for (const offset_row& row : o.rows) {
    // The same flag picks the x value here and the axis label in the final call; the two choices
    // must stay in step.
    x.push_back(o.rows_over_focal ? row.focal : row.tilt);
    // Budget figures are fractions, so 0.72 is plotted as 72.
    aperture.values.push_back(100 * row.budget.aperture);
    spill.values.push_back(100 * row.budget.spillover);
    polarization.values.push_back(100 * row.budget.polarization);
  }
  offset_drawing dish;
  dish.focal = o.geometry.focal;
  dish.diameter = o.geometry.diameter;
  dish.clearance = o.geometry.clearance;
  dish.tilt = o.tilt;
  // The geometry is held in wavelengths. With a known wavelength the caption is in metres: a
  // diameter of 40 at 0.25 m prints as "D 10.0000 m". Otherwise the factor is 1 and the figures
  // print as they are.
  const bool metres = o.wavelength_m > 0;
  const double unit = metres ? o.wavelength_m : 1;
  char figures[240];
  // Both formats take the same four doubles in the same order, so one argument list serves either;
  // an edit to one format must be matched in the other.
  std::snprintf(figures, sizeof figures,
                metres ? "D %.4f m, f %.4f m, c %.4f m; the feed tilted %.2f degrees"
                       : "D %.3f, f %.3f, c %.3f wavelengths; the feed tilted %.2f degrees",
                o.geometry.diameter * unit, o.geometry.focal * unit, o.geometry.clearance * unit,
                o.tilt);
  dish.figures = figures;
  draw_offset_page(p, title, x,
                   o.rows_over_focal ? "Focal length of the parent, wavelengths"
                                     : "Feed tilt from the parent's axis, degrees",
                   {aperture, spill, polarization}, dish);
}

}  // namespace

std::string offset_page_eps(const feed_report& report, const std::string& title) {
  return page_as_eps(title, [&](page& p) { draw_offset(p, report, title); });
}

std::string offset_page_svg(const feed_report& report, const std::string& title) {
  return page_as_svg(title, [&](page& p) { draw_offset(p, report, title); });
}

namespace {

// Plots aperture efficiency and spillover, in percent, against the feed's z, beside the aperture's
// level and phase map. The caption pairs the requested feed position with the figures found at it.
void draw_aperture(page& p, const feed_report& report, const std::string& title) {
  const whole_report& w = report.whole;
  std::vector<double> z;
  band_series aperture, spill;
  aperture.legend = "aperture efficiency";
  aperture.r = 1;
  aperture.eps_color = "1 0 0 setrgbcolor";
  spill.legend = "spillover";
  spill.b = 1;
  spill.eps_color = "0 0 1 setrgbcolor";
  for (const whole_position& at : w.positions) {
    z.push_back(at.z);
    aperture.values.push_back(100 * at.aperture);
    spill.values.push_back(100 * at.spillover);
  }
  aperture_picture map;
  map.size = w.map.size;
  map.level_db = w.map.level_db;
  map.phase_deg = w.map.phase_deg;
  char figures[240];
  std::snprintf(figures, sizeof figures,
                "Feed at x %.3f, y %.3f, z %.3f wavelengths: %.2f %%, beam %.3f degrees off the axis",
                w.request.pose.x, w.request.pose.y, w.request.pose.z, 100 * w.at.aperture,
                w.at.off_axis_deg);
  draw_aperture_page(p, title, z, "Feed z, wavelengths toward the vertex", {aperture, spill}, map,
                     figures);
}

}  // namespace

namespace {

// Plots the noise contributions in kelvin and G/T on a second scale against elevation. The budgets
// may come in any order, so they are sorted before drawing.
void draw_noise(page& p, const feed_report& report, const std::string& title) {
  std::vector<double> elevation;
  // Builds the PostScript colour from the same components as the curve's own, so the two cannot
  // differ: 0.6, 0.3, 0 gives "0.6 0.3 0 setrgbcolor".
  auto series = [](const char* legend, double r, double g, double b, bool dashed) {
    band_series s;
    s.legend = legend;
    s.r = r;
    s.g = g;
    s.b = b;
    char eps[64];
    std::snprintf(eps, sizeof eps, "%g %g %g setrgbcolor", r, g, b);
    s.eps_color = eps;
    s.dashed = dashed;
    return s;
  };
  band_series dish = series("through the dish", 0, 0, 1, false),
              ground = series("spillover to the ground", 0.6, 0.3, 0, false),
              sky = series("spillover to the sky", 0, 0.6, 0, true),
              antenna = series("antenna", 0, 0, 0, false),
              system = series("system", 1, 0, 0, false), gt = series("G/T, dB/K", 1, 0, 0, false);
  // The system curve and G/T are both red; the square marks tell them apart.
  system.square_marks = true;
  for (const noise_budget& n : report.noise) {
    elevation.push_back(n.elevation);
    dish.values.push_back(n.through_dish_k);
    ground.values.push_back(n.spill_ground_k);
    sky.values.push_back(n.spill_sky_k);
    antenna.values.push_back(n.antenna_k);
    system.values.push_back(n.system_k);
    gt.values.push_back(n.g_over_t_db);
  }
  // The elevations rising, as the page draws its x axis.
  std::vector<size_t> order(elevation.size());
  // Sorts indices rather than values, so one order can be applied to every curve. Elevations 60,
  // 10, 30 give the order 1, 2, 0, and so 10, 30, 60.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return elevation[a] < elevation[b]; });
  // Takes its input by value, so a result may be assigned back to the vector it was made from. The
  // input needs one value per elevation, which the loop above ensures.
  auto sorted = [&](std::vector<double> v) {
    std::vector<double> out;
    for (size_t i : order) out.push_back(v[i]);
    return out;
  };
  // Only now may the elevations be replaced, since the sort's comparison reads them in their
  // original order.
  elevation = sorted(elevation);
  // Each curve gets the same reordering; one left out would show its values at the wrong
  // elevations.
  for (band_series* s : {&dish, &ground, &sky, &antenna, &system, &gt}) s->values = sorted(s->values);
  band_page_words words;
  words.first = "Noise, K";
  words.first_low = 0;
  words.first_high = 1e6;
  words.second = "G/T, dB/K";
  words.across = "Elevation, degrees";
  draw_band_page(p, title, elevation, {dish, ground, sky, antenna, system}, {gt}, {}, words);
}

}  // namespace

namespace {

// Plots the dual-reflector sweep against half-angle, in the order the rows have, using each row's
// BOR1 figures as percentages. The drawing and caption describe the single geometry in
// `report.dual`, with lengths in wavelengths.
void draw_dual(page& p, const feed_report& report, const std::string& title) {
  const dual_geometry& g = report.dual;
  std::vector<double> x;
  band_series aperture, spill;
  aperture.legend = "aperture efficiency (BOR1)";
  aperture.r = 1;
  aperture.eps_color = "1 0 0 setrgbcolor";
  spill.legend = "spillover past the sub";
  spill.b = 1;
  spill.eps_color = "0 0 1 setrgbcolor";
  for (const dish_figures& row : report.dual_sweep) {
    x.push_back(row.half_angle);
    aperture.values.push_back(100 * row.bor1.aperture);
    spill.values.push_back(100 * row.bor1.spillover);
  }
  dual_drawing d;
  d.cassegrain = g.kind == dual_kind::cassegrain;
  d.focal = g.focal;
  d.diameter = g.main_diameter;
  d.focal_distance = g.focal_distance;
  d.semi_axis = g.semi_axis;
  d.feed_angle = g.feed_angle;
  char figures[240];
  std::snprintf(figures, sizeof figures,
                "%s: D %.3f, F %.3f, sub %.3f wavelengths, e %.4f, M %.3f; the feed angle %.2f degrees",
                d.cassegrain ? "Cassegrain" : "Gregorian", g.main_diameter, g.focal, g.sub_diameter,
                g.eccentricity, g.magnification, g.feed_angle);
  d.figures = figures;
  draw_dual_page(p, title, x, {aperture, spill}, d);
}

}  // namespace

std::string dual_page_eps(const feed_report& report, const std::string& title) {
  return page_as_eps(title, [&](page& p) { draw_dual(p, report, title); });
}

std::string dual_page_svg(const feed_report& report, const std::string& title) {
  return page_as_svg(title, [&](page& p) { draw_dual(p, report, title); });
}

std::string noise_page_eps(const feed_report& report, const std::string& title) {
  return page_as_eps(title, [&](page& p) { draw_noise(p, report, title); });
}

std::string noise_page_svg(const feed_report& report, const std::string& title) {
  return page_as_svg(title, [&](page& p) { draw_noise(p, report, title); });
}

std::string aperture_page_eps(const feed_report& report, const std::string& title) {
  return page_as_eps(title, [&](page& p) { draw_aperture(p, report, title); });
}

std::string aperture_page_svg(const feed_report& report, const std::string& title) {
  return page_as_svg(title, [&](page& p) { draw_aperture(p, report, title); });
}

// Makes the title from the feed's own, with the frequency added when it is above 0, for example ",
// 1296 MHz".
std::string report_title(const feed_report& report) {
  std::string title = report.feed.title;
  if (report.feed.mhz > 0) {
    char mhz[48];
    std::snprintf(mhz, sizeof mhz, ", %.10g MHz", report.feed.mhz);
    title += mhz;
  }
  // Keeps the title within 80 bytes by cutting from the front, so the frequency at the end
  // survives. A title of 100 loses its first 23 and keeps 77 after the three dots.
  if (title.size() > 80) title = "..." + title.substr(title.size() - 77);
  return title;
}
