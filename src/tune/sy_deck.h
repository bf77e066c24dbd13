// A NEC-2 input deck whose numbers may be names and expressions defined by
// SY cards, expanded into plain numbers for nec2c.
#ifndef PARABEFF_TUNE_SY_DECK_H_
#define PARABEFF_TUNE_SY_DECK_H_

#include <map>
#include <string>

#include "base/failure.h"

/// The longest deck taken: 10000 lines of at most 4096 characters.
constexpr int MOST_DECK_LINES = 10000;

/// The deck `text` (named `name` in failures) with every SY card's
/// definitions ("SY S=0.22*LAMBDA, L=0.47*LAMBDA": names and expressions,
/// separated by commas, evaluated in order, each name usable after it) taken
/// out and every other card's fields after its two-letter mnemonic
/// evaluated as expressions (muparser: arithmetic, parentheses, the usual
/// functions; a field holds no blank) and written as plain numbers with
/// ten significant digits; comment cards (CM, CE) as they are. The names of
/// `values` are defined before anything else and their SY definitions
/// passed over (the search gives them). A bad_input failure with the line
/// and muparser's words for a field or a definition that does not
/// evaluate to a finite number, an unknown name, a deck past the limits.
result<std::string> expand_deck(const std::string& text, const std::map<std::string, double>& values,
                                const std::string& name);

/// The value the deck's SY cards give `variable` (evaluated as
/// expand_deck does, with `values` for the others), NaN when none does.
double sy_value(const std::string& text, const std::string& variable,
                const std::map<std::string, double>& values);

/// The deck with the SY definitions of the names of `values` given those
/// values instead (the deck's own form, for a user to keep).
std::string with_values(const std::string& text, const std::map<std::string, double>& values);

#endif  // PARABEFF_TUNE_SY_DECK_H_
