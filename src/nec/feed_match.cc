/*
 * Computes how well an impedance fits a line, and how far the 45-degree plane lies from the field
 * predicted from the two main planes. Both functions depend on their arguments alone and turn
 * ratios into dB through db_of, where a zero ratio becomes minus infinity.
 */
#include "nec/feed_match.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pattern/core_math.h"

namespace {

/// How far below the co-polar peak a field still counts, dB.
constexpr double FLOOR_DB = -30;

double db_of(double ratio) {
  return ratio > 0 ? 20 * core_math::log10(ratio) : -std::numeric_limits<double>::infinity();
}

}  // namespace

feed_match match_of(std::complex<double> impedance, double z0) {
  feed_match m;
  m.impedance = impedance;
  m.z0 = z0;
  // |Z - Z0| / |Z + Z0|: no complex division, whose ways differ between
  // compilers, so that every build gives the same bits.
  m.reflection = core_math::abs(impedance - z0) / core_math::abs(impedance + z0);
  // 75 ohms on a 50-ohm line reflects 25 / 125 = 0.2, so the VSWR is 1.2 / 0.8 = 1.5. A reflection
  // of 1 or more has no finite VSWR.
  m.vswr = m.reflection < 1 ? (1 + m.reflection) / (1 - m.reflection)
                            : std::numeric_limits<double>::infinity();
  m.return_loss_db = -db_of(m.reflection);
  return m;
}

bor1_check_result check_bor1(const std::vector<plane45_point>& plane, double half_angle) {
  bor1_check_result r;
  double peak = 0;
  for (const plane45_point& p : plane) {
    if (p.angle <= half_angle) peak = std::max(peak, core_math::abs(p.nec_co));
  }
  // No point within the angle, or no co-polar field there: `checked` stays false and nothing is
  // divided by a zero peak.
  if (!(peak > 0)) return r;
  r.checked = true;
  bor1_check& c = r.check;
  // The maxima start at minus infinity, because the default of 0 would hide every cross-polar peak
  // below the co-polar one.
  c.nec_cross_db = c.bor1_cross_db = -std::numeric_limits<double>::infinity();
  for (const plane45_point& p : plane) {
    if (p.angle > half_angle) continue;
    const double total = std::sqrt(std::norm(p.nec_co) + std::norm(p.nec_cross));
    if (db_of(total / peak) >= FLOOR_DB) {
      const double error = std::sqrt(std::norm(p.nec_co - p.bor1_co) +
                                     std::norm(p.nec_cross - p.bor1_cross));
      c.field_difference_db = std::max(c.field_difference_db, db_of(1 + error / total));
    }
    // Both levels are held at -30 dB or above, so two deep nulls of different depth count as
    // equal.
    const double nec = std::max(db_of(core_math::abs(p.nec_co) / peak), FLOOR_DB);
    const double bor1 = std::max(db_of(core_math::abs(p.bor1_co) / peak), FLOOR_DB);
    c.co_difference_db = std::max(c.co_difference_db, std::fabs(nec - bor1));
    c.nec_cross_db = std::max(c.nec_cross_db, db_of(core_math::abs(p.nec_cross) / peak));
    c.bor1_cross_db = std::max(c.bor1_cross_db, db_of(core_math::abs(p.bor1_cross) / peak));
  }
  return r;
}
