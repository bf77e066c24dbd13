#include "report/report_options.h"

#include <getopt.h>

#include <cmath>
#include <cstdlib>

namespace {

enum long_only {
  DISH_M = 1000, FEED_M, NEC, FD, HALF_ANGLE, CSV, JSON, EPS, SVG, SWEEP_CSV, MAX_SHIFT,
  POLARIZATION, AXIS, FLOOR, PHASE_SIGN
};

/// Reads the whole of `text` as a finite number.
bool number(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(value);
}

}  // namespace

const char* report_usage() {
  return "Usage: parabeff-report [OPTION]... E-PLANE-FILE H-PLANE-FILE\n"
         "       parabeff-report [OPTION]... --nec=NEC-OUTPUT\n"
         "Evaluates a feed for a prime-focus parabolic dish without asking anything:\n"
         "the best dish for the feed, the best feed position, a given dish, with the\n"
         "classic efficiency budget and the BOR1 budget (which counts the\n"
         "polarization loss), as a summary on standard output and as data files.\n"
         "\n"
         "The dish and the feed:\n"
         "  -d, --dish=WAVELENGTHS      dish diameter in wavelengths\n"
         "      --dish-m=METRES         dish diameter in metres (needs the frequency)\n"
         "  -F, --frequency=MHZ         frequency for sizes in metres (a NEC-2 file\n"
         "                              gives its own)\n"
         "  -b, --feed=WAVELENGTHS      feed (blockage) diameter in wavelengths\n"
         "                              (default 0)\n"
         "      --feed-m=METRES         the same in metres\n"
         "      --fd=F/D                evaluate a dish of this f/D, or\n"
         "      --half-angle=DEGREES    of this half-angle (above 0, at most 100)\n"
         "  -s, --shift=WAVELENGTHS|estimate|best\n"
         "                              phase-centre shift toward the dish (default:\n"
         "                              the estimate; best: the best feed position)\n"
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
         "      --floor=DB              lowest NEC-2 level taken (default 60)\n"
         "Data out (each file written whole or not at all):\n"
         "      --csv=FILE              one row per half-angle 20 to 90 (and frequency)\n"
         "      --json=FILE             the summary and the rows\n"
         "      --sweep-csv=FILE        efficiency against the feed shift at the best\n"
         "                              (or the given) dish\n"
         "      --max-shift=WAVELENGTHS largest shift of that sweep (default 2)\n"
         "      --eps=FILE              the page of graphs (mode E) as EPS\n"
         "      --svg=FILE              the same page as SVG\n"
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

parsed_options parse_report_options(int argc, char* argv[]) {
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
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0}};
  parsed_options parsed;
  report_options& o = parsed.options;
  auto fail = [&](const std::string& message) {
    parsed.what = parsed_options::kind::usage_error;
    parsed.error = message;
    return parsed;
  };
  opterr = 0;
  optind = 1;
  int c;
  while ((c = getopt_long(argc, argv, ":d:F:b:ns:hV", long_options, nullptr)) != -1) {
    const std::string value = optarg ? optarg : "";
    double x = 0;
    auto positive = [&](const char* name, double& target) {
      if (!number(value, x) || !(x > 0)) {
        return std::string("--") + name + " takes a number above 0, not '" + value + "'";
      }
      target = x;
      return std::string();
    };
    auto not_negative = [&](const char* name, double& target) {
      if (!number(value, x) || x < 0) {
        return std::string("--") + name + " takes a number, 0 or more, not '" + value + "'";
      }
      target = x;
      return std::string();
    };
    std::string error;
    switch (c) {
      case 'd': error = positive("dish", o.dish_wavelengths); break;
      case DISH_M: error = positive("dish-m", o.dish_metres); break;
      case 'F': error = positive("frequency", o.frequency_mhz); break;
      case 'b': error = not_negative("feed", o.feed_wavelengths); break;
      case FEED_M: error = not_negative("feed-m", o.feed_metres); break;
      case 'n': o.phase_sign = phase_sign_choice::nec; break;
      case PHASE_SIGN:
        if (value == "nec") {
          o.phase_sign = phase_sign_choice::nec;
        } else if (value == "physical") {
          o.phase_sign = phase_sign_choice::physical;
        } else {
          error = "--phase-sign takes nec or physical, not '" + value + "'";
        }
        break;
      case NEC: o.nec_file = value; break;
      case 's':
        if (value == "estimate") {
          o.shift_from = shift_choice::estimate;
        } else if (value == "best") {
          o.shift_from = shift_choice::best;
        } else if (number(value, x) && std::fabs(x) <= 1e300) {
          o.shift_from = shift_choice::given;
          o.shift = x;
        } else {
          error = "--shift takes a number of wavelengths, 'estimate' or 'best', not '" +
                  value + "'";
        }
        break;
      case FD:
        error = positive("fd", o.fd_ratio);
        if (error.empty() && o.fd_ratio < 0.21) {
          error = "--fd takes an f/D of 0.21 or more (a half-angle of at most 100 degrees)";
        }
        break;
      case HALF_ANGLE:
        error = positive("half-angle", o.half_angle);
        if (error.empty() && o.half_angle > 100) {
          error = "--half-angle takes an angle above 0 and at most 100 degrees";
        }
        break;
      case CSV: o.csv_file = value; break;
      case JSON: o.json_file = value; break;
      case EPS: o.eps_file = value; break;
      case SVG: o.svg_file = value; break;
      case SWEEP_CSV: o.sweep_csv_file = value; break;
      case MAX_SHIFT: {
        double m = 0;
        if (!number(value, m) || m < 1 || m > 1000 || m != std::floor(m)) {
          error = "--max-shift takes a whole number of wavelengths from 1 to 1000, not '" +
                  value + "'";
        }
        o.max_shift = static_cast<int>(m);
        break;
      }
      case POLARIZATION:
        if (value == "x" || value == "X") {
          o.cuts.polarization = feed_polarization::x;
        } else if (value == "y" || value == "Y") {
          o.cuts.polarization = feed_polarization::y;
        } else {
          error = "--polarization takes x or y, not '" + value + "'";
        }
        break;
      case AXIS:
        if (value == "+z" || value == "z") {
          o.cuts.looks_along_minus_z = false;
        } else if (value == "-z") {
          o.cuts.looks_along_minus_z = true;
        } else {
          error = "--axis takes +z or -z, not '" + value + "'";
        }
        break;
      case FLOOR:
        if (!number(value, x) || !(x > 0) || x > 300) {
          error = "--floor takes a number of dB above 0 and at most 300, not '" + value + "'";
        }
        o.cuts.floor_db = x;
        break;
      case 'h': parsed.what = parsed_options::kind::help; return parsed;
      case 'V': parsed.what = parsed_options::kind::version; return parsed;
      case ':': return fail(std::string("option '") + argv[optind - 1] + "' needs a value");
      default: return fail(std::string("unknown option '") + argv[optind - 1] + "'");
    }
    if (!error.empty()) return fail(error);
  }
  const int files = argc - optind;
  if (!o.nec_file.empty()) {
    if (files != 0) return fail("with --nec, no pattern files are taken");
  } else if (files != 2) {
    return fail(files < 2 ? "two pattern files are needed (E-plane, H-plane), or --nec"
                          : "only two pattern files are taken");
  } else {
    o.e_file = argv[optind];
    o.h_file = argv[optind + 1];
  }
  if ((o.dish_wavelengths > 0) == (o.dish_metres > 0)) {
    return fail("give the dish diameter once: --dish in wavelengths or --dish-m in metres");
  }
  if (o.feed_wavelengths > 0 && o.feed_metres > 0) {
    return fail("give the feed diameter once: --feed or --feed-m");
  }
  if (o.fd_ratio > 0 && o.half_angle > 0) return fail("give --fd or --half-angle, not both");
  if (o.nec_file.empty() && (o.dish_metres > 0 || o.feed_metres > 0) &&
      !(o.frequency_mhz > 0)) {
    return fail("sizes in metres need the frequency (--frequency)");
  }
  return parsed;
}
