// A feed's whole far field from the RADIATION PATTERNS rows of a NEC-2
// frequency: every phi cut it printed.
#ifndef PARABEFF_NEC_NEC_FIELD_H_
#define PARABEFF_NEC_NEC_FIELD_H_

#include <string>

#include "base/failure.h"
#include "field/far_field.h"
#include "nec/nec_output.h"

/// True when the rows' phis go round the whole circle in even steps with
/// at least 4 cuts (so that the whole field can be formed).
bool has_whole_field(const nec_frequency& frequency);

/// The field of `frequency`'s rows (E(THETA) and E(PHI) with NEC-2's
/// phases, its time factor e^(j omega t)) in the frame of a feed that looks
/// along +z with its E-plane at phi = 0: a feed that looks along -z turned
/// over (facing_plus_z), one polarized along y ('y') turned by 90 degrees.
/// `name` names the file in failures (bad_input, with the line).
result<far_field> nec_whole_field(const nec_frequency& frequency, const std::string& name,
                                  char polarization, bool looks_along_minus_z);

#endif  // PARABEFF_NEC_NEC_FIELD_H_
