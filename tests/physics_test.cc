// The efficiency table against the published closed forms for a feed whose
// power pattern is cos^q(theta): the aperture efficiency
//   eta(t0) = cot^2(t0/2) |integral 0..t0 of sqrt(G) tan(theta/2)|^2,
// G normalised so that integral 0..pi of G sin(theta) is 2, and the
// spillover efficiency 1 - cos^(q+1)(t0).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "run/analysis_record.h"
#include "test_support.h"

namespace {

const double PI = std::acos(-1.0);

/// The aperture efficiency at half-angle t0 (radians) by Simpson's rule.
double textbook_efficiency(double q, double t0) {
  const int steps = 20000;
  const double h = t0 / steps;
  auto f = [q](double theta) {
    const double g = 2 * (q + 1) * std::pow(std::cos(theta), q);
    return std::sqrt(g) * std::tan(theta / 2);
  };
  double sum = f(0) + f(t0);
  for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4 : 2) * f(i * h);
  const double integral = sum * h / 3;
  const double cot = 1 / std::tan(t0 / 2);
  return cot * cot * integral * integral;
}

/// A pattern file of cos^q(theta) every 2 degrees in front of the feed,
/// with a -60 dB floor (and nothing more) behind it.
std::string cos_q_file(double q) {
  std::string text = "# cos^q feed\n";
  for (int a = 0; a <= 180; a += 2) {
    const double c = std::cos(a * PI / 180);
    const double power = std::max(c > 0 ? std::pow(c, q) : 0.0, 1e-6);
    char line[64];
    std::snprintf(line, sizeof line, "%d %.6f 0\n", a, -10 * std::log10(power));
    text += line;
  }
  return text;
}

struct columns {
  double edge;  // dB
  double total;
  double spillover;
};

/// Edge, TOTAL and Spillover by half-angle, read from the printed table.
std::map<int, columns> parse_table(const std::string& text) {
  std::map<int, columns> rows;
  for (const std::string& line : split_lines(text)) {
    std::istringstream in(line);
    int k;
    double fd, edge, total, illum, spill;
    std::string db;
    char percent;
    if (in >> k >> fd >> edge >> db >> total >> percent >> illum >> percent >>
        spill >> percent) {
      rows[k] = {edge, total, spill};
    }
  }
  return rows;
}

class CosineFeed : public ::testing::TestWithParam<double> {};

TEST_P(CosineFeed, TableAgreesWithTheClosedForms) {
  const double q = GetParam();
  temp_dir dir;
  const std::string e = dir.write("e.txt", cos_q_file(q));
  const std::string h = dir.write("h.txt", cos_q_file(q));
  analysis_record record;
  record.dish_diameter = 30;
  record.feed_diameter = 0;
  std::string table;
  {
    console_capture console;
    for (const std::string& file : {e, h}) {
      must(record.read_pattern_file(file));
      must(record.resample_power());
      must(record.resample_phase());
    }
    const std::string::size_type listed = console.out().size();
    record.apply_phase_center_shift(0);
    record.combine_planes();
    must(record.compute_efficiency_table());
    table = console.out().substr(listed);
  }
  const std::map<int, columns> rows = parse_table(table);
  ASSERT_EQ(rows.size(), 71u);
  for (int k = 40; k <= 80; k += 5) {
    const double t0 = k * PI / 180;
    SCOPED_TRACE("half-angle " + std::to_string(k));
    EXPECT_NEAR(rows.at(k).total, 100 * textbook_efficiency(q, t0), 0.2);
    EXPECT_NEAR(rows.at(k).spillover, 100 * (1 - std::pow(std::cos(t0), q + 1)),
                0.2);
  }
  // The Edge column is the feed level at the rim, 10 q log10(cos t0) dB: a
  // degree off would move it by a quarter of a dB or more here.
  for (int k = 20; k <= 80; k += 3) {
    EXPECT_NEAR(rows.at(k).edge, 10 * q * std::log10(std::cos(k * PI / 180)), 0.011)
        << "half-angle " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Exponents, CosineFeed, ::testing::Values(2.0, 4.0));

}  // namespace
