// The page drawn as Encapsulated PostScript text.
#ifndef PARABEFF_PLOT_EPS_PAGE_H_
#define PARABEFF_PLOT_EPS_PAGE_H_

#include <ostream>
#include <string>

#include "plot/page.h"

/// Writes each drawing operation as its EPS lines to `out`, which it does
/// not own. Coordinates are written in general notation with the digits in
/// force (6 for a stream opened anew), each within +-MAX_COORDINATE.
class eps_page : public page {
 public:
  explicit eps_page(std::ostream& out) : out_(out) {}

  /// The document comments, the `save` and the unit definitions, with
  /// `title` in the %%Title comment (escaped for PostScript).
  void begin_document(const std::string& title);
  /// The trailer: "restore", "showpage", "%%EOF".
  void end_document();

  void digits(int n) override;
  void comment(const char* text) override;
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
  std::ostream& out_;
};

/// `text` as the body of a PostScript string: "\", "(" and ")" get a
/// backslash.
std::string postscript_string(const std::string& text);

#endif  // PARABEFF_PLOT_EPS_PAGE_H_
