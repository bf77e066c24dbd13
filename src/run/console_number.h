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

/// Room that put_fixed needs, characters.
constexpr int FIXED_NUMBER_SIZE = 420;

/// Writes what `out << std::setprecision(decimals) << fixed_number{value}`
/// writes (`decimals` 0 to 17) to `out` (FIXED_NUMBER_SIZE characters of
/// room) and returns the end of the text.
char* put_fixed(char* out, double value, int decimals);

#endif  // PARABEFF_RUN_CONSOLE_NUMBER_H_
