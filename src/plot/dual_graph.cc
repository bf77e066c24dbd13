/*
 * Draws the page of a dual-reflector dish: a centred title, the efficiency graph, and below it a
 * section through the axis. The section is worked out in the dish's own unit, with the main dish's
 * vertex at the origin, and one scale for both directions turns it into millimetres. sub_point
 * gives the sub's place for a feed angle; the extent of the drawing, the sub's curve and the edge
 * rays all come from it, so they agree with each other.
 */
#include "plot/dual_graph.h"

#include <algorithm>
#include <cmath>

#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "plot/graphs.h"
#include "plot/offset_graph.h"

namespace {

constexpr double LEFT = 35, WIDTH = 150, DEG = 3.14159265358979323846 / 180;

/// The sub's point on the ray from the feed at `theta` degrees (negative:
/// the other side): t = (a^2 - c^2) / (a - c cos theta) along it.
void sub_point(const dual_drawing& d, double theta, double& x, double& z) {
  // For a Cassegrain c exceeds a, and both parts of the fraction are negative: a = 1 and c = 2
  // give t = 3 on the axis, 1 short of the main focus. The angle must then stay below the one
  // whose cosine is a / c, here 60 degrees, where the divisor reaches 0. For the other kind a
  // exceeds c, and x is mirrored.
  const double c = d.focal_distance / 2, a = d.semi_axis;
  const double t = (a * a - c * c) / (a - c * std::cos(theta * DEG));
  const double side = d.cassegrain ? 1 : -1;
  x = side * t * std::sin(theta * DEG);
  z = d.focal - d.focal_distance + t * std::cos(theta * DEG);
}

void draw_geometry(page& p, const dual_drawing& d) {
  static const int dash[] = {4, 3};
  const double r = d.diameter / 2, f = d.focal;
  double top = std::max(f, r * r / (4 * f));
  for (const double theta : {0.0, d.feed_angle}) {
    double x, z;
    sub_point(d, theta, x, z);
    top = std::max(top, z);
  }
  top *= 1.08;
  // The feed may lie behind the vertex, at a negative z, and the drawing must reach down to it.
  const double bottom = std::min(0.0, f - d.focal_distance) - 0.05 * top;
  // The tighter of the two limits wins: the dish spans at most 2 / 2.2 of the width, and the
  // height is at most 112 mm, which from 20 mm up ends at 132, below the line of figures at 142.
  const double scale = std::min(WIDTH / (2.2 * r), 112 / (top - bottom));
  auto at = [&](double gx, double gz) {
    return plot_point{WIDTH / 2 + gx * scale, (gz - bottom) * scale};
  };
  p.gsave();
  p.translate(LEFT, 20);
  p.comment("%start dual geometry");
  p.digits(5);
  // The main dish, thick.
  p.line_width(3);
  for (int i = 0; i <= 100; ++i) {
    const double gx = -r + 2 * r * i / 100;
    const plot_point q = at(gx, gx * gx / (4 * f));
    if (i == 0) p.move_to(q); else p.line_to(q);
  }
  p.stroke();
  // The sub, thick, by the feed's rays across its rim.
  for (int i = 0; i <= 100; ++i) {
    const double theta = -d.feed_angle + 2 * d.feed_angle * i / 100;
    double x, z;
    sub_point(d, theta, x, z);
    if (i == 0) p.move_to(at(x, z)); else p.line_to(at(x, z));
  }
  p.stroke();
  p.line_width(1);
  // The edge rays: feed to the sub's rim, on to the main dish's rim.
  for (const double side : {-1.0, 1.0}) {
    double x, z;
    sub_point(d, side * d.feed_angle, x, z);
    // In a Cassegrain the ray goes on to the rim on the same side as its sub point; in the other
    // kind it crosses the axis, so a negative x leads to the rim at +r.
    const double rim = x * (d.cassegrain ? 1 : -1) > 0 ? r : -r;
    p.gsave();
    p.color(1, 0, 0, true, "1 0 0 setrgbcolor");
    p.move_to(at(0, f - d.focal_distance));
    p.line_to(at(x, z));
    p.line_to(at(rim, r * r / (4 * f)));
    p.stroke();
    p.grestore();
  }
  // The axis, dashed; the foci.
  p.gsave();
  p.dash(dash, 2, true, "[4 3] 0 setdash");
  p.move_to(at(0, bottom));
  p.line_to(at(0, top), true);
  p.grestore();
  for (const double z : {f, f - d.focal_distance}) {
    const plot_point q = at(0, z);
    p.move_to({q.x - 1.5, q.y});
    p.line_to({q.x + 1.5, q.y}, true);
    p.move_to({q.x, q.y - 1.5});
    p.line_to({q.x, q.y + 1.5}, true);
  }
  p.font("Helvetica", 9);
  p.move_to({at(0, f).x + 2, at(0, f).y + 1});
  p.show("main focus", "", " show");
  p.move_to({at(0, f - d.focal_distance).x + 2, at(0, f - d.focal_distance).y + 1});
  p.show("feed", "", " show");
  p.grestore();
  p.font("Helvetica", 10);
  p.move_to({LEFT, 142});
  // The figures are the caller's text and may hold parentheses, so the EPS page gets an escaped
  // copy.
  const std::string figures_eps = postscript_string(d.figures);
  p.show(d.figures, "", " show", &figures_eps);
}

}  // namespace

void draw_dual_page(page& p, const std::string& title, const std::vector<double>& x,
                    const std::vector<band_series>& efficiency, const dual_drawing& dish) {
  p.font("Times-Bold", page_title_size(title, 16));
  const std::string escaped = postscript_string(title);
  p.show_centered(title, title, 9.7, escaped, escaped);
  draw_offset_graph(p, x, "Feed angle to the sub's edge, degrees", efficiency);
  draw_geometry(p, dish);
}
