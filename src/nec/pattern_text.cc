#include "nec/pattern_text.h"
#include "output/number_text.h"

#include <cmath>
#include <cstdio>

namespace {

/// `text` cut to `width` characters, its end marked with "...".
std::string fitted(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

/// `text` with every control character (a line end among them) shown as
/// "?": a comment line stays one line.
std::string one_line(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return out;
}

}  // namespace

std::string pattern_text(const feed_cut& cut, const char* plane, double mhz,
                         char polarization, const std::string& source) {
  std::string text = "# " + fitted("from " + one_line(source), 76) + "\n";
  char line[128];
  std::snprintf(line, sizeof line, "# frequency %.10g MHz, a feed polarized along %c\n",
                mhz, polarization);
  text += line;
  std::snprintf(line, sizeof line, "# %s: the cut phi = %g, co-polar field %s (Ludwig 3)\n",
                plane, cut.phi, cut.component.c_str());
  text += line;
  text += "# angle off boresight (deg), dB below the maximum, phase (deg)\n";
  text += "# NEC-2 phase sign: answer N to the first question\n";
  // Each row as printf's "%.10g %.4f %.3f" gives it, by the fast exact
  // conversion of the number texts (printf itself for what that does not
  // take).
  auto fixed = [](char* out, double value, int decimals) {
    return std::isfinite(value) && std::fabs(value) < 1e300
               ? fixed_text(out, value, decimals)
               : printf_fixed_text(out, value, decimals);
  };
  char row[3 * NUMBER_TEXT_SIZE];
  for (size_t i = 0; i < cut.angle.size(); ++i) {
    char* end = std::isfinite(cut.angle[i]) ? general_text(row, cut.angle[i], 10)
                                            : printf_general_text(row, cut.angle[i], 10);
    *end++ = ' ';
    end = fixed(end, cut.level_db[i], 4);
    *end++ = ' ';
    end = fixed(end, cut.phase[i], 3);
    *end++ = '\n';
    text.append(row, static_cast<size_t>(end - row));
  }
  return text;
}
