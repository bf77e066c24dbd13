// One step of the axial displacement sweep.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "analysis/strips.h"
#include "run/analysis_record.h"

// Unlike the table, no strips are blocked, the strips run to the whole
// degrees of the half-angle, and t uses the exact half-angle. The driver
// passes a half-angle above 0 and at most 180.
void analysis_record::compute_shift_efficiency(double half_angle, int step,
                                               double shift) {
  const int whole = static_cast<int>(half_angle);
  strip_table strips;
  compute_strips(*this, strips);
  const double t = std::tan(half_angle / (2 * DEG_PER_RAD));
  fd_ratio[0] = 1 / (4 * t);
  double sum_b = 0;
  for (int i = 1; i <= whole; ++i) sum_b += strips.inphase[i];
  sum_b /= DEG_PER_RAD;
  if (!(mean_amplitude[whole] > 0)) illegal_log();
  const double c = 2 / (t * t);
  eff_with_phase[step] = c * sum_b * sum_b / strips.total_power;
  sweep_shift[step] = shift;
  if (!std::isfinite(eff_with_phase[step]) || !std::isfinite(fd_ratio[0])) {
    std::cout << std::flush;
    std::cerr << " The efficiency of the sweep is not a finite number: check "
                 "the pattern files and the full angle.\n";
    std::exit(1);
  }
}
