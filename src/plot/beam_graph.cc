/*
 * Draws the page of a dish's beam: header and dish line first, then a frame with its grid and
 * labels, then the four cuts with their legend. The highest E-plane level fixes the dB scale and
 * the last angle fixes the width; two small functions turn angle and level into millimetres inside
 * the frame. The calls depend on order, because draw_frame leaves two saved graphics states open
 * and the grestore calls at the end close them one at a time.
 */
#include "plot/beam_graph.h"

#include <algorithm>
#include <cmath>

#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "plot/graphs.h"

namespace {

constexpr double WIDTH = 150;   ///< the frame's width, millimetres
constexpr double HEIGHT = 110;  ///< its height: below the header's lines
constexpr double RANGE = 60;   ///< dB from the top of the frame to its foot

struct curve_pen {
  const std::vector<double>& levels;
  double r, g, b;
  const char* eps_color;
  bool dashed;
  const char* legend;
};

}  // namespace

void draw_beam_page(page& p, const std::string& title, double dish_diameter,
                    double feed_diameter, const std::string& dish, const beam_curves& c) {
  draw_page_header(p, title, dish_diameter, feed_diameter, 4);
  p.font("Times-Roman", 12);
  p.move_to({0.95 * 25.4, 6.5 * 25.4 - 7});
  p.show(dish, "", " show");
  // Taking at least 1e-9 keeps x_of from dividing by zero when the only angle is 0.
  const double span = c.angle.empty() ? 1 : std::max(c.angle.back(), 1e-9);
  double peak = -1e300;
  for (double v : c.e_co) peak = std::max(peak, v);
  // With no values, or none above the starting mark, the peak is taken as 0, which gives a scale
  // from -60 to 0 dBi.
  if (!(peak > -1e300) || !std::isfinite(peak)) peak = 0;
  // A peak of 37.2 gives a top of 40 and a bottom of -20; a level of 10 dBi then lies 30 / 60 *
  // 110 = 55 mm up.
  const double top = std::ceil(peak / 10) * 10;
  const double bottom = top - RANGE;
  auto x_of = [&](double angle) { return angle / span * WIDTH; };
  auto y_of = [&](double dbi) {
    if (!std::isfinite(dbi) || dbi < bottom) return 0.0;
    return (dbi - bottom) / RANGE * HEIGHT;
  };
  // The frame high enough that the angle's title below it stays on the page.
  draw_frame(p, 35, 36, "%start beam graph", WIDTH, HEIGHT);
  p.digits(5);
  // Grid and ticks: every 10 dB, and every step of angle.
  for (int i = 1; i < 6; ++i) {
    const double y = i * HEIGHT / 6;
    p.move_to({0, y});
    p.line_to({WIDTH, y}, true);
  }
  for (int i = 0; i <= 6; ++i) {
    p.move_to({-12, i * HEIGHT / 6 - 1.2});
    p.show(general_text(bottom + 10 * i, 4), "", " show");
  }
  const double step = round_step(span, 6);
  // The small tolerance keeps the last tick when i * step comes out a rounding error above the
  // span.
  for (int i = 0; i * step <= span * (1 + 1e-9); ++i) {
    const double x = x_of(i * step);
    p.move_to({x, 0});
    p.line_to({x, HEIGHT}, true);
    p.move_to({x - 2, -5});
    p.show(general_text(i * step, 4), "", " show");
  }
  static const int dash[] = {4, 3};
  const curve_pen pens[] = {
      {c.e_co, 1, 0, 0, "1 0 0 setrgbcolor", false, "E-plane, co-polar"},
      {c.h_co, 0, 0, 1, "0 0 1 setrgbcolor", false, "H-plane, co-polar"},
      {c.d45_co, 0, 0.6, 0, "0 0.6 0 setrgbcolor", false, "45-degree plane, co-polar"},
      {c.d45_cross, 0, 0.6, 0, "0 0.6 0 setrgbcolor", true, "45-degree plane, cross-polar"}};
  int row = 0;
  for (const curve_pen& pen : pens) {
    p.gsave();
    p.line_width(1);
    p.color(pen.r, pen.g, pen.b, true, pen.eps_color);
    p.dash(dash, pen.dashed ? 2 : 0, true, pen.dashed ? "[4 3] 0 setdash" : "[] 0 setdash");
    // The shorter list sets the count, so a cut with fewer levels than angles is not read past its
    // end.
    const size_t n = std::min(c.angle.size(), pen.levels.size());
    for (size_t i = 0; i < n; ++i) {
      const plot_point point{x_of(c.angle[i]), y_of(pen.levels[i])};
      if (i == 0) {
        p.move_to(point);
      } else {
        p.line_to(point);
      }
    }
    if (n > 0) p.stroke();
    // The legend, top right inside the frame.
    const double y = HEIGHT - 8 - 6 * row++;
    p.move_to({WIDTH - 62, y + 1});
    // The sample is stroked before grestore, while the curve's colour and dash are in force; the
    // legend's words then come in the frame's own colour.
    p.line_to({WIDTH - 52, y + 1}, true);
    p.grestore();
    p.move_to({WIDTH - 50, y});
    p.show(pen.legend, "", " show");
  }
  p.grestore();  // the frame's second gsave
  p.font("Helvetica-Bold", 14);
  p.move_to({WIDTH / 2 - 30, -14});
  p.show("Angle off the axis, degrees", "", " show");
  p.gsave();
  p.move_to({-18, HEIGHT / 2 - 15});
  p.rotate(90);
  p.show("Gain, dBi", "", " show");
  p.grestore();
  p.grestore();  // the frame's translation
}
