// The texts of --help and --version.
#ifndef PARABEFF_RUN_USAGE_H_
#define PARABEFF_RUN_USAGE_H_

#include <ostream>

/// Writes the short usage: arguments, the answers asked for, the file format.
void print_usage(std::ostream& out);
/// Writes "parabeff 1.1" and a line end.
void print_version(std::ostream& out);

#endif  // PARABEFF_RUN_USAGE_H_
