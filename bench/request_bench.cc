// The cost of one plot request of each mode, on the example patterns, with
// the console sent nowhere and the page written to a scratch file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "run/analysis_record.h"

namespace {

const std::string EXAMPLES = PARABEFF_EXAMPLES;

/// A record with both example patterns read, as the plot loop finds it.
struct prepared_run {
  prepared_run() {
    std::ostringstream listing;
    std::streambuf* console = std::cout.rdbuf(listing.rdbuf());
    record.phase_sign = 1;
    record.dish_diameter = 20;
    record.feed_diameter = 1.5;
    for (const char* plane : {"/e_plane.txt", "/h_plane.txt"}) {
      record.read_pattern_file(EXAMPLES + plane);
      record.resample_power();
      record.resample_phase();
    }
    record.estimate_phase_center();
    std::cout.rdbuf(console);
  }
  analysis_record record;
};

/// Sends the console nowhere and feeds the title and colour answers.
struct quiet_console {
  explicit quiet_console(const char* answers)
      : input(answers),
        old_in(std::cin.rdbuf(input.rdbuf())),
        old_out(std::cout.rdbuf(output.rdbuf())) {}
  ~quiet_console() {
    std::cin.rdbuf(old_in);
    std::cout.rdbuf(old_out);
  }
  std::istringstream input;
  std::ostringstream output;
  std::streambuf* old_in;
  std::streambuf* old_out;
};

const std::string PAGE = "parabeff-bench-page.eps";

void mode_e_request(benchmark::State& state) {
  prepared_run run;
  analysis_record& record = run.record;
  for (auto _ : state) {
    quiet_console console("\nBenchmark page\nY\n");
    record.begin_plot_file(PAGE);
    record.draw_pattern_plot(PAGE);
    record.apply_phase_center_shift(-0.2);
    record.draw_phase_plot(PAGE);
    record.draw_phase_center_label(PAGE, -0.2, 'E');
    record.combine_planes();
    record.compute_efficiency_table();
    record.draw_efficiency_graph(PAGE);
    record.end_plot_file(PAGE);
  }
  std::remove(PAGE.c_str());
}
BENCHMARK(mode_e_request)->Unit(benchmark::kMicrosecond);

void mode_p_request(benchmark::State& state) {
  prepared_run run;
  analysis_record& record = run.record;
  const int largest = 2;
  for (auto _ : state) {
    quiet_console console("\nBenchmark page\nY\n");
    record.begin_plot_file(PAGE);
    record.draw_pattern_plot(PAGE);
    record.apply_phase_center_shift(record.phase_center);
    record.draw_phase_plot(PAGE);
    record.draw_phase_center_label(PAGE, record.phase_center, 'P');
    record.combine_planes();
    record.compute_efficiency_table();
    for (int s = 0; s < SWEEP_SIZE; ++s) {
      const double shift = (2 * s * 0.01 - 1) * largest;
      record.apply_phase_center_shift(shift);
      record.combine_planes();
      record.compute_shift_efficiency(60, s, shift);
    }
    record.draw_displacement_graph(PAGE, largest);
    record.end_plot_file(PAGE);
  }
  std::remove(PAGE.c_str());
}
BENCHMARK(mode_p_request)->Unit(benchmark::kMicrosecond);

/// The 101-step sweep alone, without the page.
void displacement_sweep(benchmark::State& state) {
  prepared_run run;
  analysis_record& record = run.record;
  for (auto _ : state) {
    for (int s = 0; s < SWEEP_SIZE; ++s) {
      const double shift = (2 * s * 0.01 - 1) * 2;
      record.apply_phase_center_shift(shift);
      record.combine_planes();
      record.compute_shift_efficiency(60, s, shift);
    }
    benchmark::DoNotOptimize(record.eff_with_phase[100]);
  }
}
BENCHMARK(displacement_sweep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
