// The cost of one plot request of each mode, on the example patterns, with
// the console sent nowhere and the page written to a scratch file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "analysis/beam.h"
#include "run/analysis_record.h"
#include "run/run_driver.h"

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
      if (!record.read_pattern_file(EXAMPLES + plane).ok() || !record.resample_power().ok() ||
          !record.resample_phase().ok()) {
        std::abort();  // the bundled examples are usable
      }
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

/// One whole plot request of `mode`, its console answers from `answers`.
void plot_request(benchmark::State& state, char mode, const char* answers) {
  prepared_run run;
  for (auto _ : state) {
    quiet_console console(answers);
    if (!run_plot_request(run.record, mode, PAGE).ok()) std::abort();
  }
  std::remove(PAGE.c_str());
}
BENCHMARK_CAPTURE(plot_request, mode_e, 'E', "\nBenchmark page\nY\n-0.2\n")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plot_request, mode_p, 'P', "\nBenchmark page\nY\n120\n2\n")
    ->Unit(benchmark::kMicrosecond);

/// The 101-step sweep alone, without the page.
void displacement_sweep(benchmark::State& state) {
  prepared_run run;
  for (auto _ : state) {
    if (!run_displacement_sweep(run.record, 60, 2).ok()) std::abort();
    benchmark::DoNotOptimize(run.record.eff_with_phase[100]);
  }
}
BENCHMARK(displacement_sweep)->Unit(benchmark::kMicrosecond);

/// The dish's beam of the example feed (a 20-wavelength dish of half-angle
/// 64 degrees): what --beam adds to a report. Its goal: about one bare
/// start-up, some 2.5 ms.
void dish_beam(benchmark::State& state) {
  prepared_run run;
  feed_grid feed;
  const analysis_record& r = run.record;
  std::copy(r.e_power, r.e_power + GRID_SIZE, feed.e_power);
  std::copy(r.h_power, r.h_power + GRID_SIZE, feed.h_power);
  std::copy(r.e_phase, r.e_phase + GRID_SIZE, feed.e_phase);
  std::copy(r.h_phase, r.h_phase + GRID_SIZE, feed.h_phase);
  beam_request request;
  request.dish_diameter = 20;
  request.feed_diameter = 1.5;
  request.half_angle = 64;
  request.shift = r.phase_center;
  for (auto _ : state) {
    const result<beam_pattern> beam = compute_beam(feed, request);
    if (!beam.ok()) std::abort();
    benchmark::DoNotOptimize(beam->beamwidth_e);
  }
}
BENCHMARK(dish_beam)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
