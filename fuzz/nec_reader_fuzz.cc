// Any bytes as NEC-2 output: read, and the cuts of every frequency taken
// and written as pattern text, which must read back as a pattern file.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "nec/feed_cuts.h"
#include "nec/nec_output.h"
#include "nec/pattern_text.h"
#include "pattern/pattern_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const result<std::vector<nec_frequency>> read = read_nec_output(in);
  if (!read.ok()) return 0;
  const std::vector<nec_frequency>& frequencies = *read;
  std::vector<double> mhz;
  for (const nec_frequency& f : frequencies) mhz.push_back(f.mhz);
  frequency_tags(mhz);
  repeated_frequency_warning(mhz);
  for (const nec_frequency& f : frequencies) {
    const result<feed_cuts> taken = take_feed_cuts(f, cut_options());
    if (!taken.ok()) continue;
    const feed_cuts& cuts = *taken;
    for (const feed_cut* cut : {&cuts.e_plane, &cuts.h_plane}) {
      if (cut->angle.size() > MAX_CUT_POINTS) std::abort();
      std::istringstream text(pattern_text(*cut, "E-plane", cuts.mhz, cuts.polarization, "f\nx"));
      const pattern_reading reading = read_pattern(text, -1.0f);
      if (!reading.outcome.ok() && cut->angle.size() >= 2) std::abort();
      angle_at_level(*cut, 10);
    }
  }
  return 0;
}
