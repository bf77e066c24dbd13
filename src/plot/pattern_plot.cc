// The polar plot of both feed patterns on a dB scale, upper left of the page.
#include <cmath>

#include "plot/eps_primitives.h"
#include "run/analysis_record.h"

namespace {

constexpr float OUTER_RADIUS = 30;  ///< R: the 0 dB circle, millimetres
constexpr int CIRCLES = 4;          ///< C: dB circles, 10 dB each
constexpr double SCALE = 10000;     ///< 10^C: puts -40 dB at the centre

/// Writes the point lines of one plane's curve: angle j at +j degrees for
/// the E-plane (`direction` 1), -j degrees for the H-plane (-1). Angles at or
/// below -40 dB are skipped, and so is a power too large for single precision
/// (it has no finite place on the page).
void write_curve(std::ostream& out, const double (&power)[GRID_SIZE],
                 int direction) {
  bool first = true;
  for (int j = 0; j < GRID_SIZE; ++j) {
    const float q = single(SCALE * power[j]);
    if (!(q > 1) || std::isinf(q)) continue;
    const float level = single(std::log10(static_cast<double>(q)));
    if (!(level > 0)) continue;
    const float r = single(static_cast<double>(level) * OUTER_RADIUS / CIRCLES);
    const float angle = single(direction * j / DEG_PER_RAD);
    const plot_point point{single(std::cos(static_cast<double>(angle)) * r),
                           single(std::sin(static_cast<double>(angle)) * r)};
    if (first) {
      mm_moveto(out, point) << "\n";
      first = false;
    } else {
      mm_lineto(out, point) << "\n";
    }
  }
}

}  // namespace

void analysis_record::draw_pattern_plot(const std::string& file_name) {
  std::ofstream out = open_for_append(file_name);
  out << "gsave\n"
      << "68.5 mm 202 mm translate\n"
      << "%start dB circles\n"
      << "gsave\n";
  for (int i = 1; i <= CIRCLES; ++i) {
    const float r = single(static_cast<double>(OUTER_RADIUS) * i / CIRCLES);
    out << "newpath\n"
        << " 0 mm  0 mm " << eps_real{r} << " mm 0 360 arc \n"
        << "stroke\n";
    mm_moveto(out, {r, 0}) << "\n";
  }
  out << "grestore\n";
  mm_moveto(out, {OUTER_RADIUS, 0}) << "\n";
  mm_lineto(out, {-OUTER_RADIUS, 0}) << "\n";
  out << "stroke\n"
      << "/Helvetica-Bold findfont\n10 scalefont\nsetfont\n"
      << "-4 mm 25 mm moveto \n (E-plane ) show \n"
      << "-4 mm -27 mm moveto \n (H-plane ) show \n"
      << "/Helvetica-Bold findfont\n8 scalefont\nsetfont\n"
      << "-36.5 mm 1 mm moveto \n (0 dB) show \n"
      << "-27 mm 1 mm moveto \n (-10 ) show \n"
      << "-19.5 mm 1 mm moveto \n (-20 ) show \n"
      << "-12 mm 1 mm moveto \n (-30 ) show \n"
      << "%start polar plots\n"
      << "gsave\n"
      << special_plot + 2 << " setlinewidth\n";
  out << (color_plot ? "1 0 0  setrgbcolor\n" : "%1 0 0  setrgbcolor\n");
  write_curve(out, e_power, 1);
  out << "stroke\n";
  out << (color_plot ? "0 0 1 setrgbcolor\n%[3 3] 0 setdash\n"
                     : "% 0 0 1 setrgbcolor\n[3 3] 0 setdash\n");
  write_curve(out, h_power, -1);
  out << "stroke\n"
      << "grestore\n"
      << "/Helvetica-Bold findfont\n14 scalefont\nsetfont\n"
      << "gsave\n -39 mm -27 mm moveto \n90 rotate\n"
      << " (Feed Radiation Pattern) show \ngrestore\n"
      << "grestore\n"
      << "/Helvetica-Bold findfont\n12 scalefont\nsetfont\n"
      << "5.9 in 0.85 in moveto \n"
      << " (Drawn by parabeff) show \n";
  close_page(out, page_error);
}
