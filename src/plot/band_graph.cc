#include "plot/band_graph.h"

#include <algorithm>
#include <cmath>

#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "plot/graph_frame.h"
#include "plot/graphs.h"

namespace {

constexpr double WIDTH = 150;   ///< each frame's width, millimetres
constexpr double HEIGHT = 62;   ///< and height
constexpr double LEFT = 35;

/// One frame of the page, the values mapped into it.
struct axes {
  double x_lo, x_hi, y_lo, y_hi;
  double x(double v) const { return x_hi > x_lo ? (v - x_lo) / (x_hi - x_lo) * WIDTH : WIDTH / 2; }
  double y(double v) const {
    return std::min(std::max((v - y_lo) / (y_hi - y_lo), 0.0), 1.0) * HEIGHT;
  }
};

/// The frame at `bottom` millimetres with its grid, its y ticks every
/// `y_step`, its x ticks at the frequencies' round steps, and its label.
void draw_axes(page& p, double bottom, const axes& a, double y_step, const std::string& label) {
  draw_frame(p, LEFT, bottom, "%start band graph", WIDTH, HEIGHT);
  p.digits(5);
  for (double v = a.y_lo; v <= a.y_hi + 1e-9; v += y_step) {
    const double y = a.y(v);
    if (v > a.y_lo && v < a.y_hi - 1e-9) {
      p.move_to({0, y});
      p.line_to({WIDTH, y}, true);
    }
    p.move_to({-12, y - 1.2});
    p.show(general_text(v, 4), "", " show");
  }
  const double span = a.x_hi - a.x_lo;
  if (span > 0) {
    const double step = round_step(span, 5);
    for (double v = std::ceil(a.x_lo / step) * step; v <= a.x_hi + 1e-9 * span; v += step) {
      p.move_to({a.x(v), 0});
      p.line_to({a.x(v), HEIGHT}, true);
      p.move_to({a.x(v) - 5, -5});
      p.show(general_text(v, 8), "", " show");
    }
  } else {
    p.move_to({WIDTH / 2 - 5, -5});
    p.show(general_text(a.x_lo, 8), "", " show");
  }
  p.grestore();  // the frame's second gsave
  p.font("Helvetica-Bold", 11);
  p.gsave();
  p.move_to({-20, 4});
  p.rotate(90);
  p.show(label, "", " show");
  p.grestore();
}

/// A curve with a cross at each of its points, and its legend (`row` from
/// the frame's top).
void draw_series(page& p, const axes& a, const std::vector<double>& mhz, const band_series& s,
                 int row) {
  static const int dash[] = {4, 3};
  p.gsave();
  p.line_width(1);
  p.color(s.r, s.g, s.b, true, s.eps_color.c_str());
  p.dash(dash, s.dashed ? 2 : 0, true, s.dashed ? "[4 3] 0 setdash" : "[] 0 setdash");
  bool drawing = false;
  for (size_t i = 0; i < mhz.size() && i < s.values.size(); ++i) {
    if (!std::isfinite(s.values[i])) {
      drawing = false;
      continue;
    }
    const plot_point point{a.x(mhz[i]), a.y(s.values[i])};
    if (drawing) {
      p.line_to(point);
    } else {
      p.move_to(point);
      drawing = true;
    }
  }
  p.stroke();
  p.dash(dash, 0, true, "[] 0 setdash");
  for (size_t i = 0; i < mhz.size() && i < s.values.size(); ++i) {
    if (!std::isfinite(s.values[i])) continue;
    const double x = a.x(mhz[i]), y = a.y(s.values[i]);
    if (s.square_marks) {
      // A square round the point: the curve told apart by its marks too.
      p.move_to({x - 1.3, y - 1.3});
      p.line_to({x + 1.3, y - 1.3});
      p.line_to({x + 1.3, y + 1.3});
      p.line_to({x - 1.3, y + 1.3});
      p.line_to({x - 1.3, y - 1.3});
      p.stroke();
      continue;
    }
    p.move_to({x - 1, y - 1});
    p.line_to({x + 1, y + 1}, true);
    p.move_to({x - 1, y + 1});
    p.line_to({x + 1, y - 1}, true);
  }
  const double y = HEIGHT - 5 - 4.5 * row;
  p.dash(dash, s.dashed ? 2 : 0, true, s.dashed ? "[4 3] 0 setdash" : "[] 0 setdash");
  p.move_to({WIDTH - 72, y + 1});
  p.line_to({WIDTH - 62, y + 1}, true);
  p.grestore();
  p.font("Helvetica", 8);
  p.move_to({WIDTH - 60, y});
  p.show(s.legend, "", " show");
}

/// The range of the finite values of `series`, `fallback` when there are none.
std::pair<double, double> range_of(const std::vector<band_series>& series, double fallback) {
  double lo = 1e300, hi = -1e300;
  for (const band_series& s : series) {
    for (double v : s.values) {
      if (!std::isfinite(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (lo > hi) return {fallback, fallback};
  return {lo, hi};
}

}  // namespace

void draw_band_page(page& p, const std::string& title, const std::vector<double>& mhz,
                    const std::vector<band_series>& efficiency,
                    const std::vector<band_series>& gain, const std::vector<double>& vswr,
                    const band_page_words& words) {
  p.font("Times-Bold", page_title_size(title, 16));
  const std::string escaped = postscript_string(title);
  p.show_centered(title, title, 9.7, escaped, escaped);
  const double x_lo = mhz.empty() ? 0 : mhz.front(), x_hi = mhz.empty() ? 1 : mhz.back();
  // Three frames between the title and the page's foot, the lowest high
  // enough for its ticks and the frequency's title under it.
  const double tops[3] = {176, 104, 32};
  {
    const std::pair<double, double> r = range_of(efficiency, 50);
    double lo, hi, step;
    round_range(r.first, r.second, 0.5, words.first_low, words.first_high, 5, lo, hi, step);
    const axes a{x_lo, x_hi, lo, hi};
    draw_axes(p, tops[0], a, step, words.first);
    for (size_t i = 0; i < efficiency.size(); ++i) draw_series(p, a, mhz, efficiency[i], static_cast<int>(i));
    p.grestore();
  }
  {
    const std::pair<double, double> r = range_of(gain, 0);
    double lo, hi, step;
    round_range(r.first, r.second, 0.2, -1e9, 1e9, 5, lo, hi, step);
    const axes a{x_lo, x_hi, lo, hi};
    draw_axes(p, tops[1], a, step, words.second);
    for (size_t i = 0; i < gain.size(); ++i) draw_series(p, a, mhz, gain[i], static_cast<int>(i));
    if (vswr.empty()) {  // the lowest graph: the frequency's label under it
      p.font("Helvetica-Bold", 11);
      p.move_to({WIDTH / 2 - 15, -12});
      p.show(words.across, "", " show");
    }
    p.grestore();
  }
  if (!vswr.empty()) {
    band_series s;
    s.values = vswr;
    s.eps_color = "0 0 0 setrgbcolor";
    s.legend = "VSWR";
    const std::pair<double, double> r = range_of({s}, 2);
    const double top = std::max(2.0, std::ceil(std::min(r.second, 20.0) + 1e-9));
    const double step = round_step(top - 1, 5);
    const axes a{x_lo, x_hi, 1, 1 + step * std::ceil((top - 1) / step - 1e-9)};
    draw_axes(p, tops[2], a, step, "VSWR");
    draw_series(p, a, mhz, s, 0);
    p.font("Helvetica-Bold", 11);
    p.move_to({WIDTH / 2 - 15, -12});
    p.show(words.across, "", " show");
    p.grestore();
  }
}
