// Creating an EPS page with its header, and closing it with the trailer.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "plot/eps_primitives.h"
#include "run/analysis_record.h"
#include "run/console_input.h"

namespace {

/// The title as a PostScript string body: "\", "(" and ")" get a backslash.
/// Carriage returns and form feeds are dropped: either would end the
/// "%%Title:" comment line and turn the rest of the title into code.
std::string escape_title(const std::string& title) {
  std::string escaped;
  for (char c : title) {
    if (c == '\r' || c == '\f') continue;
    // The backslash keeps an unpaired parenthesis from ending the PostScript string early or
    // running it on: "a(b" becomes "a\(b".
    if (c == '\\' || c == '(' || c == ')') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

// Starts the page: creates or empties the file, asks for the title and the colour, then writes the
// header. The file is opened first, so a name that cannot be opened ends the program with status 1
// before a question is asked. The record's page_error is cleared here and handed to close_page
// both here and in end_plot_file.
void analysis_record::begin_plot_file(const std::string& file_name) {
  page_error = 0;
  errno = 0;
  std::ofstream out(file_name, std::ios::out | std::ios::trunc);
  if (!out.is_open()) {
    std::cout << "Cannot open output file. " << "\n" << std::flush;
    std::exit(1);
  }
  discard_rest_of_line();
  std::cout << "\n Title line for output graph: " << std::flush;
  // Escaped once here because the same text goes into three places below: the title comment, the
  // string that is measured and the string that is shown.
  const std::string title = escape_title(read_line_answer());
  discard_rest_of_line();
  std::cout << "\n Plot in color (Y or N)? " << std::flush;
  // An answer other than these three leaves both settings as they were.
  switch (read_char_answer()) {
    case 'N':
      color_plot = 0;
      special_plot = 0;
      break;
    case 'Y':
      color_plot = 1;
      special_plot = 0;
      break;
    case 'S':
      color_plot = 1;
      special_plot = 1;
      break;
    default:
      break;
  }

  set_digits(out, 3);
  // The mm and in procedures defined here turn lengths into points, so 10 mm is 28.35 points;
  // later coordinates in the file depend on them. A centred line starts at 306 minus half its
  // width: a title 200 points wide starts at 206. The "save" is paired with the "restore" that
  // end_plot_file writes.
  out << "%!PS-Adobe-3.0 EPSF-3.0\n"
      << "%! PostScript \n"
      << "%%BoundingBox: 60 60 550 715\n"
      << "%%Title: (" << title << ") \n"
      << "%%Creator: FOCALFIT\n"
      << "%%DocumentNeededResources: font Times-Bold Helvetica-Bold Symbol\n"
      << "%%+ font Times-BoldItalic\n"
      << "%%EndComments\n"
      << "save\n"
      << "/mm { 2.834646 mul } def\n"
      << "/in { 72 mul } def\n"
      << "/Times-Bold findfont\n"
      << "18 scalefont\n"
      << "setfont\n"
      << " (" << title << ") stringwidth pop\n"
      << " 2 div neg 306 add 9.7 in moveto\n"
      << " (" << title << ") show \n"
      << "% spare lines for editing a lambda into title\n"
      << "%/Symbol findfont 18 scalefont setfont (l) show \n"
      << "%/Times-Bold findfont 18 scalefont setfont \n"
      << " (Figure 18) stringwidth pop\n"
      << " 2 div neg 306 add 9.3 in moveto\n"
      << " () show \n"
      << " %(Figure X) show \n"
      << "/Times-Bold findfont\n"
      << "12 scalefont\n"
      << "setfont\n"
      << "  0.95 in 6.5 in  moveto \n"
      << " (Dish diameter = " << eps_real{dish_diameter} << ") show\n"
      << "/Symbol findfont 12 scalefont setfont ( l) show \n"
      << "/Times-Bold findfont\n"
      << "12 scalefont\n"
      << "setfont\n"
      << "  2.6 in 6.5 in  moveto \n"
      << " (Feed diameter = " << eps_real{feed_diameter} << ") show\n"
      << "/Symbol findfont 12 scalefont setfont ( l) show \n";
  close_page(out, page_error);
}

// Must be the last step for a page: it undoes the header's "save", prints the page and marks the
// end of the file. It appends, so what was written since the header stays.
void analysis_record::end_plot_file(const std::string& file_name) {
  std::ofstream out = open_for_append(file_name);
  out << "restore\n"
      << "showpage\n"
      << "%%EOF\n";
  close_page(out, page_error);
}
