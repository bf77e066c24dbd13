// Efficiency against the axial displacement of the feed: the lower graph of
// a mode P page.
#include <cmath>

#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "run/analysis_record.h"

namespace {

/// Tick step of the displacement axis, wavelengths, for the largest shift M.
float tick_step(int max_shift) {
  float step = single(std::trunc(std::sqrt(static_cast<double>(max_shift))) * 0.5);
  if (step > 1) step = single(std::trunc(static_cast<double>(step) + 1));
  return step;
}

}  // namespace

void analysis_record::draw_displacement_graph(const std::string& file_name,
                                              int max_shift) {
  const float scale = single(GRAPH_WIDTH / (2.0 * max_shift));
  const float step = tick_step(max_shift);
  std::ofstream out = open_for_append(file_name);
  write_graph_frame(out, "%start drawing graph");
  set_digits(out, 4);
  for (float t = single(-static_cast<double>(max_shift));
       t <= static_cast<float>(max_shift); t = t + step) {
    const float x = single((max_shift + static_cast<double>(t)) * scale);
    mm_moveto(out, {x, 0}) << "\n";
    mm_lineto(out, {x, GRAPH_HEIGHT}) << " stroke\n";
    mm_moveto(out, {x - 2.0, -4}) << "\n";
    set_digits(out, 2);
    out << "(" << eps_real{t} << ") show \n";
    set_digits(out, 4);
  }
  write_percent_grid_and_db_scale(out);

  out << "%start efficiency curve with axial shift error\n"
      << "gsave\n"
      << (color_plot ? "1 0 0 setrgbcolor\n" : "% 1 0 0 setrgbcolor\n")
      << special_plot + 2 << " setlinewidth\n";
  auto point = [&](int s) {
    return plot_point{(max_shift + sweep_shift[s]) * scale,
                      GRAPH_HEIGHT * eff_with_phase[s]};
  };
  mm_moveto(out, point(0)) << "\n";
  for (int s = 0; s < SWEEP_SIZE; ++s) mm_lineto(out, point(s)) << "\n";
  out << "stroke\n";
  mm_moveto(out, {0.02 * GRAPH_WIDTH, 0.95 * GRAPH_HEIGHT}) << "\n";
  mm_lineto(out, {0.08 * GRAPH_WIDTH, 0.95 * GRAPH_HEIGHT}) << "\n";
  out << "stroke\n"
      << "/Times-Bold findfont\n14 scalefont\nsetfont\n";
  mm_moveto(out, {0.1 * GRAPH_WIDTH, 0.94 * GRAPH_HEIGHT}) << "\n";
  set_digits(out, 3);
  out << "(MAX Possible Efficiency with Phase error for f/D = "
      << eps_real{fd_ratio[0]} << ") show\n";
  set_digits(out, 4);
  out << "/Times-BoldItalic findfont\n14 scalefont\nsetfont\n";
  mm_moveto(out, {0.1 * GRAPH_WIDTH, 0.84 * GRAPH_HEIGHT}) << "\n";
  out << "(REAL WORLD at least 15% lower) show\n"
      << "grestore\n"
      << "/Helvetica-Bold findfont\n18 scalefont\nsetfont\n"
      << " -8 mm -10 mm moveto \n"
      << " (Axial Displacement of Feed Aperture from Focus, in) show \n"
      << "/Symbol findfont 18 scalefont setfont ( l) show \n"
      << "/Helvetica-Bold findfont\n18 scalefont\nsetfont\n";
  write_efficiency_title(out, " -10 mm 22 mm moveto ");
  close_page(out, page_error);
}
