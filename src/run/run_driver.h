// The order of a whole parabeff run.
#ifndef PARABEFF_RUN_RUN_DRIVER_H_
#define PARABEFF_RUN_RUN_DRIVER_H_

#include <string>

#include "base/failure.h"

/// Runs the program on its command-line arguments: up to three file names
/// (E-plane pattern, H-plane pattern, output of the first plot request), or
/// --help or --version. Returns 0 after the answer Q or the end of input at
/// the plot prompt; on the first failure of a step, what end_run returns
/// for it (1), after its message.
int run_parabeff(int argc, char* argv[]);

class analysis_record;

/// One E or P plot request on the page `name`, from begin_plot_file to
/// end_plot_file: asks the title and colour, then the shift (E) or the full
/// angle and the largest shift (P), prints the efficiency table and writes
/// the page. `mode` is 'E' or 'P'. The first failure of a step: the page
/// not created or not written, a fault of the table or the sweep, an answer
/// refused or missing.
status run_plot_request(analysis_record& record, char mode, const std::string& name);

/// The 101-step axial displacement sweep: step s shifts the feed by
/// (2 s / 100 - 1) x `largest_shift` wavelengths and stores its efficiency
/// at `half_angle` in eff_with_phase[s] and its shift in sweep_shift[s]
/// (the values of apply_phase_center_shift, combine_planes and
/// compute_shift_efficiency at each step); or the fault of a step.
status run_displacement_sweep(analysis_record& record, double half_angle,
                              int largest_shift);

#endif  // PARABEFF_RUN_RUN_DRIVER_H_
