// The page of a dual-reflector dish: its efficiency against the feed's
// half-angle to the sub's edge, and its geometry drawn to scale.
#ifndef PARABEFF_PLOT_DUAL_GRAPH_H_
#define PARABEFF_PLOT_DUAL_GRAPH_H_

#include <string>
#include <vector>

#include "plot/band_graph.h"
#include "plot/page.h"

/// The dish as drawn, lengths in one unit: the main dish z = x^2 / 4F from
/// its vertex, the feed at z = F - 2c, the sub the conic of foci F1 (the
/// main focus) and F2 (the feed) and semi-axis a, out to the feed's
/// half-angle `feed_angle` (degrees).
struct dual_drawing {
  bool cassegrain = true;
  double focal = 0, diameter = 0, focal_distance = 0, semi_axis = 0, feed_angle = 0;
  std::string figures;  ///< the dish in words, shown above the drawing
};

/// The whole page: the title; the efficiencies (percent) against the feed
/// angle `x` (degrees); below, the main dish and the sub in a plane through
/// the axis, both foci, the feed, the edge rays from the feed to the sub
/// and on to the main dish's rim, to one scale; inside the page's box.
void draw_dual_page(page& p, const std::string& title, const std::vector<double>& x,
                    const std::vector<band_series>& efficiency, const dual_drawing& dish);

#endif  // PARABEFF_PLOT_DUAL_GRAPH_H_
