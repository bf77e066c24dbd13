// The whole-pattern evaluation's own times, in microseconds (medians of
// `runs`): one dish from a 181 x 72 grid (the evaluator made and one
// budget), the best axial position of a prime-focus dish, and the best
// position and tilt of an offset dish. The feed: cos^q terms with a cos 3
// phi part, not of BOR1 form.
//
//   whole_pattern_timer RUNS
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/aperture_field.h"
#include "field/far_field.h"

namespace {

far_field feed() {
  const double pi = std::acos(-1.0), rad = pi / 180;
  std::vector<field_sample> samples;
  for (int i = 0; i <= 180; ++i) {
    for (int k = 0; k < 72; ++k) {
      field_sample s;
      s.theta = i;
      s.phi = 5 * k;
      const double t = i * rad, p = s.phi * rad, c = std::max(std::cos(t), 0.0), sn = std::sin(t);
      s.e_theta = (std::pow(c, 6) + 1e-3) * (std::cos(p) + 0.3 * sn * sn * std::cos(3 * p)) *
                  std::polar(1.0, 0.5 * c);
      s.e_phi = -(std::pow(c, 5) + 1e-3) * std::sin(p) * std::polar(1.0, 0.5 * c);
      samples.push_back(s);
    }
  }
  return field_from_samples(samples, "timer").value();
}

template <typename F>
double median_us(int runs, F f) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const far_field f = feed();
  const double pi = std::acos(-1.0);
  const offset_geometry prime{20 / (4 * std::tan(32 * pi / 180)), 20, -10};
  const offset_geometry offset{12, 20, 2};
  volatile double sink = 0;
  const double one = median_us(runs, [&] {
    const aperture_evaluator e(f, prime);
    sink = e.budget({})->aperture;
  });
  const aperture_evaluator prime_evaluator(f, prime);
  const double axial = median_us(runs, [&] { sink = prime_evaluator.best_axial({}); });
  const aperture_evaluator offset_evaluator(f, offset);
  aperture_request tilted;
  tilted.pose.tilt = 2 * std::atan(12.0 / 24) * 90 / (pi / 2) / 1;  // near the rims' bisector
  const double pose = median_us(std::max(1, runs / 5), [&] {
    sink = offset_evaluator.best_pose(tilted, true).tilt;
  });
  std::printf("%.0f %.0f %.0f\n", one, axial, pose);
  return sink > 1e300 ? 1 : 0;
}
