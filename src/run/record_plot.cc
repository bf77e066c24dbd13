// The record's EPS page: creating it with its questions and header, each
// graph appended by name, the trailer.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "plot/graphs.h"
#include "run/analysis_record.h"
#include "run/console_input.h"
#include "run/page_file.h"

namespace {

/// The title without carriage returns and form feeds: either would end the
/// "%%Title:" comment line and turn the rest of the title into code.
std::string printable_title(const std::string& title) {
  std::string kept;
  for (char c : title) {
    if (c != '\r' && c != '\f') kept.push_back(c);
  }
  return kept;
}

/// Appends to `p` the text that `draw` draws on a page of its own, drawn
/// into `kept` the first time, and puts the digits it leaves in force.
template <typename Draw>
void draw_kept(eps_page& p, analysis_record::kept_text& kept, Draw draw) {
  if (!kept.drawn) {
    std::ostringstream text;
    {
      eps_page own(text);
      draw(own);
      own.finish();
      kept.digits = own.digits_in_force();
    }
    kept.text = text.str();
    kept.drawn = true;
  }
  p.append_text(kept.text);
  p.digits(kept.digits);
}

/// Appends to the EPS page `file_name` what `draw_eps` draws (its x texts by
/// way of `x_texts`) and records a failed write in `page_error`; draws what
/// `draw` draws into the SVG copy, if any.
template <typename DrawEps, typename Draw>
void append_to_eps_page(const std::string& file_name, int& page_error,
                        x_text_table& x_texts, svg_page* svg, DrawEps draw_eps,
                        Draw draw) {
  page_file file(file_name);
  eps_page p(file, &x_texts);
  draw_eps(p);
  p.finish();
  keep_first_error(page_error, file.close());
  if (svg) draw(*svg);
}

/// Appends to the page `file_name` what `draw` draws (its x texts by way of
/// `x_texts`), records a failed write in `page_error`, and draws the same
/// into the SVG copy, if any.
template <typename Draw>
void append_to_page(const std::string& file_name, int& page_error, x_text_table& x_texts,
                    svg_page* svg, Draw draw) {
  append_to_eps_page(
      file_name, page_error, x_texts, svg, [&](eps_page& p) { draw(static_cast<page&>(p)); },
      draw);
}

}  // namespace

status analysis_record::begin_plot_file(const std::string& file_name) {
  page_error = 0;
  // The file is a new, empty temporary file or a device: nothing to
  // truncate (and truncating makes ext4 write the file out on its close).
  page_file file(file_name);
  if (!file.is_open()) {
    return make_failure(failure_code::cannot_create, "", file_name);
  }
  discard_rest_of_line();
  std::cout << "\n Title line for output graph: " << std::flush;
  const std::string title = printable_title(read_line_answer());
  discard_rest_of_line();
  std::cout << "\n Plot in color (Y or N)? " << std::flush;
  switch (read_char_answer()) {
    case 'N':
      color_plot = false;
      special_plot = false;
      break;
    case 'Y':
      color_plot = true;
      special_plot = false;
      break;
    case 'S':
      color_plot = true;
      special_plot = true;
      break;
    default:
      break;
  }
  eps_page p(file, &x_texts);
  p.begin_document(title);
  draw_page_header(p, title, dish_diameter, feed_diameter);
  p.finish();
  keep_first_error(page_error, file.close());
  svg.reset();
  if (svg_pages) {
    svg.reset(new svg_page(title));
    draw_page_header(*svg, title, dish_diameter, feed_diameter);
  }
  return status();
}

void analysis_record::end_plot_file(const std::string& file_name) {
  page_file file(file_name);
  eps_page p(file, &x_texts);
  p.end_document();
  p.finish();
  keep_first_error(page_error, file.close());
}

void analysis_record::draw_pattern_plot(const std::string& file_name) {
  const graph_style style{color_plot, special_plot};
  drawn_pattern_plot& last = last_pattern_plot;
  // The same patterns, bit for bit, and the same style draw the same text.
  if (!last.plot.drawn || last.color_plot != color_plot ||
      last.special_plot != special_plot ||
      std::memcmp(last.e_power, e_power, sizeof e_power) != 0 ||
      std::memcmp(last.h_power, h_power, sizeof h_power) != 0) {
    last.plot.drawn = false;
    last.svg_plot.forget();
    last.color_plot = color_plot;
    last.special_plot = special_plot;
    std::memcpy(last.e_power, e_power, sizeof e_power);
    std::memcpy(last.h_power, h_power, sizeof h_power);
  }
  append_to_eps_page(
      file_name, page_error, x_texts, svg.get(),
      [&](eps_page& p) {
        draw_kept(p, last.plot,
                  [&](page& own) { ::draw_pattern_plot(own, e_power, h_power, style); });
      },
      [&](svg_page& p) {
        p.draw_kept(last.svg_plot,
                    [&](page& own) { ::draw_pattern_plot(own, e_power, h_power, style); });
      });
}

void analysis_record::draw_phase_plot(const std::string& file_name) {
  const graph_style style{color_plot, special_plot};
  append_to_eps_page(
      file_name, page_error, x_texts, svg.get(),
      [&](eps_page& p) {
        draw_kept(p, phase_frame, [](page& own) { draw_phase_frame(own); });
        draw_phase_curves(p, e_phase_error, h_phase_error, style);
      },
      [&](svg_page& p) {
        p.draw_kept(svg_phase_frame, [](page& own) { draw_phase_frame(own); });
        draw_phase_curves(p, e_phase_error, h_phase_error, style);
      });
}

void analysis_record::draw_phase_center_label(const std::string& file_name, double shift,
                                              char plot_mode) {
  append_to_page(file_name, page_error, x_texts, svg.get(),
                 [&](page& p) { ::draw_phase_center_label(p, shift, plot_mode); });
}

void analysis_record::draw_efficiency_graph(const std::string& file_name) {
  const graph_style style{color_plot, special_plot};
  const efficiency_curves curves{fd_ratio,  eff_with_phase, eff_no_phase,
                                 eff_illum, eff_spill,      eff_block};
  append_to_eps_page(
      file_name, page_error, x_texts, svg.get(),
      [&](eps_page& p) {
        draw_kept(p, efficiency_frame, [](page& own) { draw_efficiency_frame(own); });
        draw_efficiency_curves(p, curves, style);
      },
      [&](svg_page& p) {
        p.draw_kept(svg_efficiency_frame, [](page& own) { draw_efficiency_frame(own); });
        draw_efficiency_curves(p, curves, style);
      });
}

void analysis_record::draw_displacement_graph(const std::string& file_name,
                                              int max_shift) {
  append_to_page(file_name, page_error, x_texts, svg.get(), [&](page& p) {
    ::draw_displacement_graph(p, sweep_shift, eff_with_phase, fd_ratio[0], max_shift,
                              {color_plot, special_plot});
  });
}
