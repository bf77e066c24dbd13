// The drawing operations of a page of graphs, between the graphs and the
// file: the EPS writer and the SVG writer implement them.
#ifndef PARABEFF_PLOT_PAGE_H_
#define PARABEFF_PLOT_PAGE_H_

#include <string>

/// A drawing position, millimetres of the current user space.
struct plot_point {
  double x;
  double y;
};

/// A PostScript-like page: a current transformation (translations and
/// rotations, nested by gsave and grestore), a current path of straight
/// lines, a current point, a line width, a colour, a dash and a font.
/// Lengths are in millimetres unless a name says otherwise. The texts given
/// for the EPS writer are its lines exactly as written; the SVG writer draws
/// from the other arguments.
class page {
 public:
  virtual ~page() = default;

  /// Significant digits of the coordinates written from now on (EPS: its
  /// general notation; a page starts with 6).
  virtual void digits(int n) = 0;
  /// A comment line, such as "%start polar plots" (not drawn).
  virtual void comment(const char* text) = 0;
  virtual void gsave() = 0;
  virtual void grestore() = 0;
  virtual void translate(double x, double y) = 0;
  /// Turns the user space counterclockwise by `degrees`.
  virtual void rotate(int degrees) = 0;
  /// Line width in points.
  virtual void line_width(int points) = 0;
  /// Sets the colour when `on`; otherwise the colour stays (the EPS line is
  /// a comment). `eps` is the line as the EPS page has it.
  virtual void color(double r, double g, double b, bool on, const char* eps) = 0;
  /// Sets the dash (`on`/`off` lengths in points, `count` of them, 0 for a
  /// solid line) when `on`; `eps` is the line as the EPS page has it.
  virtual void dash(const int* lengths, int count, bool on, const char* eps) = 0;
  /// Starts a new subpath at `p` (EPS: "x mm y mm moveto").
  virtual void move_to(plot_point p) = 0;
  /// A straight line to `p`, stroked at once when `stroke_now` ("x mm y mm
  /// lineto stroke" on one line).
  virtual void line_to(plot_point p, bool stroke_now = false) = 0;
  /// A move written as a fixed EPS line (" 45 mm -12 mm moveto "), at
  /// (`x`, `y`) millimetres.
  virtual void move_to_text(double x, double y, const char* eps) = 0;
  /// Draws the current path with the width, colour and dash in force.
  virtual void stroke() = 0;
  /// A full circle of `radius` round the origin, stroked (EPS: newpath, arc,
  /// stroke).
  virtual void circle(float radius) = 0;
  /// Sets `name` (a PostScript font name) at `size` points.
  virtual void font(const char* name, int size) = 0;
  /// Shows `text` at the current point, which moves on past it. The EPS
  /// line is `before` + "(" + text + ")" + `after`, `text` escaped for
  /// PostScript by the caller where it needs it (`eps_text`, if given).
  virtual void show(const std::string& text, const char* before, const char* after,
                    const std::string* eps_text = nullptr) = 0;
  /// Shows the wavelength sign, a lambda from the Symbol font at `size`
  /// points, after a blank (EPS: one line that also leaves Symbol set).
  virtual void show_lambda(int size) = 0;
  /// Shows `text` centred on x = 306 points at `y_inches`, centred by the
  /// width of `measured` (EPS: stringwidth).
  virtual void show_centered(const std::string& measured, const std::string& text,
                             double y_inches, const std::string& eps_measured,
                             const std::string& eps_text) = 0;
};

#endif  // PARABEFF_PLOT_PAGE_H_
