/*
 * Sums the pattern in one-degree strips, where strip i lies between samples i - 1 and i and takes
 * their mean. The trigonometric weights are built on first use and shared by later calls. Total
 * power depends on the mean amplitude alone, so a change of in-phase amplitude needs only
 * compute_inphase_strips.
 */
#include "analysis/strips.h"
#include "pattern/core_math.h"

#include <cmath>

namespace {

/// tan(theta/2) and sin(theta) at the midpoint theta of each strip: the same
/// for every call, so worked out once (the sweep sums the strips 101 times).
struct strip_geometry {
  strip_geometry() {
    double theta[GRID_SIZE], half[GRID_SIZE], cos_full[GRID_SIZE];
    for (int i = 1; i < GRID_SIZE; ++i) {
      theta[i] = (i - 0.5) / DEG_PER_RAD;
      half[i] = 0.5 * theta[i];
    }
    // Slot 0 of the inputs is never set, hence the + 1 offsets.
    core_math::tan_many(half + 1, tan_half + 1, GRID_SIZE - 1);
    core_math::sincos_many(theta + 1, sin_full + 1, cos_full + 1, GRID_SIZE - 1);
  }
  double tan_half[GRID_SIZE] = {};
  double sin_full[GRID_SIZE] = {};
};

const strip_geometry& geometry() {
  static const strip_geometry cached;
  return cached;
}

}  // namespace

// Strips above `last` keep their old values, including strip last + 1, which also reads sample
// `last`.
void compute_inphase_strips(const grid& inphase_amplitude, int last, strip_table& strips) {
  const strip_geometry& g = geometry();
  for (int i = 1; i <= last; ++i) {
    const double q = (inphase_amplitude[i - 1] + inphase_amplitude[i]) * 0.5;
    strips.inphase[i] = g.tan_half[i] * q;
  }
}

strip_table compute_strips(const grid& mean_amplitude, const grid& inphase_amplitude) {
  strip_table strips;
  const strip_geometry& g = geometry();
  double sum = 0.0;
  strips.aperture[0] = strips.power[0] = strips.inphase[0] = 0.0;
  for (int i = 1; i < GRID_SIZE; ++i) {
    const double m =
        (mean_amplitude[i - 1] + mean_amplitude[i]) * 0.5;
    strips.aperture[i] = g.tan_half[i] * m;
    strips.power[i] = g.sin_full[i] * m * m;
    sum += strips.power[i];
  }
  compute_inphase_strips(inphase_amplitude, GRID_SIZE - 1, strips);
  // Dividing by DEG_PER_RAD applies the one-degree strip width in radians; a constant amplitude of
  // 1 gives about 2.
  strips.total_power = sum / DEG_PER_RAD;
  return strips;
}
