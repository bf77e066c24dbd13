// The polar plot of both feed patterns on a dB scale, upper left of the page.
#include <cmath>

#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "plot/graphs.h"

namespace {

constexpr float OUTER_RADIUS = 30;  ///< R: the 0 dB circle, millimetres
constexpr int CIRCLES = 4;          ///< C: dB circles, 10 dB each
constexpr double SCALE = 10000;     ///< 10^C: puts -40 dB at the centre

/// Draws one plane's curve: angle j at +j degrees for the E-plane
/// (`direction` 1), -j degrees for the H-plane (-1). Angles at or below
/// -40 dB are skipped, and so is a power too large for single precision (it
/// has no finite place on the page).
void draw_curve(page& p, const grid& power, int direction) {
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
      p.move_to(point);
      first = false;
    } else {
      p.line_to(point);
    }
  }
}

void label(page& p, double x, double y, const char* move, const char* text) {
  p.move_to_text(x, y, move);
  p.show(text, " ", " show ");
}

}  // namespace

void draw_pattern_plot(page& p, const grid& e_power, const grid& h_power, graph_style style) {
  p.gsave();
  p.translate(68.5, 202);
  p.comment("%start dB circles");
  p.gsave();
  for (int i = 1; i <= CIRCLES; ++i) {
    const float r = single(static_cast<double>(OUTER_RADIUS) * i / CIRCLES);
    p.circle(r);
    p.move_to({r, 0});
  }
  p.grestore();
  p.move_to({OUTER_RADIUS, 0});
  p.line_to({-OUTER_RADIUS, 0});
  p.stroke();
  p.font("Helvetica-Bold", 10);
  label(p, -4, 25, "-4 mm 25 mm moveto ", "E-plane ");
  label(p, -4, -27, "-4 mm -27 mm moveto ", "H-plane ");
  p.font("Helvetica-Bold", 8);
  label(p, -36.5, 1, "-36.5 mm 1 mm moveto ", "0 dB");
  label(p, -27, 1, "-27 mm 1 mm moveto ", "-10 ");
  label(p, -19.5, 1, "-19.5 mm 1 mm moveto ", "-20 ");
  label(p, -12, 1, "-12 mm 1 mm moveto ", "-30 ");
  p.comment("%start polar plots");
  p.gsave();
  p.line_width(style.special + 2);
  p.color(1, 0, 0, style.color, style.color ? "1 0 0  setrgbcolor" : "%1 0 0  setrgbcolor");
  draw_curve(p, e_power, 1);
  p.stroke();
  set_h_plane_pen(p, style.color);
  draw_curve(p, h_power, -1);
  p.stroke();
  p.grestore();
  p.font("Helvetica-Bold", 14);
  p.gsave();
  p.move_to_text(-39, -27, " -39 mm -27 mm moveto ");
  p.rotate(90);
  p.show("Feed Radiation Pattern", " ", " show ");
  p.grestore();
  p.grestore();
  p.font("Helvetica-Bold", 12);
  p.move_to_text(5.9 * 25.4, 0.85 * 25.4, "5.9 in 0.85 in moveto ");
  p.show("Drawn by parabeff", " ", " show ");
}
