// The order of a whole parabeff run.
#ifndef PARABEFF_RUN_RUN_DRIVER_H_
#define PARABEFF_RUN_RUN_DRIVER_H_

/// Runs the program on its command-line arguments: up to three file names
/// (E-plane pattern, H-plane pattern, output of the first plot request), or
/// --help or --version. Returns 0 after the answer Q or the end of input at
/// the plot prompt; the operations it calls end the process with status 1 on
/// the failures they detect.
int run_parabeff(int argc, char* argv[]);

#endif  // PARABEFF_RUN_RUN_DRIVER_H_
