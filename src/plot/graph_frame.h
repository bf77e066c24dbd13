// The frame, percent grid and dB scale shared by the two lower graphs.
#ifndef PARABEFF_PLOT_GRAPH_FRAME_H_
#define PARABEFF_PLOT_GRAPH_FRAME_H_

#include "plot/page.h"

constexpr float GRAPH_WIDTH = 140;   ///< W: frame width, millimetres
constexpr float GRAPH_HEIGHT = 125;  ///< H: frame height (0 to 100 %)

/// The five point lines of a `width` by `height` rectangle from the origin:
/// a move to (0, 0) and lines round to (0, 0) again.
void draw_rectangle(page& p, double width, double height);

/// The frame block: "gsave", the translation to the graph origin, the
/// `comment` line, a second "gsave", the 2-point frame and the 10-point font.
/// The frame corners go out with the 6 digits of a fresh page; the caller
/// sets 4 afterwards. Leaves two "gsave" open.
void draw_graph_frame(page& p, const char* comment);

/// The percent grid (10 to 90 %) and the dB ticks (1 to 8 dB) right of the
/// frame, then the "grestore" that closes the frame's second "gsave".
void draw_percent_grid_and_db_scale(page& p);

/// The rotated title "Parabolic Dish Efficiency %", moved to by the fixed
/// line `move` at (`x`, `y`), then the final "grestore" that undoes the
/// translation of the frame block.
void draw_efficiency_title(page& p, double x, double y, const char* move);

#endif  // PARABEFF_PLOT_GRAPH_FRAME_H_
