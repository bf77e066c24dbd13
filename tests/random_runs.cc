// Seeded random whole runs: arbitrary pattern files and answer streams fed
// through the built program. A run passes when the program exits with 0 or
// 1 within its time, no sanitizer speaks, the pattern files are unchanged,
// and every page it finished is whole, finite and renders in Ghostscript.
// With --same-as, each run is made by the other program too, in a copy of
// the same folder, and must end with the same exit status, the same
// standard output and error, and the same files byte for byte (two builds
// of one version, built otherwise, must not differ).
//
//   parabeff_random_runs PROGRAM [--seed N] [--runs N] [--seconds N]
//                        [--keep DIR] [--same-as OTHER-PROGRAM]
//
// A failing case is kept in DIR (default: random-runs-failure; the other
// program's folder in DIR/other) with the command that repeats it. RANDOM_RUNS_VERBOSE=1 prints each run's exit
// status and last line of standard error, to see how deep the runs get.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using random_engine = std::mt19937_64;

int pick(random_engine& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}
bool chance(random_engine& rng, double p) {
  return std::uniform_real_distribution<double>(0, 1)(rng) < p;
}
double uniform(random_engine& rng, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(rng);
}

/// A number answer or field: mostly a plain number between `low` and
/// `high`, now and then something odd.
std::string number_text(random_engine& rng, double low, double high) {
  if (chance(rng, 0.85)) {
    std::ostringstream text;
    text << uniform(rng, low, high);
    return text.str();
  }
  switch (pick(rng, 0, 9)) {
    case 0: return "1e999";
    case 1: return std::to_string(uniform(rng, -1, 1) * 1e300);
    case 2: return "abc";
    case 3: return "";
    case 4: return "nan";
    case 5: return std::to_string(pick(rng, -3, 3));
    case 6: return "3.5e1";
    case 7: return "-0";
    case 8: return "1e-310";
    default: return "12abc";
  }
}

std::string garbage(random_engine& rng, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int kind = pick(rng, 0, 9);
    if (kind == 0) {
      text.push_back(static_cast<char>(pick(rng, 0, 255)));
    } else if (kind == 1) {
      text.push_back("()\\\r\t %"[pick(rng, 0, 7)]);
    } else {
      text.push_back(static_cast<char>(pick(rng, 32, 126)));
    }
  }
  return text;
}

/// A pattern file: most are usable, with comments and line ends of either
/// kind; about one in three has one fault of some kind.
std::string pattern_file(random_engine& rng) {
  enum fault { none, long_line, bad_field, backwards, junk_line, many, few,
               junk_file, wild_values };
  const fault f = chance(rng, 0.65) ? none : static_cast<fault>(pick(rng, 1, 8));
  if (f == junk_file) return garbage(rng, pick(rng, 0, 400));
  const int points = f == many ? pick(rng, 175, 190)
                     : f == few ? pick(rng, 0, 2) : pick(rng, 3, 40);
  const int faulty = pick(rng, 0, std::max(points - 1, 0));
  double angle = chance(rng, 0.85) ? 0 : uniform(rng, 0, 30);
  const double step = chance(rng, 0.5) ? 180.0 / std::max(points - 1, 1)
                                       : uniform(rng, 0.5, 20);
  const double level_scale = uniform(rng, 5, 60);
  const double phase_scale = uniform(rng, -400, 400);
  const char* const end = chance(rng, 0.2) ? "\r\n" : "\n";
  std::string text = chance(rng, 0.5) ? std::string("# pattern") + end : "";
  for (int j = 0; j < points; ++j) {
    if (chance(rng, 0.05)) text += "# " + garbage(rng, pick(rng, 0, 70)) + end;
    if (chance(rng, 0.02)) text += end;
    const double u = angle / 180;
    std::ostringstream line;
    line << angle << ' ';
    if (f == bad_field && j == faulty) {
      line << "x" << number_text(rng, -10, 80);
    } else if (f == wild_values && chance(rng, 0.3)) {
      line << number_text(rng, -1e6, 1e6);
    } else {
      line << level_scale * u * u + uniform(rng, -0.5, 0.5);
    }
    line << "  ";
    if (f == wild_values && chance(rng, 0.3)) {
      line << number_text(rng, -1e9, 1e9);
    } else {
      line << phase_scale * u * u + uniform(rng, -20, 20);
    }
    if (f == long_line && j == faulty) line << std::string(pick(rng, 70, 100), ' ');
    if (f == junk_line && j == faulty) line.str(garbage(rng, pick(rng, 0, 60)));
    text += line.str() + end;
    if (f == backwards && j == faulty) {
      angle -= uniform(rng, 0, 5);
    } else {
      angle += step * uniform(rng, 0.5, 1.5);
    }
  }
  if (chance(rng, 0.1) && !text.empty()) text.pop_back();  // no last line end
  return text;
}

std::string output_name(random_engine& rng, int request) {
  switch (pick(rng, 0, 15)) {
    case 0: return "e.txt";
    case 1: return "./h.txt";
    case 2: return "link.txt";
    case 3: return "no/dir/x.eps";
    case 4: return std::string(60, 'n') + ".eps";
    case 5: return "same.eps";
    default: return "out" + std::to_string(request) + ".eps";
  }
}

/// An answer stream: set-up, names not given as arguments, plot requests.
std::string answers(random_engine& rng, int arguments) {
  std::string text;
  const char* const nec[] = {"N", "n", "P", "p", "", " N", "NEC2", "x"};
  text += std::string(nec[pick(rng, 0, 7)]) + "\n";
  text += number_text(rng, 0, 200) + "\n";
  if (chance(rng, 0.2)) text += "25\n";  // after a refused answer
  text += number_text(rng, 0, 5) + "\n";
  if (chance(rng, 0.2)) text += "1\n";
  if (arguments < 1) text += "e.txt\n";
  if (arguments < 2) text += "h.txt\n";
  const int requests = pick(rng, 0, 4);
  for (int r = 0; r < requests; ++r) {
    const char* const types[] = {"E", "P", "e", "p", "X", "", " E", "Q"};
    const std::string type = types[pick(rng, 0, 7)];
    text += type + "\n";
    if (type != "E" && type != "P" && type != "e" && type != "p") continue;
    if (r > 0 || arguments < 3) text += output_name(rng, r) + "\n";
    if (chance(rng, 0.1)) text += "out9.eps\n";  // after a refused name
    text += (chance(rng, 0.7) ? "Feed (test) \\ " + std::to_string(r)
                              : garbage(rng, pick(rng, 0, 200))) + "\n";
    const char* const colours[] = {"Y", "N", "S", "y", "", " ", "q"};
    text += std::string(colours[pick(rng, 0, 6)]) + "\n";
    if (type == "E" || type == "e") {
      text += number_text(rng, -3, 3) + "\n";
      if (chance(rng, 0.3)) text += "0.1\n";
    } else {
      text += number_text(rng, -10, 400) + "\n";
      if (chance(rng, 0.3)) text += "120\n";
      text += (chance(rng, 0.05) ? std::to_string(pick(rng, 100, 100000))
                                 : number_text(rng, -2, 20)) + "\n";
      if (chance(rng, 0.3)) text += "2\n";
    }
  }
  if (chance(rng, 0.7)) text += "Q\n";
  if (chance(rng, 0.3)) text.resize(pick(rng, 0, static_cast<int>(text.size())));
  return text;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int run_command(const std::string& command) {
  const int raw = std::system(command.c_str());
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int count_lines(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  int count = 0;
  for (std::string l; std::getline(in, l);) count += l == line;
  return count;
}

/// Runs `program` with `args` in `dir` on its answers.txt, standard output
/// and error into stdout.txt and stderr.txt there; returns the exit status,
/// 124 when it ran for more than 20 seconds.
int run_program(const fs::path& dir, const std::string& program,
                const std::vector<std::string>& args) {
  std::string command = "cd " + quote(dir.string()) +
                        " && ASAN_OPTIONS=exitcode=86:detect_leaks=1 "
                        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "
                        "timeout 20 " + quote(program);
  for (const std::string& arg : args) command += " " + quote(arg);
  command += " < answers.txt > stdout.txt 2> stderr.txt";
  return run_command(command);
}

/// The name and contents of every file in `dir`, and the exit status.
std::map<std::string, std::string> run_outcome(const fs::path& dir, int status) {
  std::map<std::string, std::string> outcome{{"exit status", std::to_string(status)}};
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    outcome[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                       : read_all(entry.path());
  }
  return outcome;
}

/// How the outcome of the same run by two programs differs, or "" when it
/// does not: the first thing that differs.
std::string compare_outcomes(const std::map<std::string, std::string>& mine,
                             const std::map<std::string, std::string>& theirs) {
  for (const auto& [name, text] : mine) {
    const auto other = theirs.find(name);
    if (other == theirs.end()) return name + " is made only by the program under test";
    if (other->second != text) return name + " differs from the other program's";
  }
  for (const auto& [name, text] : theirs) {
    if (mine.count(name) == 0) return name + " is made only by the other program";
  }
  return "";
}

/// What is wrong with the run in `dir`, or "" when nothing is.
std::string check_run(const fs::path& dir, const std::string& program,
                      const std::vector<std::string>& args, bool have_gs,
                      int& pages_rendered, int& status) {
  const std::string e_before = read_all(dir / "e.txt");
  const std::string h_before = read_all(dir / "h.txt");
  status = run_program(dir, program, args);
  const std::string err = read_all(dir / "stderr.txt");
  if (std::getenv("RANDOM_RUNS_VERBOSE")) {
    std::string last = err.substr(err.find('\n') + 1);
    std::cout << status << " " << last.substr(0, 70) << "\n";
  }
  if (status == 124) return "the run did not finish within 20 seconds";
  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
    if (err.find(report) != std::string::npos) return std::string("stderr: ") + report;
  }
  if (read_all(dir / "e.txt") != e_before) return "e.txt was changed";
  if (read_all(dir / "h.txt") != h_before) return "h.txt was changed";
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".eps") continue;
    const std::string page = read_all(entry.path());
    const std::string trailer = "restore\nshowpage\n%%EOF\n";
    if (page.size() < trailer.size() ||
        page.compare(page.size() - trailer.size(), trailer.size(), trailer) != 0) {
      continue;  // a request that ended early
    }
    const std::string name = entry.path().filename().string();
    if (count_lines(page, "gsave") != count_lines(page, "grestore")) {
      return name + ": gsave and grestore do not balance";
    }
    for (const char* bad : {"nan", "inf", "NaN", "Inf"}) {
      if (page.find(bad) != std::string::npos) return name + ": holds " + bad;
    }
    if (!have_gs) continue;
    const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r20 "
                           "-sOutputFile=/dev/null " + quote(entry.path().string()) +
                           " > " + quote((dir / "gs.txt").string()) + " 2>&1";
    if (run_command(gs) != 0 || read_all(dir / "gs.txt").find("Error") != std::string::npos) {
      return name + ": Ghostscript: " + read_all(dir / "gs.txt").substr(0, 300);
    }
    ++pages_rendered;
  }
  return "";
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::cerr << "usage: parabeff_random_runs PROGRAM [--seed N] [--runs N] "
                 "[--seconds N] [--keep DIR] [--same-as OTHER-PROGRAM]\n";
    return 2;
  }
  const std::string program = fs::absolute(argv[1]).string();
  unsigned long long seed = 1;
  long runs = 100;
  double seconds = 0;
  std::string keep = "random-runs-failure";
  std::string other;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seed") seed = std::stoull(argv[i + 1]);
    else if (option == "--runs") runs = std::stol(argv[i + 1]);
    else if (option == "--seconds") seconds = std::stod(argv[i + 1]);
    else if (option == "--keep") keep = argv[i + 1];
    else if (option == "--same-as") other = fs::absolute(argv[i + 1]).string();
  }
  const bool have_gs = run_command("command -v gs > /dev/null 2>&1") == 0;
  if (!have_gs) std::cout << "Ghostscript not found: pages are not rendered\n";
  const auto start = std::chrono::steady_clock::now();
  const fs::path dir = fs::temp_directory_path() /
                       ("parabeff-random-" + std::to_string(seed) + "-" +
                        std::to_string(::getpid()));
  const fs::path other_dir = dir.string() + "-other";
  long done = 0;
  int pages = 0;
  for (long run = 0;; ++run) {
    if (seconds > 0) {
      const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
      if (spent.count() >= seconds) break;
    } else if (run >= runs) {
      break;
    }
    random_engine rng(seed * 1000003 + run);
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_all(dir / "e.txt", pattern_file(rng));
    write_all(dir / "h.txt", pattern_file(rng));
    fs::create_symlink("e.txt", dir / "link.txt");
    const int arguments = pick(rng, 0, 4);
    std::vector<std::string> args;
    const char* const names[] = {"e.txt", "h.txt", "first.eps", "extra.eps"};
    for (int a = 0; a < arguments; ++a) args.push_back(names[a]);
    if (arguments >= 3 && chance(rng, 0.1)) args[2] = "h.txt";
    write_all(dir / "answers.txt", answers(rng, arguments));
    if (!other.empty()) {
      fs::remove_all(other_dir);
      fs::copy(dir, other_dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    int status = 0;
    std::string problem = check_run(dir, program, args, have_gs, pages, status);
    if (problem.empty() && !other.empty()) {
      fs::remove(dir / "gs.txt");
      const int other_status = run_program(other_dir, other, args);
      problem = compare_outcomes(run_outcome(dir, status), run_outcome(other_dir, other_status));
      if (!problem.empty()) problem += " (" + other + ", kept beside in other/)";
    }
    ++done;
    if (!problem.empty()) {
      fs::remove_all(keep);
      fs::copy(dir, keep, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      if (!other.empty()) {
        fs::copy(other_dir, fs::path(keep) / "other",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      }
      std::string repeat = "cd " + keep + " && " + program;
      for (const std::string& arg : args) repeat += " " + quote(arg);
      write_all(fs::path(keep) / "repeat.sh", repeat + " < answers.txt\n");
      std::cout << "run " << run << " (seed " << seed << "): " << problem
                << "\n  case kept in " << keep << "/ (repeat.sh repeats it)\n"
                << done - 1 << " passed, 1 failed\n";
      fs::remove_all(dir);
      fs::remove_all(other_dir);
      return 1;
    }
  }
  fs::remove_all(dir);
  fs::remove_all(other_dir);
  std::cout << "random runs: " << done << " runs, " << pages
            << " finished pages rendered\n"
            << done << " passed, 0 failed\n";
  return 0;
}
