// Efficiency and its losses against f/D: the lower graph of a mode E page.
#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "plot/graphs.h"

namespace {

/// f/D scale, millimetres per unit: f/D 0.25 at the left edge, 1.0 at W.
const float FD_SCALE = single(4 * GRAPH_WIDTH * (1 / 3.0));

/// One curve of the graph and its legend.
struct curve_style {
  const char* comment;     ///< comment line before it, or nullptr
  double r, g, b;          ///< colour
  const char* color;       ///< colour command (commented out in monochrome)
  int width;               ///< line width before the S answer adds 1
  int dash[4];             ///< dash lengths, points
  int dash_count;          ///< 0: solid
  const char* dash_line;   ///< dash command, or nullptr
  const double* values;    ///< efficiency table it draws
  bool as_loss;            ///< draws 1 - value
  int lowest;              ///< lowest half-angle drawn (from 90 down)
  double sample_from, sample_to, sample_height;  ///< legend line, of K and H
  double label_x, label_y;                       ///< legend text, of K and H
  const char* label;       ///< legend text
};

void draw_curve(page& p, const double* fd_ratio, graph_style style,
                const curve_style& curve) {
  if (curve.comment) p.comment(curve.comment);
  p.gsave();
  const std::string color = (style.color ? "" : "% ") + std::string(curve.color);
  p.color(curve.r, curve.g, curve.b, style.color, color.c_str());
  p.line_width(style.special + curve.width);
  if (curve.dash_line) p.dash(curve.dash, curve.dash_count, true, curve.dash_line);
  auto point = [&](int i) {
    const double value = curve.as_loss ? 1 - curve.values[i] : curve.values[i];
    return plot_point{(fd_ratio[i] - 0.25) * FD_SCALE, GRAPH_HEIGHT * value};
  };
  p.move_to(point(90));
  for (int i = 90; i >= curve.lowest; --i) p.line_to(point(i));
  p.stroke();
  p.move_to({curve.sample_from * FD_SCALE, curve.sample_height * GRAPH_HEIGHT});
  p.line_to({curve.sample_to * FD_SCALE, curve.sample_height * GRAPH_HEIGHT});
  p.stroke();
  p.font("Times-Bold", 12);
  p.move_to({curve.label_x * FD_SCALE, curve.label_y * GRAPH_HEIGHT});
  p.show(curve.label, "", " show");
}

}  // namespace

void draw_efficiency_frame(page& p) {
  draw_graph_frame(p, "%start drawing efficiency graph");
  p.digits(4);
  for (int i = 3; i <= 9; ++i) {
    const float x = single((i - 2.5) * 0.1 * FD_SCALE);
    p.move_to({x, 0});
    p.line_to({x, GRAPH_HEIGHT}, true);
    p.move_to({x - 2.0, -4});
    p.show("0." + std::to_string(i), " ", " show ");
  }
  p.move_to({-2, -4});
  p.show("0.25", " ", " show ");
  p.move_to_text(139, -4, " 139 mm -4 mm moveto ");
  p.show("1.0", " ", " show ");
  draw_percent_grid_and_db_scale(p);
}

void draw_efficiency_curves(page& p, const efficiency_curves& table, graph_style style) {
  const curve_style curves[] = {
      {nullptr, 1, 0, 0, "1 0 0 setrgbcolor", 2, {}, 0, nullptr, table.with_phase, false, 28,
       0.02, 0.08, 0.97, 0.09, 0.96, "MAX Possible Efficiency with Phase error"},
      {"%start efficiency curve without phase error", 1, 0, 0, "1 0 0 setrgbcolor", 2,
       {3, 3}, 2, "[3 3] 0 setdash", table.no_phase, false, 28, 0.02, 0.08, 0.92, 0.09,
       0.91, "MAX Efficiency without phase error"},
      {"%start illumination curve", 0, 1, 0, "0 1 0 setrgbcolor", 1, {8, 7}, 2,
       "[8 7] 0 setdash", table.illum, true, 30, 0.47, 0.53, 0.87, 0.56, 0.86,
       "Illumination "},
      {"%start spillover curve", 0, 0, 1, "0 0 1 setrgbcolor", 1, {2, 2}, 2,
       "[2 2] 0 setdash", table.spill, true, 30, 0.47, 0.53, 0.83, 0.56, 0.82, "Spillover "},
      {"%start blockage curve", 1, 0.5, 0.5, "1 0.5 0.5 setrgbcolor", 1, {6, 3, 2, 3}, 4,
       "[6 3 2 3] 0 setdash", table.block, true, 30, 0.47, 0.53, 0.77, 0.56, 0.76,
       "Feed Blockage "},
  };
  for (const curve_style& curve : curves) {
    draw_curve(p, table.fd_ratio, style, curve);
    if (curve.values == table.with_phase) {
      p.font("Times-BoldItalic", 12);
      p.move_to({0.06 * FD_SCALE, 0.86 * GRAPH_HEIGHT});
      p.show("REAL WORLD at least 15% lower", "", " show");
    } else if (curve.values == table.spill) {
      p.move_to({0.47 * FD_SCALE, 0.92 * GRAPH_HEIGHT});
      p.show("AFTER LOSSES:", "", " show");
    }
    p.grestore();
  }

  p.font("Helvetica-Bold", 18);
  p.move_to_text(45, -12, " 45 mm -12 mm moveto ");
  p.show("Parabolic Dish f/D", " ", " show ");
  draw_efficiency_title(p, -10, 23, " -10 mm 23 mm moveto ");
}

void draw_efficiency_graph(page& p, const efficiency_curves& table, graph_style style) {
  draw_efficiency_frame(p);
  draw_efficiency_curves(p, table, style);
}
