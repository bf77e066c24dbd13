// Efficiency against the axial displacement of the feed: the lower graph of
// a mode P page.
#include <cmath>

#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "plot/graphs.h"

namespace {

/// Tick step of the displacement axis, wavelengths, for the largest shift M.
float tick_step(int max_shift) {
  // Half the whole part of the square root, and above 1 the next whole number: a shift of 1 gives
  // 0.5, 4 gives 1, and 9 gives 1.5 and so 2. The shift must be at least 1, since 0 would give a
  // step of 0 and the tick loop would not end.
  float step = single(std::trunc(std::sqrt(static_cast<double>(max_shift))) * 0.5);
  if (step > 1) step = single(std::trunc(static_cast<double>(step) + 1));
  return step;
}

}  // namespace

void draw_displacement_graph(page& p, const double* sweep_shift, const double* efficiency,
                             double fd_ratio, int max_shift, graph_style style) {
  const float scale = single(GRAPH_WIDTH / (2.0 * max_shift));
  const float step = tick_step(max_shift);
  draw_graph_frame(p, "%start drawing graph");
  p.digits(4);
  // The steps are multiples of 0.5, which a float adds exactly, so no rounding error builds up
  // from tick to tick.
  for (float t = single(-static_cast<double>(max_shift));
       t <= static_cast<float>(max_shift); t = t + step) {
    const float x = single((max_shift + static_cast<double>(t)) * scale);
    p.move_to({x, 0});
    p.line_to({x, GRAPH_HEIGHT}, true);
    p.move_to({x - 2.0, -4});
    p.show(general_text(t, 2), "", " show ");
  }
  draw_percent_grid_and_db_scale(p);

  p.comment("%start efficiency curve with axial shift error");
  p.gsave();
  // In monochrome the command is still passed, but behind a percent sign, so that it is only a
  // comment in the EPS text.
  p.color(1, 0, 0, style.color, style.color ? "1 0 0 setrgbcolor" : "% 1 0 0 setrgbcolor");
  p.line_width(style.special + 2);
  auto point = [&](int s) {
    return plot_point{(max_shift + sweep_shift[s]) * scale, GRAPH_HEIGHT * efficiency[s]};
  };
  p.move_to(point(0));
  for (int s = 0; s < SWEEP_SIZE; ++s) p.line_to(point(s));
  p.stroke();
  // The legend's sample line and words are drawn before grestore and so share the curve's colour.
  p.move_to({0.02 * GRAPH_WIDTH, 0.95 * GRAPH_HEIGHT});
  p.line_to({0.08 * GRAPH_WIDTH, 0.95 * GRAPH_HEIGHT});
  p.stroke();
  p.font("Times-Bold", 14);
  p.move_to({0.1 * GRAPH_WIDTH, 0.94 * GRAPH_HEIGHT});
  p.show("MAX Possible Efficiency with Phase error for f/D = " + general_text(fd_ratio, 3), "",
         " show");
  p.font("Times-BoldItalic", 14);
  p.move_to({0.1 * GRAPH_WIDTH, 0.84 * GRAPH_HEIGHT});
  p.show("REAL WORLD at least 15% lower", "", " show");
  p.grestore();
  p.font("Helvetica-Bold", 18);
  // The EPS page writes this string and ignores the two numbers, so both must be changed together.
  p.move_to_text(-8, -10, " -8 mm -10 mm moveto ");
  p.show("Axial Displacement of Feed Aperture from Focus, in", " ", " show ");
  p.show_lambda(18);
  // show_lambda leaves the Symbol font in force on the EPS page, so the font is set again for the
  // next title.
  p.font("Helvetica-Bold", 18);
  draw_efficiency_title(p, -10, 22, " -10 mm 22 mm moveto ");
}
