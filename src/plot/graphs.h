// The graphs of a page, drawn onto a page from plain values.
#ifndef PARABEFF_PLOT_GRAPHS_H_
#define PARABEFF_PLOT_GRAPHS_H_

#include <string>

#include "pattern/grid.h"
#include "plot/page.h"

/// The colour answer of a page: colour on or off, curves one point wider.
struct graph_style {
  bool color = false;    ///< curves in colour
  bool special = false;  ///< curves one point wider (the S answer)
};

/// The size in points, `largest` or less, at which `title` in Times-Bold
/// fits the page's width (a character outside the table counted as the
/// widest).
int page_title_size(const std::string& title, int largest);

/// The title line and the parameter line (dish and feed diameters,
/// `digits` significant digits: parabeff's pages three) at the top of the
/// page. `title` as typed (carriage returns and form feeds are dropped by
/// the caller), in Times-Bold at 18 points, or at the largest size below at
/// which it fits the page's width.
void draw_page_header(page& p, const std::string& title, double dish_diameter,
                      double feed_diameter, int digits = 3);

/// The polar plot of both planes' power on a dB scale, upper left.
void draw_pattern_plot(page& p, const grid& e_power, const grid& h_power, graph_style style);

/// The phase error of both planes, 0 to 90 degrees, upper right: the frame,
/// then the curves.
void draw_phase_plot(page& p, const grid& e_phase_error, const grid& h_phase_error,
                     graph_style style);
/// The phase graph's frame, grid and labels: the same on every page. Leaves
/// the page's digits at 4.
void draw_phase_frame(page& p);
/// The phase graph's two curves and their legends, after its frame.
void draw_phase_curves(page& p, const grid& e_phase_error, const grid& h_phase_error,
                       graph_style style);

/// "(specified)" or "(estimated)" (mode 'E' or 'P') and the "Phase Center ="
/// label for `shift`.
void draw_phase_center_label(page& p, double shift, char plot_mode);

/// What the efficiency graph draws, by half-angle (28..90 are used).
struct efficiency_curves {
  const double* fd_ratio;
  const double* with_phase;
  const double* no_phase;
  const double* illum;
  const double* spill;
  const double* block;
};

/// Efficiency and its losses against f/D (mode E), the lower graph: the
/// frame, then the curves.
void draw_efficiency_graph(page& p, const efficiency_curves& curves, graph_style style);
/// The efficiency graph's frame, f/D grid and percent grid with their
/// labels: the same on every page. Leaves the page's digits at 4.
void draw_efficiency_frame(page& p);
/// The efficiency graph's five curves, their legends and its titles, after
/// its frame.
void draw_efficiency_curves(page& p, const efficiency_curves& curves, graph_style style);

/// Efficiency against the axial displacement of the feed (mode P), the
/// lower graph: step s at `sweep_shift[s]` with `efficiency[s]`, s = 0..100,
/// for the largest shift `max_shift` (at least 1) and the dish's `fd_ratio`.
void draw_displacement_graph(page& p, const double* sweep_shift, const double* efficiency,
                             double fd_ratio, int max_shift, graph_style style);

#endif  // PARABEFF_PLOT_GRAPHS_H_
