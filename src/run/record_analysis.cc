// The record's analysis: the estimate lines, the phase error, the combined
// pattern, the efficiency table with its console rows, one sweep step.
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>

#include "analysis/efficiency_table.h"
#include "analysis/phase_center.h"
#include "run/analysis_record.h"
#include "run/console_number.h"

namespace {

/// Copies the characters of `literal` to `p`; returns their end.
template <size_t N>
char* put(char* p, const char (&literal)[N]) {
  std::memcpy(p, literal, N - 1);
  return p + N - 1;
}

/// Prints the estimate line of one plane, and the line that says why there
/// is none when there is none.
void print_estimate(const char* plane, const plane_estimate& estimate) {
  std::cout << ' ' << plane << " estimated phase center is " << std::fixed
            << std::setprecision(3) << fixed_number{estimate.estimate}
            << " wavelengths toward dish"
            << "\n";
  if (estimate.usable.ok()) return;
  std::cout << ' ' << plane;
  switch (estimate.usable.why().code) {
    case failure_code::weak_boresight:
      std::cout << " power is not above -10 dB even at boresight";
      break;
    case failure_code::edge_at_boresight:
      std::cout << " power falls to -10 dB within 1 degree of boresight";
      break;
    default:
      std::cout << " phases give no finite estimate";
      break;
  }
  std::cout << ": no estimate, 0 is used." << "\n";
}

}  // namespace

void analysis_record::estimate_phase_center() {
  const phase_center_estimate estimate =
      ::estimate_phase_center(e_power, e_phase, h_power, h_phase);
  std::cout << "E-plane 10 dB edge taper is at " << estimate.e_plane.edge
            << " degrees half-angle" << "\n";
  std::cout << "H-plane 10 dB edge taper is at " << estimate.h_plane.edge
            << " degrees half-angle" << "\n";
  print_estimate("E-plane", estimate.e_plane);
  print_estimate("H-plane", estimate.h_plane);
  std::cout << " Negative phase center is inside feed aperture." << "\n";
  phase_center = estimate.center;
}

void analysis_record::apply_phase_center_shift(double shift) {
  const phase_errors error = phase_error_for_shift(e_phase, h_phase, shift);
  std::copy(error.e, error.e + LAST_PHASE_ERROR + 1, e_phase_error);
  std::copy(error.h, error.h + LAST_PHASE_ERROR + 1, h_phase_error);
}

void analysis_record::combine_planes() {
  phase_errors error;
  std::copy(e_phase_error, e_phase_error + GRID_SIZE, error.e);
  std::copy(h_phase_error, h_phase_error + GRID_SIZE, error.h);
  const combined_pattern combined = ::combine_planes(e_power, h_power, error);
  std::copy(combined.mean_amplitude, combined.mean_amplitude + GRID_SIZE, mean_amplitude);
  std::copy(combined.inphase_amplitude, combined.inphase_amplitude + GRID_SIZE,
            inphase_amplitude);
}

status analysis_record::compute_efficiency_table() {
  const result<efficiency_table> computed = ::compute_efficiency_table(
      mean_amplitude, inphase_amplitude, dish_diameter, feed_diameter);
  if (!computed.ok()) return computed.outcome();
  const efficiency_table& table = *computed;
  for (int k = 0; k <= LAST_HALF_ANGLE; ++k) {
    fd_ratio[k] = table.fd_ratio[k];
    eff_no_phase[k] = table.no_phase[k];
    eff_illum[k] = table.illum[k];
    eff_spill[k] = table.spill[k];
    eff_block[k] = table.block[k];
    eff_with_phase[k] = table.with_phase[k];
  }

  // The rows are put together first and written at once; the console is
  // left in the fixed notation with the point shown and 2 decimals, as the
  // last number of the table leaves it.
  std::string text =
      "\n\n"
      "  Half   f/D       Edge     -----------------EFFICIENCIES-------------\n"
      " Angle            Illum     TOTAL    Illum     Spillover  Blockage  Phase\n"
      "\n";
  text.reserve(text.size() + 80 * (LAST_HALF_ANGLE - FIRST_HALF_ANGLE + 1));
  // Each row is made in `row` and appended whole.
  char row[8 * FIXED_NUMBER_SIZE];
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    char* p = put(row, "  ");
    p = std::to_chars(p, p + 16, k).ptr;
    p = put(p, "    ");
    p = put_fixed(p, fd_ratio[k], 3);
    p = put(p, "   ");
    p = put_fixed(p, table.edge_db[k], 2);
    p = put(p, " dB    ");
    p = put_fixed(p, 100 * eff_no_phase[k], 2);
    p = put(p, "%   ");
    p = put_fixed(p, 100 * eff_illum[k], 2);
    p = put(p, "%     ");
    p = put_fixed(p, 100 * eff_spill[k], 2);
    p = put(p, "%    ");
    p = put_fixed(p, 100 * eff_block[k], 2);
    p = put(p, "%    ");
    p = put_fixed(p, 100 * eff_with_phase[k], 2);
    p = put(p, "%\n");
    text.append(row, static_cast<size_t>(p - row));
  }
  std::cout << std::fixed << std::showpoint << std::setprecision(2);
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  return status();
}

status analysis_record::compute_shift_efficiency(double half_angle, int step,
                                                 double shift) {
  const result<shift_efficiency> computed =
      ::compute_shift_efficiency(mean_amplitude, inphase_amplitude, half_angle);
  if (!computed.ok()) {
    failure why = computed.why();
    why.step = step;
    return why;
  }
  fd_ratio[0] = computed->fd_ratio;
  eff_with_phase[step] = computed->efficiency;
  sweep_shift[step] = shift;
  return status();
}
