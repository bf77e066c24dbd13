/*
 * Turns drawing calls into PostScript text, gathered in one growing buffer that finish hands over
 * in a single write. Numbers pass through coordinate, which applies the digits in force, while x
 * values can be copied from a table shared between pages. begin_document has to come before the
 * drawing, since it defines the mm and in operators that coordinates use, and end_document
 * restores the state it saved.
 */
#include "plot/eps_page.h"

#include <cmath>
#include <cstring>

#include "output/number_text.h"
#include "plot/eps_primitives.h"

std::string postscript_string(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The test needs an unsigned value: where char is signed, bytes from 0x80 up would be negative
    // and count as control characters. Three octal digits are written even for small codes, so
    // that a digit after them is not read as part of the escape.
    if ((u < 0x20 && c != '\t') || u == 0x7f) {
      // A line end would end a comment line and make the rest code.
      const char octal[] = {'\\', static_cast<char>('0' + (u >> 6)),
                            static_cast<char>('0' + ((u >> 3) & 7)),
                            static_cast<char>('0' + (u & 7))};
      escaped.append(octal, sizeof octal);
      continue;
    }
    if (c == '\\' || c == '(' || c == ')') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

char* eps_page::grow(size_t n) {
  size_t capacity = capacity_ == 0 ? 1 << 14 : capacity_;
  while (capacity < size_ + n) capacity *= 2;
  // The text moves to a new buffer, so pointers that room gave out earlier no longer hold. size_
  // is left for the caller to advance.
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (size_ > 0) std::memcpy(bigger.get(), text_.get(), size_);
  text_ = std::move(bigger);
  capacity_ = capacity;
  return text_.get() + size_;
}

void eps_page::finish() {
  if (size_ == 0) return;
  if (sink_ != nullptr) {
    sink_->write(text_.get(), size_);
  } else {
    stream_->write(text_.get(), static_cast<std::streamsize>(size_));
  }
  // The buffer itself is kept, and a second call writes only what was appended since.
  size_ = 0;
}

void eps_page::coordinate(double value) {
  const double v = limited(value);
  // An infinity or NaN has no PostScript number, and its name would be read as an unknown
  // operator.
  if (!std::isfinite(v)) {
    append("0");
    return;
  }
  char* start = room(NUMBER_TEXT_SIZE);
  size_ += static_cast<size_t>(general_text(start, v, digits_) - start);
}

void eps_page::x_coordinate(double x) {
  using slot_type = x_text_table::slot;
  if (!x_texts_->slots_) {
    // The empty parentheses zero the slots. digits_ is at least 1, so a slot with digits 0 never
    // matches.
    x_texts_->slots_.reset(new slot_type[size_t{1} << x_text_table::BITS]());
  }
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  slot_type& slot =
      x_texts_->slots_[(bits * 0x9E3779B97F4A7C15u) >> (64 - x_text_table::BITS)];
  if (slot.digits == digits_ && slot.bits == bits) {
    // All 12 bytes are copied, a size known in advance, but size_ grows only by the text's length;
    // the next append overwrites the rest.
    std::memcpy(room(sizeof slot.text), slot.text, sizeof slot.text);
    size_ += slot.length;
    return;
  }
  // An offset is kept, not a pointer, because coordinate may move the buffer.
  const size_t start = size_;
  coordinate(x);
  const size_t length = size_ - start;
  // A longer text is written but not kept, and the slot's earlier entry stays.
  if (length <= sizeof slot.text) {
    slot.bits = bits;
    std::memcpy(slot.text, text_.get() + start, length);
    slot.length = static_cast<std::uint8_t>(length);
    slot.digits = static_cast<std::uint8_t>(digits_);
  }
}

void eps_page::point(plot_point p) {
  if (x_texts_) {
    x_coordinate(p.x);
  } else {
    coordinate(p.x);
  }
  append(" mm ");
  coordinate(p.y);
  append(" mm ");
}

void eps_page::begin_document(const std::string& title) {
  append("%!PS-Adobe-3.0 EPSF-3.0\n"
         "%! PostScript \n"
         "%%BoundingBox: 30 50 580 720\n"
         "%%Title: (");
  append(postscript_string(title));
  append(") \n"
         "%%Creator: FOCALFIT\n"
         "%%DocumentNeededResources: font Times-Bold Helvetica-Bold Symbol\n"
         "%%+ font Times-BoldItalic\n"
         "%%EndComments\n"
         "save\n"
         "/mm { 2.834646 mul } def\n"
         "/in { 72 mul } def\n");
}

void eps_page::end_document() {
  append("restore\n"
         "showpage\n"
         "%%EOF\n");
}

void eps_page::digits(int n) { digits_ = n < 1 ? 1 : (n > 17 ? 17 : n); }

void eps_page::comment(const char* text) {
  append(text, std::strlen(text));
  append("\n");
}

void eps_page::gsave() { append("gsave\n"); }

void eps_page::grestore() { append("grestore\n"); }

void eps_page::translate(double x, double y) {
  point({x, y});
  append("translate\n");
}

void eps_page::rotate(int degrees) {
  append(std::to_string(degrees));
  append(" rotate\n");
}

void eps_page::line_width(int points) {
  append(std::to_string(points));
  append(" setlinewidth\n");
}

// The numbers and the switch are ignored: the caller has already put a percent sign before a
// command that is not to take effect.
void eps_page::color(double, double, double, bool, const char* eps) { comment(eps); }

void eps_page::dash(const int*, int, bool, const char* eps) { comment(eps); }

void eps_page::move_to(plot_point p) {
  point(p);
  append("moveto\n");
}

void eps_page::line_to(plot_point p, bool stroke_now) {
  point(p);
  if (stroke_now) {
    append("lineto stroke\n");
  } else {
    append("lineto\n");
  }
}

void eps_page::move_to_text(double, double, const char* eps) { comment(eps); }

void eps_page::stroke() { append("stroke\n"); }

// The centre is the current origin, so the caller translates there first; newpath drops any path
// not yet stroked.
void eps_page::circle(float radius) {
  append("newpath\n 0 mm  0 mm ");
  coordinate(radius);
  append(" mm 0 360 arc \nstroke\n");
}

void eps_page::font(const char* name, int size) {
  append("/");
  append(name, std::strlen(name));
  append(" findfont\n");
  append(std::to_string(size));
  append(" scalefont\nsetfont\n");
}

// Without eps_text the text goes between the parentheses unescaped, so text that may hold a
// backslash or a parenthesis needs an escaped copy.
void eps_page::show(const std::string& text, const char* before, const char* after,
                    const std::string* eps_text) {
  append(before, std::strlen(before));
  append("(");
  append(eps_text ? *eps_text : text);
  append(")");
  append(after, std::strlen(after));
  append("\n");
}

void eps_page::show_lambda(int size) {
  append("/Symbol findfont ");
  append(std::to_string(size));
  append(" scalefont setfont ( l) show \n");
}

void eps_page::show_centered(const std::string&, const std::string&, double y_inches,
                             const std::string& eps_measured, const std::string& eps_text) {
  // The start is 306 points, the middle of a page 612 wide, less half the measured width: a width
  // of 200 starts at 206. The font must be set before, as stringwidth uses the one in force.
  append(" (");
  append(eps_measured);
  append(") stringwidth pop\n 2 div neg 306 add ");
  coordinate(y_inches);
  append(" in moveto\n (");
  append(eps_text);
  append(") show \n");
}
