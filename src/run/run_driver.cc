#include "run/run_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/efficiency_table.h"
#include "output/whole_file.h"
#include "run/analysis_record.h"
#include "run/console_input.h"
#include "run/run_failure.h"
#include "run/usage.h"

namespace {

/// Command-line arguments used: E-plane file, H-plane file, first output file.
constexpr int USED_ARGUMENTS = 3;

bool is_usable_shift(double value) {
  return std::isfinite(value) && std::fabs(value) <= 1e300;
}
bool is_full_angle(double value) {
  return std::isfinite(value) && value > 0 && value <= 360;
}
bool is_largest_shift(int value) { return value >= 1; }

/// Which file a name reaches (after links): known only when it exists.
struct file_identity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
};

file_identity identity_of(const std::string& name) {
  file_identity identity;
  struct stat status;
  if (::stat(name.c_str(), &status) == 0) {
    identity = {true, status.st_dev, status.st_ino};
  }
  return identity;
}

/// True when `name` is the same file as one of `patterns`, however spelled
/// (the patterns' identities taken once, when they were read).
bool names_pattern_file(const std::string& name, const file_identity (&patterns)[2]) {
  const file_identity output = identity_of(name);
  for (const file_identity& pattern : patterns) {
    if (output.known && pattern.known && output.device == pattern.device &&
        output.inode == pattern.inode) {
      return true;
    }
  }
  return false;
}

/// The SVG page beside the EPS page `name`: its ".eps" (in any case)
/// replaced by ".svg", or ".svg" added.
std::string svg_name_for(const std::string& name) {
  const std::string::size_type dot = name.find_last_of('.');
  const std::string::size_type slash = name.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      name.size() - dot == 4) {
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "eps") return name.substr(0, dot) + ".svg";
  }
  return name + ".svg";
}

/// The file of a page named `name` (the EPS page, or its SVG copy when
/// `svg_pages`) that is one of `patterns`; "" when neither is.
std::string pattern_file_of_page(const std::string& name, const file_identity (&patterns)[2],
                                 bool svg_pages) {
  if (names_pattern_file(name, patterns)) return name;
  if (svg_pages && names_pattern_file(svg_name_for(name), patterns)) return svg_name_for(name);
  return "";
}

/// The output file of a plot request: the third argument while it has not
/// been taken, else asked for. A name of a pattern file is asked again at a
/// terminal; with answers from a file it is refused.
result<std::string> take_output_name(int& arguments_left, char* argv[],
                                     const file_identity (&patterns)[2], bool svg_pages) {
  const char* const prompt = "Output file (should be .EPS ): ";
  result<std::string> name = std::string();
  if (arguments_left > 0) {
    name = std::string(argv[USED_ARGUMENTS]);
    --arguments_left;
  } else {
    std::cout << '\n';
    name = ask_file_name(prompt);
  }
  for (;;) {
    if (!name.ok()) return name;
    const std::string hit = pattern_file_of_page(*name, patterns, svg_pages);
    if (hit.empty()) return name;
    std::cout << "\n " << hit
              << " is a pattern file of this run: writing the page there would"
                 " destroy it.\n";
    if (refusal_ends_run_now()) {
      return make_failure(failure_code::answer_refused,
                          "the output file \"" + hit + "\" is a pattern file of this run", hit);
    }
    std::cout << " Please give another name.\n";
    name = ask_file_name(prompt);
  }
}

/// Set once standard output has been found unwritable and said so.
bool console_failure_reported = false;

/// True when everything written to standard output so far went through.
/// Otherwise says so on standard error (once) and returns false.
bool console_written() {
  errno = 0;
  std::cout.flush();
  const int error = errno;
  if (!std::cout.fail()) return true;
  if (!console_failure_reported) {
    console_failure_reported = true;
    std::cerr << "parabeff: standard output could not be written";
    if (error != 0) std::cerr << ": " << std::strerror(error);
    std::cerr << "; the listing and the tables are incomplete.\n";
  }
  return false;
}

extern "C" void report_console_failure_at_exit() { console_written(); }

/// cannot_write, naming the page `name` and the reason, when a write to it
/// failed.
status page_written(const analysis_record& record, const std::string& name) {
  if (record.page_error == 0) return status();
  return make_failure(failure_code::cannot_write, std::strerror(record.page_error), name);
}

/// Writes the plot-type prompt and flushes it.
/// When both pattern files say where their phases come from and the answer
/// to the first question said the other: a warning on standard error; the
/// run goes on with the answer.
void warn_of_phase_sign(const analysis_record& record, const std::string (&patterns)[2]) {
  const phase_origin said = record.stated_origin[0];
  if (said == phase_origin::unstated || record.stated_origin[1] != said) return;
  const bool nec_answer = record.phase_sign < 0;
  if (nec_answer == (said == phase_origin::nec)) return;
  std::cout << std::flush;
  std::cerr << "parabeff: warning: " << patterns[0] << " and " << patterns[1]
            << (said == phase_origin::nec ? " say they hold NEC-2 phases"
                                          : " say they hold physical-optics phases")
            << ", but the first answer was " << (nec_answer ? "N" : "P")
            << ": the phases are read " << (nec_answer ? "with the sign reversed" : "as they stand")
            << "\n";
}

void show_plot_prompt() {
  std::cout << "\nEnter desired plot type:\n\n"
            << "    E for dish Efficiency with specified phase center \n"
            << "    P to find Phase center by plotting axial displacement "
               "error\n"
            << " or Q to quit >> " << std::flush;
}

/// The first of `steps` that fails, or ok: each step runs only while the
/// ones before it went through.
template <typename... Step>
status in_turn(Step... steps) {
  status done;
  ((done.ok() ? (void)(done = steps()) : (void)0), ...);
  return done;
}

status run_mode_e(analysis_record& record, const std::string& name,
                  const std::string& page) {
  std::cout << "\nPlot dish efficiency for specified phase center\n\n";
  const result<double> shift =
      ask_double("Enter desired phase center shift in wavelengths: ",
                 is_usable_shift,
                 "The shift must be a number of wavelengths, at most 1e300 "
                 "either way.");
  if (!shift.ok()) return shift.outcome();
  record.apply_phase_center_shift(*shift);
  return in_turn(
      [&] {
        record.draw_phase_plot(page);
        return page_written(record, name);
      },
      [&] {
        record.draw_phase_center_label(page, *shift, 'E');
        return page_written(record, name);
      },
      [&] {
        record.combine_planes();
        return record.compute_efficiency_table();
      },
      [&] {
        record.draw_efficiency_graph(page);
        return page_written(record, name);
      });
}

status run_mode_p(analysis_record& record, const std::string& name,
                  const std::string& page) {
  const double center = record.phase_center;
  record.apply_phase_center_shift(center);
  result<double> full_angle = 0.0;
  result<int> largest = 0;
  return in_turn(
      [&] {
        record.draw_phase_plot(page);
        return page_written(record, name);
      },
      [&] {
        record.draw_phase_center_label(page, center, 'P');
        return page_written(record, name);
      },
      [&] {
        record.combine_planes();
        return record.compute_efficiency_table();
      },
      [&] {
        std::cout << "\nPlot axial feed displacement error to find phase center\n";
        full_angle = ask_double("Enter illumination full angle in degrees: ", is_full_angle,
                                "The full angle must be a number of degrees above 0 and at "
                                "most 360.");
        return full_angle.outcome();
      },
      [&] {
        largest = ask_int("Enter maximum feed shift in whole wavelengths: ", is_largest_shift,
                          "The largest shift must be a whole number of wavelengths, 1 or more.");
        return largest.outcome();
      },
      [&] { return run_displacement_sweep(record, *full_angle * 0.5, *largest); },
      [&] {
        record.draw_displacement_graph(page, *largest);
        return page_written(record, name);
      });
}

}  // namespace

status run_displacement_sweep(analysis_record& record, double half_angle,
                              int largest_shift) {
  const result<sweep_result> sweep = compute_displacement_sweep(
      record.e_power, record.h_power, record.e_phase, record.h_phase, half_angle,
      largest_shift);
  if (!sweep.ok()) return sweep.outcome();
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    record.sweep_shift[s] = sweep->shift[s];
    record.eff_with_phase[s] = sweep->efficiency[s];
  }
  record.fd_ratio[0] = sweep->fd_ratio;
  return status();
}

status run_plot_request(analysis_record& record, char mode, const std::string& name) {
  // The page is drawn into a temporary beside its name (a device is drawn
  // into as it is), reopened by name by each operation, and takes the name
  // only when it is complete; a signal meanwhile removes it and ends the
  // run at once. Not synced: a run writes a page a request.
  file_set page(file_sync::unsynced);
  page.end_at_once_on_signals();
  const size_t eps = page.add_written_by_name(name);
  if (!page.failed_so_far().ok()) {
    return make_failure(failure_code::cannot_create, "", name);
  }
  const std::string drawn = page.writing_name(eps);
  const status drawn_page = in_turn(
      [&] {
        const status begun = record.begin_plot_file(drawn);
        return begun.ok() ? page_written(record, name) : begun;
      },
      [&] {
        record.draw_pattern_plot(drawn);
        return page_written(record, name);
      },
      [&] { return mode == 'E' ? run_mode_e(record, name, drawn) : run_mode_p(record, name, drawn); },
      [&] {
        record.end_plot_file(drawn);
        return page_written(record, name);
      },
      [&] { return page.commit(); });
  if (!drawn_page.ok()) return drawn_page;
  if (record.svg) {
    // Not synced, as the EPS page is not: a run writes a page a request.
    file_set svg_file(file_sync::unsynced);
    svg_file.append(svg_file.add(svg_name_for(name)), record.svg->finish());
    const status written = svg_file.commit();
    if (!written.ok()) return written;
    record.svg.reset();
  }
  std::cout << "\n\n Use Ghostscript to view or print output file.\n";
  return status();
}

namespace {

status usable_arguments(int arguments, char* argv[], bool svg_pages) {
  auto refused = [](const std::string& what) {
    return make_failure(failure_code::usage, what);
  };
  for (int i = 1; i <= arguments && i <= USED_ARGUMENTS; ++i) {
    if (std::strlen(argv[i]) > static_cast<size_t>(MAX_FILE_NAME)) {
      return refused(std::string("the file name \"") + argv[i] +
                     "\" is longer than 49 characters; use a shorter name or path.");
    }
  }
  if (arguments >= USED_ARGUMENTS) {
    const file_identity patterns[2] = {identity_of(argv[1]), identity_of(argv[2])};
    const std::string hit = pattern_file_of_page(argv[USED_ARGUMENTS], patterns, svg_pages);
    if (!hit.empty()) {
      return refused("the output file \"" + hit +
                     "\" is one of the pattern files; writing the page there would destroy it.");
    }
  }
  return status();
}

status run_dialogue(analysis_record& record, int arguments, char* argv[]) {
  const bool svg_pages = record.svg_pages;
  record.print_banner(std::cout);
  const status set_up = record.ask_setup_questions();
  if (!set_up.ok()) return set_up;

  int arguments_left = arguments < USED_ARGUMENTS ? arguments : USED_ARGUMENTS;
  std::string patterns[2];
  file_identity identities[2];
  const char* const prompts[2] = {"Input file for E-plane pattern: ",
                                  "Input file for H-plane pattern: "};
  for (int plane = 0; plane < 2; ++plane) {
    if (arguments_left > 0) {
      patterns[plane] = argv[plane + 1];
      --arguments_left;
    } else {
      if (plane == 1) std::cout << "\n\n";
      const result<std::string> name = ask_file_name(prompts[plane]);
      if (!name.ok()) return name.outcome();
      patterns[plane] = *name;
    }
    result<std::ifstream> file = record.check_input_file(patterns[plane]);
    if (!file.ok()) return file.outcome();
    identities[plane] = identity_of(patterns[plane]);
    const status read = in_turn(
        [&] { return record.read_pattern_file(patterns[plane], file.value()); },
        [&] { return record.resample_power(); }, [&] { return record.resample_phase(); });
    if (!read.ok()) return read;
  }
  record.estimate_phase_center();
  warn_of_phase_sign(record, patterns);

  // An answer that was itself a line end has used up its line: discarding
  // again would swallow the next answer.
  bool answer_ended_line = false;
  for (;;) {
    if (!answer_ended_line) discard_rest_of_line();
    show_plot_prompt();
    const int answer = read_char_answer();
    if (answer == -1 || answer == 'Q') break;
    answer_ended_line = answer == '\n';
    if (answer != 'E' && answer != 'P') continue;
    const result<std::string> name = take_output_name(arguments_left, argv, identities, svg_pages);
    if (!name.ok()) return name.outcome();
    const status done = run_plot_request(record, static_cast<char>(answer), *name);
    if (!done.ok()) return done;
  }
  return status();
}

}  // namespace

int run_parabeff(int argc, char* argv_given[]) {
  // --svg is taken out before the arguments are counted.
  std::vector<char*> kept;
  bool svg_pages = false;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv_given[i], "--svg") == 0) {
      svg_pages = true;
    } else {
      kept.push_back(argv_given[i]);
    }
  }
  kept.push_back(nullptr);
  argc = static_cast<int>(kept.size()) - 1;
  char** argv = kept.data();
  const int arguments = argc - 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      print_usage(std::cout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      print_version(std::cout);
      return 0;
    }
  }
  // The console streams keep buffers of their own (not C's): the listing
  // and the tables are many small pieces.
  std::ios::sync_with_stdio(false);
  std::signal(SIGPIPE, SIG_DFL);  // a closed pipe ends the run quietly
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails
  std::atexit(report_console_failure_at_exit);
  set_refusal_ends_run(!::isatty(STDIN_FILENO));
  std::cerr << arguments << " files specified \n";
  const status usable = usable_arguments(arguments, argv, svg_pages);
  if (!usable.ok()) return end_run(usable.why());
  if (arguments > USED_ARGUMENTS) {
    std::cerr << "parabeff: only three file names are used; \""
              << argv[USED_ARGUMENTS + 1]
              << "\" and any argument after it are ignored.\n";
  }

  analysis_record record;
  record.svg_pages = svg_pages;
  const status ended = run_dialogue(record, arguments, argv);
  if (!ended.ok()) return end_run(ended.why());
  return console_written() ? 0 : 1;
}
