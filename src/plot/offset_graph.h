// The page of an offset dish: its efficiency against the feed tilt (or the
// focal length), and its geometry drawn to scale.
#ifndef PARABEFF_PLOT_OFFSET_GRAPH_H_
#define PARABEFF_PLOT_OFFSET_GRAPH_H_

#include <string>
#include <vector>

#include "plot/band_graph.h"
#include "plot/page.h"

/// The dish as drawn: lengths in one unit, angles in degrees from the
/// parent's axis toward the dish.
struct offset_drawing {
  double focal = 0, diameter = 0, clearance = 0;
  double tilt = 0;  ///< the feed's axis
  std::string figures;  ///< D, f, c and the tilt in words, shown beside the drawing
};

/// The whole page: the title; the efficiencies (percent) against `x`
/// (`x_label`: the tilt or f); below, the parent parabola in the plane of
/// symmetry, the dish on it drawn thick, the focus, the feed's axis, and
/// the rays from the focus to the rims, all to one scale, with its figures
/// above it; the tilt (or f) ticked at round steps; all inside the page's
/// box.
void draw_offset_page(page& p, const std::string& title, const std::vector<double>& x,
                      const std::string& x_label, const std::vector<band_series>& efficiency,
                      const offset_drawing& dish);

/// The efficiencies (percent) against `x` alone, in the frame of the page
/// above (150 x 80 mm, its lower left corner at 35, 160 mm).
void draw_offset_graph(page& p, const std::vector<double>& x, const std::string& x_label,
                       const std::vector<band_series>& efficiency);

#endif  // PARABEFF_PLOT_OFFSET_GRAPH_H_
