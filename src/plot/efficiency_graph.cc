// Efficiency and its losses against f/D: the lower graph of a mode E page.
#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "run/analysis_record.h"

namespace {

/// f/D scale, millimetres per unit: f/D 0.25 at the left edge, 1.0 at W.
const float FD_SCALE = single(4 * GRAPH_WIDTH * (1 / 3.0));

/// One curve of the graph and its legend.
struct curve_style {
  const char* comment;     ///< comment line before it, or nullptr
  const char* color;       ///< colour command (commented out in monochrome)
  int width;               ///< line width before the S answer adds 1
  const char* dash;        ///< dash command, or nullptr
  const double* values;    ///< efficiency table it draws
  bool as_loss;            ///< draws 1 - value
  int lowest;              ///< lowest half-angle drawn (from 90 down)
  double sample_from, sample_to, sample_height;  ///< legend line, of K and H
  double label_x, label_y;                       ///< legend text, of K and H
  const char* label;       ///< legend text line
};

void write_curve(std::ostream& out, const analysis_record& record,
                 const curve_style& curve) {
  if (curve.comment) out << curve.comment << "\n";
  out << "gsave\n"
      << (record.color_plot ? "" : "% ") << curve.color << "\n"
      << record.special_plot + curve.width << " setlinewidth\n";
  if (curve.dash) out << curve.dash << "\n";
  auto point = [&](int i) {
    const double value = curve.as_loss ? 1 - curve.values[i] : curve.values[i];
    return plot_point{(record.fd_ratio[i] - 0.25) * FD_SCALE,
                      GRAPH_HEIGHT * value};
  };
  mm_moveto(out, point(90)) << "\n";
  for (int i = 90; i >= curve.lowest; --i) mm_lineto(out, point(i)) << "\n";
  out << "stroke\n";
  mm_moveto(out, {curve.sample_from * FD_SCALE,
                  curve.sample_height * GRAPH_HEIGHT})
      << "\n";
  mm_lineto(out, {curve.sample_to * FD_SCALE,
                  curve.sample_height * GRAPH_HEIGHT})
      << "\n";
  out << "stroke\n"
      << "/Times-Bold findfont\n12 scalefont\nsetfont\n";
  mm_moveto(out, {curve.label_x * FD_SCALE, curve.label_y * GRAPH_HEIGHT})
      << "\n";
  out << curve.label << "\n";
}

}  // namespace

void analysis_record::draw_efficiency_graph(const std::string& file_name) {
  std::ofstream out = open_for_append(file_name);
  write_graph_frame(out, "%start drawing efficiency graph");
  set_digits(out, 4);
  for (int i = 3; i <= 9; ++i) {
    const float x = single((i - 2.5) * 0.1 * FD_SCALE);
    mm_moveto(out, {x, 0}) << "\n";
    mm_lineto(out, {x, GRAPH_HEIGHT}) << " stroke\n";
    mm_moveto(out, {x - 2.0, -4}) << "\n";
    out << " (0." << i << ") show \n";
  }
  mm_moveto(out, {-2, -4}) << "\n";
  out << " (0.25) show \n"
      << " 139 mm -4 mm moveto \n"
      << " (1.0) show \n";
  write_percent_grid_and_db_scale(out);

  const curve_style curves[] = {
      {nullptr, "1 0 0 setrgbcolor", 2, nullptr, eff_with_phase, false, 28,
       0.02, 0.08, 0.97, 0.09, 0.96,
       "(MAX Possible Efficiency with Phase error) show"},
      {"%start efficiency curve without phase error", "1 0 0 setrgbcolor", 2,
       "[3 3] 0 setdash", eff_no_phase, false, 28, 0.02, 0.08, 0.92, 0.09,
       0.91, "(MAX Efficiency without phase error) show"},
      {"%start illumination curve", "0 1 0 setrgbcolor", 1, "[8 7] 0 setdash",
       eff_illum, true, 30, 0.47, 0.53, 0.87, 0.56, 0.86,
       "(Illumination ) show"},
      {"%start spillover curve", "0 0 1 setrgbcolor", 1, "[2 2] 0 setdash",
       eff_spill, true, 30, 0.47, 0.53, 0.83, 0.56, 0.82, "(Spillover ) show"},
      {"%start blockage curve", "1 0.5 0.5 setrgbcolor", 1,
       "[6 3 2 3] 0 setdash", eff_block, true, 30, 0.47, 0.53, 0.77, 0.56,
       0.76, "(Feed Blockage ) show"},
  };
  for (const curve_style& curve : curves) {
    write_curve(out, *this, curve);
    if (curve.values == eff_with_phase) {
      out << "/Times-BoldItalic findfont\n12 scalefont\nsetfont\n";
      mm_moveto(out, {0.06 * FD_SCALE, 0.86 * GRAPH_HEIGHT}) << "\n";
      out << "(REAL WORLD at least 15% lower) show\n";
    } else if (curve.values == eff_spill) {
      mm_moveto(out, {0.47 * FD_SCALE, 0.92 * GRAPH_HEIGHT}) << "\n";
      out << "(AFTER LOSSES:) show\n";
    }
    out << "grestore\n";
  }

  out << "/Helvetica-Bold findfont\n18 scalefont\nsetfont\n"
      << " 45 mm -12 mm moveto \n"
      << " (Parabolic Dish f/D) show \n";
  write_efficiency_title(out, " -10 mm 23 mm moveto ");
  close_page(out, page_error);
}
