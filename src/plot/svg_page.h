// The page drawn as SVG 1.1.
#ifndef PARABEFF_PLOT_SVG_PAGE_H_
#define PARABEFF_PLOT_SVG_PAGE_H_

#include <string>
#include <vector>

#include "plot/page.h"

/// Keeps the page as SVG elements and gives the document with `text`. The
/// page is the EPS page's: points with the origin at the lower left of a
/// letter page, seen through a viewBox on the bounding box 30 50 580 720.
/// No scripts; texts escaped for XML, with characters that XML does not
/// allow (and bytes that are not UTF-8) dropped.
class svg_page : public page {
 public:
  explicit svg_page(const std::string& title);

  /// The whole document.
  std::string text() const;

  void digits(int) override {}
  void comment(const char*) override {}
  void gsave() override;
  void grestore() override;
  void translate(double x, double y) override;
  void rotate(int degrees) override;
  void line_width(int points) override;
  void color(double r, double g, double b, bool on, const char* eps) override;
  void dash(const int* lengths, int count, bool on, const char* eps) override;
  void move_to(plot_point p) override;
  void line_to(plot_point p, bool stroke_now = false) override;
  void move_to_text(double x, double y, const char* eps) override;
  void stroke() override;
  void circle(float radius) override;
  void font(const char* name, int size) override;
  void show(const std::string& text, const char* before, const char* after,
            const std::string* eps_text = nullptr) override;
  void show_lambda(int size) override;
  void show_centered(const std::string& measured, const std::string& text, double y_inches,
                     const std::string& eps_measured, const std::string& eps_text) override;

 private:
  /// An affine map (a b c d e f) as in PostScript: x' = a x + c y + e.
  struct matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  };
  struct state {
    matrix ctm;
    double r = 0, g = 0, b = 0;
    int width = 1;
    std::vector<int> dash;
    std::string font = "Helvetica";
    int font_size = 12;
    std::string path;        ///< the current path, in SVG coordinates
    bool has_point = false;
    bool has_line = false;   ///< the path draws a line (an L in it)
    double x = 0, y = 0;     ///< the current point, page points (y up)
  };
  void device(double x, double y, double& dx, double& dy) const;
  void add_text(const std::string& text, const std::string& font);
  std::string color_text() const;
  void append_color(std::string& out) const;

  std::string title_;
  std::vector<state> stack_;
  state now_;
  std::string body_;
  bool text_open_ = false;  ///< a <text> element that a show continues
};

/// `text` for XML character data: & < > " ' as entities, characters that
/// XML 1.0 does not allow and bytes that are not UTF-8 dropped.
std::string xml_text(const std::string& text);

#endif  // PARABEFF_PLOT_SVG_PAGE_H_
