// One run of nec2c as a child process, in a folder of its own, with a
// time limit.
#ifndef PARABEFF_TUNE_NEC_RUN_H_
#define PARABEFF_TUNE_NEC_RUN_H_

#include <string>
#include <vector>

#include "base/failure.h"

/// Runs `program` (nec2c) on the deck `deck` in a new temporary folder
/// (taken away after), its standard input /dev/null, for at most `seconds`;
/// gives the output file's text (at most 512 MB), or a bad_input failure
/// whose words say why not: the program not found, killed at its time
/// limit, ended with a status or a signal (with the last line it wrote on
/// its standard error), or no output file; the stopped failure when an
/// ending signal came (the child killed at once).
result<std::string> run_nec2c(const std::string& program, const std::string& deck, double seconds);

/// run_nec2c of each of `decks`, at most `jobs` at once (each a process of
/// its own), the results in the order of the decks.
std::vector<result<std::string>> run_nec2c_batch(const std::string& program,
                                                 const std::vector<std::string>& decks, double seconds,
                                                 int jobs);

#endif  // PARABEFF_TUNE_NEC_RUN_H_
