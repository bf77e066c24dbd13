// The words of a failure of the report, as parabeff-report and the web page
// both show them.
#ifndef PARABEFF_REPORT_REPORT_MESSAGE_H_
#define PARABEFF_REPORT_REPORT_MESSAGE_H_

#include <string>

#include "base/failure.h"

/// What `why` says, without the program's name: "<file>: line <n>: <what>"
/// for an input, the half-angle and the mend for a fault of the budget,
/// the reason for a file that cannot be opened or written, the words of a
/// usage error as they stand.
std::string report_message(const failure& why);

#endif  // PARABEFF_REPORT_REPORT_MESSAGE_H_
