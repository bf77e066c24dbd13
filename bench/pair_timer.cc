// Times commands as whole processes, in turn: A B A B ... (or A B C A B C
// ...) so that all see the same machine, and prints the median of the
// first, then each other's median and its ratio to the first.
//
//   pair_timer RUNS A_INPUT A_COMMAND... -- B_INPUT B_COMMAND... [-- C_INPUT C_COMMAND...]
//
// Each command runs with its input file on standard input and standard
// output and error sent to /dev/null, in the current folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

/// Seconds that one run of `argv` with `input` on standard input takes.
double run_once(const char* input, char* const argv[]) {
  const double start = now();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input, O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "pair_timer: %s did not exit with 0\n", argv[0]);
    std::exit(1);
  }
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: pair_timer RUNS A_INPUT A_COMMAND... -- B_INPUT B_COMMAND... "
                 "[-- C_INPUT C_COMMAND...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  // The commands between the "--"s, each with its input first.
  struct command {
    const char* input;
    std::vector<char*> argv;
    std::vector<double> times;
  };
  std::vector<command> commands;
  for (int start = 2; start < argc;) {
    int end = start;
    while (end < argc && std::strcmp(argv[end], "--") != 0) ++end;
    if (end - start < 2) return 2;
    command c;
    c.input = argv[start];
    c.argv.assign(argv + start + 1, argv + end);
    c.argv.push_back(nullptr);
    commands.push_back(std::move(c));
    start = end + 1;
  }
  if (commands.size() < 2) return 2;
  for (int i = 0; i < 3; ++i) {  // warm the caches
    for (command& c : commands) run_once(c.input, c.argv.data());
  }
  for (int i = 0; i < runs; ++i) {
    for (command& c : commands) c.times.push_back(run_once(c.input, c.argv.data()));
  }
  // The first's median, then each other's and its ratio to the first.
  const double first = median(commands[0].times);
  std::printf("%.1f", first * 1e6);
  for (size_t k = 1; k < commands.size(); ++k) {
    const double m = median(commands[k].times);
    std::printf(" %.1f %.3f", m * 1e6, m / first);
  }
  std::printf("\n");
  return 0;
}
