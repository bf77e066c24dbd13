// The text of a pattern file that parabeff reads, from one co-polar cut.
#ifndef PARABEFF_NEC_PATTERN_TEXT_H_
#define PARABEFF_NEC_PATTERN_TEXT_H_

#include <string>

#include "nec/feed_cuts.h"

/// Comment lines (none starts with a digit, none is longer than 80
/// characters): the source file, the frequency, the plane with its cut and
/// field component, the columns and "answer N to the first question"; then
/// one line "angle dB phase" per point, in the C locale.
std::string pattern_text(const feed_cut& cut, const char* plane, double mhz,
                         char polarization, const std::string& source);

#endif  // PARABEFF_NEC_PATTERN_TEXT_H_
