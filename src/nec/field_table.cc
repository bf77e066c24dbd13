/*
 * Prints one text line per pattern row under three comment lines, in the order the rows are held.
 */
#include "nec/field_table.h"

#include <cmath>
#include <cstdio>

#include "base/visible_text.h"
#include "pattern/core_math.h"

namespace {

/// A magnitude in dB, -999 for none.
double db_of(double magnitude) {
  // The logarithm of 0 would be infinite and print as a word, not a number.
  return magnitude > 0 ? 20 * core_math::log10(magnitude) : -999;
}

}  // namespace

std::string field_table_text(const nec_frequency& frequency, const std::string& source) {
  std::string out = "# The whole far field of ";
  append_visible(out, source);
  out += ", as NEC-2 printed it (its axes; phases of the time factor e^(j omega t))\n";
  char line[200];
  std::snprintf(line, sizeof line, "# frequency %.10g MHz\n", frequency.mhz);
  out += line;
  out += "# theta phi etheta_db etheta_phase ephi_db ephi_phase\n";
  for (const nec_row& row : frequency.rows) {
    // The phases are the ones stored with the row, not worked out again from the complex fields.
    std::snprintf(line, sizeof line, "%.10g %.10g %.6f %.3f %.6f %.3f\n", row.theta, row.phi,
                  db_of(core_math::abs(row.e_theta)), row.e_theta_phase, db_of(core_math::abs(row.e_phi)),
                  row.e_phi_phase);
    out += line;
  }
  return out;
}
