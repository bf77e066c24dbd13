// Dish efficiency and its factors against f/D, with the console table.
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>

#include "analysis/strips.h"
#include "run/analysis_record.h"
#include "run/console_number.h"

namespace {

constexpr int FIRST_HALF_ANGLE = 20;
constexpr int LAST_HALF_ANGLE = 90;

[[noreturn]] void not_finite(int half_angle) {
  std::cout << std::flush;
  std::cerr << " The efficiency at " << half_angle
            << " degrees is not a finite number: check the pattern files.\n";
  std::exit(1);
}

}  // namespace

// The half-angle k of a dish of focal length f/D x D sees the feed's radius
// under beta = atan2(feed_diameter, 2 x dish_diameter x f/D); the strips up
// to beta (whole degrees) are blocked and left out of TOTAL and Phase.
void analysis_record::compute_efficiency_table() {
  strip_table strips;
  compute_strips(*this, strips);
  const double w = strips.total_power;
  for (int k = 0; k <= LAST_HALF_ANGLE; ++k) {
    fd_ratio[k] = eff_no_phase[k] = eff_illum[k] = eff_spill[k] =
        eff_block[k] = eff_with_phase[k] = 0.0;
  }
  double edge_db[HALF_ANGLE_SIZE] = {};
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    const double t = std::tan(k / (2 * DEG_PER_RAD));
    fd_ratio[k] = 1 / (4 * t);
    const double beta =
        std::atan2(feed_diameter, 2 * dish_diameter * fd_ratio[k]);
    const int blocked = static_cast<int>(beta * DEG_PER_RAD);
    double sum_a = 0, sum_p = 0, sum_a_open = 0, sum_b_open = 0;
    for (int l = 1; l <= k; ++l) {
      sum_a += strips.aperture[l];
      sum_p += strips.power[l];
      if (l > blocked) {
        sum_a_open += strips.aperture[l];
        sum_b_open += strips.inphase[l];
      }
    }
    sum_a /= DEG_PER_RAD;
    sum_p /= DEG_PER_RAD;
    sum_a_open /= DEG_PER_RAD;
    sum_b_open /= DEG_PER_RAD;
    const double c = 2 / (t * t);
    if (!(mean_amplitude[k] > 0)) illegal_log();
    edge_db[k] = 20 * std::log10(mean_amplitude[k]);
    const double x = c * sum_a * sum_a / w;
    eff_illum[k] = c * sum_a * sum_a / sum_p;
    eff_spill[k] = x / eff_illum[k];
    eff_no_phase[k] = c * sum_a_open * sum_a_open / w;
    eff_block[k] = eff_no_phase[k] / (eff_illum[k] * eff_spill[k]);
    eff_with_phase[k] = c * sum_b_open * sum_b_open / w;
  }
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    const double row[] = {fd_ratio[k],  edge_db[k],   eff_no_phase[k],
                          eff_illum[k], eff_spill[k], eff_block[k],
                          eff_with_phase[k]};
    for (double value : row) {
      if (!std::isfinite(value)) not_finite(k);
    }
  }

  std::cout << "\n\n"
            << "  Half   f/D       Edge     -----------------EFFICIENCIES-------------"
            << "\n"
            << " Angle            Illum     TOTAL    Illum     Spillover  Blockage  Phase"
            << "\n"
            << "\n"
            << std::fixed << std::showpoint;
  for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
    std::cout << "  " << k << "    " << std::setprecision(3)
              << fixed_number{fd_ratio[k]} << "   " << std::setprecision(2)
              << fixed_number{edge_db[k]} << " dB    " << std::setprecision(2)
              << fixed_number{100 * eff_no_phase[k]} << "%   "
              << std::setprecision(2) << fixed_number{100 * eff_illum[k]}
              << "%     " << std::setprecision(2)
              << fixed_number{100 * eff_spill[k]} << "%    "
              << std::setprecision(2) << fixed_number{100 * eff_block[k]}
              << "%    " << std::setprecision(2)
              << fixed_number{100 * eff_with_phase[k]} << "%" << "\n";
  }
}
