// Any bytes as a feed's whole field: read as cuts and as a table, a
// frequency at a time; every field read holds a grid the checks allow, its
// values and power finite, and its budget in a small dish within bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "analysis/aperture_field.h"
#include "field/far_field.h"
#include "field/field_files.h"

namespace {

void check(const far_field& f) {
  if (f.thetas < 4 || f.phis < 4 || f.theta_last() < 90 - 1e-3 || f.theta_last() > 180 + 1e-3 ||
      f.e_theta.size() != static_cast<size_t>(f.thetas) * f.phis) {
    std::abort();
  }
  const double power = sphere_power(f);
  if (!std::isfinite(power) || power < 0) std::abort();
  for (const double t : {0.0, 0.3, 1.5, 3.1}) {
    const field_value v = field_at(f, t, 0.7);
    if (!std::isfinite(std::abs(v.e_theta)) || !std::isfinite(std::abs(v.e_phi))) std::abort();
  }
  const aperture_evaluator evaluator(f, offset_geometry{4, 10, -5}, 8);
  aperture_request how;
  how.feed_diameter = 1;
  const result<aperture_budget> b = evaluator.budget(how);
  if (!b.ok()) return;
  for (const double factor : {b->spillover, b->polarization, b->illumination, b->phase,
                              b->blockage, b->aperture}) {
    if (!(factor >= 0 && factor <= 1)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  detect_field_format(text.substr(0, 4096));
  for (const field_format format : {field_format::cut, field_format::table}) {
    std::istringstream in(text);
    field_reader reader(in, "f", format, size % 2 == 1);
    for (int frequency = 0; frequency < 8; ++frequency) {
      const result<std::optional<far_field>> f = reader.next();
      if (!f.ok() || !*f) break;
      check(**f);
    }
  }
  return 0;
}
