// The frame, percent grid and dB scale shared by the two lower graphs.
#ifndef PARABEFF_PLOT_GRAPH_FRAME_H_
#define PARABEFF_PLOT_GRAPH_FRAME_H_

#include "plot/page.h"

constexpr float GRAPH_WIDTH = 140;   ///< W: frame width, millimetres
constexpr float GRAPH_HEIGHT = 125;  ///< H: frame height (0 to 100 %)

/// The five point lines of a `width` by `height` rectangle from the origin:
/// a move to (0, 0) and lines round to (0, 0) again.
void draw_rectangle(page& p, double width, double height);

/// A frame block: "gsave", the translation to (`x`, `y`), the `comment`
/// line, a second "gsave", the 2-point `width` by `height` frame, the
/// 10-point font and a width of 1. The frame corners go out with the digits
/// in force (6 on a fresh page). Leaves two "gsave" open.
void draw_frame(page& p, double x, double y, const char* comment, double width,
                double height);

/// The frame block of the two lower graphs (W by H at 40 mm, 37 mm); the
/// caller sets 4 digits afterwards.
void draw_graph_frame(page& p, const char* comment);

/// The pen of the H-plane's curves (the polar plot and the phase plot): blue
/// in colour (its dash a comment), dashed in black and white (its colour a
/// comment).
void set_h_plane_pen(page& p, int color);

/// The percent grid (10 to 90 %) and the dB ticks (1 to 8 dB) right of the
/// frame, then the "grestore" that closes the frame's second "gsave".
void draw_percent_grid_and_db_scale(page& p);

/// The rotated title "Parabolic Dish Efficiency %", moved to by the fixed
/// line `move` at (`x`, `y`), then the final "grestore" that undoes the
/// translation of the frame block.
void draw_efficiency_title(page& p, double x, double y, const char* move);

/// A tick step for an axis spanning `span` (above 0): the smallest of 1, 2
/// or 5 times a power of ten that cuts it into at most `count` steps.
double round_step(double span, int count);

/// The range [lo, hi] of `low`..`high` with a margin of a tenth of its span
/// (at least `least_margin`), widened to whole ticks of round_step(...,
/// `count`) and kept inside `floor`..`ceiling`; its step in `step`.
void round_range(double low, double high, double least_margin, double floor, double ceiling,
                 int count, double& lo, double& hi, double& step);

#endif  // PARABEFF_PLOT_GRAPH_FRAME_H_
