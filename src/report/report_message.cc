#include "report/report_message.h"

#include <cmath>
#include <cstdio>

namespace {

/// `name` and a colon, when there is a name.
std::string named(const failure& why) { return why.name.empty() ? "" : why.name + ": "; }

// snprintf cuts a longer text at 39 characters and still ends it with a null, so a huge `angle`
// under "%.0f" cannot run past `text`.
std::string degrees(double angle, const char* format) {
  char text[40];
  std::snprintf(text, sizeof text, format, angle);
  return text;
}

}  // namespace

std::string report_message(const failure& why) {
  switch (why.code) {
    case failure_code::usage:
      return why.what;
    case failure_code::cannot_open:
      return named(why) + "cannot be opened: " + why.what;
    case failure_code::cannot_write:
      // A set of files, given up whole; or a stream, named in `what`.
      if (why.name.empty()) return why.what;
      return why.name + " could not be written: " + why.what + "; no file was written";
    case failure_code::bogus_value:
      return named(why) + "the spline through the points gives no usable value at " +
             degrees(why.at, "%.0f") + " degrees (bogus interpolation): " + why.what;
    case failure_code::zero_edge:
      return named(why) + "at a half-angle of " + degrees(why.at, "%.10g") +
             " degrees the combined level at the rim is zero: give the patterns a small "
             "level there (say 60 dB down) instead of none";
    case failure_code::not_finite: {
      // The failure's own words when it has them (the offset dish, the
      // beam); the half-angle only when there is one.
      const std::string where =
          std::isnan(why.at) ? "" : "at a half-angle of " + degrees(why.at, "%.10g") + " degrees ";
      if (!why.what.empty()) return named(why) + where + why.what;
      return named(why) + where +
             "the efficiency is not a finite number (absurd levels): check the pattern files";
    }
    case failure_code::stopped:
      return why.what + "; no file was written";
    case failure_code::no_resources:
      return why.what;
    case failure_code::bad_input:
    case failure_code::nec_output_as_pattern:
    case failure_code::cannot_create:
    case failure_code::weak_boresight:
    case failure_code::edge_at_boresight:
    case failure_code::answer_refused:
    case failure_code::input_ended:
      break;
  }
  // A file (and its line) and what is wrong there.
  return named(why) + (why.line > 0 ? "line " + std::to_string(why.line) + ": " : "") + why.what;
}
