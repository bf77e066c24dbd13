// How parabeff reads its answers from standard input.
#ifndef PARABEFF_RUN_CONSOLE_INPUT_H_
#define PARABEFF_RUN_CONSOLE_INPUT_H_

#include <string>

#include "base/failure.h"

/// Longest file name taken, characters (a name buffer of 50 with terminator).
constexpr int MAX_FILE_NAME = 49;
/// Longest graph title taken, characters.
constexpr int MAX_TITLE = 80;

/// Takes the very next character of standard input (no skipping) in upper
/// case; returns -1 at the end of input. The rest of the line stays.
int read_char_answer();

/// Drops characters up to and including the next line end, 81 at most.
void discard_rest_of_line();

/// Chooses what a refused number answer does: false (the start) asks again,
/// as at a terminal; true ends the run, for answers from a file or a pipe,
/// where asking again would take the next answer for this one.
void set_refusal_ends_run(bool ends);
/// The choice in force.
bool refusal_ends_run_now();

/// Clears the error state, writes `prompt` and reads a double with formatted
/// input until `accept` takes it. A number must end at a blank, a line end or
/// the end of input ("12,97" and "10m" are refused). A failed read or a
/// refused value discards the rest of its line and writes `expected` on a
/// line of its own; then it asks again, or, when refusals end the run, gives
/// an answer_refused failure (`what`: the answer and the question). When
/// input ends: input_ended (`name`: the question).
result<double> ask_double(const char* prompt, bool (*accept)(double), const char* expected);

/// The same for an int: a number without a fraction is that whole number
/// ("2.0", "2e0" and "1e1" are 2, 2 and 10); "2.5" is refused.
result<int> ask_int(const char* prompt, bool (*accept)(int), const char* expected);

/// Clears the error state, writes `prompt` and reads one word: blanks and
/// line ends skipped, at most MAX_FILE_NAME characters; input_ended when
/// input ends.
result<std::string> ask_file_name(const char* prompt);

/// Reads the rest of the current line, at most MAX_TITLE characters, leaving
/// the line end in the input; a carriage return before the line end (files
/// written elsewhere) is dropped. Returns "" at the end of input.
std::string read_line_answer();

/// The failure of standard input ending at the question of `prompt`.
failure end_of_input(const char* prompt);

#endif  // PARABEFF_RUN_CONSOLE_INPUT_H_
