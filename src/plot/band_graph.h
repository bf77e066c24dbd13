// The page of a band: efficiency and gain against the frequency, and the
// feed's VSWR below.
#ifndef PARABEFF_PLOT_BAND_GRAPH_H_
#define PARABEFF_PLOT_BAND_GRAPH_H_

#include <string>
#include <vector>

#include "plot/page.h"

/// One curve: its values at each frequency, its pen and its legend.
struct band_series {
  std::vector<double> values;  ///< a value that is not finite is left out
  double r = 0, g = 0, b = 0;
  std::string eps_color;       ///< "r g b setrgbcolor"
  bool dashed = false;
  bool square_marks = false;   ///< its points marked by squares, not crosses
  std::string legend;
};

/// The page: the title centred at the top; three graphs against `mhz`
/// (increasing): the efficiencies (percent: the values' range with a
/// margin, within 0 to 100), the gains (dBi, the same) and the VSWR (1 to
/// the next whole number above the highest, at least 2; an empty `vswr`
/// leaves that graph out), every axis ticked at round steps. A frequency's
/// values are marked with a small cross (or square) as well, so that a
/// band of one frequency shows. Everything inside the page's box.
/// The words and the first frame's bounds of such a page: the band's by
/// default; the noise against the elevation is drawn with others.
struct band_page_words {
  std::string first = "Efficiency, %";
  double first_low = 0, first_high = 100;  ///< the first frame's range stays within these
  std::string second = "Gain, dBi";
  std::string across = "Frequency, MHz";
};

void draw_band_page(page& p, const std::string& title, const std::vector<double>& mhz,
                    const std::vector<band_series>& efficiency,
                    const std::vector<band_series>& gain, const std::vector<double>& vswr,
                    const band_page_words& words = band_page_words());

#endif  // PARABEFF_PLOT_BAND_GRAPH_H_
