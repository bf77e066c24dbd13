// The phase-error graph of both planes, upper right of the page, and the
// label naming the phase centre it was drawn for.
#include <cmath>

#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "plot/graphs.h"

namespace {

constexpr float WIDTH = 52;   ///< Gw: 90 degrees of angle, millimetres
constexpr float HEIGHT = 52;  ///< Gh: 360 degrees of phase error

/// Height of a phase error `phi` (radians): the middle line is 0, and the
/// full height spans 2 pi, matching the grid labels -180 to 180 degrees.
double phase_height(double phi) {
  return HEIGHT / 2.0 + HEIGHT * phi / (2 * PI_APPROX);
}

/// Draws one plane's curve: entry 0 always, entries 1..90 unless their
/// magnitude is above 100 degrees.
void draw_curve(page& p, const grid& phase_error) {
  p.move_to({0, phase_height(phase_error[0])});
  for (int j = 1; j <= 90; ++j) {
    if (std::fabs(phase_error[j] * DEG_PER_RAD) > 100) continue;
    p.line_to({j * static_cast<double>(WIDTH) / 90, phase_height(phase_error[j])});
  }
}

void draw_legend(page& p, double line_height, double text_height, const char* label) {
  p.move_to({0.1 * WIDTH, line_height * HEIGHT});
  p.line_to({0.2 * WIDTH, line_height * HEIGHT});
  p.stroke();
  p.font("Times-Bold", 12);
  p.move_to({0.21 * WIDTH, text_height * HEIGHT});
  p.show(label, "", " show");
}

}  // namespace

void draw_phase_frame(page& p) {
  draw_frame(p, 122, 180, "%start drawing phase graph", WIDTH, HEIGHT);
  p.digits(4);
  for (int i = 0; i <= 9; ++i) {
    const float a = single(static_cast<double>(i) * WIDTH * 10 / 90);
    p.move_to({a, 0});
    p.line_to({a, HEIGHT}, true);
    p.move_to({a - 2.0, -4});
    p.show(std::to_string(10 * i), " ", " show ");
  }
  p.line_width(1);
  for (int i = -4; i <= 4; ++i) {
    const float b = single(static_cast<double>(i) * HEIGHT / 8 + HEIGHT / 2.0);
    p.move_to({0, b});
    p.line_to({WIDTH, b}, true);
    p.move_to({-9, b - 1.0});
    p.show(general_text(45.0 * i, 3), " ", " show ");
  }
  p.font("Helvetica-Bold", 14);
  p.move_to_text(-8, -10, " -8 mm -10 mm moveto ");
  p.show("Rotation Angle around", " ", " show ");
  p.gsave();
  p.move_to_text(-11, 4.5, " -11 mm 4.5 mm moveto ");
  p.rotate(90);
  p.show("Feed Phase Angle", " ", " show ");
  p.grestore();
  p.grestore();
}

void draw_phase_curves(page& p, const grid& e_phase_error, const grid& h_phase_error,
                       graph_style style) {
  p.comment("%start E-plane phase data curve");
  p.gsave();
  p.color(1, 0, 0, style.color, style.color ? "1 0 0 setrgbcolor" : "% 1 0 0 setrgbcolor");
  p.line_width(style.special + 2);
  draw_curve(p, e_phase_error);
  p.stroke();
  draw_legend(p, 0.9375, 0.92, "E-plane");
  p.grestore();
  p.comment("%start H-plane phase data curve");
  p.gsave();
  set_h_plane_pen(p, style.color);
  p.line_width(style.special + 2);
  draw_curve(p, h_phase_error);
  p.stroke();
  draw_legend(p, 0.8125, 0.795, "H-plane");
  p.grestore();
  p.grestore();
}

void draw_phase_plot(page& p, const grid& e_phase_error, const grid& h_phase_error,
                     graph_style style) {
  draw_phase_frame(p);
  draw_phase_curves(p, e_phase_error, h_phase_error, style);
}

void draw_phase_center_label(page& p, double shift, char plot_mode) {
  p.font("Helvetica-Bold", 14);
  p.move_to_text(169, 170, " 169 mm 170 mm moveto ");
  p.show(plot_mode == 'E' ? "specified" : "estimated", "", " show");
  p.font("Helvetica-Bold", 12);
  p.move_to_text(4.5 * 25.4, 6.5 * 25.4, "  4.5 in 6.5 in  moveto ");
  p.show("Phase Center = " + general_text(std::fabs(shift), 3), " ", " show");
  p.show_lambda(12);
  p.font("Helvetica-Bold", 12);
  p.show(shift < 0 ? " inside aperture" : " beyond aperture", " ", " show");
}
