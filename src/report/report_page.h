// The page of graphs of a report: the page of a mode E request of parabeff
// at the shift in force, in colour.
#ifndef PARABEFF_REPORT_REPORT_PAGE_H_
#define PARABEFF_REPORT_REPORT_PAGE_H_

#include <functional>
#include <string>
#include <utility>

#include "plot/page.h"
#include "report/feed_report.h"

/// The page that `draw` draws, as a whole EPS document (titled `title`) or
/// SVG text.
std::string page_as_eps(const std::string& title, const std::function<void(page&)>& draw);
std::string page_as_svg(const std::string& title, const std::function<void(page&)>& draw);

/// The same page as both, drawn once onto the two at the same time: the
/// same texts as each alone.
std::pair<std::string, std::string> page_as_eps_and_svg(const std::string& title,
                                                        const std::function<void(page&)>& draw);

/// Draws the page of `report` onto `p` (after the document start).
void draw_report_page(page& p, const feed_report& report, const feed_grid& feed,
                      const std::string& title);

/// The page as EPS text.
std::string report_page_eps(const feed_report& report, const feed_grid& feed,
                            const std::string& title);

/// The page as SVG text.
std::string report_page_svg(const feed_report& report, const feed_grid& feed,
                            const std::string& title);

/// The page as EPS and as SVG text, drawn once.
std::pair<std::string, std::string> report_pages(const feed_report& report,
                                                 const feed_grid& feed,
                                                 const std::string& title);

/// The page of the beam of `report` (which has one) as EPS or SVG text.
std::string beam_page_eps(const feed_report& report, const std::string& title);
std::string beam_page_svg(const feed_report& report, const std::string& title);

/// The page of the offset dish of `report` (which has one): the
/// efficiency against the feed tilt and the geometry to scale.
std::string offset_page_eps(const feed_report& report, const std::string& title);
std::string offset_page_svg(const feed_report& report, const std::string& title);

/// The page of the whole pattern of `report` (which has one, with its
/// sweep and map): the efficiency against the feed's true position and the
/// aperture field's maps.
std::string aperture_page_eps(const feed_report& report, const std::string& title);
std::string aperture_page_svg(const feed_report& report, const std::string& title);

/// The page of the noise of `report` (which has it) against the
/// elevation: its parts and the system's in kelvin, G/T.
std::string noise_page_eps(const feed_report& report, const std::string& title);
std::string noise_page_svg(const feed_report& report, const std::string& title);

/// The page of the dual-reflector dish of `report` (which has one): the
/// efficiencies against the feed's angle to the sub's edge (the budget's
/// rows below the main dish's half-angle) and the dish to scale.
std::string dual_page_eps(const feed_report& report, const std::string& title);
std::string dual_page_svg(const feed_report& report, const std::string& title);

/// The title of the page of `report`: its sources and frequency.
std::string report_title(const feed_report& report);

#endif  // PARABEFF_REPORT_REPORT_PAGE_H_
