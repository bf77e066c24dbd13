// How real numbers reach the console.
#ifndef PARABEFF_RUN_CONSOLE_NUMBER_H_
#define PARABEFF_RUN_CONSOLE_NUMBER_H_

#include <ostream>

/// A real number for the console, in fixed-point notation with the decimal
/// point shown and the stream's precision as its number of decimals: the
/// text of `out << std::fixed << std::showpoint << value`, written several
/// times faster (the listing and the tables print hundreds of numbers).
struct fixed_number {
  double value;
};
std::ostream& operator<<(std::ostream& out, fixed_number number);

#endif  // PARABEFF_RUN_CONSOLE_NUMBER_H_
