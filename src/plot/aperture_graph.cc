/*
 * Draws one page from top to bottom: the title, the efficiency graph, two colour maps side by side
 * and a line of figures. The page function hands the graph to draw_offset_graph and calls the map
 * routine twice on the same picture, once for level and once for phase. Each map turns its values
 * into colours with the function that also paints its scale, so map and scale agree. All positions
 * are in millimetres, and each map restores the graphics state before its labels are written.
 */
#include "plot/aperture_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "plot/graphs.h"
#include "plot/offset_graph.h"

namespace {

constexpr double MAP = 70;       ///< mm a side
constexpr double MAP_Y = 50;     ///< the maps' lower edge, mm
// With 70 mm maps these span 25 to 95 and 115 to 185, which leaves a 20 mm gap.
constexpr double LEFTS[2] = {25, 115};

/// The colour of a level: red at 0 dB through yellow and green to blue at
/// -30 dB and below.
void level_colour(double db, double& r, double& g, double& b) {
  // Levels outside 0 to -30 dB take the end colours; -7.5 dB gives t = 0.25, hence red 1, green
  // 0.5, blue 0.
  const double t = std::min(std::max(-db / 30, 0.0), 1.0);  // 0 at the peak
  r = t < 0.5 ? 1 : 2 * (1 - t);
  g = t < 0.5 ? 2 * t : 1 - (t - 0.5) * 1.2;
  b = t < 0.5 ? 0 : 2 * (t - 0.5);
}

/// The colour of a phase: round the hue circle.
void phase_colour(double degrees, double& r, double& g, double& b) {
  // Adding 360 keeps fmod's result from going negative: -90 becomes 270, so h = 4.5, halfway
  // through sector 4. -180 and 180 both give h = 3 and share a colour.
  double h = std::fmod(degrees + 360, 360) / 60;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double rising = f, falling = 1 - f;
  const double rgb[6][3] = {{1, rising, 0}, {falling, 1, 0}, {0, 1, rising},
                            {0, falling, 1}, {rising, 0, 1}, {1, 0, falling}};
  r = rgb[sector][0];
  g = rgb[sector][1];
  b = rgb[sector][2];
}

void set_colour(page& p, double r, double g, double b) {
  char eps[64];
  std::snprintf(eps, sizeof eps, "%.3f %.3f %.3f setrgbcolor", r, g, b);
  p.color(r, g, b, true, eps);
}

/// One map, each point a short thick stroke of its colour.
void draw_map(page& p, const aperture_picture& m, bool phase, double left) {
  // Thins large maps to at most 81 cells a side: size 101 gives step 2 and 51 cells.
  const int step = std::max(1, m.size / 41);
  const int cells = (m.size + step - 1) / step;
  const double cell = MAP / cells;
  p.gsave();
  // Millimetres to points, rounded up so that neighbouring rows leave no gaps.
  p.line_width(std::max(1, static_cast<int>(std::ceil(cell * 72 / 25.4))));
  p.digits(4);
  for (int row = 0; row < m.size; row += step) {
    for (int column = 0; column < m.size; column += step) {
      const size_t at = static_cast<size_t>(row) * m.size + column;
      const double value = phase ? m.phase_deg[at] : m.level_db[at];
      if (!std::isfinite(value)) continue;
      double r, g, b;
      if (phase) {
        phase_colour(value, r, g, b);
      } else {
        level_colour(value, r, g, b);
      }
      set_colour(p, r, g, b);
      // A stroke spreads evenly about its path, so y is the cell's middle while x is its left
      // edge.
      const double x = left + (column / step) * cell, y = MAP_Y + (row / step + 0.5) * cell;
      p.move_to({x, y});
      p.line_to({x + cell, y}, true);
    }
  }
  p.grestore();
  // Its frame and its scale beneath.
  p.gsave();
  p.line_width(1);
  p.move_to({left, MAP_Y});
  p.line_to({left + MAP, MAP_Y});
  p.line_to({left + MAP, MAP_Y + MAP});
  p.line_to({left, MAP_Y + MAP});
  p.line_to({left, MAP_Y});
  p.stroke();
  p.line_width(8);
  // Thirty pieces, each coloured at its middle: 12 degrees (-174 to 174) or 1 dB (-0.5 to -29.5).
  for (int k = 0; k < 30; ++k) {
    double r, g, b;
    if (phase) {
      phase_colour(-180 + 12 * k + 6, r, g, b);
    } else {
      level_colour(-k - 0.5, r, g, b);
    }
    set_colour(p, r, g, b);
    p.move_to({left + k * MAP / 30, MAP_Y - 8});
    p.line_to({left + (k + 1) * MAP / 30, MAP_Y - 8}, true);
  }
  p.grestore();
  p.font("Helvetica", 8);
  p.move_to({left, MAP_Y - 15});
  p.show(phase ? "-180" : "0 dB", "", " show");
  p.move_to({left + MAP - 8, MAP_Y - 15});
  p.show(phase ? "180" : "-30", "", " show");
  p.font("Helvetica-Bold", 11);
  p.move_to({left, MAP_Y + MAP + 4});
  p.show(phase ? "Co-polar phase, degrees" : "Co-polar amplitude", "", " show");
}

}  // namespace

void draw_aperture_page(page& p, const std::string& title, const std::vector<double>& z,
                        const std::string& z_label, const std::vector<band_series>& efficiency,
                        const aperture_picture& map, const std::string& figures) {
  p.font("Times-Bold", page_title_size(title, 16));
  const std::string escaped = postscript_string(title);
  p.show_centered(title, title, 9.7, escaped, escaped);
  draw_offset_graph(p, z, z_label, efficiency);
  // An empty picture leaves out both maps; the rest of the page is still drawn.
  if (map.size > 1 && map.level_db.size() == static_cast<size_t>(map.size) * map.size) {
    draw_map(p, map, false, LEFTS[0]);
    draw_map(p, map, true, LEFTS[1]);
  }
  p.font("Helvetica", 9);
  p.move_to({25, 25});
  const std::string figures_eps = postscript_string(figures);
  p.show(figures, "", " show", &figures_eps);
}
