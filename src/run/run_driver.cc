#include "run/run_driver.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "run/analysis_record.h"
#include "run/console_input.h"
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

/// True when `name` is the same file as one of `patterns`, however spelled.
bool names_pattern_file(const std::string& name,
                        const std::string (&patterns)[2]) {
  for (const std::string& pattern : patterns) {
    std::error_code error;
    if (std::filesystem::equivalent(name, pattern, error)) return true;
  }
  return false;
}

/// The output file of a plot request: the third argument while it has not
/// been taken, else asked for; asked again while it names a pattern file.
std::string take_output_name(int& arguments_left, char* argv[],
                             const std::string (&patterns)[2]) {
  std::string name;
  if (arguments_left > 0) {
    name = argv[USED_ARGUMENTS];
    --arguments_left;
  } else {
    std::cout << '\n';
    name = ask_file_name("Output file (should be .EPS ): ");
  }
  while (names_pattern_file(name, patterns)) {
    std::cout << "\n " << name
              << " is a pattern file of this run: writing the page there would"
                 " destroy it.\n Please give another name.\n";
    name = ask_file_name("Output file (should be .EPS ): ");
  }
  return name;
}

/// Writes the plot-type prompt and flushes it.
void show_plot_prompt() {
  std::cout << "\nEnter desired plot type:\n\n"
            << "    E for dish Efficiency with specified phase center \n"
            << "    P to find Phase center by plotting axial displacement "
               "error\n"
            << " or Q to quit >> " << std::flush;
}

void finish_plot(analysis_record& record, const std::string& name) {
  record.end_plot_file(name);
  std::cout << "\n\n Use Ghostscript to view or print output file.\n";
}

void run_mode_e(analysis_record& record, const std::string& name) {
  std::cout << "\nPlot dish efficiency for specified phase center\n\n";
  const double shift =
      ask_double("Enter desired phase center shift in wavelengths: ",
                 is_usable_shift,
                 "The shift must be a number of wavelengths, at most 1e300 "
                 "either way.");
  record.apply_phase_center_shift(shift);
  record.draw_phase_plot(name);
  record.draw_phase_center_label(name, shift, 'E');
  record.combine_planes();
  record.compute_efficiency_table();
  record.draw_efficiency_graph(name);
  finish_plot(record, name);
}

void run_mode_p(analysis_record& record, const std::string& name) {
  const double center = record.phase_center;
  record.apply_phase_center_shift(center);
  record.draw_phase_plot(name);
  record.draw_phase_center_label(name, center, 'P');
  record.combine_planes();
  record.compute_efficiency_table();
  std::cout << "\nPlot axial feed displacement error to find phase center\n";
  const double full_angle =
      ask_double("Enter illumination full angle in degrees: ", is_full_angle,
                 "The full angle must be a number of degrees above 0 and at "
                 "most 360.");
  const int largest = ask_int(
      "Enter maximum feed shift in whole wavelengths: ", is_largest_shift,
      "The largest shift must be a whole number of wavelengths, 1 or more.");
  run_displacement_sweep(record, full_angle * 0.5, largest);
  record.draw_displacement_graph(name, largest);
  finish_plot(record, name);
}

}  // namespace

void run_displacement_sweep(analysis_record& record, double half_angle,
                            int largest_shift) {
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    const double shift = (2 * s * 0.01 - 1) * largest_shift;
    record.apply_phase_center_shift(shift);
    record.combine_planes();
    record.compute_shift_efficiency(half_angle, s, shift);
  }
}

void run_plot_request(analysis_record& record, char mode,
                      const std::string& name) {
  record.begin_plot_file(name);
  record.draw_pattern_plot(name);
  if (mode == 'E') {
    run_mode_e(record, name);
  } else {
    run_mode_p(record, name);
  }
}

int run_parabeff(int argc, char* argv[]) {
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
  std::cerr << arguments << " files specified \n";
  for (int i = 1; i <= arguments && i <= USED_ARGUMENTS; ++i) {
    if (std::strlen(argv[i]) > static_cast<size_t>(MAX_FILE_NAME)) {
      std::cerr << "parabeff: the file name \"" << argv[i]
                << "\" is longer than 49 characters; use a shorter name or "
                   "path.\n";
      return 1;
    }
  }
  if (arguments > USED_ARGUMENTS) {
    std::cerr << "parabeff: only three file names are used; \""
              << argv[USED_ARGUMENTS + 1]
              << "\" and any argument after it are ignored.\n";
  }

  analysis_record record;
  record.print_banner(std::cout);
  record.ask_setup_questions();

  int arguments_left = arguments < USED_ARGUMENTS ? arguments : USED_ARGUMENTS;
  std::string patterns[2];
  const char* const prompts[2] = {"Input file for E-plane pattern: ",
                                  "Input file for H-plane pattern: "};
  for (int plane = 0; plane < 2; ++plane) {
    if (arguments_left > 0) {
      patterns[plane] = argv[plane + 1];
      --arguments_left;
    } else {
      if (plane == 1) std::cout << "\n\n";
      patterns[plane] = ask_file_name(prompts[plane]);
    }
    record.check_input_file(patterns[plane]);
    record.read_pattern_file(patterns[plane]);
    record.resample_power();
    record.resample_phase();
  }
  record.estimate_phase_center();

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
    const std::string name = take_output_name(arguments_left, argv, patterns);
    run_plot_request(record, static_cast<char>(answer), name);
  }
  return 0;
}
