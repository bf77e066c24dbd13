#include "plot/eps_page.h"

#include "plot/eps_primitives.h"

std::string postscript_string(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

void eps_page::begin_document(const std::string& title) {
  out_ << "%!PS-Adobe-3.0 EPSF-3.0\n"
       << "%! PostScript \n"
       << "%%BoundingBox: 30 50 580 720\n"
       << "%%Title: (" << postscript_string(title) << ") \n"
       << "%%Creator: FOCALFIT\n"
       << "%%DocumentNeededResources: font Times-Bold Helvetica-Bold Symbol\n"
       << "%%+ font Times-BoldItalic\n"
       << "%%EndComments\n"
       << "save\n"
       << "/mm { 2.834646 mul } def\n"
       << "/in { 72 mul } def\n";
}

void eps_page::end_document() {
  out_ << "restore\n"
       << "showpage\n"
       << "%%EOF\n";
}

void eps_page::digits(int n) { set_digits(out_, n); }

void eps_page::comment(const char* text) { out_ << text << "\n"; }

void eps_page::gsave() { out_ << "gsave\n"; }

void eps_page::grestore() { out_ << "grestore\n"; }

void eps_page::translate(double x, double y) {
  out_ << eps_real{x} << " mm " << eps_real{y} << " mm translate\n";
}

void eps_page::rotate(int degrees) { out_ << degrees << " rotate\n"; }

void eps_page::line_width(int points) { out_ << points << " setlinewidth\n"; }

void eps_page::color(double, double, double, bool, const char* eps) { out_ << eps << "\n"; }

void eps_page::dash(const int*, int, bool, const char* eps) { out_ << eps << "\n"; }

void eps_page::move_to(plot_point p) {
  out_ << eps_real{limited(p.x)} << " mm " << eps_real{limited(p.y)} << " mm moveto\n";
}

void eps_page::line_to(plot_point p, bool stroke_now) {
  out_ << eps_real{limited(p.x)} << " mm " << eps_real{limited(p.y)} << " mm lineto"
       << (stroke_now ? " stroke\n" : "\n");
}

void eps_page::move_to_text(double, double, const char* eps) { out_ << eps << "\n"; }

void eps_page::stroke() { out_ << "stroke\n"; }

void eps_page::circle(float radius) {
  out_ << "newpath\n"
       << " 0 mm  0 mm " << eps_real{radius} << " mm 0 360 arc \n"
       << "stroke\n";
}

void eps_page::font(const char* name, int size) {
  out_ << "/" << name << " findfont\n" << size << " scalefont\nsetfont\n";
}

void eps_page::show(const std::string& text, const char* before, const char* after,
                    const std::string* eps_text) {
  out_ << before << "(" << (eps_text ? *eps_text : text) << ")" << after << "\n";
}

void eps_page::show_lambda(int size) {
  out_ << "/Symbol findfont " << size << " scalefont setfont ( l) show \n";
}

void eps_page::show_centered(const std::string&, const std::string&, double y_inches,
                             const std::string& eps_measured, const std::string& eps_text) {
  out_ << " (" << eps_measured << ") stringwidth pop\n"
       << " 2 div neg 306 add " << eps_real{y_inches} << " in moveto\n"
       << " (" << eps_text << ") show \n";
}
