// A batch of candidate points for other machines: a Latin hypercube or a
// grid over the names' ranges, and each task's command line, its words
// quoted for a POSIX shell.
#ifndef PARABEFF_TUNE_TASK_BATCH_H_
#define PARABEFF_TUNE_TASK_BATCH_H_

#include <string>
#include <utility>
#include <vector>

/// `count` points of a Latin hypercube over `ranges` (low, high): each
/// range cut into `count` equal strata, each stratum of each range taken
/// by exactly one point, at a place within it and an order of the strata
/// drawn from a generator seeded by `seed` (McKay, Beckman and Conover, "A
/// comparison of three methods for selecting values of input variables in
/// the analysis of output from a computer code", Technometrics 21(2),
/// 1979). The same seed gives the same points.
std::vector<std::vector<double>> latin_hypercube(const std::vector<std::pair<double, double>>& ranges,
                                                 int count, unsigned seed);

/// A grid over `ranges` with k points along each, both ends included (k
/// the largest with k^n at most `count`, at least 2): k^n points, the
/// first range changing slowest.
std::vector<std::vector<double>> grid_points(const std::vector<std::pair<double, double>>& ranges, int count);

/// `word` as one word of a POSIX shell's command line: in single quotes,
/// each quote of its own written '\'' (nothing in it is run or expanded).
std::string shell_quoted(const std::string& word);

#endif  // PARABEFF_TUNE_TASK_BATCH_H_
