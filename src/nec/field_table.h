// A NEC-2 frequency's every pattern row as the plain table of a whole
// far field.
#ifndef PARABEFF_NEC_FIELD_TABLE_H_
#define PARABEFF_NEC_FIELD_TABLE_H_

#include <string>

#include "nec/nec_output.h"

/// The rows of `frequency` (from the file `source`) as lines of "theta phi
/// dB phase dB phase" of E(THETA) and E(PHI) (dB of the magnitude in volts
/// per metre, -999 for none; phases in degrees as NEC-2 printed them, its
/// time factor e^(j omega t)), in the order NEC-2 printed them, after
/// comment lines that name the source and the frequency ("# frequency ...
/// MHz") and the columns. What the reader of tables takes back as the
/// same field.
std::string field_table_text(const nec_frequency& frequency, const std::string& source);

#endif  // PARABEFF_NEC_FIELD_TABLE_H_
