// The page of a feed's aperture field: maps of its co-polar amplitude and
// phase over the aperture, and the efficiency against the feed's true
// position.
#ifndef PARABEFF_PLOT_APERTURE_GRAPH_H_
#define PARABEFF_PLOT_APERTURE_GRAPH_H_

#include <string>
#include <vector>

#include "plot/band_graph.h"
#include "plot/page.h"

/// A square map: `size` points a side, row by row from the bottom (y) and
/// left (x); NaN outside the aperture.
struct aperture_picture {
  int size = 0;
  std::vector<double> level_db;   ///< dB below the largest
  std::vector<double> phase_deg;  ///< -180 .. 180
};

/// The whole page: the title; the efficiencies (percent) against the
/// feed's axial position `z` (`z_label`) in the upper frame; below, the
/// amplitude map (0 to -30 dB, from red to blue) and the phase map (a
/// colour round the circle of phase), each 70 mm square with its scale,
/// and the line `figures` under them; all inside the page's box.
void draw_aperture_page(page& p, const std::string& title, const std::vector<double>& z,
                        const std::string& z_label, const std::vector<band_series>& efficiency,
                        const aperture_picture& map, const std::string& figures);

#endif  // PARABEFF_PLOT_APERTURE_GRAPH_H_
