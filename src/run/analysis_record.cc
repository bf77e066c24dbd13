/*
 * Brings a new record to its starting state, with the tables listed in the constructor at zero
 * before any operation fills them.
 */
#include "run/analysis_record.h"

namespace {

// N is deduced from the array, so tables of different lengths are cleared whole.
template <int N>
void clear_table(double (&table)[N]) {
  for (double& value : table) value = 0.0;
}

}  // namespace

analysis_record::analysis_record()
    : files_read(0),
      point_count(0),
      color_plot(false),
      special_plot(false),
      phase_sign(1.0f),
      dish_diameter(0.0),
      feed_diameter(0.0),
      page_error(0),
      svg_pages(false),
      phase_center(0.0) {
  clear_table(raw_angle);
  clear_table(raw_power);
  clear_table(raw_phase);
  clear_table(e_power);
  clear_table(h_power);
  clear_table(e_phase);
  clear_table(h_phase);
  // Later shifts write entries 0 to 100 only; 101 to 180 keep these zeros.
  clear_table(e_phase_error);
  clear_table(h_phase_error);
  clear_table(mean_amplitude);
  clear_table(inphase_amplitude);
  clear_table(fd_ratio);
  clear_table(eff_no_phase);
  clear_table(eff_illum);
  clear_table(eff_spill);
  clear_table(eff_block);
  clear_table(eff_with_phase);
  clear_table(sweep_shift);
}
