// The phase-error graph of both planes, upper right of the page, and the
// label naming the phase centre it was drawn for.
#include <cmath>

#include "plot/eps_primitives.h"
#include "run/analysis_record.h"

namespace {

constexpr float WIDTH = 52;   ///< Gw: 90 degrees of angle, millimetres
constexpr float HEIGHT = 52;  ///< Gh: 360 degrees of phase error

/// Height of a phase error `phi` (radians): the middle line is 0, and the
/// full height spans 2 pi, matching the grid labels -180 to 180 degrees.
double phase_height(double phi) {
  return HEIGHT / 2.0 + HEIGHT * phi / (2 * PI_APPROX);
}

/// Writes one plane's curve: entry 0 always, entries 1..90 unless their
/// magnitude is above 100 degrees.
void write_curve(std::ostream& out, const double (&phase_error)[GRID_SIZE]) {
  mm_moveto(out, {0, phase_height(phase_error[0])}) << "\n";
  for (int j = 1; j <= 90; ++j) {
    if (std::fabs(phase_error[j] * DEG_PER_RAD) > 100) continue;
    mm_lineto(out, {j * static_cast<double>(WIDTH) / 90,
                    phase_height(phase_error[j])})
        << "\n";
  }
}

void write_legend(std::ostream& out, double line_height, double text_height,
                  const char* label) {
  mm_moveto(out, {0.1 * WIDTH, line_height * HEIGHT}) << "\n";
  mm_lineto(out, {0.2 * WIDTH, line_height * HEIGHT}) << "\n";
  out << "stroke\n"
      << "/Times-Bold findfont\n12 scalefont\nsetfont\n";
  mm_moveto(out, {0.21 * WIDTH, text_height * HEIGHT}) << "\n";
  out << label << "\n";
}

}  // namespace

void analysis_record::draw_phase_plot(const std::string& file_name) {
  std::ofstream out = open_for_append(file_name);
  out << "gsave\n"
      << "122 mm 180 mm translate\n"
      << "%start drawing phase graph\n"
      << "gsave\n"
      << "2 setlinewidth\n";
  mm_rectangle(out, WIDTH, HEIGHT);
  out << "stroke\n"
      << "/Helvetica-Bold findfont\n10 scalefont\nsetfont\n"
      << "1 setlinewidth\n";
  set_digits(out, 4);
  for (int i = 0; i <= 9; ++i) {
    const float a = single(static_cast<double>(i) * WIDTH * 10 / 90);
    mm_moveto(out, {a, 0}) << "\n";
    mm_lineto(out, {a, HEIGHT}) << " stroke\n";
    mm_moveto(out, {a - 2.0, -4}) << "\n";
    out << " (" << 10 * i << ") show \n";
  }
  out << "1 setlinewidth\n";
  for (int i = -4; i <= 4; ++i) {
    const float b = single(static_cast<double>(i) * HEIGHT / 8 + HEIGHT / 2.0);
    mm_moveto(out, {0, b}) << "\n";
    mm_lineto(out, {WIDTH, b}) << " stroke\n";
    mm_moveto(out, {-9, b - 1.0}) << "\n";
    set_digits(out, 3);
    out << " (" << eps_real{45.0 * i} << ") show \n";
    set_digits(out, 4);
  }
  out << "/Helvetica-Bold findfont\n14 scalefont\nsetfont\n"
      << " -8 mm -10 mm moveto \n (Rotation Angle around) show \n"
      << "gsave\n -11 mm 4.5 mm moveto \n90 rotate\n"
      << " (Feed Phase Angle) show \ngrestore\n"
      << "grestore\n"
      << "%start E-plane phase data curve\n"
      << "gsave\n"
      << (color_plot ? "1 0 0 setrgbcolor\n" : "% 1 0 0 setrgbcolor\n")
      << special_plot + 2 << " setlinewidth\n";
  write_curve(out, e_phase_error);
  out << "stroke\n";
  write_legend(out, 0.9375, 0.92, "(E-plane) show");
  out << "grestore\n"
      << "%start H-plane phase data curve\n"
      << "gsave\n"
      << (color_plot ? "0 0 1 setrgbcolor\n%[3 3] 0 setdash\n"
                     : "% 0 0 1 setrgbcolor\n[3 3] 0 setdash\n")
      << special_plot + 2 << " setlinewidth\n";
  write_curve(out, h_phase_error);
  out << "stroke\n";
  write_legend(out, 0.8125, 0.795, "(H-plane) show");
  out << "grestore\n"
      << "grestore\n";
  close_page(out, page_error);
}

void analysis_record::draw_phase_center_label(const std::string& file_name,
                                              double shift, char plot_mode) {
  std::ofstream out = open_for_append(file_name);
  set_digits(out, 3);
  out << "/Helvetica-Bold findfont\n14 scalefont\nsetfont\n"
      << " 169 mm 170 mm moveto \n"
      << (plot_mode == 'E' ? "(specified) show\n" : "(estimated) show\n")
      << "/Helvetica-Bold findfont\n12 scalefont\nsetfont\n"
      << "  4.5 in 6.5 in  moveto \n"
      << " (Phase Center = " << eps_real{std::fabs(shift)} << ") show\n"
      << "/Symbol findfont 12 scalefont setfont ( l) show \n"
      << "/Helvetica-Bold findfont\n12 scalefont\nsetfont\n"
      << (shift < 0 ? " ( inside aperture) show\n"
                    : " ( beyond aperture) show\n");
  close_page(out, page_error);
}
