#include "analysis/strips.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

void compute_strips(const analysis_record& record, strip_table& strips) {
  double sum = 0.0;
  strips.aperture[0] = strips.power[0] = strips.inphase[0] = 0.0;
  for (int i = 1; i < GRID_SIZE; ++i) {
    const double theta = (i - 0.5) / DEG_PER_RAD;
    const double m =
        (record.mean_amplitude[i - 1] + record.mean_amplitude[i]) * 0.5;
    const double q =
        (record.inphase_amplitude[i - 1] + record.inphase_amplitude[i]) * 0.5;
    strips.aperture[i] = std::tan(0.5 * theta) * m;
    strips.power[i] = std::sin(theta) * m * m;
    strips.inphase[i] = std::tan(0.5 * theta) * q;
    sum += strips.power[i];
  }
  strips.total_power = sum / DEG_PER_RAD;
}

void illegal_log() {
  std::cout << std::flush;
  std::cerr << " illegal log()";
  std::exit(1);
}
