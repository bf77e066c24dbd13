/*
 * Turns the command line into a filled report_options or a usage failure that says what was
 * refused. getopt_long returns a code per option; set_option looks it up in the table of number
 * options, then the table of file options, and leaves the rest to the switch in set_other. Rules
 * between options wait until the loop ends, since options may come in any order: check_together,
 * check_used and check_work then run on the finished options. The first failure ends the parse.
 * getopt keeps its place in global variables, so two parses must not run at the same time.
 */
#include "report/report_options.h"

#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "base/decimal_text.h"
#include "output/whole_file.h"

namespace {

// Codes for the options that have no letter. They start at 1000, above any value a char can have,
// so they cannot collide with 'd' or 'F' in the tables, and option_text can tell a letter (below
// 256) from a long option's code. The numbers stay inside this file, so their order is free. A new
// name here also needs a row in long_options, a row in a table or a case in set_other, and its
// lines in the usage text.
enum long_only {
  DISH_M = 1000, FEED_M, NEC, FD, HALF_ANGLE, CSV, JSON, EPS, SVG, SWEEP_CSV, MAX_SHIFT,
  POLARIZATION, AXIS, FLOOR, PHASE_SIGN, BEAM, BEAM_SPAN, BEAM_CSV, BEAM_SVG, BEAM_EPS,
  SURFACE_RMS, SURFACE_RMS_MM, ELEVATION, E_PLANE, SKY_K, GROUND_K, RECEIVER_K, Z0,
  BOR1_TOLERANCE, BAND, BAND_GOAL, BAND_CSV, BAND_SVG, BAND_EPS, OFFSET, FOCAL, FOCAL_M,
  CLEARANCE, CLEARANCE_M, RIM_M, FEED_TILT, CIRCULAR, OUTPUT_DIR, PATTERN, PATTERN_FORMAT,
  FEED_OFFSET, FEED_OFFSET_MM, BEAM_PHI, APERTURE_SVG, APERTURE_EPS, WHOLE_CSV, WHOLE_BEAM_CSV,
  GALAXY, GALAXY_K, ZENITH_OPACITY, ATMOSPHERE_K, LINE_LOSS_DB, LINE_K, SOLAR_FLUX_AT, SOLAR_FLUX, MOON_K,
  MOON_DEG, SUN_DEG, NOISE_CSV, GOAL, GOAL_ELEVATION, NOISE_SVG, NOISE_EPS, DUAL, SUB_DIAMETER,
  SUB_DIAMETER_M, FEED_ANGLE, MAGNIFICATION, ECCENTRICITY, FOCAL_DISTANCE, FOCAL_DISTANCE_M,
  SUB_SURFACE_MM, DUAL_SVG, DUAL_EPS, DUAL_CSV
};

/// The usage failure of `what`.
failure usage_error(const std::string& what) { return make_failure(failure_code::usage, what); }

/// Reads the whole of `text` as a decimal number (read_decimal).
bool number(const std::string& text, double& value) { return read_decimal(text, value); }

/// An option that takes a number in a range, and where it goes.
struct number_option {
  // A letter such as 'd' or a long_only value: what getopt_long returns for the option and what
  // set_option searches for.
  int code;
  // Without the dashes, which set_number puts in front for its message.
  const char* name;
  // `high` itself is in the range for all these options, while `low` may be left out through
  // `low_taken`. A size that must be above 0 has low 0 and low_taken false, so 0 is refused and
  // 0.001 passes.
  double low, high;
  bool low_taken;     ///< `low` itself is in the range
  const char* range;  ///< the range in words, for the message
  // A pointer to the member that gets the value, so that set_number can fill any of them. A
  // repeated option overwrites what it set before.
  double report_options::*target;
};

// The f/D limits follow from the half-angle limits through f/D = 1 / (4 tan(half-angle / 2)): 100
// degrees gives 0.2098 and 1 degree gives 28.65, so 0.21 and 28.6 lie just inside. The words of a
// range are not derived from its numbers, so the two must be changed together. A size in
// wavelengths and the same size in metres have separate targets, which is how check_together can
// see that it was given twice.
const number_option NUMBER_OPTIONS[] = {
    {'d', "dish", 0, 1e5, false, "a number of wavelengths above 0 and at most 100000",
     &report_options::dish_wavelengths},
    {DISH_M, "dish-m", 0, 1e4, false, "a number of metres above 0 and at most 10000",
     &report_options::dish_metres},
    {'F', "frequency", 0, 1e6, false, "a number of MHz above 0 and at most 1000000",
     &report_options::frequency_mhz},
    {'b', "feed", 0, 1e5, true, "a number of wavelengths from 0 to 100000",
     &report_options::feed_wavelengths},
    {FEED_M, "feed-m", 0, 1e4, true, "a number of metres from 0 to 10000",
     &report_options::feed_metres},
    {FD, "fd", 0.21, 28.6, true, "an f/D from 0.21 to 28.6 (a half-angle of 100 to 1 degrees)",
     &report_options::fd_ratio},
    {HALF_ANGLE, "half-angle", 1, 100, true, "a number of degrees from 1 to 100",
     &report_options::half_angle},
    {BEAM_SPAN, "beam-span", 0, 90, false, "a number of degrees above 0 and at most 90",
     &report_options::beam_span},
    {SURFACE_RMS, "surface-rms", 0, 0.5, true, "a number of wavelengths from 0 to 0.5",
     &report_options::surface_wavelengths},
    {SURFACE_RMS_MM, "surface-rms-mm", 0, 1000, true, "a number of millimetres from 0 to 1000",
     &report_options::surface_mm},
    {SKY_K, "sky-k", 0, 1e4, true, "a number of kelvin from 0 to 10000", &report_options::sky_k},
    {GROUND_K, "ground-k", 0, 1e4, true, "a number of kelvin from 0 to 10000",
     &report_options::ground_k},
    {RECEIVER_K, "receiver-k", 0, 1e5, true, "a number of kelvin from 0 to 100000",
     &report_options::receiver_k},
    {Z0, "z0", 0, 1e4, false, "a number of ohms above 0 and at most 10000", &report_options::z0},
    {BOR1_TOLERANCE, "bor1-tolerance", 0, 60, false, "a number of dB above 0 and at most 60",
     &report_options::bor1_tolerance},
    {ZENITH_OPACITY, "zenith-opacity", 0, 10, true, "a number of nepers from 0 to 10",
     &report_options::zenith_opacity},
    {SOLAR_FLUX, "solar-flux", 0, 1e5, false,
     "a 10.7 cm flux above 0 and at most 100000 solar flux units", &report_options::solar_flux_10cm},
    {ATMOSPHERE_K, "atmosphere-k", 0, 1000, true, "a number of kelvin from 0 to 1000",
     &report_options::atmosphere_k},
    {LINE_LOSS_DB, "line-loss-db", 0, 30, true, "a number of dB from 0 to 30",
     &report_options::line_loss_db},
    {LINE_K, "line-k", 0, 1e4, true, "a number of kelvin from 0 to 10000", &report_options::line_k},
    {MOON_K, "moon-k", 0, 1000, true, "a number of kelvin from 0 to 1000", &report_options::moon_k},
    {MOON_DEG, "moon-deg", 0.1, 2, true, "a number of degrees from 0.1 to 2",
     &report_options::moon_deg},
    {SUN_DEG, "sun-deg", 0.1, 2, true, "a number of degrees from 0.1 to 2", &report_options::sun_deg},
    {GOAL_ELEVATION, "goal-elevation", 0, 90, true, "a number of degrees from 0 to 90",
     &report_options::goal_elevation},
    {SUB_DIAMETER, "sub-diameter", 0, 1e5, false, "a number of wavelengths above 0 and at most 100000",
     &report_options::sub_diameter},
    {SUB_DIAMETER_M, "sub-diameter-m", 0, 1e4, false, "a number of metres above 0 and at most 10000",
     &report_options::sub_diameter_m},
    {FEED_ANGLE, "feed-angle", 0, 90, false, "a number of degrees above 0 and below 90",
     &report_options::feed_angle},
    {MAGNIFICATION, "magnification", 1, 1e3, false, "a number above 1 and at most 1000",
     &report_options::magnification},
    {ECCENTRICITY, "eccentricity", 0, 1e3, true, "a number from 0 to 1000 (not 1)",
     &report_options::eccentricity},
    {FOCAL_DISTANCE, "focal-distance", 0, 1e5, false, "a number of wavelengths above 0 and at most 100000",
     &report_options::focal_distance},
    {FOCAL_DISTANCE_M, "focal-distance-m", 0, 1e4, false, "a number of metres above 0 and at most 10000",
     &report_options::focal_distance_m},
    {SUB_SURFACE_MM, "sub-surface-rms-mm", 0, 1000, true, "a number of millimetres from 0 to 1000",
     &report_options::sub_surface_mm},
};

/// An option that names a file, and where it goes.
struct file_option {
  // Besides the lookup in set_option, parse_report_options uses this to tell the input files (NEC,
  // PATTERN) from the files to write.
  int code;
  const char* name;
  // An empty string in this member means that the option was not given.
  std::string report_options::*target;
};

// NEC and PATTERN share nec_file, so either of them makes a run with a single input; pattern_input
// tells them apart later. The other rows are outputs. The --output-dir step walks this same table,
// so an output added here goes into the folder too, whereas one handled in set_other would keep
// its name as typed.
const file_option FILE_OPTIONS[] = {
    {NEC, "nec", &report_options::nec_file},
    {CSV, "csv", &report_options::csv_file},
    {JSON, "json", &report_options::json_file},
    {EPS, "eps", &report_options::eps_file},
    {SVG, "svg", &report_options::svg_file},
    {SWEEP_CSV, "sweep-csv", &report_options::sweep_csv_file},
    {BEAM_CSV, "beam-csv", &report_options::beam_csv_file},
    {BEAM_SVG, "beam-svg", &report_options::beam_svg_file},
    {BEAM_EPS, "beam-eps", &report_options::beam_eps_file},
    {BAND_CSV, "band-csv", &report_options::band_csv_file},
    {BAND_SVG, "band-svg", &report_options::band_svg_file},
    {BAND_EPS, "band-eps", &report_options::band_eps_file},
    {PATTERN, "pattern", &report_options::nec_file},
    {APERTURE_SVG, "aperture-svg", &report_options::aperture_svg_file},
    {APERTURE_EPS, "aperture-eps", &report_options::aperture_eps_file},
    {WHOLE_CSV, "whole-csv", &report_options::whole_csv_file},
    {WHOLE_BEAM_CSV, "whole-beam-csv", &report_options::whole_beam_csv_file},
    {NOISE_CSV, "noise-csv", &report_options::noise_csv_file},
    {NOISE_SVG, "noise-svg", &report_options::noise_svg_file},
    {NOISE_EPS, "noise-eps", &report_options::noise_eps_file},
    {DUAL_SVG, "dual-svg", &report_options::dual_svg_file},
    {DUAL_EPS, "dual-eps", &report_options::dual_eps_file},
    {DUAL_CSV, "dual-csv", &report_options::dual_csv_file},
};

/// Reads `value` as numbers separated by `separator`: exactly `count` of
/// them, each finite, into `out`.
bool numbers(const std::string& value, char separator, size_t count, std::vector<double>& out) {
  // Callers pass the same vector to a second try with another count, so whatever a failed try left
  // in it must go first.
  out.clear();
  std::string::size_type start = 0;
  for (;;) {
    // npos here means that the piece from `start` to the end is the last one. In "1,2,3" the
    // separator is found at 1 and at 3, which gives the pieces "1", "2" and "3".
    const std::string::size_type end = value.find(separator, start);
    double x = 0;
    // One piece that does not read as a number refuses the whole value. `out` then still holds the
    // pieces before it, so callers look at it only after a true result.
    if (!number(value.substr(start, end == std::string::npos ? std::string::npos : end - start), x)) {
      return false;
    }
    out.push_back(x);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The count is compared after all pieces are read, so too few and too many are refused alike:
  // "1:2" is neither a single number (1 piece) nor a range (3 pieces).
  return out.size() == count;
}

/// The most values one option gives, a range of them included.
constexpr size_t MOST_VALUES = 1000;

/// Appends to `to` the values of `value`: one number that `in_range`
/// takes, or a range FROM:TO:STEP of them (FROM <= TO, STEP above 0),
/// counted rather than added up so that the last one is TO when the steps
/// reach it exactly. Returns the message of a value it does not take (with
/// `refused`, the option's words), or of more than MOST_VALUES in all; "".
template <typename InRange>
status add_values(const std::string& value, InRange in_range, const std::string& option,
                       const std::string& refused, std::vector<double>& to) {
  std::vector<double> v;
  // A single number that reads but lies outside the range falls through to the next test, fails
  // its count of 3, and so ends in the same refusal as a word would.
  if (numbers(value, ':', 1, v) && in_range(v[0])) {
    to.push_back(v[0]);
    // `to` may hold values from an earlier use of the option, so the limit applies to the sum of
    // them. The value stays appended when this fails, which does no harm as the parse stops there.
    if (to.size() > MOST_VALUES) {
      return usage_error(option + " gives at most 1000 values in all, not one more ('" + value + "')");
    }
  } else if (numbers(value, ':', 3, v) && in_range(v[0]) && in_range(v[1]) && v[0] <= v[1] &&
             v[2] > 0) {
    // The factor makes up for a quotient that rounds just below a whole number. For 0:0.3:0.1 the
    // division gives 2.9999999999999996; floor alone would make that 2 and lose the last value,
    // while the factor lifts it over 3, so there are 3 steps and four values. When FROM equals TO
    // the count is 0 and one value is added.
    const double count = std::floor((v[1] - v[0]) / v[2] * (1 + 1e-12));
    // Compared as a double before anything is cast or appended: a tiny step can make a count that
    // an int cannot hold, or an infinite one. 1:1000:1 has 999 steps and gives exactly 1000
    // values, which still pass when `to` was empty.
    if (count + 1 + static_cast<double>(to.size()) > MOST_VALUES) {
      return usage_error(option + " gives at most 1000 values in all, not '" + value + "'");
    }
    // Multiplying keeps rounding errors from piling up, and std::min holds the last value at TO: 0
    // + 3 * 0.1 is 0.30000000000000004 and becomes 0.3. Without it, a range that ends at the
    // option's limit could step just outside what `in_range` takes. When the steps do not reach
    // TO, it is not added: 0:1:0.3 gives 0, 0.3, 0.6 and 0.9.
    for (int i = 0; i <= static_cast<int>(count); ++i) to.push_back(std::min(v[0] + i * v[2], v[1]));
  } else {
    return usage_error(option + " takes " + refused + ", or a range FROM:TO:STEP of them with a step above "
           "0, not '" + value + "'");
  }
  return status();
}

/// Sets the focal lengths (wavelengths or metres) from `value`.
status set_focal(const std::string& value, const char* name, std::vector<double>& to) {
  // A repeated --focal replaces the earlier lengths, unlike --elevation and --beam-phi, which add
  // to theirs.
  to.clear();
  // The same limits serve wavelengths and metres; `name` is there for the message alone.
  return add_values(value, [](double x) { return x > 0 && x <= 1e5; }, std::string("--") + name,
                    "a length above 0 and at most 100000", to);
}

/// Adds the elevations (degrees, 0 to 90) of `value` to `o`.
status add_elevations(const std::string& value, report_options& o) {
  // Repeated uses collect in one list, in the order given and with duplicates kept: 30 and then
  // 40:60:10 leave 30, 40, 50, 60. The limit of 1000 values is on that whole list.
  return add_values(value, [](double x) { return x >= 0 && x <= 90; }, "--elevation",
                    "a number of degrees from 0 to 90", o.elevations);
}

/// Sets the number option `o` from `value`; returns the message of a value
/// outside its range, or "".
status set_number(const number_option& o, const std::string& value, report_options& to) {
  double x = 0;
  // The text must read as a number before x means anything, which the order of the && sees to. For
  // --dish (low 0, not taken) 0 is refused and 100000 accepted; for --feed both ends are accepted.
  const bool in_range =
      number(value, x) && (o.low_taken ? x >= o.low : x > o.low) && x <= o.high;
  if (!in_range) return usage_error(std::string("--") + o.name + " takes " + o.range + ", not '" + value + "'");
  // Reached only with a value in range, so a refused one leaves the field as it was.
  to.*o.target = x;
  return status();
}

/// Sets an option that takes a word or a number of its own kind; returns
/// the message of a value it does not take, or "".
status set_other(int code, const std::string& value, report_options& o) {
  double x = 0;
  switch (code) {
    // Shared by -n and --nec-sign. It sets the same field as --phase-sign, so the last of them on
    // the command line decides.
    case 'n': o.phase_sign = phase_sign_choice::nec; return status();
    case PHASE_SIGN:
      if (value == "nec" || value == "physical") {
        // The test above let two words through, so anything but "nec" means physical here. The
        // other options with two words work the same way, which means that a third word needs a
        // change in both places.
        o.phase_sign = value == "nec" ? phase_sign_choice::nec : phase_sign_choice::physical;
        return status();
      }
      return usage_error("--phase-sign takes nec or physical, not '" + value + "'");
    // The words are tried before the number, and shift_from records which of the three forms was
    // given. `shift` is filled only for a number, so it must be read together with shift_from:
    // --shift=2 followed by --shift=best leaves the 2 in it.
    case 's':
      if (value == "estimate" || value == "best") {
        o.shift_from = value == "best" ? shift_choice::best : shift_choice::estimate;
        return status();
      }
      if (number(value, x) && std::fabs(x) <= 1000) {
        o.shift_from = shift_choice::given;
        o.shift = x;
        return status();
      }
      return usage_error("--shift takes a number of wavelengths from -1000 to 1000, 'estimate' or "
             "'best', not '" + value + "'");
    case MAX_SHIFT:
      // Checked as a number before it becomes a whole one.
      if (number(value, x) && x >= 1 && x <= 1000 && x == std::floor(x)) {
        // The cast loses nothing, since x is whole and at most 1000 here. A value of 2.5 was
        // refused above because floor makes it 2.
        o.max_shift = static_cast<int>(x);
        return status();
      }
      return usage_error("--max-shift takes a whole number of wavelengths from 1 to 1000, not '" + value +
             "'");
    case POLARIZATION:
      if (value == "x" || value == "y") {
        o.cuts.polarization = value == "x" ? feed_polarization::x : feed_polarization::y;
        return status();
      }
      return usage_error("--polarization takes x or y, not '" + value + "'");
    case AXIS:
      if (value == "+z" || value == "-z") {
        // "+z" is stored as well rather than skipped, so a later --axis=+z undoes an earlier -z.
        o.cuts.looks_along_minus_z = value == "-z";
        return status();
      }
      return usage_error("--axis takes +z or -z, not '" + value + "'");
    case BEAM:
      o.beam = true;
      return status();
    case BAND:
      o.band = true;
      return status();
    case OFFSET:
      o.offset = true;
      return status();
    case CIRCULAR:
      o.circular = true;
      return status();
    case OUTPUT_DIR: {
      // output_folder_name decides which names are accepted, and its failure is passed on
      // unchanged. The folder is just remembered here; the file names get it in front once all
      // options are read.
      result<std::string> folder = output_folder_name(value);
      if (!folder.ok()) return folder.why();
      o.output_dir = *folder;
      return status();
    }
    case FOCAL:
      // Wavelengths and metres fill separate lists, so that check_together can refuse an offset
      // dish with both or with neither.
      return set_focal(value, "focal", o.focal_wavelengths);
    case FOCAL_M:
      return set_focal(value, "focal-m", o.focal_metres);
    case CLEARANCE:
    case CLEARANCE_M:
      // A clearance may be negative, so the bound is on its size without the sign.
      if (number(value, x) && std::fabs(x) <= 1e5) {
        (code == CLEARANCE ? o.clearance_wavelengths : o.clearance_metres) = x;
        // 0 is a clearance in its own right, so the number cannot show whether the option was
        // given. check_together asks this flag instead.
        o.clearance_given = true;
        return status();
      }
      return usage_error(std::string(code == CLEARANCE ? "--clearance" : "--clearance-m") +
             " takes a length from -100000 to 100000, not '" + value + "'");
    case RIM_M: {
      std::vector<double> v;
      // All three must be above 0, which lets check_together and missing_frequency take rim_width
      // > 0 as the sign that --rim-m was given. numbers has made sure of three entries before v[2]
      // is read.
      if (numbers(value, ',', 3, v) && v[0] > 0 && v[1] > 0 && v[2] > 0 && v[0] <= 1e4 &&
          v[1] <= 1e4 && v[2] <= 1e4) {
        o.rim_width = v[0];
        o.rim_height = v[1];
        o.rim_depth = v[2];
        return status();
      }
      return usage_error("--rim-m takes WIDTH,HEIGHT,DEPTH, three numbers of metres above 0 and at most "
             "10000, not '" + value + "'");
    }
    case FEED_TILT:
      if (number(value, x) && std::fabs(x) <= 90) {
        // As with the clearance, 0 is a tilt one can ask for, so a flag has to mark that the
        // option was given.
        o.tilt_given = true;
        o.feed_tilt = x;
        return status();
      }
      return usage_error("--feed-tilt takes a number of degrees from -90 to 90, not '" + value + "'");
    case BAND_GOAL:
      if (value == "min" || value == "mean") {
        o.goal = value == "min" ? band_goal::lowest : band_goal::mean;
        return status();
      }
      return usage_error("--band-goal takes min or mean, not '" + value + "'");
    case ELEVATION:
      return add_elevations(value, o);
    case E_PLANE:
      if (value == "vertical" || value == "horizontal") {
        o.e_plane_vertical = value == "vertical";
        return status();
      }
      return usage_error("--e-plane takes vertical or horizontal, not '" + value + "'");
    case PATTERN_FORMAT:
      if (value == "auto" || value == "nec" || value == "cut" || value == "table") {
        o.input_format = value == "auto"  ? field_format::automatic
                         : value == "nec" ? field_format::nec
                         : value == "cut" ? field_format::cut
                                          : field_format::table;
        return status();
      }
      return usage_error("--pattern-format takes auto, nec, cut or table, not '" + value + "'");
    case FEED_OFFSET:
    case FEED_OFFSET_MM: {
      std::vector<double> v;
      // Both options fill the same array, so the bound depends on the unit: 1000 wavelengths or
      // 100000 millimetres, either way from 0.
      const double most = code == FEED_OFFSET ? 1000 : 1e5;
      if (numbers(value, ',', 3, v) && std::fabs(v[0]) <= most && std::fabs(v[1]) <= most &&
          std::fabs(v[2]) <= most) {
        o.feed_offset_given = true;
        // Written together with the numbers because feed_offset does not know its own unit. When
        // both options are given, the later one decides the numbers and the unit.
        o.feed_offset_mm = code == FEED_OFFSET_MM;
        for (int i = 0; i < 3; ++i) o.feed_offset[i] = v[i];
        return status();
      }
      return usage_error(code == FEED_OFFSET
                             ? "--feed-offset takes X,Y,Z, three numbers of wavelengths from -1000 "
                               "to 1000, not '" + value + "'"
                             : "--feed-offset-mm takes X,Y,Z, three numbers of millimetres from "
                               "-100000 to 100000, not '" + value + "'");
    }
    case GALAXY:
      if (value == "cold" || value == "typical" || value == "hot") {
        o.galaxy_name = value;
        // Kelvin at the frequency set on the next line. Name, brightness and frequency are written
        // together here and in the GALAXY_K case, so --galaxy and --galaxy-k replace each other
        // completely and the later one counts.
        o.galaxy_k = value == "cold" ? 17 : value == "typical" ? 35 : 250;
        o.galaxy_mhz = 408;
        return status();
      }
      return usage_error("--galaxy takes cold, typical or hot, not '" + value + "'");
    case GALAXY_K: {
      std::vector<double> v;
      // A single number is tried first and then a pair; the second call clears v, so v has one or
      // two entries when the limits are tested, and v[1] is read only when there are two. "20"
      // gives 20 K at 408 MHz, "20,1420" gives 20 K at 1420 MHz.
      if ((numbers(value, ',', 1, v) || numbers(value, ',', 2, v)) && v[0] >= 0 && v[0] <= 1e5 &&
          (v.size() == 1 || (v[1] >= 10 && v[1] <= 1e5))) {
        o.galaxy_k = v[0];
        o.galaxy_mhz = v.size() == 2 ? v[1] : 408;
        o.galaxy_name = "given";
        return status();
      }
      return usage_error("--galaxy-k takes K or K,MHZ: the galaxy's brightness (0 to 100000 K) "
                         "at a frequency (10 to 100000 MHz, default 408), not '" + value + "'");
    }
    case SOLAR_FLUX_AT: {
      std::vector<double> v;
      // The size is tested before the new pair goes in, so the twentieth pair is accepted and the
      // twenty-first refused. A refusal for the number of pairs has the same words as one for a
      // value out of range, which is why the message names both.
      if (numbers(value, ',', 2, v) && v[0] > 0 && v[0] <= 1e6 && v[1] >= 10 && v[1] <= 1e5 &&
          o.solar_flux.size() < 20) {
        o.solar_flux.push_back({v[0], v[1]});
        // Sorted again after each pair, so the list is in order of frequency whatever the order on
        // the command line: 100,2800 and then 60,1400 are kept as 60 at 1400 MHz and 100 at 2800
        // MHz. Two pairs with the same frequency both stay, in no fixed order.
        std::sort(o.solar_flux.begin(), o.solar_flux.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        return status();
      }
      return usage_error("--solar-flux-at takes SFU,MHZ: the sun's flux (above 0, at most "
                         "1000000 solar flux units) at a frequency an observatory gives (10 to "
                         "100000 MHz), at most 20 of them, not '" + value + "'");
    }
    case DUAL:
      if (value == "cassegrain" || value == "gregorian") {
        o.dual = true;
        o.gregorian = value == "gregorian";
        return status();
      }
      return usage_error("--dual takes cassegrain or gregorian, not '" + value + "'");
    case GOAL:
      if (value == "gain" || value == "gt") {
        o.goal_gt = value == "gt";
        return status();
      }
      return usage_error("--goal takes gain or gt, not '" + value + "'");
    case BEAM_PHI:
      // The angles are stored as typed and not brought into one turn, so 0 and 360 are two
      // entries. As with the elevations, repeated uses add to the list.
      return add_values(value, [](double p) { return p >= -360 && p <= 360; }, "--beam-phi",
                        "a number of degrees from -360 to 360", o.beam_phis);
    case FLOOR:
      if (number(value, x) && x > 0 && x <= 300) {
        o.cuts.floor_db = x;
        return status();
      }
      return usage_error("--floor takes a number of dB above 0 and at most 300, not '" + value + "'");
    // Reached by a code that long_options returns but that has neither a table row nor a case
    // above, so an option added halfway is refused rather than ignored.
    default:
      return usage_error("an option this program does not know");
  }
}

/// Sets the option `code` from `value`: a number, a file name or one of
/// the others; or the usage failure of a value it does not take.
status set_option(int code, const std::string& value, report_options& o) {
  // No code is in more than one of the two tables and the switch, so the order in which they are
  // searched does not change the outcome.
  for (const number_option& n : NUMBER_OPTIONS) {
    if (n.code == code) return set_number(n, value, o);
  }
  for (const file_option& f : FILE_OPTIONS) {
    if (f.code != code) continue;
    // An empty name would look like an option that was not given, because these members are tested
    // with empty() elsewhere. `--csv=` is therefore refused here.
    if (value.empty()) return usage_error(std::string("--") + f.name + " needs a file name");
    // Both options write nec_file, so a second one would replace the first input without a word.
    // The output files have no such test: for them the last name given counts.
    if ((code == NEC || code == PATTERN) && !o.nec_file.empty()) {
      return usage_error("give one of --nec and --pattern, once");
    }
    o.*f.target = value;
    if (code == PATTERN) {
      // check_used reads this to allow --frequency and --pattern-format, both of which it refuses
      // in a run with --nec.
      o.pattern_input = true;
      if (o.input_format == field_format::nec) o.input_format = field_format::automatic;
    }
    return status();
  }
  return set_other(code, value, o);
}

/// The option that getopt_long could not take, as typed: a short one by
/// its letter (also inside a cluster such as -xn), a long one by its word.
std::string option_text(char* argv[]) {
  // getopt_long sets optopt to the letter of a short option, to the code of
  // a long one that lacks its value, and to 0 for an unknown long one.
  if (optopt > 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
  // getopt_long has already moved optind past the option, so its word is the one before: an
  // unknown --foo comes back as "--foo", together with any "=value" typed after it. A long option
  // without a letter that lacks its value, such as --csv at the end, also gets here, since its
  // code is above 255. One that shares a letter does not: --dish without a value is named "-d" by
  // the test above.
  return argv[optind - 1];
}

/// What the files and sizes given together must be.
status check_together(const report_options& o, int files) {
  if (!o.nec_file.empty() && files != 0) {
    return usage_error(o.pattern_input ? "with --pattern, no pattern files of two planes are taken"
                                       : "with --nec, no pattern files are taken");
  }
  // `files` counts the arguments that are not options. Exactly two must remain when there is no
  // other input; parse_report_options relies on this when it indexes argv for the E-plane and
  // H-plane files.
  if (o.nec_file.empty() && files != 2) {
    return usage_error(files < 2 ? "two pattern files are needed (E-plane, H-plane), or --nec, or --pattern"
                     : "only two pattern files are taken");
  }
  // --rim-m takes nothing but widths above 0, so a width that is not above 0 means it was not
  // given.
  const bool rim = o.rim_width > 0;
  if (rim && !o.offset) return usage_error("--rim-m is for an offset dish (--offset)");
  if (rim && (o.dish_wavelengths > 0 || o.dish_metres > 0)) {
    return usage_error("give the offset dish by --rim-m or by --dish and --focal, not both");
  }
  // Equal truth values mean both or neither. With --dish=50 alone the test is true == false and
  // passes; with no size at all it is false == false and refuses. A rim is left out because it
  // stands for the size of the dish itself.
  if (!rim && (o.dish_wavelengths > 0) == (o.dish_metres > 0)) {
    return usage_error("give the dish diameter once: --dish in wavelengths or --dish-m in metres");
  }
  // --circular is the exception in this list: without --offset it is still taken when nec_file is
  // set, since a whole pattern may come from there.
  if (!o.offset && (!o.focal_wavelengths.empty() || !o.focal_metres.empty() ||
                    o.clearance_given || o.tilt_given || (o.circular && o.nec_file.empty()))) {
    return usage_error("--focal, --clearance, --feed-tilt and --circular are for an offset dish (--offset); "
                       "--circular also for a whole pattern (--pattern, --nec)");
  }
  // A measured rim takes the place of focal length and clearance, so they are required only
  // without one. The == between the two lists refuses both units as well as neither, as for the
  // diameter above.
  if (o.offset && !rim) {
    if (o.focal_wavelengths.empty() == o.focal_metres.empty()) {
      return usage_error("an offset dish needs its focal length once: --focal in wavelengths or "
             "--focal-m in metres (or --rim-m)");
    }
    if (!o.clearance_given) return usage_error("an offset dish needs its clearance: --clearance or --clearance-m");
  }
  // The counterpart of the block above: with a rim, a focal length or clearance would describe the
  // same dish a second time and might disagree with it. --feed-tilt is not in this list and may go
  // with either description.
  if (o.offset && rim && (!o.focal_wavelengths.empty() || !o.focal_metres.empty() ||
                          o.clearance_given)) {
    return usage_error("give the offset dish by --rim-m or by --focal and --clearance, not both");
  }
  // The elevations stand for the noise budget here; --goal=gt, which also asks for one, has its
  // own refusal further down.
  if (o.offset && (o.wants_band() || o.wants_beam() || !o.elevations.empty())) {
    return usage_error("--band, the beam and the noise are for a prime-focus dish, not --offset");
  }
  if (o.feed_wavelengths > 0 && o.feed_metres > 0) {
    return usage_error("give the feed diameter once: --feed or --feed-m");
  }
  // Sizes are compared where both are in the same unit, as no conversion has taken place here. The
  // second test keeps a dish that was not given in wavelengths from refusing every feed above 0. A
  // feed exactly as wide as the dish passes.
  if (o.feed_wavelengths > o.dish_wavelengths && o.dish_wavelengths > 0) {
    return usage_error("--feed takes a diameter no larger than the dish's (--dish=" +
           std::to_string(o.dish_wavelengths) + ")");
  }
  if (o.feed_metres > o.dish_metres && o.dish_metres > 0) {
    return usage_error("--feed-m takes a diameter no larger than the dish's (--dish-m)");
  }
  // Both describe the same thing, the depth of the dish, and 0 stands for not given; neither
  // option accepts 0.
  if (o.fd_ratio > 0 && o.half_angle > 0) return usage_error("give --fd or --half-angle, not both");
  if (o.wants_band() && o.nec_file.empty()) {
    return usage_error("--band needs the frequencies of a NEC-2 output (--nec)");
  }
  if (o.dual) {
    if (o.offset) return usage_error("--dual is an axially symmetric dish, not --offset");
    // Written as "not above 0" so that a NaN is refused along with 0. --half-angle does not stand
    // in for --fd here, although it does describe the same shape for a single dish.
    if (!(o.fd_ratio > 0)) return usage_error("--dual needs the main dish's f/D (--fd)");
    // The two-reflector sizes mark "not given" by a value that is not finite, unlike the main
    // dish's sizes, which use 0. Tests on them therefore go through isfinite, here and in the
    // branch for runs without --dual.
    if (std::isfinite(o.sub_diameter) && std::isfinite(o.sub_diameter_m)) {
      return usage_error("give the sub's diameter once: --sub-diameter or --sub-diameter-m");
    }
    if (std::isfinite(o.focal_distance) && std::isfinite(o.focal_distance_m)) {
      return usage_error("give the focal distance once: --focal-distance or --focal-distance-m");
    }
    // An input in nec_file lifts the need for --frequency at this point. With two pattern files,
    // --sub-diameter-m=1.2 and no --frequency, the run stops here. The sub's surface error is
    // tested against 0 because it does not use the non-finite mark: an explicit 0 asks for nothing
    // that needs a frequency.
    if ((std::isfinite(o.sub_diameter_m) || std::isfinite(o.focal_distance_m) || o.sub_surface_mm > 0) &&
        o.nec_file.empty() && !(o.frequency_mhz > 0)) {
      return usage_error("sizes in metres need the frequency (--frequency)");
    }
  } else if (std::isfinite(o.sub_diameter) || std::isfinite(o.sub_diameter_m) ||
             std::isfinite(o.feed_angle) || std::isfinite(o.magnification) ||
             std::isfinite(o.eccentricity) || std::isfinite(o.focal_distance) ||
             std::isfinite(o.focal_distance_m) || o.sub_surface_mm > 0) {
    return usage_error("--sub-diameter, --feed-angle, --magnification, --eccentricity, "
                       "--focal-distance and --sub-surface-rms-mm are for a dual-reflector dish (--dual)");
  }
  // 0 is a real elevation (the horizon), so a missing one is marked by a value that is not finite.
  // The reverse, --goal-elevation without --goal=gt, is caught by check_used.
  if (o.goal_gt && !std::isfinite(o.goal_elevation)) {
    return usage_error("--goal=gt needs the elevation it is for: --goal-elevation=DEGREES");
  }
  if (o.goal_gt && o.offset) return usage_error("--goal=gt is for a prime-focus dish, not --offset");
  // 0 in either unit counts as not given, so --surface-rms=0 together with a value in millimetres
  // is accepted.
  if (o.surface_wavelengths > 0 && o.surface_mm > 0) {
    return usage_error("give the surface error once: --surface-rms or --surface-rms-mm");
  }
  // A NEC-2 output gives each feed its frequency.
  return o.nec_file.empty() ? missing_frequency(o, o.frequency_mhz) : status();
}

/// True when the noise budget takes the sky by elevation.
/// True when the run has a noise budget: elevations, or a dish for G/T.
bool wants_noise(const report_options& o) { return !o.elevations.empty() || o.goal_gt; }

// With --sky-k one brightness holds for the whole sky, so the options for the galaxy and the
// atmosphere would change nothing, and check_used refuses them through this test. sky_k alone
// cannot show that it was typed, hence the flag.
bool sky_by_elevation(const report_options& o) { return wants_noise(o) && !o.sky_k_given; }

/// True when the run reads a file that holds every phi (a whole-pattern
/// file, or NEC-2 output, which may).
bool may_hold_whole(const report_options& o) { return !o.nec_file.empty(); }

/// An option that has an effect only in some runs: what it needs, and
/// the words of its refusal elsewhere.
struct used_when {
  // Looked up in the set of codes that the parse has collected.
  int code;
  // With its dashes, unlike the names in the other two tables, because check_used prints it as it
  // stands.
  const char* name;
  // Returns true when the option has an effect in the run. It is a plain function pointer, so a
  // lambda in the table must not capture anything.
  bool (*used)(const report_options&);
  const char* instead;  ///< what the run takes instead, or what it needs
};

// Refuses options that would otherwise be ignored without a word; an option with no row here is
// not checked by check_used. wants_noise and a bare test of the elevations are not the same:
// --goal=gt without --elevation has a noise budget, so --receiver-k is taken, but --moon-k is
// refused. When several options have no effect, the one that comes first in this table is
// reported, so the order of the rows decides the message. The conditions read the finished options
// and mean nothing while options are still being read.
const used_when USED_WHEN[] = {
    {FD, "--fd", [](const report_options& o) { return !o.offset; },
     "is for a prime-focus dish: an offset dish is given by --focal and --clearance, or by "
     "--rim-m"},
    {HALF_ANGLE, "--half-angle", [](const report_options& o) { return !o.offset; },
     "is for a prime-focus dish: an offset dish is given by --focal and --clearance, or by "
     "--rim-m"},
    {Z0, "--z0", [](const report_options& o) { return !o.nec_file.empty(); },
     "is for the match of a NEC-2 model's feed (--nec): pattern files have no impedance"},
    {BOR1_TOLERANCE, "--bor1-tolerance", [](const report_options& o) { return !o.nec_file.empty(); },
     "is for the BOR1 check of a NEC-2 output with a cut at phi = 45 (--nec)"},
    {POLARIZATION, "--polarization", [](const report_options& o) { return !o.nec_file.empty(); },
     "is for reading a NEC-2 output (--nec): pattern files hold their planes already"},
    {AXIS, "--axis", [](const report_options& o) { return !o.nec_file.empty(); },
     "is for reading a NEC-2 output (--nec): pattern files hold their planes already"},
    {FLOOR, "--floor", [](const report_options& o) { return !o.nec_file.empty(); },
     "is for reading a NEC-2 output (--nec): pattern files hold their levels already"},
    {'F', "--frequency", [](const report_options& o) { return o.nec_file.empty() || o.pattern_input; },
     "is not taken with --nec: a NEC-2 output gives each feed its own frequency"},
    {PATTERN_FORMAT, "--pattern-format", [](const report_options& o) { return o.pattern_input; },
     "is for a whole-pattern file (--pattern)"},
    {FEED_OFFSET, "--feed-offset", may_hold_whole,
     "is for a feed's whole pattern (--pattern, or --nec with every phi)"},
    {FEED_OFFSET_MM, "--feed-offset-mm", may_hold_whole,
     "is for a feed's whole pattern (--pattern, or --nec with every phi)"},
    {BEAM_PHI, "--beam-phi", may_hold_whole,
     "is for a feed's whole pattern (--pattern, or --nec with every phi)"},
    {APERTURE_SVG, "--aperture-svg", may_hold_whole,
     "is for a feed's whole pattern (--pattern, or --nec with every phi)"},
    {APERTURE_EPS, "--aperture-eps", may_hold_whole,
     "is for a feed's whole pattern (--pattern, or --nec with every phi)"},
    {WHOLE_CSV, "--whole-csv", may_hold_whole,
     "is for a feed's whole pattern (--pattern, or --nec with every phi)"},
    {WHOLE_BEAM_CSV, "--whole-beam-csv", may_hold_whole,
     "is for a feed's whole pattern (--pattern, or --nec with every phi)"},
    {MAX_SHIFT, "--max-shift", [](const report_options& o) { return !o.sweep_csv_file.empty(); },
     "is the largest shift of the sweep (--sweep-csv)"},
    {E_PLANE, "--e-plane", wants_noise,
     "is for the noise budget (--elevation or --goal=gt)"},
    {SKY_K, "--sky-k", wants_noise,
     "is for the noise budget (--elevation or --goal=gt)"},
    {GROUND_K, "--ground-k", wants_noise,
     "is for the noise budget (--elevation or --goal=gt)"},
    {RECEIVER_K, "--receiver-k", wants_noise,
     "is for the noise budget (--elevation or --goal=gt)"},
    {BAND_GOAL, "--band-goal", [](const report_options& o) { return o.wants_band(); },
     "is for the band (--band)"},
    {GALAXY, "--galaxy", sky_by_elevation, "is for the noise budget's sky by elevation (--elevation or --goal=gt, without --sky-k)"},
    {GALAXY_K, "--galaxy-k", sky_by_elevation, "is for the noise budget's sky by elevation (--elevation or --goal=gt, without --sky-k)"},
    {ZENITH_OPACITY, "--zenith-opacity", sky_by_elevation, "is for the noise budget's sky by elevation (--elevation or --goal=gt, without --sky-k)"},
    {ATMOSPHERE_K, "--atmosphere-k", sky_by_elevation, "is for the noise budget's sky by elevation (--elevation or --goal=gt, without --sky-k)"},
    {LINE_LOSS_DB, "--line-loss-db", wants_noise,
     "is for the noise budget (--elevation or --goal=gt)"},
    {LINE_K, "--line-k", wants_noise,
     "is for the noise budget (--elevation or --goal=gt)"},
    {SOLAR_FLUX_AT, "--solar-flux-at", [](const report_options& o) { return !o.elevations.empty(); },
     "is for the noise at elevations (--elevation)"},
    {MOON_K, "--moon-k", [](const report_options& o) { return !o.elevations.empty(); },
     "is for the noise at elevations (--elevation)"},
    {MOON_DEG, "--moon-deg", [](const report_options& o) { return !o.elevations.empty(); },
     "is for the noise at elevations (--elevation)"},
    {SOLAR_FLUX, "--solar-flux", [](const report_options& o) { return !o.elevations.empty(); },
     "is for the noise at elevations (--elevation)"},
    {SUN_DEG, "--sun-deg",
     [](const report_options& o) { return !o.solar_flux.empty() || std::isfinite(o.solar_flux_10cm); },
     "is for the sun's noise (--solar-flux or --solar-flux-at)"},
    {NOISE_CSV, "--noise-csv", [](const report_options& o) { return !o.elevations.empty(); },
     "is for the noise at elevations (--elevation)"},
    {GOAL_ELEVATION, "--goal-elevation", [](const report_options& o) { return o.goal_gt; },
     "is for the dish chosen for G/T (--goal=gt)"},
    {DUAL_SVG, "--dual-svg", [](const report_options& o) { return o.dual; },
     "is for a dual-reflector dish (--dual)"},
    {DUAL_CSV, "--dual-csv", [](const report_options& o) { return o.dual; },
     "is for a dual-reflector dish (--dual)"},
    {DUAL_EPS, "--dual-eps", [](const report_options& o) { return o.dual; },
     "is for a dual-reflector dish (--dual)"},
    {NOISE_SVG, "--noise-svg", [](const report_options& o) { return !o.elevations.empty(); },
     "is for the noise at elevations (--elevation)"},
    {NOISE_EPS, "--noise-eps", [](const report_options& o) { return !o.elevations.empty(); },
     "is for the noise at elevations (--elevation)"},
};

/// The words of an option given that has no effect in the run, or "".
status check_used(const report_options& o, const std::set<int>& given) {
  // `given` holds what was typed, not what differs from a default: --z0=50 with two pattern files
  // is refused even though 50 is the documented default.
  for (const used_when& u : USED_WHEN) {
    if (given.count(u.code) != 0 && !u.used(o)) return usage_error(std::string(u.name) + " " + u.instead);
  }
  return status();
}

}  // namespace

// Limits the size of a run. `feeds` is the number of feeds (frequencies) in the input.
// parse_report_options passes 1, because it has not read any input, so code that knows the real
// number has to call this again for the limits to cover it.
status check_work(const report_options& options, int feeds) {
  if (options.wants_band() && feeds > MOST_BAND_FREQUENCIES) {
    return make_failure(failure_code::usage,
                        "--band takes at most " + std::to_string(MOST_BAND_FREQUENCIES) +
                            " frequencies, and the NEC-2 output has more");
  }
  const double work = feeds * options.work_per_feed();
  // A run of exactly MOST_WORK still passes.
  if (work <= MOST_WORK) return status();
  // Options that passed check_together have focal lengths in at most one of the two lists, so the
  // larger size is that of the list in use; for a prime-focus dish or a measured rim both are
  // empty.
  const size_t focals = std::max(options.focal_wavelengths.size(), options.focal_metres.size());
  // An empty list counts as 1 in the message, so that the product it shows does not read as 0.
  // With 200 feeds, no focal lengths and 901 elevations (0:90:0.1) the factors read "200 or more x
  // 1 x 901". For a single feed the words "or more" are left out.
  return make_failure(
      failure_code::usage,
      "a run takes at most 100000 evaluations (frequencies x focal lengths x elevations), and "
      "this one takes " + std::to_string(feeds) + (feeds > 1 ? " or more" : "") + " x " +
          std::to_string(std::max<size_t>(focals, 1)) + " x " +
          std::to_string(std::max<size_t>(options.elevations.size(), 1)) + " = " +
          std::to_string(static_cast<long long>(work)) + (feeds > 1 ? " or more" : ""));
}

// `mhz` is a parameter and not taken from the options because a NEC-2 output gives each feed its
// own frequency. check_together passes the value of --frequency, and does so only when nec_file is
// empty; for other runs the question is open until a frequency is known.
status missing_frequency(const report_options& options, double mhz) {
  // The clearance is compared with 0 instead of tested above it because it may be negative. A
  // clearance of 0 metres is 0 wavelengths at any frequency and needs none. The final test is
  // written as "not above 0" so that a NaN counts as missing too.
  if ((options.dish_metres > 0 || options.feed_metres > 0 || options.surface_mm > 0 ||
       !options.focal_metres.empty() || options.clearance_metres != 0 ||
       options.rim_width > 0) &&
      !(mhz > 0)) {
    return usage_error("sizes in metres need the frequency (--frequency)");
  }
  return status();
}

// Returns one string literal, which lives as long as the program; the caller must not free it. The
// ranges and defaults in it are typed by hand and not taken from the tables, so a change to
// NUMBER_OPTIONS, to a word in set_other or to a default has to be repeated here.
const char* report_usage() {
  return "Usage: parabeff-report [OPTION]... E-PLANE-FILE H-PLANE-FILE\n"
         "       parabeff-report [OPTION]... --nec=NEC-OUTPUT\n"
         "Evaluates a feed for a prime-focus parabolic dish without asking anything:\n"
         "the best dish for the feed, the best feed position, a given dish, with the\n"
         "classic efficiency budget and the BOR1 budget (which counts the\n"
         "polarization loss), as a summary on standard output and as data files.\n"
         "\n"
         "The dish and the feed:\n"
         "  -d, --dish=WAVELENGTHS      dish diameter in wavelengths (above 0, at most\n"
         "                              100000)\n"
         "      --dish-m=METRES         dish diameter in metres (above 0, at most\n"
         "                              10000; needs the frequency)\n"
         "  -F, --frequency=MHZ         frequency for sizes in metres (above 0, at most\n"
         "                              1000000; a NEC-2 file gives its own)\n"
         "  -b, --feed=WAVELENGTHS      feed (blockage) diameter in wavelengths\n"
         "                              (default 0; at most the dish's)\n"
         "      --feed-m=METRES         the same in metres\n"
         "      --fd=F/D                evaluate a dish of this f/D (0.21 to 28.6), or\n"
         "      --half-angle=DEGREES    of this half-angle (1 to 100)\n"
         "  -s, --shift=WAVELENGTHS|estimate|best\n"
         "                              phase-centre shift toward the dish, at most\n"
         "                              1000 either way (default: the estimate; best:\n"
         "                              the best feed position)\n"
         "The patterns:\n"
         "      --phase-sign=nec|physical\n"
         "                              the phase data come from NEC-2 (sign reversed)\n"
         "                              or from physical optics; default: what the\n"
         "                              files say (a comment line starting with\n"
         "                              '# NEC-2 phase sign: answer N', as parabeff-nec\n"
         "                              writes, or '# Physical Optics phase sign:\n"
         "                              answer P'), physical when they say nothing\n"
         "  -n, --nec-sign              the same as --phase-sign=nec\n"
         "      --nec=NEC-OUTPUT        read a NEC-2 output file (NEC-2's sign)\n"
         "      --polarization=x|y      the feed's polarization in the NEC-2 model\n"
         "      --axis=+z|-z            the direction the modelled feed looks in\n"
         "      --floor=DB              lowest NEC-2 level taken (above 0, at most\n"
         "                              300; default 60)\n"
         "      --pattern=FILE          a feed's whole far field: NEC-2 output with\n"
         "                              every phi, tabulated cuts (.cut) or a table\n"
         "                              'theta phi dB phase dB phase' (E_theta, E_phi,\n"
         "                              or co and cross when its heading says so)\n"
         "      --pattern-format=auto|nec|cut|table\n"
         "                              the kind of that file (default: from its\n"
         "                              content)\n"
         "The whole pattern (with --pattern, or NEC-2 output whose phis go round):\n"
         "      --feed-offset=X,Y,Z     the feed's reference point from the focus in\n"
         "                              wavelengths (x toward the far rim or along the\n"
         "                              E-plane, z toward the vertex), each at most\n"
         "                              1000 either way\n"
         "      --feed-offset-mm=X,Y,Z  the same in millimetres\n"
         "      --beam-phi=DEGREES      a plane of the beam besides the E-, H- and\n"
         "                              45-degree ones; again for more, or FROM:TO:STEP\n"
         "      --whole-csv=FILE        the whole pattern's figures, a row per feed\n"
         "      --whole-beam-csv=FILE   its beam's planes: co- and cross-polar dBi\n"
         "      --aperture-svg=FILE     a page of the aperture field and of the\n"
         "                              efficiency against the feed's true position\n"
         "      --aperture-eps=FILE     the same page as EPS\n"
         "Data out (the files of a run written all or none; no two the same file,\n"
         "none an input of the run):\n"
         "      --csv=FILE              one row per half-angle 20 to 90 (and frequency)\n"
         "      --json=FILE             the summary and the rows\n"
         "      --sweep-csv=FILE        efficiency against the feed shift at the best\n"
         "                              (or the given) dish\n"
         "      --max-shift=WAVELENGTHS largest shift of that sweep, a whole number\n"
         "                              from 1 to 1000 (default 2)\n"
         "      --eps=FILE              the page of graphs (mode E) as EPS\n"
         "      --svg=FILE              the same page as SVG\n"
         "The dish's beam and its noise (at the given dish, else the BOR1 best dish):\n"
         "      --beam                  the beam's figures: -3 dB widths, first\n"
         "                              sidelobes, the 45-degree cross-polar peak\n"
         "      --beam-span=DEGREES     how far off the axis the cuts go (above 0, at\n"
         "                              most 90; default ten beamwidths)\n"
         "      --beam-csv=FILE         the cuts: dBi in the E-, H- and 45-degree planes\n"
         "      --beam-svg=FILE         a page of the cuts as SVG\n"
         "      --beam-eps=FILE         the same page as EPS\n"
         "      --surface-rms=WAVELENGTHS\n"
         "                              rms surface error (0 to 0.5): the Ruze factor\n"
         "                              exp(-(4 pi s)^2) in both budgets and the gains\n"
         "      --surface-rms-mm=MM     the same in millimetres (needs the frequency)\n"
         "      --elevation=DEGREES     the noise budget and G/T with the dish pointed\n"
         "                              there (0 horizon to 90 zenith); again for more,\n"
         "                              or FROM:TO:STEP\n"
         "      --e-plane=vertical|horizontal\n"
         "                              the plane of the feed's E-plane (default\n"
         "                              vertical)\n"
         "      --sky-k=K, --ground-k=K, --receiver-k=K\n"
         "                              one brightness of the sky everywhere (default:\n"
         "                              the sky by elevation), the ground's, the\n"
         "                              receiver's noise (default 290 and 35)\n"
         "      --galaxy=cold|typical|hot, --galaxy-k=K[,MHZ]\n"
         "                              the galaxy's brightness (default cold: 17 K at\n"
         "                              408 MHz, falling as f^-2.55)\n"
         "      --zenith-opacity=NEPERS the atmosphere's at the zenith (default: the\n"
         "                              standard atmosphere's at the frequency)\n"
         "      --atmosphere-k=K        the air's temperature (default 275)\n"
         "      --line-loss-db=DB, --line-k=K\n"
         "                              a line before the receiver and its temperature\n"
         "                              (default 0 dB, 290 K)\n"
         "      --solar-flux=SFU        the sun's 10.7 cm (2800 MHz) flux, scaled to the\n"
         "                              frequency by a quiet sun's spectrum\n"
         "      --solar-flux-at=SFU,MHZ the sun's flux at a frequency an observatory\n"
         "                              gives; again for more (interpolated in log f):\n"
         "                              the sun's Y-factor; --sun-deg its disc (0.53)\n"
         "      --moon-k=K, --moon-deg=DEGREES\n"
         "                              the moon's brightness and disc (210, 0.52)\n"
         "      --noise-csv=FILE        the noise and G/T against the elevation\n"
         "      --noise-svg=FILE, --noise-eps=FILE\n"
         "                              a page of them\n"
         "      --goal=gain|gt, --goal-elevation=DEGREES\n"
         "                              the best dish for G/T at that elevation too\n"
         "                              (default: for gain alone)\n"
         "An offset dish (the part of a paraboloid of focal length f whose projection is\n"
         "a circle of the dish diameter, its near edge at the clearance c from the axis):\n"
         "      --offset                evaluate an offset dish, with:\n"
         "      --focal=WAVELENGTHS, --focal-m=METRES\n"
         "                              the parent's f, or a range FROM:TO:STEP (the\n"
         "                              CSV then has a row per f)\n"
         "      --clearance=WAVELENGTHS, --clearance-m=METRES\n"
         "                              c (-D/2: the centred dish), from -D/2 up to\n"
         "                              where the rims' bisector lies 90 degrees from\n"
         "                              the parent's axis, (sqrt(D^2 + 16 f^2) - D) / 2\n"
         "      --rim-m=WIDTH,HEIGHT,DEPTH\n"
         "                              or the dish as measured: the rim's axes (the\n"
         "                              HEIGHT 1 to 3 times the WIDTH) and the depth\n"
         "                              square to the rim at the deepest point\n"
         "                              (either way the dish is seen from the focus\n"
         "                              under a half-angle of 1 to 100 degrees)\n"
         "      --feed-tilt=DEGREES     the feed's axis from the parent's (default: the\n"
         "                              bisector of the rim angles), with both rims in\n"
         "                              front of the feed: far rim - 90 to near rim +\n"
         "                              90, at most -90 to 90\n"
         "      --circular              a circularly polarized feed (the co-hand field\n"
         "                              counts; the beam squint is given)\n"
         "A dual-reflector dish (the main dish by --dish and --fd; two of the sub's):\n"
         "      --dual=cassegrain|gregorian\n"
         "      --sub-diameter=WAVELENGTHS, --sub-diameter-m=METRES\n"
         "      --feed-angle=DEGREES    the feed's half-angle to the sub's edge\n"
         "      --magnification=M, --eccentricity=E\n"
         "      --focal-distance=WAVELENGTHS, --focal-distance-m=METRES\n"
         "                              between the main focus and the feed's\n"
         "      --sub-surface-rms-mm=MM the sub's rms surface error\n"
         "      --dual-svg=FILE, --dual-eps=FILE\n"
         "                              a page of the efficiency against the feed\n"
         "                              angle and the dish drawn to scale\n"
         "      --dual-csv=FILE         the figures against the feed angle\n"
         "A NEC-2 output: the match, the BOR1 check, a whole band:\n"
         "      --z0=OHMS               the line the feed's impedance is matched to\n"
         "                              (above 0, at most 10000; default 50)\n"
         "      --bor1-tolerance=DB     the largest difference between NEC-2's 45-degree\n"
         "                              plane and the BOR1 prediction (default 1)\n"
         "      --band                  one feed position (and, without --fd or\n"
         "                              --half-angle, one dish) for all frequencies\n"
         "      --band-goal=min|mean    maximise the lowest (default) or the mean\n"
         "                              BOR1 aperture efficiency over the band\n"
         "      --band-csv=FILE         the band's figures against the frequency\n"
         "      --band-svg=FILE         a page of them as SVG\n"
         "      --band-eps=FILE         the same page as EPS\n"
         "      --output-dir=DIR        every file inside DIR, the whole set swapped in\n"
         "                              at once (DIR new, or one this program wrote)\n"
         "  -h, --help                  show this help and exit\n"
         "  -V, --version               show the version and exit\n"
         "\n"
         "The classic budget is parabeff's table, summed to the exact half-angle, with\n"
         "its blockage in whole degrees; the BOR1 budget's blockage takes out the rays\n"
         "to 2 atan((d/D) tan(t0/2)) as it is.\n"
         "\n"
         "Pattern files: one point per line, angle (degrees), dB below the maximum,\n"
         "phase (degrees); a line that does not start with a digit is a comment.\n"
         "Exit status: 0 on success, 1 when an input cannot be used or a file cannot\n"
         "be written, 2 on a usage error.\n";
}

// Works in a fixed order: read the options, put the folder in front of the output names, check
// everything together, and only then take the pattern files from argv. getopt_long may reorder
// argv on the way. The result holds the filled options, a request for help or the version, or the
// first failure met.
result<parsed_options> parse_report_options(int argc, char* argv[]) {
  // The last field of a row is what getopt_long returns, so --dish and -d reach the same code. The
  // row of zeros marks the end and must stay last. getopt_long also takes the beginning of a name
  // when it fits just one option, so --freq works as --frequency; a new name can make such a short
  // form ambiguous.
  static const option long_options[] = {
      {"dish", required_argument, nullptr, 'd'},
      {"dish-m", required_argument, nullptr, DISH_M},
      {"frequency", required_argument, nullptr, 'F'},
      {"feed", required_argument, nullptr, 'b'},
      {"feed-m", required_argument, nullptr, FEED_M},
      {"nec-sign", no_argument, nullptr, 'n'},
      {"phase-sign", required_argument, nullptr, PHASE_SIGN},
      {"nec", required_argument, nullptr, NEC},
      {"shift", required_argument, nullptr, 's'},
      {"fd", required_argument, nullptr, FD},
      {"half-angle", required_argument, nullptr, HALF_ANGLE},
      {"csv", required_argument, nullptr, CSV},
      {"json", required_argument, nullptr, JSON},
      {"eps", required_argument, nullptr, EPS},
      {"svg", required_argument, nullptr, SVG},
      {"sweep-csv", required_argument, nullptr, SWEEP_CSV},
      {"max-shift", required_argument, nullptr, MAX_SHIFT},
      {"polarization", required_argument, nullptr, POLARIZATION},
      {"axis", required_argument, nullptr, AXIS},
      {"floor", required_argument, nullptr, FLOOR},
      {"beam", no_argument, nullptr, BEAM},
      {"beam-span", required_argument, nullptr, BEAM_SPAN},
      {"beam-csv", required_argument, nullptr, BEAM_CSV},
      {"beam-svg", required_argument, nullptr, BEAM_SVG},
      {"beam-eps", required_argument, nullptr, BEAM_EPS},
      {"surface-rms", required_argument, nullptr, SURFACE_RMS},
      {"surface-rms-mm", required_argument, nullptr, SURFACE_RMS_MM},
      {"elevation", required_argument, nullptr, ELEVATION},
      {"e-plane", required_argument, nullptr, E_PLANE},
      {"sky-k", required_argument, nullptr, SKY_K},
      {"ground-k", required_argument, nullptr, GROUND_K},
      {"receiver-k", required_argument, nullptr, RECEIVER_K},
      {"z0", required_argument, nullptr, Z0},
      {"bor1-tolerance", required_argument, nullptr, BOR1_TOLERANCE},
      {"band", no_argument, nullptr, BAND},
      {"band-goal", required_argument, nullptr, BAND_GOAL},
      {"band-csv", required_argument, nullptr, BAND_CSV},
      {"band-svg", required_argument, nullptr, BAND_SVG},
      {"band-eps", required_argument, nullptr, BAND_EPS},
      {"offset", no_argument, nullptr, OFFSET},
      {"focal", required_argument, nullptr, FOCAL},
      {"focal-m", required_argument, nullptr, FOCAL_M},
      {"clearance", required_argument, nullptr, CLEARANCE},
      {"clearance-m", required_argument, nullptr, CLEARANCE_M},
      {"rim-m", required_argument, nullptr, RIM_M},
      {"feed-tilt", required_argument, nullptr, FEED_TILT},
      {"circular", no_argument, nullptr, CIRCULAR},
      {"output-dir", required_argument, nullptr, OUTPUT_DIR},
      {"pattern", required_argument, nullptr, PATTERN},
      {"pattern-format", required_argument, nullptr, PATTERN_FORMAT},
      {"feed-offset", required_argument, nullptr, FEED_OFFSET},
      {"feed-offset-mm", required_argument, nullptr, FEED_OFFSET_MM},
      {"beam-phi", required_argument, nullptr, BEAM_PHI},
      {"aperture-svg", required_argument, nullptr, APERTURE_SVG},
      {"aperture-eps", required_argument, nullptr, APERTURE_EPS},
      {"whole-csv", required_argument, nullptr, WHOLE_CSV},
      {"whole-beam-csv", required_argument, nullptr, WHOLE_BEAM_CSV},
      {"galaxy", required_argument, nullptr, GALAXY},
      {"galaxy-k", required_argument, nullptr, GALAXY_K},
      {"zenith-opacity", required_argument, nullptr, ZENITH_OPACITY},
      {"atmosphere-k", required_argument, nullptr, ATMOSPHERE_K},
      {"line-loss-db", required_argument, nullptr, LINE_LOSS_DB},
      {"line-k", required_argument, nullptr, LINE_K},
      {"solar-flux-at", required_argument, nullptr, SOLAR_FLUX_AT},
      {"solar-flux", required_argument, nullptr, SOLAR_FLUX},
      {"moon-k", required_argument, nullptr, MOON_K},
      {"moon-deg", required_argument, nullptr, MOON_DEG},
      {"sun-deg", required_argument, nullptr, SUN_DEG},
      {"noise-csv", required_argument, nullptr, NOISE_CSV},
      {"goal", required_argument, nullptr, GOAL},
      {"noise-svg", required_argument, nullptr, NOISE_SVG},
      {"dual", required_argument, nullptr, DUAL},
      {"sub-diameter", required_argument, nullptr, SUB_DIAMETER},
      {"sub-diameter-m", required_argument, nullptr, SUB_DIAMETER_M},
      {"feed-angle", required_argument, nullptr, FEED_ANGLE},
      {"magnification", required_argument, nullptr, MAGNIFICATION},
      {"eccentricity", required_argument, nullptr, ECCENTRICITY},
      {"focal-distance", required_argument, nullptr, FOCAL_DISTANCE},
      {"focal-distance-m", required_argument, nullptr, FOCAL_DISTANCE_M},
      {"sub-surface-rms-mm", required_argument, nullptr, SUB_SURFACE_MM},
      {"dual-svg", required_argument, nullptr, DUAL_SVG},
      {"dual-eps", required_argument, nullptr, DUAL_EPS},
      {"dual-csv", required_argument, nullptr, DUAL_CSV},
      {"noise-eps", required_argument, nullptr, NOISE_EPS},
      {"goal-elevation", required_argument, nullptr, GOAL_ELEVATION},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0}};
  parsed_options parsed;
  // A reference into `parsed`, so what the options set below is already in the result that is
  // returned.
  report_options& o = parsed.options;
  auto fail = [&](const std::string& message) {
    return result<parsed_options>(make_failure(failure_code::usage, message));
  };
  // Keeps getopt from printing messages of its own on standard error; the words go back to the
  // caller in the failure.
  opterr = 0;
  // 0, not 1: getopt starts all anew, also after a parse that stopped inside
  // a cluster of letters (whose place it would keep, in the old arguments).
  optind = 0;
  // An int and not a char, because the codes go past 1000 and -1 marks the end.
  int c;
  // check_used needs to know what was typed, which the option fields alone cannot tell.
  std::set<int> given;
  // The colon at the start of the letters makes getopt_long return ':' for a missing value and '?'
  // for an unknown option, which get different messages below. By default the GNU version moves
  // arguments that are not options to the end, so the pattern files may stand between options.
  while ((c = getopt_long(argc, argv, ":d:F:b:ns:hV", long_options, nullptr)) != -1) {
    // optarg is null for an option that takes no value, and a std::string must not be made from a
    // null pointer.
    const std::string value = optarg ? optarg : "";
    given.insert(c);
    // Ends the parse at once, before the checks of the whole, so -h works without a dish or any
    // files. A wrong option before it still fails first, and whatever follows it is not looked at.
    if (c == 'h' || c == 'V') {
      parsed.what = c == 'h' ? parsed_options::kind::help : parsed_options::kind::version;
      return parsed;
    }
    // ':' and '?' are not options, so they have to be caught before set_option, which would refuse
    // them with a message that does not name the option typed.
    if (c == ':') return fail("option '" + option_text(argv) + "' needs a value");
    if (c == '?') return fail("unknown option '" + option_text(argv) + "'");
    const status taken = set_option(c, value, o);
    if (!taken.ok()) return taken.why();
    // Set after set_option has taken the value. `given` holds the same fact, but sky_by_elevation
    // gets only the options.
    if (c == SKY_K) o.sky_k_given = true;
  }
  // Done after the loop because --output-dir may come later on the command line than the files it
  // applies to.
  if (!o.output_dir.empty()) {
    // Every file goes into the folder, under its name.
    for (const file_option& f : FILE_OPTIONS) {
      // A reference, so the longer name is written back into the options.
      std::string& name = o.*f.target;
      // Files not asked for stay empty, since a folder in front would make them look given. The
      // two inputs are read from where they are and keep their paths.
      if (name.empty() || f.code == NEC || f.code == PATTERN) continue;
      // A name with a slash would lead into a subfolder or, as with ../a.csv, out of the folder
      // altogether.
      if (name.find('/') != std::string::npos) {
        return fail(std::string("with --output-dir, --") + f.name +
                    " takes a name inside that folder, not the path '" + name + "'");
      }
      // For the folder "run", --csv=a.csv becomes run/a.csv.
      name = o.output_dir + "/" + name;
    }
  }
  // After getopt_long has returned -1, optind is the index of the first argument that is not an
  // option.
  const int files = argc - optind;
  // Building the list runs both checks before the loop starts, so check_used must cope with
  // options that check_together has refused. When both fail, the message of check_together is the
  // one returned.
  for (const status& checked : {check_together(o, files), check_used(o, given)}) {
    if (!checked.ok()) return checked.why();
  }
  // A run that is too large even for one feed is refused here, before any input is read.
  const status work = check_work(o, 1);
  if (!work.ok()) return work.why();
  if (o.nec_file.empty()) {
    // check_together has made sure of exactly two files in this case, so both indexes are inside
    // argv: the E-plane file first, then the H-plane file. This must stay behind the checks.
    o.e_file = argv[optind];
    o.h_file = argv[optind + 1];
  }
  return parsed;
}
