// The 1-degree strips over which every efficiency integral is summed.
#ifndef PARABEFF_ANALYSIS_STRIPS_H_
#define PARABEFF_ANALYSIS_STRIPS_H_

#include "run/analysis_record.h"

/// Integrands of strip i (i = 1..180, covering i-1 to i degrees) at its
/// midpoint, from mean_amplitude and inphase_amplitude; entry 0 is unused.
struct strip_table {
  double aperture[GRID_SIZE];  ///< A_i = tan(theta/2) x midpoint amplitude
  double power[GRID_SIZE];     ///< P_i = sin(theta) x midpoint amplitude^2
  double inphase[GRID_SIZE];   ///< B_i = tan(theta/2) x midpoint in-phase amp.
  double total_power;          ///< W = (P_1 + ... + P_180) / DEG_PER_RAD
};

/// Fills `strips` from the record's combined pattern. Reads mean_amplitude
/// and inphase_amplitude; writes nothing in the record.
void compute_strips(const analysis_record& record, strip_table& strips);

/// Writes " illegal log()" (no line end) to standard error and ends the
/// process: the combined amplitude at the dish edge is not above 0.
[[noreturn]] void illegal_log();

#endif  // PARABEFF_ANALYSIS_STRIPS_H_
