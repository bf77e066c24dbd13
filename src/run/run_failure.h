// The one way a parabeff run ends on a failure.
#ifndef PARABEFF_RUN_RUN_FAILURE_H_
#define PARABEFF_RUN_RUN_FAILURE_H_

#include "base/failure.h"

/// Ends a run on `why`: flushes standard output and writes parabeff's
/// message for it (on standard error; "Cannot open input file. " and
/// "Cannot open output file. " on standard output, as they always were).
/// Returns the exit status, 1: parabeff has one status for every failure.
///
/// The words by code: usage and answer_refused say `what` after
/// "parabeff: " (a refusal adding that answers not from a terminal are not
/// asked again); bad_input is "<name>: line <n>: <what>", and
/// nec_output_as_pattern adds that parabeff-nec turns such output into
/// pattern files; bogus_value " Bogus interpolation at <at>degrees";
/// zero_edge " illegal log()"; not_finite names the table's half-angle, or
/// the sweep when it has a step; cannot_write quotes the page and the
/// reason; input_ended names the question.
int end_run(const failure& why);

#endif  // PARABEFF_RUN_RUN_FAILURE_H_
