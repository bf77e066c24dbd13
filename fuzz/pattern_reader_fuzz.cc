// Any bytes as a pattern file: read, and when usable, put on the grid. The
// reader must refuse what it cannot use with a line and a message, and
// every value it keeps must be a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "pattern/pattern_file.h"
#include "pattern/resample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  pattern_reading reading = read_pattern(in, 1.0f);
  if (!reading.outcome.ok()) {
    if (reading.outcome.why().line < 1) std::abort();
    return 0;
  }
  stated_phase_origin(reading);
  looks_like_nec_output(reading);
  reverse_phase_sign(reading);
  const raw_pattern& points = reading.points;
  if (points.count < 2 || points.count > GRID_SIZE) std::abort();
  for (int i = 0; i < points.count; ++i) {
    if (!std::isfinite(points.angle[i]) || !std::isfinite(points.power[i]) ||
        !std::isfinite(points.phase[i])) {
      std::abort();
    }
  }
  (void)resample_power(points);
  (void)resample_phase(points);
  return 0;
}
