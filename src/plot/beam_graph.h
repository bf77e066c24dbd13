// The page of the dish's beam: its cuts in dBi against the angle off the
// axis.
#ifndef PARABEFF_PLOT_BEAM_GRAPH_H_
#define PARABEFF_PLOT_BEAM_GRAPH_H_

#include <string>
#include <vector>

#include "plot/page.h"

/// The cuts to draw, dBi at each angle (degrees); a level that is not
/// finite (no field) is drawn at the graph's floor.
struct beam_curves {
  const std::vector<double>& angle;
  const std::vector<double>& e_co;
  const std::vector<double>& h_co;
  const std::vector<double>& d45_co;
  const std::vector<double>& d45_cross;
};

/// The whole page: the header (`title`, the dish and feed diameters to
/// four digits, as the summary gives them), the line `dish` that names the
/// dish (its f/D, half-angle, feed shift and gain), a frame 150 mm wide and
/// 110 mm high with the angle from 0 to the last one across and 60 dB
/// down from the peak's next ten dBi, grid lines and labelled ticks, the
/// four curves (E-plane red, H-plane blue, 45-degree plane green, its
/// cross-polar field green and dashed) and their legend; all of it inside
/// the page's box.
void draw_beam_page(page& p, const std::string& title, double dish_diameter,
                    double feed_diameter, const std::string& dish, const beam_curves& curves);

#endif  // PARABEFF_PLOT_BEAM_GRAPH_H_
