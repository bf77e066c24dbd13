// Small hand-made fragments of NEC-2 output for the reader's and the cuts'
// tests: the RADIATION PATTERNS heading, a FREQUENCY block, table rows.
#ifndef PARABEFF_TESTS_NEC_FRAGMENTS_H_
#define PARABEFF_TESTS_NEC_FRAGMENTS_H_

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "nec/feed_cuts.h"
#include "nec/nec_output.h"

namespace nec_fragments {

inline const char* const HEADING =
    "                             ---------- RADIATION PATTERNS -----------\n"
    "\n"
    " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----   "
    "---- E(THETA) ----    ----- E(PHI) ------\n"
    "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE   "
    "MAGNITUDE    PHASE    MAGNITUDE     PHASE\n"
    " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES            "
    "VOLTS/M   DEGREES     VOLTS/M   DEGREES\n";

inline std::string frequency_block(double mhz) {
  char text[400];
  std::snprintf(text, sizeof text,
                "\n                               --------- FREQUENCY --------\n"
                "                                FREQUENCY : %.4E MHz\n"
                "                                WAVELENGTH: 2.3133E-01 Mtr\n\n",
                mhz);
  return text;
}

/// One row as NEC-2 prints it; `sense` "" leaves the field blank.
inline std::string row(double theta, double phi, double eth, double eth_phase, double eph,
                double eph_phase, const char* sense = "LINEAR") {
  char text[200];
  auto db = [](double m) { return m > 0 ? 20 * std::log10(m) : -999.99; };
  std::snprintf(text, sizeof text,
                " %7.2f %9.2f %9.2f %8.2f %8.2f %11.4f %9.2f %-6s %11.4E %9.2f %11.4E %9.2f\n",
                theta, phi, db(eth), db(eph), db(std::hypot(eth, eph)), 0.0, 0.0, sense, eth,
                eth_phase, eph, eph_phase);
  return text;
}

/// A cos-shaped x-polarized feed at `mhz`: theta 0..180 every `step` degrees
/// in the cuts phi = 0 (E(THETA)) and 90 (E(PHI), 180 degrees off, as NEC-2
/// prints it), each with its own heading, with a null at 90 in the E-plane.
inline std::string feed_tables(double mhz, int step = 10, double last = 180) {
  std::string text = frequency_block(mhz) + HEADING;
  for (double t = 0; t <= last; t += step) {
    const double c = std::cos(t * M_PI / 180);
    text += t == 90 ? row(t, 0, 0, 0, 0, 0, "")
                    : row(t, 0, 0.9 * std::fabs(c), -118.45 + 0.3 * t, 0, 0);
  }
  text += HEADING;
  for (double t = 0; t <= last; t += step) {
    text += row(t, 90, 1e-12, 0, 0.9 * (0.5 + 0.5 * std::cos(t * M_PI / 360)), 61.55 + 0.2 * t);
  }
  return text;
}

inline const char* const NEC_TOP =
    "  NUMERICAL ELECTROMAGNETICS CODE (nec2c)\n"
    "  DATA CARD No:   1 EX   0     1    11     0  1.00000E+00\n";

/// The line and the words of a failure, as the tests look at them.
struct nec_error {
  int line = 0;
  std::string what;
};

/// The frequencies of `text` into `out`; false, with `error`, on a failure.
inline bool read(const std::string& text, std::vector<nec_frequency>& out, nec_error& error) {
  std::istringstream in(text);
  const result<std::vector<nec_frequency>> read = read_nec_output(in);
  out = read.ok() ? *read : std::vector<nec_frequency>();
  error = read.ok() ? nec_error() : nec_error{read.why().line, read.why().what};
  return read.ok();
}

/// take_feed_cuts into `cuts`; false, with `error`, on a failure.
inline bool take_cuts(const nec_frequency& frequency, const cut_options& options,
                      feed_cuts& cuts, nec_error& error) {
  const result<feed_cuts> taken = take_feed_cuts(frequency, options);
  if (taken.ok()) cuts = *taken;
  error = taken.ok() ? nec_error() : nec_error{taken.why().line, taken.why().what};
  return taken.ok();
}

}  // namespace nec_fragments

#endif  // PARABEFF_TESTS_NEC_FRAGMENTS_H_
