// The title and the parameter line at the top of a page.
#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "plot/graphs.h"

namespace {

/// Widths of the characters 32 to 126 of Times-Bold, in thousandths of the
/// font size (as PostScript's stringwidth gives them).
constexpr short TIMES_BOLD_WIDTH[95] = {
    250, 333, 555, 500, 500, 1000, 833, 333, 333, 333, 500, 570, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 333, 333, 570, 570, 570, 500,
    930, 722, 667, 722, 722, 667, 611, 778, 778, 389, 500, 778, 667, 944, 722, 778,
    611, 778, 722, 556, 667, 722, 722, 1000, 722, 722, 667, 333, 278, 333, 581, 500,
    333, 500, 556, 444, 556, 444, 333, 500, 556, 278, 333, 556, 278, 833, 556, 500,
    556, 556, 444, 389, 333, 556, 500, 722, 500, 500, 444, 394, 220, 394, 520};

/// Points the title may take across the page: the width of the bounding
/// box, 550 points, less a little.
constexpr double TITLE_ROOM = 540;

}  // namespace

int page_title_size(const std::string& title, int largest) {
  double width = 0;  // thousandths of the size
  for (char c : title) {
    const unsigned char u = static_cast<unsigned char>(c);
    width += u >= 32 && u <= 126 ? TIMES_BOLD_WIDTH[u - 32] : 1000;
  }
  int size = largest;
  while (size > 1 && width * size / 1000 > TITLE_ROOM) --size;
  return size;
}

void draw_page_header(page& p, const std::string& title, double dish_diameter,
                      double feed_diameter, int digits) {
  p.font("Times-Bold", page_title_size(title, 18));
  const std::string escaped = postscript_string(title);
  p.show_centered(title, title, 9.7, escaped, escaped);
  p.comment("% spare lines for editing a lambda into title");
  p.comment("%/Symbol findfont 18 scalefont setfont (l) show ");
  p.comment("%/Times-Bold findfont 18 scalefont setfont ");
  p.show_centered("Figure 18", "", 9.3, "Figure 18", "");
  p.comment(" %(Figure X) show ");
  p.font("Times-Bold", 12);
  p.move_to_text(0.95 * 25.4, 6.5 * 25.4, "  0.95 in 6.5 in  moveto ");
  p.show("Dish diameter = " + general_text(dish_diameter, digits), " ", " show");
  p.show_lambda(12);
  p.font("Times-Bold", 12);
  // A longer diameter pushes the feed's along (parabeff's pages: 2.6 in).
  if (digits <= 3) {
    p.move_to_text(2.6 * 25.4, 6.5 * 25.4, "  2.6 in 6.5 in  moveto ");
  } else {
    p.move_to_text(3.2 * 25.4, 6.5 * 25.4, "  3.2 in 6.5 in  moveto ");
  }
  p.show("Feed diameter = " + general_text(feed_diameter, digits), " ", " show");
  p.show_lambda(12);
}
