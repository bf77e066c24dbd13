// The feed's match to its cable, and the check that its 45-degree plane
// is what the BOR1 form predicts.
#ifndef PARABEFF_NEC_FEED_MATCH_H_
#define PARABEFF_NEC_FEED_MATCH_H_

#include <complex>
#include <vector>

#include "nec/feed_cuts.h"

/// The match of an input impedance to a line of `z0` ohms.
struct feed_match {
  std::complex<double> impedance;  ///< ohms
  double z0 = 50;
  double reflection = 0;      ///< |Gamma| = |(Z - Z0) / (Z + Z0)|
  double vswr = 1;            ///< (1 + |Gamma|) / (1 - |Gamma|); infinite at |Gamma| = 1
  double return_loss_db = 0;  ///< -20 log10 |Gamma|; infinite for a perfect match
};

/// The match of `impedance` to `z0` (above 0) ohms.
feed_match match_of(std::complex<double> impedance, double z0);

/// How far the 45-degree plane of NEC-2 is from the BOR1 prediction over a
/// dish of `half_angle` degrees, where NEC-2's field is within 30 dB of its
/// co-polar peak there:
///   field_difference_db: the largest 20 log10(1 + |E_nec - E_bor1| /
///     |E_nec|), E the field with both its co- and cross-polar parts (so a
///     field within 1 dB is one whose error is at most 12 % of it);
///   co_difference_db: the largest difference of the co-polar levels;
/// and the peak of each cross-polar field (dB below the co-polar peak, -inf
/// for none).
struct bor1_check {
  double field_difference_db = 0;
  double co_difference_db = 0;
  double nec_cross_db = 0;
  double bor1_cross_db = 0;
  /// True when the field's difference is at most `tolerance_db`.
  bool holds(double tolerance_db) const { return field_difference_db <= tolerance_db; }
};

/// The check of `plane` (as take_feed_cuts gives it) up to `half_angle`;
/// false `checked` when the plane has no point there.
struct bor1_check_result {
  bool checked = false;
  bor1_check check;
};
bor1_check_result check_bor1(const std::vector<plane45_point>& plane, double half_angle);

#endif  // PARABEFF_NEC_FEED_MATCH_H_
