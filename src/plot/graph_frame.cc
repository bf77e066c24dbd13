#include "plot/graph_frame.h"

#include <cmath>

#include "plot/eps_primitives.h"

void write_graph_frame(std::ostream& out, const char* comment) {
  out << "gsave\n"
      << "40 mm 37 mm translate\n"
      << comment << "\n"
      << "gsave\n"
      << "2 setlinewidth\n";
  mm_rectangle(out, GRAPH_WIDTH, GRAPH_HEIGHT);
  out << "stroke\n"
      << "/Helvetica-Bold findfont\n10 scalefont\nsetfont\n"
      << "1 setlinewidth\n";
}

void write_percent_grid_and_db_scale(std::ostream& out) {
  out << "1 setlinewidth\n";
  for (int i = 1; i <= 9; ++i) {
    const float y = single(i * 0.1 * GRAPH_HEIGHT);
    mm_moveto(out, {0, y}) << "\n";
    mm_lineto(out, {GRAPH_WIDTH, y}) << " stroke\n";
    mm_moveto(out, {-6, y - 1.0}) << "\n";
    out << " (" << 10 * i << ") show \n";
  }
  out << "1 setlinewidth\n";
  for (int i = 1; i <= 8; ++i) {
    const float y = single(std::pow(10.0, -0.1 * i) * GRAPH_HEIGHT);
    mm_moveto(out, {GRAPH_WIDTH, y}) << "\n";
    mm_lineto(out, {GRAPH_WIDTH + 1.0, y}) << " stroke\n";
    mm_moveto(out, {GRAPH_WIDTH + 2.0, y - 1.0}) << "\n";
    out << " (" << i << " dB) show \n";
  }
  out << "grestore\n";
}

void write_efficiency_title(std::ostream& out, const char* moveto_line) {
  out << "gsave\n"
      << moveto_line << "\n"
      << "90 rotate\n"
      << " (Parabolic Dish Efficiency %) show \n"
      << "grestore\n"
      << "grestore\n";
}
