#include "report/report_inputs.h"

#include <sstream>

#include "nec/nec_output.h"
#include "nec/pattern_text.h"
#include "pattern/pattern_file.h"
#include "pattern/resample.h"

namespace {

/// Reads one plane onto the grid; returns the message of what stopped it.
std::string load_plane(std::istream& in, const std::string& name, float sign, grid& power,
                       grid& phase) {
  const pattern_reading reading = read_pattern(in, sign);
  if (reading.error.failed()) {
    return name + ": line " + std::to_string(reading.error.line) + ": " + reading.error.what;
  }
  for (const resampling& r : {resample_power(reading.points, power),
                              resample_phase(reading.points, phase)}) {
    if (r.bogus_angle >= 0) {
      return name + ": the spline through the points gives no usable value at " +
             std::to_string(r.bogus_angle) +
             " degrees (bogus interpolation): add points out to 180 degrees";
    }
  }
  return "";
}

}  // namespace

loaded_feeds load_pattern_files(std::istream& e_in, const std::string& e_name,
                                std::istream& h_in, const std::string& h_name,
                                float phase_sign) {
  loaded_feeds loaded;
  report_feed feed;
  feed.e_source = e_name;
  feed.h_source = h_name;
  loaded.error = load_plane(e_in, e_name, phase_sign, feed.grid.e_power, feed.grid.e_phase);
  if (loaded.error.empty()) {
    loaded.error = load_plane(h_in, h_name, phase_sign, feed.grid.h_power, feed.grid.h_phase);
  }
  if (loaded.error.empty()) loaded.feeds.push_back(feed);
  return loaded;
}

loaded_feeds load_nec_output(std::istream& in, const std::string& name,
                             const cut_options& cuts) {
  loaded_feeds loaded;
  std::vector<nec_frequency> frequencies;
  nec_error error;
  auto message = [&](const nec_error& e) {
    return name + ": " + (e.line > 0 ? "line " + std::to_string(e.line) + ": " : "") + e.what;
  };
  if (!read_nec_output(in, frequencies, error)) {
    loaded.error = message(error);
    return loaded;
  }
  for (const nec_frequency& frequency : frequencies) {
    feed_cuts cut;
    if (!take_feed_cuts(frequency, cuts, cut, error)) {
      loaded.error = message(error);
      loaded.feeds.clear();
      return loaded;
    }
    for (const std::string& warning : cut.warnings) loaded.warnings.push_back(warning);
    report_feed feed;
    feed.mhz = frequency.mhz;
    feed.e_source = name + " (E-plane, phi = " + std::to_string(static_cast<int>(cut.e_plane.phi)) + ")";
    feed.h_source = name + " (H-plane, phi = " + std::to_string(static_cast<int>(cut.h_plane.phi)) + ")";
    std::istringstream e_text(pattern_text(cut.e_plane, "E-plane", cut.mhz, cut.polarization, name));
    std::istringstream h_text(pattern_text(cut.h_plane, "H-plane", cut.mhz, cut.polarization, name));
    loaded.error = load_plane(e_text, feed.e_source, -1.0f, feed.grid.e_power, feed.grid.e_phase);
    if (loaded.error.empty()) {
      loaded.error = load_plane(h_text, feed.h_source, -1.0f, feed.grid.h_power, feed.grid.h_phase);
    }
    if (!loaded.error.empty()) {
      loaded.feeds.clear();
      return loaded;
    }
    loaded.feeds.push_back(feed);
  }
  return loaded;
}
