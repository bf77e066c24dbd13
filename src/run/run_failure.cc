/*
 * Turns the failure that ends a run into the words its user reads and gives back the exit status
 * for the caller to return. Standard output is flushed first, so what the run has printed so far
 * comes out ahead of a message on standard error, which is not buffered. One switch on the
 * failure's code then picks the wording, and each case reads just those fields its message needs:
 * the text, the name, the line, the angle or the step.
 */
#include "run/run_failure.h"

#include <iostream>

int end_run(const failure& why) {
  std::cout << std::flush;
  switch (why.code) {
    case failure_code::usage:
      std::cerr << "parabeff: " << why.what << "\n";
      break;
    case failure_code::answer_refused:
      std::cerr << "parabeff: " << why.what
                << "; answers that do not come from a terminal are not asked again, so the"
                   " run ends.\n";
      break;
    case failure_code::input_ended:
      // The newline in front puts the message on a line of its own when the output so far stopped
      // in mid-line, as after a prompt.
      std::cerr << "\nparabeff: standard input ended with no answer to \"" << why.name
                << "\"\n";
      break;
    case failure_code::cannot_open:
      std::cout << "Cannot open input file. \n" << std::flush;
      break;
    case failure_code::cannot_create:
      std::cout << "Cannot open output file. \n" << std::flush;
      break;
    case failure_code::cannot_write:
      std::cerr << "\nparabeff: the page \"" << why.name << "\" could not be written: "
                << why.what << "\n";
      break;
    case failure_code::bogus_value:
      // The cast cuts the fraction off towards zero: 12.7 prints as 12.
      std::cerr << " Bogus interpolation at " << static_cast<int>(why.at) << "degrees\n";
      break;
    case failure_code::zero_edge:
      std::cerr << " illegal log()";
      break;
    case failure_code::not_finite:
      // A step of 0 or more marks a failure met in the sweep; with a negative one the angle in
      // `at` is what the message names.
      if (why.step >= 0) {
        std::cerr << " The efficiency of the sweep is not a finite number: check the pattern"
                     " files and the full angle.\n";
      } else {
        std::cerr << " The efficiency at " << static_cast<int>(why.at)
                  << " degrees is not a finite number: check the pattern files.\n";
      }
      break;
    case failure_code::no_resources:
    case failure_code::stopped:
    case failure_code::weak_boresight:
    case failure_code::edge_at_boresight:
      std::cerr << "parabeff: " << why.what << "\n";
      break;
    case failure_code::bad_input:
    case failure_code::nec_output_as_pattern:  // a pattern file's line
      std::cerr << why.name << ": line " << why.line << ": " << why.what << '\n';
      if (why.code == failure_code::nec_output_as_pattern) {
        std::cerr << "parabeff: " << why.name
                  << " looks like NEC-2 output, not a pattern file: parabeff-nec turns it"
                     " into the E-plane and H-plane pattern files\n";
      }
      break;
  }
  return 1;
}
