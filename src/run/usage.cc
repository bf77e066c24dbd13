/*
 * Holds the fixed texts for --help and --version. run_parabeff prints them to standard output and
 * returns 0 before any file is read or question asked; whichever of the two options comes first on
 * the command line wins.
 */
#include "run/usage.h"

// The adjacent literals join into one string, so each line needs its own \n. The limits are typed
// in by hand: the 49 characters repeat the check in usable_arguments, and the questions follow the
// order of run_dialogue and run_plot_request, so a change there must be repeated here. A refused
// argument does not bring up this text; end_run prints just its message.
void print_usage(std::ostream& out) {
  out << "Usage: parabeff [--svg] [E-PLANE-FILE [H-PLANE-FILE [OUTPUT.eps]]]\n"
         "       parabeff --help | --version\n"
         "\n"
         "Evaluates a feed for a prime-focus parabolic dish from its E-plane\n"
         "and H-plane radiation patterns and writes one EPS page of graphs\n"
         "per plot request. File names not given are asked for (49\n"
         "characters at most). The program then asks, on standard input:\n"
         "  N or P     phase data from NEC2 (sign reversed) or Physical Optics\n"
         "  a number   dish diameter in wavelengths (above 0)\n"
         "  a number   feed or feed-support diameter in wavelengths (0 or more)\n"
         "  E, P or Q  plot type: efficiency for a given phase-centre shift,\n"
         "             axial displacement sweep, or quit\n"
         "  per plot:  output file, title line, colour (Y, N or S), then the\n"
         "             shift (E), or the full angle and the largest shift (P)\n"
         "A number must end at a blank or the line end. At a terminal a refused\n"
         "answer is asked again; answers from a file or a pipe end the run there.\n"
         "\n"
         "  --svg      also write each page as SVG, NAME.svg beside NAME.eps\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Pattern file: one point per line, a line of at most 80 characters:\n"
         "  angle(degrees)   dB below maximum   phase(degrees)\n"
         "A line that does not start with a digit is a comment. Angles must\n"
         "increase; 2 to 181 points.\n"
         "\n"
         "Exit status: 0 when the run ends at the plot prompt, 1 when it stops\n"
         "with a message.\n";
}

// The version is written only in this literal, with its line end included.
void print_version(std::ostream& out) { out << "parabeff 1.1\n"; }
