// The page drawn as SVG 1.1.
#ifndef PARABEFF_PLOT_SVG_PAGE_H_
#define PARABEFF_PLOT_SVG_PAGE_H_

#include <algorithm>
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
  /// Ends the document and gives its whole text, without a copy; nothing
  /// is drawn on the page after.
  const std::string& finish();
  /// Ends the document and hands over its whole text; nothing is drawn on
  /// the page after.
  std::string take();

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

  class kept_piece;
  /// Appends what `draw` draws on this page: the text kept in `piece` when
  /// the page is in the state (transformation, colour, line, font, path,
  /// saved states) that it was first drawn in, else drawn, and kept when it
  /// neither continued a text from before it nor took back a state saved
  /// before it. The same drawing from the same state draws the same text.
  template <typename Draw>
  void draw_kept(kept_piece& piece, Draw draw);

 private:
  /// An affine map (a b c d e f) as in PostScript: x' = a x + c y + e.
  struct matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool operator==(const matrix& o) const {
      return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f;
    }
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
    bool operator==(const state& o) const {
      return ctm == o.ctm && r == o.r && g == o.g && b == o.b && width == o.width &&
             dash == o.dash && font == o.font && font_size == o.font_size && path == o.path &&
             has_point == o.has_point && has_line == o.has_line && x == o.x && y == o.y;
    }
  };
  void device(double x, double y, double& dx, double& dy) const;
  void add_text(const std::string& text, const std::string& font);
  /// The SVG font attributes of the current font (kept from the last call).
  const std::string& font_now();
  std::string color_text() const;
  void append_color(std::string& out) const;
  /// Ends the current path without drawing it.
  void clear_path();

  static constexpr const char* DOCUMENT_END = "</svg>\n";

  std::vector<state> stack_;
  state now_;
  std::string body_;
  bool text_open_ = false;  ///< a <text> element that a show continues
  /// The SVG font attributes of the font last shown in.
  std::string attributes_, attributes_font_;
  int attributes_size_ = 0;
  /// The text "rgb(R,G,B)" of the colour last written, and that colour.
  mutable char color_text_[72] = {};  ///< room for three whole numbers of any size
  mutable unsigned char color_length_ = 0;
  mutable double color_r_ = -1, color_g_ = -1, color_b_ = -1;
  /// The first place a show continued a text at, since draw_kept set it to
  /// npos.
  size_t first_insert_ = std::string::npos;
};

/// A piece of SVG text kept by draw_kept, with the states it starts from
/// and ends in.
class svg_page::kept_piece {
 public:
  /// Forgets the piece: it is drawn again the next time.
  void forget() { drawn_ = false; }

 private:
  friend class svg_page;
  bool drawn_ = false;
  state start_, end_;
  std::vector<state> stack_;
  std::vector<state> saved_;  ///< the states it leaves saved
  bool open_at_start_ = false, open_at_end_ = false;
  std::string text_;
};

template <typename Draw>
void svg_page::draw_kept(kept_piece& piece, Draw draw) {
  if (piece.drawn_ && text_open_ == piece.open_at_start_ && now_ == piece.start_ &&
      stack_ == piece.stack_) {
    body_ += piece.text_;
    now_ = piece.end_;
    stack_.insert(stack_.end(), piece.saved_.begin(), piece.saved_.end());
    text_open_ = piece.open_at_end_;
    return;
  }
  const bool open = text_open_;
  const state start = now_;
  const std::vector<state> stack = stack_;
  const size_t from = body_.size();
  first_insert_ = std::string::npos;
  draw(static_cast<page&>(*this));
  // Kept unless it continued a text from before it or took a saved state
  // from before it (the states it saves and leaves saved are kept too).
  if (stack_.size() >= stack.size() && std::equal(stack.begin(), stack.end(), stack_.begin()) &&
      body_.size() >= from && (first_insert_ == std::string::npos || first_insert_ >= from)) {
    piece.saved_.assign(stack_.begin() + static_cast<std::ptrdiff_t>(stack.size()), stack_.end());
    piece.drawn_ = true;
    piece.open_at_start_ = open;
    piece.start_ = start;
    piece.end_ = now_;
    piece.stack_ = stack;
    piece.open_at_end_ = text_open_;
    piece.text_ = body_.substr(from);
  }
}

/// `text` for XML character data: & < > " ' as entities, characters that
/// XML 1.0 does not allow and bytes that are not UTF-8 dropped.
std::string xml_text(const std::string& text);
/// Appends xml_text(text) to `out`.
void append_xml_text(std::string& out, const std::string& text);

#endif  // PARABEFF_PLOT_SVG_PAGE_H_
