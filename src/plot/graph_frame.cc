/*
 * Draws the frame, pen and scales that graphs share, and picks round steps and ranges for axes.
 * Graphics state nests across calls: draw_frame leaves two gsave open,
 * draw_percent_grid_and_db_scale closes the inner one and draw_efficiency_title the outer one, so
 * they must run in that order. round_step and round_range are plain arithmetic and touch no page.
 */
#include "plot/graph_frame.h"

#include <cmath>
#include <string>

#include "plot/eps_primitives.h"

void draw_rectangle(page& p, double width, double height) {
  p.move_to({0, 0});
  p.line_to({width, 0});
  p.line_to({width, height});
  p.line_to({0, height});
  p.line_to({0, 0});
}

void draw_frame(page& p, double x, double y, const char* comment, double width,
                double height) {
  p.gsave();
  p.translate(x, y);
  p.comment(comment);
  p.gsave();
  p.line_width(2);
  draw_rectangle(p, width, height);
  p.stroke();
  p.font("Helvetica-Bold", 10);
  p.line_width(1);
}

void draw_graph_frame(page& p, const char* comment) {
  draw_frame(p, 40, 37, comment, GRAPH_WIDTH, GRAPH_HEIGHT);
}

void set_h_plane_pen(page& p, int color) {
  static const int dash[] = {3, 3};
  // Both branches send both lines; the one switched off reaches the EPS as a PostScript comment
  // and leaves that part of the pen unchanged.
  if (color) {
    p.color(0, 0, 1, true, "0 0 1 setrgbcolor");
    p.dash(dash, 2, false, "%[3 3] 0 setdash");
  } else {
    p.color(0, 0, 1, false, "% 0 0 1 setrgbcolor");
    p.dash(dash, 2, true, "[3 3] 0 setdash");
  }
}

void draw_percent_grid_and_db_scale(page& p) {
  p.line_width(1);
  for (int i = 1; i <= 9; ++i) {
    const float y = single(i * 0.1 * GRAPH_HEIGHT);
    p.move_to({0, y});
    p.line_to({GRAPH_WIDTH, y}, true);
    p.move_to({-6, y - 1.0});
    p.show(std::to_string(10 * i), " ", " show ");
  }
  p.line_width(1);
  for (int i = 1; i <= 8; ++i) {
    // A loss of i dB leaves 10^(-i/10) of the height: 3 dB lies at 0.501 * 125 = 62.6 mm, just
    // above the 50 % line at 62.5 mm.
    const float y = single(std::pow(10.0, -0.1 * i) * GRAPH_HEIGHT);
    p.move_to({GRAPH_WIDTH, y});
    p.line_to({GRAPH_WIDTH + 1.0, y}, true);
    p.move_to({GRAPH_WIDTH + 2.0, y - 1.0});
    p.show(std::to_string(i) + " dB", " ", " show ");
  }
  p.grestore();
}

void draw_efficiency_title(page& p, double x, double y, const char* move) {
  p.gsave();
  p.move_to_text(x, y, move);
  p.rotate(90);
  p.show("Parabolic Dish Efficiency %", " ", " show ");
  p.grestore();
  p.grestore();
}

double round_step(double span, int count) {
  const double raw = span / count;
  const double ten = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    // The tolerance stops a rounding error in the quotient from forcing the next larger step.
    if (m * ten >= raw * (1 - 1e-12)) return m * ten;
  }
  return 10 * ten;
}

void round_range(double low, double high, double least_margin, double floor, double ceiling,
                 int count, double& lo, double& hi, double& step) {
  const double margin = std::max(least_margin, 0.1 * (high - low));
  lo = std::max(floor, low - margin);
  hi = std::min(ceiling, high + margin);
  if (!(hi > lo)) hi = lo + least_margin;
  // Widening can call for a larger step, so the rounding repeats until both ends hold still, at
  // most four times. With limits 0 and 100 and count 5, 15..65 gets step 10 and becomes 10..70,
  // then step 20 and 0..80, which stays.
  for (int turn = 0; turn < 4; ++turn) {
    step = round_step(hi - lo, count);
    const double rounded_lo = std::max(floor, std::floor(lo / step + 1e-9) * step);
    const double rounded_hi = std::min(ceiling, std::ceil(hi / step - 1e-9) * step);
    if (rounded_lo == lo && rounded_hi == hi) break;
    lo = rounded_lo;
    hi = rounded_hi;
  }
}
