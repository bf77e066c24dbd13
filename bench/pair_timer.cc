// Times commands as whole processes, in pairs: A B A B ... so that both see
// the same machine, and prints the median of each and their ratio.
//
//   pair_timer RUNS A_INPUT A_COMMAND... -- B_INPUT B_COMMAND...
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
    std::fprintf(stderr, "usage: pair_timer RUNS A_INPUT A_COMMAND... -- B_INPUT B_COMMAND...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  int split = 3;
  while (split < argc && std::strcmp(argv[split], "--") != 0) ++split;
  if (split >= argc - 2) return 2;
  const char* a_input = argv[2];
  std::vector<char*> a(argv + 3, argv + split);
  a.push_back(nullptr);
  const char* b_input = argv[split + 1];
  std::vector<char*> b(argv + split + 2, argv + argc);
  b.push_back(nullptr);
  std::vector<double> ta, tb;
  for (int i = 0; i < 3; ++i) {  // warm the caches
    run_once(a_input, a.data());
    run_once(b_input, b.data());
  }
  for (int i = 0; i < runs; ++i) {
    ta.push_back(run_once(a_input, a.data()));
    tb.push_back(run_once(b_input, b.data()));
  }
  const double ma = median(ta), mb = median(tb);
  std::printf("%.1f %.1f %.3f\n", ma * 1e6, mb * 1e6, mb / ma);
  return 0;
}
