// The frame, percent grid and dB scale shared by the two lower graphs.
#ifndef PARABEFF_PLOT_GRAPH_FRAME_H_
#define PARABEFF_PLOT_GRAPH_FRAME_H_

#include <ostream>

constexpr float GRAPH_WIDTH = 140;   ///< W: frame width, millimetres
constexpr float GRAPH_HEIGHT = 125;  ///< H: frame height (0 to 100 %)

/// Writes the frame block: "gsave", the translation to the graph origin, the
/// `comment` line, a second "gsave", the 2-point frame and the 10-point font.
/// The frame corners go out with the N = 6 of a fresh opening; the caller
/// sets N = 4 afterwards. Leaves two "gsave" open.
void write_graph_frame(std::ostream& out, const char* comment);

/// Writes the percent grid (10 to 90 %) and the dB ticks (1 to 8 dB) right
/// of the frame, then the "grestore" that closes the frame's second "gsave".
void write_percent_grid_and_db_scale(std::ostream& out);

/// Writes the rotated title " (Parabolic Dish Efficiency %) show ", started
/// by `moveto_line`, then the final "grestore" that undoes the translation
/// of the frame block.
void write_efficiency_title(std::ostream& out, const char* moveto_line);

#endif  // PARABEFF_PLOT_GRAPH_FRAME_H_
