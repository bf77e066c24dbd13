#include "report/report_page.h"

#include <cstdio>
#include <sstream>

#include "analysis/phase_center.h"
#include "plot/beam_graph.h"
#include "plot/eps_page.h"
#include "plot/graphs.h"
#include "plot/svg_page.h"

void draw_report_page(page& p, const feed_report& report, const feed_grid& feed,
                      const std::string& title) {
  const phase_errors error = phase_error_for_shift(feed.e_phase, feed.h_phase, report.budget.shift);
  const combined_pattern combined = combine_planes(feed.e_power, feed.h_power, error);
  // The feed's evaluation went through these very rows: the table has no
  // fault (and were one to come, the graph would show no curves).
  const result<efficiency_table> computed =
      compute_efficiency_table(combined.mean_amplitude, combined.inphase_amplitude,
                               report.request.dish_diameter, report.request.feed_diameter);
  const efficiency_table table = computed.ok() ? *computed : efficiency_table{};
  const graph_style colour{true, false};
  draw_page_header(p, title, report.request.dish_diameter, report.request.feed_diameter);
  draw_pattern_plot(p, feed.e_power, feed.h_power, colour);
  draw_phase_plot(p, error.e, error.h, colour);
  draw_phase_center_label(p, report.budget.shift,
                          report.shift_from == shift_choice::given ? 'E' : 'P');
  draw_efficiency_graph(p,
                        {table.fd_ratio, table.with_phase, table.no_phase, table.illum,
                         table.spill, table.block},
                        colour);
}

std::string report_page_eps(const feed_report& report, const feed_grid& feed,
                            const std::string& title) {
  std::ostringstream out;
  eps_page p(out);
  p.begin_document(title);
  draw_report_page(p, report, feed, title);
  p.end_document();
  p.finish();
  return out.str();
}

std::string report_page_svg(const feed_report& report, const feed_grid& feed,
                            const std::string& title) {
  svg_page p(title);
  draw_report_page(p, report, feed, title);
  return p.text();
}

namespace {

void draw_beam(page& p, const feed_report& report, const std::string& title) {
  const beam_pattern& b = report.beam;
  draw_beam_page(p, title, report.request.dish_diameter, report.request.feed_diameter,
                 {b.angle, b.e_co, b.h_co, b.d45_co, b.d45_cross});
}

}  // namespace

std::string beam_page_eps(const feed_report& report, const std::string& title) {
  std::ostringstream out;
  eps_page p(out);
  p.begin_document(title);
  draw_beam(p, report, title);
  p.end_document();
  p.finish();
  return out.str();
}

std::string beam_page_svg(const feed_report& report, const std::string& title) {
  svg_page p(title);
  draw_beam(p, report, title);
  return p.text();
}

std::string report_title(const feed_report& report) {
  std::string title = report.feed.title;
  if (report.feed.mhz > 0) {
    char mhz[48];
    std::snprintf(mhz, sizeof mhz, ", %.10g MHz", report.feed.mhz);
    title += mhz;
  }
  if (title.size() > 80) title = "..." + title.substr(title.size() - 77);
  return title;
}
