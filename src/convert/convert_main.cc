// parabeff-nec: NEC-2 output in, the two pattern files of each frequency out.
#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/at_once.h"
#include "base/claim_stack.h"
#include "base/decimal_text.h"
#include "base/keep_heap.h"
#include "base/stop_signal.h"
#include "nec/pattern_text.h"
#include "nec/feed_cuts.h"
#include "nec/feed_match.h"
#include "nec/field_table.h"
#include "nec/nec_output.h"
#include "output/whole_file.h"

namespace {

void print_usage(std::ostream& out) {
  out << "Usage: parabeff-nec [OPTION]... NEC-OUTPUT\n"
         "Writes the E-plane and H-plane pattern files that parabeff reads from the\n"
         "RADIATION PATTERNS tables of a NEC-2 output file: BASE_e.txt and BASE_h.txt,\n"
         "or BASE_<f>MHz_e.txt and BASE_<f>MHz_h.txt for each frequency of a run with\n"
         "several. Each holds the co-polar field (Ludwig 3) of the cut phi = 0 or 90.\n"
         "\n"
         "  -o, --output=BASE        start of the file names (default: NEC-OUTPUT\n"
         "                           without its extension)\n"
         "  -p, --polarization=x|y   the feed's polarization (default: found from the\n"
         "                           field: the cut whose E(THETA) carries the power)\n"
         "  -a, --axis=+z|-z         the direction the feed looks in (default +z);\n"
         "                           with -z the angle off the boresight is 180 - theta\n"
         "  -f, --floor=DB           lowest level written, dB below the maximum\n"
         "                           (default 60); nulls are written at it too\n"
         "  -d, --output-dir=DIR     the files inside DIR, the whole set swapped in at\n"
         "                           once (DIR new, or one this program wrote); the\n"
         "                           names then start with BASE alone\n"
         "  -F, --full               also BASE_full.txt (BASE_<f>MHz_full.txt): every\n"
         "                           row of the patterns as a table of theta, phi and\n"
         "                           the dB and phase of E(THETA) and E(PHI), the\n"
         "                           feed's whole field for parabeff-report --pattern\n"
         "  -z, --z0=OHMS            the line the feed's input impedance is matched\n"
         "                           to, for its VSWR (above 0, at most 10000;\n"
         "                           default 50)\n"
         "  -h, --help               show this help and exit\n"
         "  -V, --version            show the version and exit\n"
         "\n"
         "Then run: parabeff BASE_e.txt BASE_h.txt page.eps, answering N to the first\n"
         "question (the phases keep NEC-2's sign).\n"
         "Exit status: 0 when the files were written, 1 when the NEC-2 output cannot\n"
         "be used (nothing is written), 2 on a usage error.\n";
}

/// The one place a failure becomes a message and an exit status: a usage
/// error with the hint to --help, an input as "<file>: line <n>: <what>",
/// a file or stream that cannot be written under the program's name.
int fail(const failure& why) {
  switch (why.code) {
    case failure_code::usage:
      std::cerr << "parabeff-nec: " << why.what << "\n"
                << "Try 'parabeff-nec --help' for more information.\n";
      break;
    case failure_code::cannot_open:
      std::cerr << why.name << ": cannot be opened: " << why.what << "\n";
      break;
    case failure_code::stopped:
      std::cerr << "parabeff-nec: " << why.what << "; no file was written\n";
      break;
    case failure_code::no_resources:
      std::cerr << "parabeff-nec: " << why.what << "\n";
      break;
    case failure_code::cannot_write:
      std::cerr << "parabeff-nec: ";
      if (!why.name.empty()) std::cerr << why.name << " could not be written: ";
      std::cerr << why.what;
      if (!why.name.empty()) std::cerr << "; no file was written";
      std::cerr << "\n";
      break;
    case failure_code::bad_input:
    case failure_code::nec_output_as_pattern:
    case failure_code::cannot_create:
    case failure_code::zero_edge:
    case failure_code::not_finite:
    case failure_code::bogus_value:
    case failure_code::weak_boresight:
    case failure_code::edge_at_boresight:
    case failure_code::answer_refused:
    case failure_code::input_ended:
      std::cerr << why.name << ": ";
      if (why.line > 0) std::cerr << "line " << why.line << ": ";
      std::cerr << why.what << "\n";
      break;
  }
  return why.exit_status();
}

// Makes a failure without file name or line; both parse_options and the file check in run() return
// it, and it converts to their result or status type.
failure usage_error(const std::string& what) {
  return make_failure(failure_code::usage, what);
}

/// Reads `text` whole into `value` when it is a number above 0 and at most
/// `largest`; false, `value` untouched, otherwise.
bool number_in(const std::string& text, double largest, double& value) {
  double v = 0;
  if (!read_decimal(text, v) || !(v > 0) || !(v <= largest)) return false;
  value = v;
  return true;
}

struct convert_options {
  enum class kind { run, help, version } what = kind::run;
  cut_options cuts;
  double z0 = 50;
  std::string base;
  std::string input;
  std::string output_dir;  ///< "" for none
  bool full = false;       ///< the whole field's table too
};

result<convert_options> parse_options(int argc, char* argv[]) {
  static const option long_options[] = {
      {"output", required_argument, nullptr, 'o'},
      {"polarization", required_argument, nullptr, 'p'},
      {"axis", required_argument, nullptr, 'a'},
      {"floor", required_argument, nullptr, 'f'},
      {"z0", required_argument, nullptr, 'z'},
      {"output-dir", required_argument, nullptr, 'd'},
      {"full", no_argument, nullptr, 'F'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0}};
  convert_options options;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":o:p:a:f:z:d:FhV", long_options, nullptr)) != -1) {
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'o':
        options.base = value;
        break;
      case 'p':
        if (value == "x") {
          options.cuts.polarization = feed_polarization::x;
        } else if (value == "y") {
          options.cuts.polarization = feed_polarization::y;
        } else {
          return usage_error("--polarization takes x or y, not '" + value + "'");
        }
        break;
      case 'a':
        if (value == "+z") {
          options.cuts.looks_along_minus_z = false;
        } else if (value == "-z") {
          options.cuts.looks_along_minus_z = true;
        } else {
          return usage_error("--axis takes +z or -z, not '" + value + "'");
        }
        break;
      case 'f':
        if (!number_in(value, 300, options.cuts.floor_db)) {
          return usage_error("--floor takes a number of dB above 0 and at most 300, not '" +
                             value + "'");
        }
        break;
      case 'z':
        if (!number_in(value, 1e4, options.z0)) {
          return usage_error("--z0 takes a number of ohms above 0 and at most 10000, not '" +
                             value + "'");
        }
        break;
      case 'd': {
        result<std::string> folder = output_folder_name(value);
        if (!folder.ok()) return folder.why();
        options.output_dir = *folder;
        break;
      }
      case 'F':
        options.full = true;
        break;
      case 'h':
      case 'V':
        options.what = c == 'h' ? convert_options::kind::help : convert_options::kind::version;
        return options;
      case ':':
        return usage_error(std::string("option '") + argv[optind - 1] + "' needs a value");
      default:
        return usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (optind != argc - 1) {
    return usage_error(optind == argc ? "no NEC-2 output file given"
                                      : "only one NEC-2 output file is taken");
  }
  options.input = argv[optind];
  if (options.base.empty()) {
    options.base = options.input;
    const std::string::size_type slash = options.base.find_last_of('/');
    const std::string::size_type dot = options.base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
      options.base.erase(dot);
    }
    // Inside an output folder, the names start with the input's own.
    if (!options.output_dir.empty()) options.base.erase(0, options.base.find_last_of('/') + 1);
  }
  if (!options.output_dir.empty()) {
    if (options.base.find('/') != std::string::npos) {
      return usage_error("with --output-dir, --output takes a name inside that folder, not the "
                         "path '" + options.base + "'");
    }
    options.base = options.output_dir + "/" + options.base;
  }
  return options;
}

/// Where a cut first falls 10 dB below its maximum, in words.
std::string ten_db_text(double angle) {
  // angle_at_level gives -1 when the level is never reached; real angles start at 0.
  if (angle < 0) return "never 10 dB down over the whole cut";
  char text[48];
  std::snprintf(text, sizeof text, "-10 dB at %.1f degrees", angle);
  return text;
}

/// `value` with `decimals` decimals, or "-" when it is not finite.
std::string fixed_or_dash(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

/// What was written for one frequency, said after the set is in.
struct written {
  double mhz = 0;
  std::vector<std::string> warnings;
  std::string e_name, h_name, full_name;
  double e_phi = 0, h_phi = 0;
  std::string e_component, h_component;
  std::string e_level, h_level;  ///< where each plane is 10 dB down
  std::vector<nec_input> inputs;
};

/// The two pattern files' texts of one frequency.
struct texts {
  std::string e, h;
  std::string full;  ///< the whole field's table, with --full
};

/// One frequency's pattern files' texts and what is said of them.
struct frequency_made {
  written what;
  texts text;
};

/// The cuts of `frequency` and its files' texts (of nothing but its
/// arguments: any thread); or the fault of its cuts.
result<frequency_made> make_frequency(const nec_frequency& frequency,
                                      const convert_options& options) {
  const result<feed_cuts> taken = take_feed_cuts(frequency, options.cuts);
  if (!taken.ok()) return taken.why();
  const feed_cuts& cuts = *taken;
  frequency_made m;
  m.text = {pattern_text(cuts.e_plane, "E-plane", cuts.mhz, cuts.polarization, options.input),
            pattern_text(cuts.h_plane, "H-plane", cuts.mhz, cuts.polarization, options.input),
            options.full ? field_table_text(frequency, options.input) : std::string()};
  written& w = m.what;
  w.mhz = cuts.mhz;
  w.warnings = cuts.warnings;
  w.e_phi = cuts.e_plane.phi;
  w.h_phi = cuts.h_plane.phi;
  w.e_component = cuts.e_plane.component;
  w.h_component = cuts.h_plane.component;
  w.e_level = ten_db_text(angle_at_level(cuts.e_plane, 10));
  w.h_level = ten_db_text(angle_at_level(cuts.h_plane, 10));
  w.inputs = frequency.inputs;
  return m;
}

/// Reads the frequencies of `in`, turns each into its pattern files and
/// puts them into `set` one at a time, so that only one is held; returns
/// what was written of each, or the failure that stopped it. The first
/// frequency waits for a second: only then are the names known to carry
/// frequencies.
result<std::vector<written>> convert_into(const convert_options& options, std::istream& in,
                                          file_set& set) {
  auto of_input = [&](failure why) {
    why.name = options.input;
    return why;
  };
  std::vector<written> done;
  frequency_namer namer;
  std::optional<texts> first;  ///< the first frequency's texts, until the second
  std::string first_tag;
  // The pair of files of `w` under the name `base`, each refused when it
  // is the NEC-2 output itself.
  auto add_pair = [&](written& w, const std::string& base, const texts& t) -> status {
    w.e_name = base + "_e.txt";
    w.h_name = base + "_h.txt";
    for (const auto& [name, text] : {std::make_pair(&w.e_name, &t.e),
                                     std::make_pair(&w.h_name, &t.h)}) {
      if (same_file(*name, options.input)) {
        return usage_error("the output '" + *name + "' is the NEC-2 output file it is made from");
      }
      set.append(set.add(*name), *text);
    }
    if (options.full) {
      w.full_name = base + "_full.txt";
      if (same_file(w.full_name, options.input)) {
        return usage_error("the output '" + w.full_name + "' is the NEC-2 output file it is made from");
      }
      set.append(set.add(w.full_name), t.full);
    }
    return status();
  };
  nec_reader reader(in);
  // Three things at once (on helper threads from the second frequency on,
  // where there are some): the next frequency read, this one's cuts and
  // texts made, the one before put into the set. Their faults come in the
  // frequencies' order, as one after the other: the one before's files,
  // then this one's cuts, then the reading of the next.
  struct to_put {
    size_t index;      ///< in `done`
    std::string base;  ///< the files' names less "_e.txt" and the like
    texts text;
  };
  std::optional<to_put> pending;
  result<std::optional<nec_frequency>> block = reader.next();
  for (;;) {
    if (stop_requested()) return stop_failure();
    if (!block.ok()) {
      // The frequency before was put in before the next was read.
      if (pending) {
        const status s = add_pair(done[pending->index], pending->base, pending->text);
        if (!s.ok()) return s.why();
      }
      return of_input(block.why());
    }
    if (!*block) break;
    const nec_frequency frequency = std::move(**block);
    if (first) {
      // A second frequency: the first one's names carry its frequency.
      pending = to_put{0, options.base + first_tag, std::move(*first)};
      first.reset();
    }
    std::optional<result<frequency_made>> made;
    std::optional<result<std::optional<nec_frequency>>> following;
    status put;
    for_each_at_once(
        pending ? 3 : 2,
        [&](size_t i) {
          if (i == 0) {
            following.emplace(reader.next());
          } else if (i == 1) {
            made.emplace(make_frequency(frequency, options));
          } else {
            put = add_pair(done[pending->index], pending->base, pending->text);
          }
        },
        true);
    block = std::move(*following);
    // A second frequency: the helpers are made for the ones after it
    // (making them costs about what one frequency's work at once saves).
    if (done.empty() && block.ok() && *block) start_helpers(2);
    if (!put.ok()) return put.why();
    pending.reset();
    if (!made->ok()) return of_input(made->why());
    frequency_made& m = made->value();
    const std::string tag = namer.next(m.what.mhz);
    done.push_back(std::move(m.what));
    if (done.size() == 1) {
      first = std::move(m.text);
      first_tag = tag;
    } else {
      pending = to_put{done.size() - 1, options.base + tag, std::move(m.text)};
    }
  }
  if (first) {  // the only frequency: its names carry none
    const status s = add_pair(done[0], options.base, *first);
    if (!s.ok()) return s.why();
  }
  if (pending) {
    const status s = add_pair(done[pending->index], pending->base, pending->text);
    if (!s.ok()) return s.why();
  }
  return done;
}

/// What was written of each frequency, its match and the command to run
/// next, on standard output (the warnings on standard error).
void print_written(const std::vector<written>& done, const convert_options& options) {
  for (const written& w : done) {
    for (const std::string& warning : w.warnings) {
      std::cerr << "parabeff-nec: warning: " << warning << "\n";
    }
    const std::string& e = w.e_name;
    const std::string& h = w.h_name;
    if (w.full_name.empty()) {
      std::printf("%.10g MHz: wrote %s and %s\n", w.mhz, e.c_str(), h.c_str());
    } else {
      std::printf("%.10g MHz: wrote %s, %s and %s\n", w.mhz, e.c_str(), h.c_str(),
                  w.full_name.c_str());
    }
    std::printf("  E-plane (phi = %g, %s): %s\n", w.e_phi, w.e_component.c_str(),
                w.e_level.c_str());
    std::printf("  H-plane (phi = %g, %s): %s\n", w.h_phi, w.h_component.c_str(),
                w.h_level.c_str());
    if (!w.inputs.empty()) {
      const feed_match m = match_of(w.inputs.front().impedance, options.z0);
      // A match that is total (|Gamma| 1) has no finite VSWR: "-", as the
      // report shows it.
      std::printf("  input impedance %.2f %c j%.2f ohms: VSWR %s, return loss %s dB "
                  "(Z0 %g ohms)\n",
                  m.impedance.real(), m.impedance.imag() < 0 ? '-' : '+',
                  std::fabs(m.impedance.imag()), fixed_or_dash(m.vswr, 3).c_str(),
                  fixed_or_dash(m.return_loss_db, 2).c_str(), m.z0);
      if (w.inputs.size() > 1) {
        std::fprintf(stderr,
                     "parabeff-nec: warning: %zu excitations at %.10g MHz: the input "
                     "impedance is the first one's (tag %d, segment %d)\n",
                     w.inputs.size(), w.mhz, w.inputs.front().tag,
                     w.inputs.front().segment);
      }
    }
    std::printf("  next: parabeff %s %s page.eps   (answer N to the first question)\n",
                e.c_str(), h.c_str());
    if (e.size() > 49 || h.size() > 49) {
      std::printf("  (parabeff takes names of at most 49 characters: rename the files"
                  " or use --output)\n");
    }
  }
}

}  // namespace

int run(int argc, char* argv[]) {
  // Past a file-size limit a write fails, and says so, instead of ending
  // the run.
  std::signal(SIGXFSZ, SIG_IGN);
  const result<convert_options> parsed = parse_options(argc, argv);
  if (!parsed.ok()) return fail(parsed.why());
  const convert_options& options = *parsed;
  if (options.what == convert_options::kind::help) {
    print_usage(std::cout);
    return 0;
  }
  if (options.what == convert_options::kind::version) {
    std::cout << "parabeff-nec 1.1\n";
    return 0;
  }
  std::ifstream in(options.input);
  if (!in.is_open()) {
    failure why(failure_code::cannot_open);
    why.name = options.input;
    why.what = std::strerror(errno);
    return fail(why);
  }
  if (!options.output_dir.empty()) {
    const status folder = check_output_folder(options.output_dir);
    if (!folder.ok()) return fail(folder.why());
  }
  file_set set(file_sync::synced, options.output_dir);
  const result<std::vector<written>> done = convert_into(options, in, set);
  if (!done.ok()) return fail(done.why());
  std::vector<double> mhz;
  for (const written& w : *done) mhz.push_back(w.mhz);
  const std::string repeated = repeated_frequency_warning(mhz);
  if (!repeated.empty()) std::cerr << "parabeff-nec: warning: " << repeated << "\n";
  const status committed = set.commit();
  if (!committed.ok()) return fail(committed.why());
  print_written(*done, options);
  std::fflush(stdout);
  if (std::ferror(stdout)) {
    return fail(make_failure(failure_code::cannot_write, "standard output could not be written"));
  }
  return 0;
}

/// Every exception (memory used up, above all) ends the run with a message
/// and status 1, not an abort.
int main(int argc, char* argv[]) {
  claim_stack();
  keep_heap();
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(exception_failure(e));
  }
}
