/*
 * Checks whether a frequency's phi cuts go evenly round the circle, and turns its rows into one
 * field facing +z with the E-plane at phi 0.
 */
#include "nec/nec_field.h"

#include <cmath>
#include <set>
#include <vector>

bool has_whole_field(const nec_frequency& frequency) {
  std::set<long long> phis;
  for (const nec_row& row : frequency.rows) {
    double phi = std::fmod(row.phi, 360.0);
    if (phi < 0) phi += 360;
    if (phi > 360 - 1e-6) phi = 0;
    // Whole millionths of a degree make equal phis one key, with 360 already brought to 0.
    phis.insert(std::llround(phi * 1e6));
  }
  if (phis.size() < 4) return false;
  const double step = 360.0 / phis.size();
  const double first = *phis.begin() * 1e-6;
  int k = 0;
  for (const long long key : phis) {
    // Seven cuts from 0 to 180 in steps of 30 would need steps of 51.4 to close the circle, so the
    // second, at 30, fails.
    if (std::fabs(key * 1e-6 - (first + k * step)) > 1e-4) return false;
    ++k;
  }
  return true;
}

result<far_field> nec_whole_field(const nec_frequency& frequency, const std::string& name,
                                  char polarization, bool looks_along_minus_z) {
  std::vector<field_sample> samples;
  samples.reserve(frequency.rows.size());
  for (const nec_row& row : frequency.rows) {
    field_sample s;
    s.theta = row.theta;
    s.phi = row.phi;
    s.e_theta = row.e_theta;
    s.e_phi = row.e_phi;
    s.line = row.line;
    samples.push_back(s);
  }
  result<far_field> field = field_from_samples(std::move(samples), name);
  if (!field.ok()) return field;
  far_field f = std::move(field).value();
  f.mhz = frequency.mhz;
  if (looks_along_minus_z) {
    result<far_field> turned = facing_plus_z(f);
    if (!turned.ok()) return turned;
    f = std::move(turned).value();
  }
  // This comes after the turning over, so it acts in the +z frame.
  if (polarization == 'y') f = turned_about_axis(std::move(f), 90);
  return f;
}
