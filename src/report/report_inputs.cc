#include "report/report_inputs.h"

#include <sstream>

#include "nec/nec_output.h"
#include "nec/pattern_text.h"
#include "pattern/pattern_file.h"
#include "pattern/resample.h"

namespace {

/// Reads one plane; returns the message of what stopped it.
std::string read_plane(std::istream& in, const std::string& name, pattern_reading& reading) {
  reading = read_pattern(in, 1.0f);
  if (reading.error.failed()) {
    return name + ": line " + std::to_string(reading.error.line) + ": " + reading.error.what;
  }
  return "";
}

/// Puts one plane onto the grid; returns the message of what stopped it.
std::string grid_plane(const pattern_reading& reading, const std::string& name, grid& power,
                       grid& phase) {
  for (const resampling& r : {resample_power(reading.points, power),
                              resample_phase(reading.points, phase)}) {
    if (r.bogus_angle >= 0) {
      // What mends it depends on where: before the first point, past the
      // last, or between points.
      const raw_pattern& p = reading.points;
      const char* mend = r.bogus_angle < p.angle[0] ? "start the points at 0 degrees, on the axis"
                         : r.bogus_angle > p.angle[p.count - 1]
                             ? "add points out to 180 degrees"
                             : "add points where the pattern changes quickly";
      return name + ": the spline through the points gives no usable value at " +
             std::to_string(r.bogus_angle) + " degrees (bogus interpolation): " + mend;
    }
  }
  return "";
}

/// Reads one plane onto the grid with the phase sign `nec` gives.
std::string load_plane(std::istream& in, const std::string& name, bool nec, grid& power,
                       grid& phase) {
  pattern_reading reading;
  std::string error = read_plane(in, name, reading);
  if (!error.empty()) return error;
  if (nec) reverse_phase_sign(reading);
  return grid_plane(reading, name, power, phase);
}

/// `name` without its folders.
std::string base_name(const std::string& name) {
  const std::string::size_type slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

const char* origin_words(phase_origin origin) {
  return origin == phase_origin::nec ? "NEC-2 phases" : "physical-optics phases";
}

}  // namespace

feed_reader::feed_reader(std::istream& e_in, const std::string& e_name, std::istream& h_in,
                         const std::string& h_name, phase_sign_choice choice) {
  report_feed& feed = feed_;
  feed.e_source = e_name;
  feed.h_source = h_name;
  feed.title = base_name(e_name) == base_name(h_name)
                   ? base_name(e_name)
                   : base_name(e_name) + " and " + base_name(h_name);
  pattern_reading e, h;
  error_ = read_plane(e_in, e_name, e);
  if (error_.empty()) error_ = read_plane(h_in, h_name, h);
  if (!error_.empty()) return;
  const phase_origin e_says = stated_phase_origin(e), h_says = stated_phase_origin(h);
  phase_sign_used& sign = sign_;
  if (choice != phase_sign_choice::from_files) {
    sign.nec = choice == phase_sign_choice::nec;
    sign.reason = "given by --phase-sign";
    const phase_origin given = sign.nec ? phase_origin::nec : phase_origin::physical;
    for (const auto& [says, name] : {std::make_pair(e_says, &e_name), std::make_pair(h_says, &h_name)}) {
      if (says != phase_origin::unstated && says != given) {
        warnings_.push_back(*name + " says it holds " + origin_words(says) + "; read as " +
                            origin_words(given) + ", as --phase-sign says");
      }
    }
  } else if (e_says != phase_origin::unstated && h_says != phase_origin::unstated &&
             e_says != h_says) {
    error_ = e_name + " says it holds " + origin_words(e_says) + ", " + h_name + " says " +
             origin_words(h_says) + ": give the sign with --phase-sign=nec or --phase-sign=physical";
    return;
  } else if (e_says != phase_origin::unstated || h_says != phase_origin::unstated) {
    const bool both = e_says == h_says;
    sign.nec = (e_says == phase_origin::nec || h_says == phase_origin::nec);
    sign.reason = both ? "as both files say"
                       : "as " + (e_says != phase_origin::unstated ? e_name : h_name) +
                             " says (the other file says nothing)";
  } else {
    sign.reason = "neither file says otherwise";
  }
  if (sign.nec) {
    reverse_phase_sign(e);
    reverse_phase_sign(h);
  }
  error_ = grid_plane(e, e_name, feed.planes.e_power, feed.planes.e_phase);
  if (error_.empty()) error_ = grid_plane(h, h_name, feed.planes.h_power, feed.planes.h_phase);
  pending_ = error_.empty();
}

feed_reader::feed_reader(std::istream& in, const std::string& name, const cut_options& cuts,
                         phase_sign_choice choice)
    : nec_(new nec_reader(in)), nec_name_(name), cuts_(cuts) {
  sign_ = {choice != phase_sign_choice::physical,
           choice == phase_sign_choice::from_files ? "NEC-2 output" : "given by --phase-sign"};
}

bool feed_reader::next(report_feed& feed) {
  if (!error_.empty()) return false;
  if (nec_) return next_of_nec(feed);
  if (!pending_) return false;
  pending_ = false;
  feed = feed_;
  return true;
}

bool feed_reader::next_of_nec(report_feed& feed) {
  const std::string& name = nec_name_;
  auto message = [&](const nec_error& e) {
    return name + ": " + (e.line > 0 ? "line " + std::to_string(e.line) + ": " : "") + e.what;
  };
  nec_frequency frequency;
  if (!nec_->next(frequency)) {
    if (nec_->failed()) error_ = message(nec_->error());
    const std::string repeated = repeated_frequency_warning(mhz_);
    if (!repeated.empty()) warnings_.push_back(repeated);
    mhz_.clear();
    return false;
  }
  mhz_.push_back(frequency.mhz);
  feed_cuts cut;
  nec_error error;
  if (!take_feed_cuts(frequency, cuts_, cut, error)) {
    error_ = message(error);
    return false;
  }
  for (const std::string& warning : cut.warnings) warnings_.push_back(warning);
  feed = report_feed();
  feed.mhz = frequency.mhz;
  feed.title = base_name(name);
  feed.e_source =
      name + " (E-plane, phi = " + std::to_string(static_cast<int>(cut.e_plane.phi)) + ")";
  feed.h_source =
      name + " (H-plane, phi = " + std::to_string(static_cast<int>(cut.h_plane.phi)) + ")";
  std::istringstream e_text(pattern_text(cut.e_plane, "E-plane", cut.mhz, cut.polarization, name));
  std::istringstream h_text(pattern_text(cut.h_plane, "H-plane", cut.mhz, cut.polarization, name));
  error_ = load_plane(e_text, feed.e_source, sign_.nec, feed.planes.e_power, feed.planes.e_phase);
  if (error_.empty()) {
    error_ = load_plane(h_text, feed.h_source, sign_.nec, feed.planes.h_power, feed.planes.h_phase);
  }
  return error_.empty();
}
