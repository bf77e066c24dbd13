/*
 * Makes lists of points over a box of ranges, either random ones that a seed repeats or a regular
 * grid, and quotes words for a shell. The functions are independent of each other and keep nothing
 * between calls.
 */
#include "tune/task_batch.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

std::vector<std::vector<double>> latin_hypercube(const std::vector<std::pair<double, double>>& ranges,
                                                 int count, unsigned seed) {
  std::mt19937_64 random(seed);
  std::vector<std::vector<double>> points(static_cast<size_t>(std::max(0, count)),
                                          std::vector<double>(ranges.size()));
  for (size_t d = 0; d < ranges.size(); ++d) {
    std::vector<int> strata(points.size());
    std::iota(strata.begin(), strata.end(), 0);
    // Fisher and Yates, with the generator's own integers (the same on
    // every standard library).
    for (size_t i = strata.size(); i > 1; --i) std::swap(strata[i - 1], strata[random() % i]);
    const auto [low, high] = ranges[d];
    for (size_t i = 0; i < points.size(); ++i) {
      // The shift leaves 53 bits, which a double holds exactly, so the quotient stays below 1 and
      // the point inside its stratum.
      const double within = static_cast<double>(random() >> 11) / 9007199254740992.0;  // [0, 1)
      // For five points over 0 to 10, stratum 2 and a place of 0.5 give 5.
      points[i][d] = low + (high - low) * (strata[i] + within) / static_cast<double>(points.size());
    }
  }
  return points;
}

std::vector<std::vector<double>> grid_points(const std::vector<std::pair<double, double>>& ranges, int count) {
  const size_t n = ranges.size();
  // Two ranges and a count of 10 give k = 3 and 9 points. The floor of 2 can pass the count: ten
  // ranges give at least 1024.
  int k = 2;
  while (std::pow(k + 1.0, static_cast<double>(n)) <= count) ++k;
  size_t total = 1;
  for (size_t d = 0; d < n; ++d) total *= static_cast<size_t>(k);
  std::vector<std::vector<double>> points;
  for (size_t index = 0; index < total; ++index) {
    std::vector<double> p(n);
    size_t rest = index;
    // The digits of `index` in base k are the steps, the last range taking the lowest digit.
    for (size_t d = n; d-- > 0;) {
      const int step = static_cast<int>(rest % static_cast<size_t>(k));
      rest /= static_cast<size_t>(k);
      p[d] = ranges[d].first + (ranges[d].second - ranges[d].first) * step / (k - 1);
    }
    points.push_back(p);
  }
  return points;
}

std::string shell_quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}
