#include "plot/eps_page.h"

#include <cmath>

#include "output/number_text.h"
#include "plot/eps_primitives.h"

std::string postscript_string(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

void eps_page::finish() {
  if (text_.empty()) return;
  out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.clear();
}

void eps_page::coordinate(double value) {
  char number[NUMBER_TEXT_SIZE];
  const double v = limited(value);
  if (!std::isfinite(v)) {
    text_ += '0';
    return;
  }
  text_.append(number, general_text(number, v, digits_));
}

void eps_page::point(plot_point p) {
  coordinate(p.x);
  text_ += " mm ";
  coordinate(p.y);
  text_ += " mm ";
}

void eps_page::begin_document(const std::string& title) {
  text_ += "%!PS-Adobe-3.0 EPSF-3.0\n"
           "%! PostScript \n"
           "%%BoundingBox: 30 50 580 720\n"
           "%%Title: (";
  text_ += postscript_string(title);
  text_ += ") \n"
           "%%Creator: FOCALFIT\n"
           "%%DocumentNeededResources: font Times-Bold Helvetica-Bold Symbol\n"
           "%%+ font Times-BoldItalic\n"
           "%%EndComments\n"
           "save\n"
           "/mm { 2.834646 mul } def\n"
           "/in { 72 mul } def\n";
}

void eps_page::end_document() {
  text_ += "restore\n"
           "showpage\n"
           "%%EOF\n";
}

void eps_page::digits(int n) { digits_ = n < 1 ? 1 : (n > 17 ? 17 : n); }

void eps_page::comment(const char* text) {
  text_ += text;
  text_ += '\n';
}

void eps_page::gsave() { text_ += "gsave\n"; }

void eps_page::grestore() { text_ += "grestore\n"; }

void eps_page::translate(double x, double y) {
  point({x, y});
  text_ += "translate\n";
}

void eps_page::rotate(int degrees) { text_ += std::to_string(degrees) + " rotate\n"; }

void eps_page::line_width(int points) { text_ += std::to_string(points) + " setlinewidth\n"; }

void eps_page::color(double, double, double, bool, const char* eps) { comment(eps); }

void eps_page::dash(const int*, int, bool, const char* eps) { comment(eps); }

void eps_page::move_to(plot_point p) {
  point(p);
  text_ += "moveto\n";
}

void eps_page::line_to(plot_point p, bool stroke_now) {
  point(p);
  text_ += stroke_now ? "lineto stroke\n" : "lineto\n";
}

void eps_page::move_to_text(double, double, const char* eps) { comment(eps); }

void eps_page::stroke() { text_ += "stroke\n"; }

void eps_page::circle(float radius) {
  text_ += "newpath\n 0 mm  0 mm ";
  coordinate(radius);
  text_ += " mm 0 360 arc \nstroke\n";
}

void eps_page::font(const char* name, int size) {
  text_ += '/';
  text_ += name;
  text_ += " findfont\n" + std::to_string(size) + " scalefont\nsetfont\n";
}

void eps_page::show(const std::string& text, const char* before, const char* after,
                    const std::string* eps_text) {
  text_ += before;
  text_ += '(';
  text_ += eps_text ? *eps_text : text;
  text_ += ')';
  text_ += after;
  text_ += '\n';
}

void eps_page::show_lambda(int size) {
  text_ += "/Symbol findfont " + std::to_string(size) + " scalefont setfont ( l) show \n";
}

void eps_page::show_centered(const std::string&, const std::string&, double y_inches,
                             const std::string& eps_measured, const std::string& eps_text) {
  text_ += " (" + eps_measured + ") stringwidth pop\n 2 div neg 306 add ";
  coordinate(y_inches);
  text_ += " in moveto\n (" + eps_text + ") show \n";
}
