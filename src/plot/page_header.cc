// The title and the parameter line at the top of a page.
#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "plot/graphs.h"

void draw_page_header(page& p, const std::string& title, double dish_diameter,
                      double feed_diameter) {
  p.font("Times-Bold", 18);
  const std::string escaped = postscript_string(title);
  p.show_centered(title, title, 9.7, escaped, escaped);
  p.comment("% spare lines for editing a lambda into title");
  p.comment("%/Symbol findfont 18 scalefont setfont (l) show ");
  p.comment("%/Times-Bold findfont 18 scalefont setfont ");
  p.show_centered("Figure 18", "", 9.3, "Figure 18", "");
  p.comment(" %(Figure X) show ");
  p.font("Times-Bold", 12);
  p.move_to_text(0.95 * 25.4, 6.5 * 25.4, "  0.95 in 6.5 in  moveto ");
  p.show("Dish diameter = " + general_text(dish_diameter, 3), " ", " show");
  p.show_lambda(12);
  p.font("Times-Bold", 12);
  p.move_to_text(2.6 * 25.4, 6.5 * 25.4, "  2.6 in 6.5 in  moveto ");
  p.show("Feed diameter = " + general_text(feed_diameter, 3), " ", " show");
  p.show_lambda(12);
}
