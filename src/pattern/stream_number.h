// Reading a number from a line of text as `std::istream >> double` reads
// it in the C locale, without a stream.
#ifndef PARABEFF_PATTERN_STREAM_NUMBER_H_
#define PARABEFF_PATTERN_STREAM_NUMBER_H_

/// Reads one number from the text at `p` (up to `end`): skips blanks (space,
/// tab, line feed, vertical tab, form feed, carriage return), then takes the
/// longest run of an optional sign, decimal digits with at most one point,
/// and an exponent ('e' or 'E' after a digit, an optional sign, digits).
/// On success stores the correctly rounded value in `value`, moves `p` past
/// the run and returns true; the character after the run may be anything.
/// Returns false, with `value` and `p` unspecified, when the run holds no
/// digit, its exponent has no digit, or the value overflows (a value too
/// small to represent reads as the nearest one, perhaps 0). These are the
/// texts and values of `>>` into a double: "+5", ".5", "5.", "1E3" and
/// "1e-400" read, "1e", "-", "inf" and "1e999" do not; "12,5" reads 12.
bool read_stream_number(const char*& p, const char* end, double& value);

#endif  // PARABEFF_PATTERN_STREAM_NUMBER_H_
