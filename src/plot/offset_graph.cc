/*
 * Draws a page with an efficiency graph above and a scale drawing of an offset dish below.
 * draw_offset_page writes the title, then runs the graph and the dish drawing, each of which
 * closes the gsave levels it opens, so the second starts again from page coordinates. The graph
 * maps data to millimetres through px and py; the dish maps its own lengths through one common
 * scale.
 */
#include "plot/offset_graph.h"

#include <algorithm>
#include <cmath>

#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "plot/graphs.h"

namespace {

constexpr double WIDTH = 150, HEIGHT = 80, LEFT = 35;
constexpr double DEG = 3.14159265358979323846 / 180;

}  // namespace

/// The efficiencies against x, in their frame with its ticks and legend.
void draw_offset_graph(page& p, const std::vector<double>& x, const std::string& x_label,
                       const std::vector<band_series>& efficiency) {
  // The efficiencies against x.
  const double lo = x.empty() ? 0 : x.front(), hi = x.empty() ? 1 : x.back();
  // The values of x must ascend, since the first and last are taken as the ends of the range. A
  // single value has no span and is placed mid-frame, which also avoids dividing by zero.
  auto px = [&](double v) { return hi > lo ? (v - lo) / (hi - lo) * WIDTH : WIDTH / 2; };
  auto py = [&](double v) { return std::min(std::max(v / 100, 0.0), 1.0) * HEIGHT; };
  draw_frame(p, LEFT, 160, "%start offset efficiency graph", WIDTH, HEIGHT);
  p.digits(5);
  for (int i = 0; i <= 5; ++i) {
    const double y = i * HEIGHT / 5;
    if (i > 0 && i < 5) {
      p.move_to({0, y});
      p.line_to({WIDTH, y}, true);
    }
    p.move_to({-10, y - 1.2});
    p.show(std::to_string(20 * i), "", " show");
  }
  // Ticks at the round steps inside the range.
  if (hi > lo) {
    const double step = round_step(hi - lo, 5);
    // Starts at the first multiple of the step inside the range: 33..57 gives step 5 and ticks at
    // 35 to 55. The small tolerances keep a tick that falls on either end despite rounding.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9 * (hi - lo); v += step) {
      p.move_to({px(v), 0});
      p.line_to({px(v), HEIGHT}, true);
      p.move_to({px(v) - 4, -5});
      // Repeated addition can miss zero by a tiny amount, which would print as a long exponent, so
      // such a value is shown as 0.
      p.show(general_text(std::fabs(v) < 1e-9 * step ? 0.0 : v, 4), "", " show");
    }
  }
  static const int dash[] = {4, 3};
  int row = 0;
  for (const band_series& s : efficiency) {
    p.gsave();
    p.line_width(1);
    p.color(s.r, s.g, s.b, true, s.eps_color.c_str());
    p.dash(dash, s.dashed ? 2 : 0, true, s.dashed ? "[4 3] 0 setdash" : "[] 0 setdash");
    for (size_t i = 0; i < x.size() && i < s.values.size(); ++i) {
      const plot_point point{px(x[i]), py(s.values[i])};
      if (i == 0) {
        p.move_to(point);
      } else {
        p.line_to(point);
      }
    }
    if (!x.empty()) p.stroke();
    // Legend rows climb from 8 mm in steps of 4.5 mm. The sample line is drawn before the grestore
    // to take the series' colour and dash; the text comes after it and does not.
    const double y = 8 + 4.5 * row++;
    p.move_to({WIDTH - 62, y + 1});
    p.line_to({WIDTH - 52, y + 1}, true);
    p.grestore();
    p.font("Helvetica", 8);
    p.move_to({WIDTH - 50, y});
    p.show(s.legend, "", " show");
  }
  p.grestore();
  p.font("Helvetica-Bold", 11);
  p.move_to({WIDTH / 2 - 20, -12});
  p.show(x_label, "", " show");
  p.gsave();
  p.move_to({-16, 10});
  // The rotation follows the move, so the start point is given in unrotated coordinates and only
  // the text turns.
  p.rotate(90);
  p.show("Efficiency, %", "", " show");
  p.grestore();
  p.grestore();

}

namespace {

/// The dish to scale below the graph, with its figures above it.
void draw_offset_dish(page& p, const offset_drawing& dish) {
  static const int dash[] = {4, 3};
  // The geometry to scale: x across, the parent's axis (z) up.
  const double f = dish.focal, near = dish.clearance, far = dish.clearance + dish.diameter;
  // The width takes in both the parent's axis at 0 and the dish, with a tenth of the diameter
  // spare at each side.
  const double x_lo = std::min(0.0, near) - 0.1 * dish.diameter, x_hi = far + 0.1 * dish.diameter;
  const double z_hi = std::max(f, far * far / (4 * f)) * 1.1;
  // The tighter of the two fits serves both directions, so angles stay true. For focal 100,
  // diameter 100 and clearance 10, the width allows 150 / 130 = 1.15 and the height 112 / 110 =
  // 1.02, so 1.02 is used.
  const double scale = std::min(WIDTH / (x_hi - x_lo), 112 / z_hi);
  auto at = [&](double gx, double gz) { return plot_point{(gx - x_lo) * scale, gz * scale}; };
  p.gsave();
  p.translate(LEFT, 20);
  p.comment("%start offset geometry");
  p.digits(5);
  // The parent parabola from `from` to `to`, in 100 straight pieces.
  auto arc = [&](double from, double to, int width) {
    p.line_width(width);
    for (int i = 0; i <= 100; ++i) {
      const double gx = from + (to - from) * i / 100;
      const plot_point q = at(gx, gx * gx / (4 * f));
      if (i == 0) {
        p.move_to(q);
      } else {
        p.line_to(q);
      }
    }
    p.stroke();
  };
  arc(x_lo, x_hi, 1);
  arc(near, far, 3);  // the dish
  // The thick arc leaves its width of 3 in force, so the rays need it set back.
  p.line_width(1);
  // The rays from the focus to both rims, and the feed's axis.
  for (double gx : {near, far}) {
    p.move_to(at(0, f));
    p.line_to(at(gx, gx * gx / (4 * f)), true);
  }
  p.gsave();
  p.color(1, 0, 0, true, "1 0 0 setrgbcolor");
  const double length = 0.8 * f;
  p.move_to(at(0, f));
  // The tilt is measured from straight down at the focus toward positive x: at 0 degrees the line
  // ends at height 0.2 f on the parent's axis.
  p.line_to(at(length * std::sin(dish.tilt * DEG), f - length * std::cos(dish.tilt * DEG)), true);
  p.grestore();
  // The parent's axis, dashed.
  p.gsave();
  p.dash(dash, 2, true, "[4 3] 0 setdash");
  p.move_to(at(0, 0));
  p.line_to(at(0, z_hi), true);
  p.grestore();
  p.font("Helvetica", 9);
  p.move_to({at(0, f).x + 2, at(0, f).y + 2});
  p.show("focus", "", " show");
  p.grestore();
  // The drawing's figures, between it and the graph.
  p.font("Helvetica", 10);
  // Page coordinates again after the grestore: 142 mm lies above the dashed axis, which ends at
  // 132 mm or lower, and below the graph's x label at 148 mm.
  p.move_to({LEFT, 142});
  p.show(dish.figures, "", " show");
}

}  // namespace

void draw_offset_page(page& p, const std::string& title, const std::vector<double>& x,
                      const std::string& x_label, const std::vector<band_series>& efficiency,
                      const offset_drawing& dish) {
  // The size is found from the title as typed, because the escapes added for PostScript take no
  // room on the page.
  p.font("Times-Bold", page_title_size(title, 16));
  const std::string escaped = postscript_string(title);
  p.show_centered(title, title, 9.7, escaped, escaped);
  draw_offset_graph(p, x, x_label, efficiency);
  draw_offset_dish(p, dish);
}
