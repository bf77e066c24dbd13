/*
 * Turns PostScript-like drawing calls into SVG elements appended to the string body_. Path steps
 * are transformed as they arrive and gather as text in now_.path until stroke writes them out;
 * circles and texts are written at once. gsave and grestore copy the whole drawing state, the
 * unfinished path included. text_open_ lets a show add its span inside the text element before it.
 * The constructor writes the head of the document and finish or take its end tag, so one of those
 * two is called, once and last.
 */
#include "plot/svg_page.h"
#include "output/number_text.h"
#include "pattern/grid.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double MM = 2.834646;      ///< points per millimetre, as the EPS page has it
constexpr double PAGE_HEIGHT = 792;  ///< letter page, points: y is turned round it

/// Writes `value` at `out` as printf's "%.3f" gives it (by the fast
/// conversion of the number texts), without the zeros at its end and a
/// point left alone; returns the end of the text (NUMBER_TEXT_SIZE at most).
char* put_number(char* out, double value) {
  // NaN and infinity have no form as an SVG number, so they are written as 0.
  if (!std::isfinite(value)) value = 0;
  if (std::fabs(value) > 1e7) value = value > 0 ? 1e7 : -1e7;  // far off the page
  return trimmed_fixed_text(out, value, 3);
}

void append_number(std::string& out, double value) {
  char text[NUMBER_TEXT_SIZE];
  out.append(text, static_cast<size_t>(put_number(text, value) - text));
}

/// Appends the path step `letter` to `x` `y` to `path`.
void append_step(std::string& path, char letter, double x, double y) {
  char text[2 * NUMBER_TEXT_SIZE + 2];
  text[0] = letter;
  char* end = put_number(text + 1, x);
  *end++ = ' ';
  end = put_number(end, y);
  path.append(text, static_cast<size_t>(end - text));
}

std::string number(double value) {
  std::string text;
  append_number(text, value);
  return text;
}

/// Appends a whole number.
void append_int(std::string& out, long value) {
  char text[24];
  out.append(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

/// The SVG font attributes of a PostScript font name: the same faces where
/// the viewer has them (the URW fonts that Ghostscript uses), else their
/// usual stand-ins.
std::string font_attributes(const std::string& name, int size) {
  std::string family, weight, style;
  // rfind from position 0 tests the start of the name alone. Symbol can share the Times faces, as
  // show_lambda sends its letter as Unicode and not in Symbol's own encoding.
  if (name.rfind("Times", 0) == 0 || name == "Symbol") {
    family = "'Nimbus Roman', 'Nimbus Roman No9 L', Times, 'Times New Roman', "
             "'Liberation Serif', serif";
  } else {
    family = "'Nimbus Sans', 'Nimbus Sans L', Helvetica, Arial, 'Liberation Sans', "
             "sans-serif";
  }
  if (name.find("Bold") != std::string::npos) weight = " font-weight=\"bold\"";
  if (name.find("Italic") != std::string::npos) style = " font-style=\"italic\"";
  return "font-family=\"" + family + "\" font-size=\"" + std::to_string(size) + "\"" + weight +
         style;
}

/// Length of the UTF-8 sequence that starts with `c`, 0 for a byte that
/// cannot start one.
int sequence_length(unsigned char c) {
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could start only overlong forms, and bytes above 0xF4 only code points past
  // U+10FFFF, so both give 0.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

}  // namespace

void append_xml_text(std::string& out, const std::string& text) {
  // Printable ASCII other than & < > " ' is taken as it is, in one piece.
  size_t plain = 0;
  for (; plain < text.size(); ++plain) {
    const unsigned char c = static_cast<unsigned char>(text[plain]);
    if (c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') break;
  }
  out.append(text, 0, plain);
  for (size_t i = plain; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int n = sequence_length(c);
    // A sequence cut off by the end of the text is invalid; testing this first keeps the reads
    // below inside the string.
    bool valid = n > 0 && i + n <= text.size();
    for (int k = 1; valid && k < n; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid && n == 3) {
      const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0) &&  // overlong, surrogate
              !(c == 0xEF && c1 == 0xBF &&
                static_cast<unsigned char>(text[i + 2]) >= 0xBE);  // U+FFFE, U+FFFF
    }
    if (valid && n == 4) {
      const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (!valid) {
      // Just one byte is dropped, so reading resumes at the next: 0xC3 followed by A loses 0xC3
      // and keeps A.
      ++i;
      continue;
    }
    if (n == 1) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.push_back(static_cast<char>(c));
      }
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
}

std::string xml_text(const std::string& text) {
  std::string out;
  append_xml_text(out, text);
  return out;
}

svg_page::svg_page(const std::string& title) {
  body_.reserve(1 << 17);  // a page of graphs, without growing
  // The viewBox is the EPS bounding box 30 50 580 720 turned over: its top is 792 - 720 = 72, its
  // width 580 - 30 = 550 and its height 720 - 50 = 670.
  body_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"550pt\" "
           "height=\"670pt\" viewBox=\"30 72 550 670\">\n"
           "<title>";
  append_xml_text(body_, title);
  body_ += "</title>\n"
           "<rect x=\"30\" y=\"72\" width=\"550\" height=\"670\" fill=\"white\"/>\n";
}

std::string svg_page::text() const { return body_ + DOCUMENT_END; }

const std::string& svg_page::finish() {
  body_ += DOCUMENT_END;
  return body_;
}

std::string svg_page::take() {
  body_ += DOCUMENT_END;
  return std::move(body_);
}

// Takes points, not millimetres, and gives SVG coordinates with y downward: under the identity
// matrix (100, 700) becomes (100, 92).
void svg_page::device(double x, double y, double& dx, double& dy) const {
  const matrix& m = now_.ctm;
  dx = m.a * x + m.c * y + m.e;
  dy = PAGE_HEIGHT - (m.b * x + m.d * y + m.f);
}

std::string svg_page::color_text() const {
  std::string text;
  append_color(text);
  return text;
}

void svg_page::append_color(std::string& out) const {
  // The text is remade when a component differs from the one last written; the cached -1 at the
  // start makes the first call do so. 0.85 0.45 0 gives rgb(217,115,0).
  if (now_.r != color_r_ || now_.g != color_g_ || now_.b != color_b_) {
    std::string text = "rgb(";
    append_int(text, std::lround(now_.r * 255));
    text.push_back(',');
    append_int(text, std::lround(now_.g * 255));
    text.push_back(',');
    append_int(text, std::lround(now_.b * 255));
    text.push_back(')');
    std::memcpy(color_text_, text.data(), text.size());  // at most 67 characters
    color_length_ = static_cast<unsigned char>(text.size());
    color_r_ = now_.r;
    color_g_ = now_.g;
    color_b_ = now_.b;
  }
  out.append(color_text_, color_length_);
}

void svg_page::gsave() {
  stack_.push_back(now_);
  // The next show then starts its own element under the state of that moment, not inside the last
  // one.
  text_open_ = false;
}

void svg_page::grestore() {
  if (!stack_.empty()) {
    now_ = stack_.back();
    stack_.pop_back();
  }
  text_open_ = false;
}

void svg_page::translate(double x, double y) {
  matrix& m = now_.ctm;
  // The shift goes through the matrix, so it follows the turned axes: after rotate(90),
  // translate(10, 0) adds 28.346 to f and leaves e as it was, but for rounding.
  m.e += m.a * x * MM + m.c * y * MM;
  m.f += m.b * x * MM + m.d * y * MM;
}

void svg_page::rotate(int degrees) {
  const double t = degrees * PI / 180;
  const double cs = std::cos(t), sn = std::sin(t);
  matrix& m = now_.ctm;
  // Each new entry needs two old ones, so the copy comes first. From the identity, 90 degrees
  // gives a = 0, b = 1, c = -1, d = 0: counterclockwise with y up. e and f stay, so the turn is
  // about the current origin.
  const matrix old = m;
  m.a = old.a * cs + old.c * sn;
  m.b = old.b * cs + old.d * sn;
  m.c = -old.a * sn + old.c * cs;
  m.d = -old.b * sn + old.d * cs;
}

void svg_page::line_width(int points) { now_.width = points; }

void svg_page::color(double r, double g, double b, bool on, const char*) {
  if (!on) return;
  now_.r = r;
  now_.g = g;
  now_.b = b;
}

void svg_page::dash(const int* lengths, int count, bool on, const char*) {
  // Off leaves the earlier pattern in force; on with a count of 0 empties it, and stroke then
  // writes a solid line.
  if (!on) return;
  now_.dash.assign(lengths, lengths + count);
}

void svg_page::move_to(plot_point p) {
  double dx, dy;
  device(p.x * MM, p.y * MM, dx, dy);
  now_.x = dx;
  // The point is kept already transformed, in page points with y up, so a later translate or
  // rotate does not move a text set here.
  now_.y = PAGE_HEIGHT - dy;
  now_.has_point = true;
  append_step(now_.path, 'M', dx, dy);
  text_open_ = false;
}

void svg_page::line_to(plot_point p, bool stroke_now) {
  double dx, dy;
  device(p.x * MM, p.y * MM, dx, dy);
  now_.x = dx;
  now_.y = PAGE_HEIGHT - dy;
  append_step(now_.path, now_.has_point ? 'L' : 'M', dx, dy);
  // has_point must be read before it is set below: a line with no point before it becomes an M,
  // and that alone is no line to draw.
  now_.has_line = now_.has_line || now_.has_point;
  now_.has_point = true;
  if (stroke_now) stroke();
}

void svg_page::move_to_text(double x, double y, const char*) { move_to({x, y}); }

void svg_page::clear_path() {
  now_.path.clear();
  now_.has_point = false;
  now_.has_line = false;
}

void svg_page::stroke() {
  // A path of moves alone writes nothing but is still cleared. Colour, width and dash are those at
  // the stroke, while the coordinates were fixed at their steps.
  if (now_.has_line) {
    body_ += "<path d=\"";
    body_ += now_.path;
    body_ += "\" fill=\"none\" stroke=\"";
    append_color(body_);
    body_ += "\" stroke-width=\"";
    append_int(body_, now_.width);
    body_.push_back('"');
    if (!now_.dash.empty()) {
      body_ += " stroke-dasharray=\"";
      for (size_t i = 0; i < now_.dash.size(); ++i) {
        if (i) body_.push_back(' ');
        append_int(body_, now_.dash[i]);
      }
      body_.push_back('"');
    }
    body_ += "/>\n";
  }
  clear_path();
}

void svg_page::circle(float radius) {
  double cx, cy;
  device(0, 0, cx, cy);
  // hypot(a, b) is the matrix's scale, 1 under turns and shifts, so a radius of 10 mm comes to
  // 28.346 points.
  const double r = radius * MM * std::hypot(now_.ctm.a, now_.ctm.b);
  body_ += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(r) +
           "\" fill=\"none\" stroke=\"" + color_text() + "\" stroke-width=\"" +
           std::to_string(now_.width) + "\"/>\n";
  clear_path();
}

void svg_page::font(const char* name, int size) {
  now_.font = name;
  now_.font_size = size;
}

void svg_page::add_text(const std::string& text, const std::string& font) {
  auto append_span = [&](std::string& out) {
    out += "<tspan ";
    out += font;
    out += " fill=\"";
    append_color(out);
    out += "\">";
    append_xml_text(out, text);
    out += "</tspan>";
  };
  if (text_open_) {
    // The current point has moved on past the text before: continue it.
    const size_t at = body_.size() - 8;  // before "</text>\n"
    // The lowest place is noted for draw_kept, which does not keep a piece that wrote into a text
    // begun before it.
    if (at < first_insert_) first_insert_ = at;
    std::string span;
    append_span(span);
    body_.insert(at, span);
    return;
  }
  // Text at the current point (fixed on the page when it was set), turned
  // as the current transformation turns, with the page's y turned round.
  const matrix& m = now_.ctm;
  body_ += "<text xml:space=\"preserve\" transform=\"matrix(";
  // b and c change sign because y points down in SVG: after rotate(90) the first four numbers are
  // 0 -1 1 0, and the text reads upward.
  for (const double v : {m.a, -m.b, -m.c, m.d, now_.x}) {
    append_number(body_, v);
    body_.push_back(' ');
  }
  append_number(body_, PAGE_HEIGHT - now_.y);
  body_ += ")\">";
  append_span(body_);
  body_ += "</text>\n";
  text_open_ = true;
}

const std::string& svg_page::font_now() {
  if (now_.font != attributes_font_ || now_.font_size != attributes_size_) {
    attributes_ = font_attributes(now_.font, now_.font_size);
    attributes_font_ = now_.font;
    attributes_size_ = now_.font_size;
  }
  return attributes_;
}

void svg_page::show(const std::string& text, const char*, const char*, const std::string*) {
  add_text(text, font_now());
}

void svg_page::show_lambda(int size) {
  // Symbol stays the current font afterwards, so later text in another face needs its own font
  // call.
  now_.font = "Symbol";
  now_.font_size = size;
  add_text(" \xCE\xBB", font_now());  // U+03BB, the wavelength sign
}

void svg_page::show_centered(const std::string&, const std::string& text, double y_inches,
                             const std::string&, const std::string&) {
  body_ += "<text xml:space=\"preserve\" x=\"306\" y=\"";
  // Places the line by the page alone, without the matrix or current point: x is half the
  // 612-point width, and 10 inches up gives y = 792 - 720 = 72, the top of the viewBox. The viewer
  // does the centring.
  append_number(body_, PAGE_HEIGHT - y_inches * 72);
  body_ += "\" text-anchor=\"middle\" ";
  body_ += font_now();
  body_ += " fill=\"";
  append_color(body_);
  body_ += "\">";
  append_xml_text(body_, text);
  body_ += "</text>\n";
  text_open_ = false;
}
