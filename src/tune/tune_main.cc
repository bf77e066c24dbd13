// parabeff-tune: a feed's NEC-2 deck with SY names, tuned for its dish by
// the report's own figures: nec2c run for each candidate, NLopt's search.
#include <dirent.h>
#include <getopt.h>
#include <nlopt.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/at_once.h"
#include "base/claim_stack.h"
#include "base/decimal_text.h"
#include "base/keep_heap.h"
#include "base/own_threads.h"
#include "base/stop_signal.h"
#include "base/visible_text.h"
#include "output/whole_file.h"
#include "report/report_message.h"
#include "report/report_numbers.h"
#include "report/report_options.h"
#include "report/report_page.h"
#include "plot/band_graph.h"
#include "report/report_run.h"
#include "tune/nec_run.h"
#include "tune/sy_deck.h"
#include "tune/task_batch.h"
#include "tune/tune_goal.h"

namespace {

// The defaults and limits named here are set in tune_options and tested in parse, so a change to
// one needs the other.
const char* USAGE =
    "Usage: parabeff-tune [OPTION]... DECK --vary NAME=MIN:MAX... -- REPORT-OPTION...\n"
    "Tunes the SY names of a NEC-2 deck for the dish its report options describe\n"
    "(those of parabeff-report after --, the NEC-2 output given by this program):\n"
    "nec2c runs each candidate, the report's BOR1 aperture efficiency (the band's\n"
    "goal with --band) is the goal, a global search (DIRECT-L) then a local one\n"
    "(BOBYQA) from NLopt.\n"
    "\n"
    "      --vary=NAME=MIN:MAX   a name of the deck's SY cards and its range\n"
    "                            (again for more, at most 10)\n"
    "      --max-evaluations=N   nec2c runs at most (0 to 100000; default 100)\n"
    "      --seed=N              the searches' seed (default 1)\n"
    "      --goal=min|mean|gt    over the frequencies: the lowest (default) or\n"
    "                            the mean efficiency, or the lowest G/T at the\n"
    "                            report's first --elevation\n"
    "      --max-vswr=V          a candidate counts only with its VSWR at or\n"
    "                            below V at every frequency (above 1)\n"
    "      --bor1-check          a candidate counts only where the report's BOR1\n"
    "                            check holds at every frequency (--bor1-tolerance\n"
    "                            after --; the deck's RP cards give phi 45)\n"
    "      --time-limit=SECONDS  each nec2c run at most (default 60)\n"
    "      --log=FILE            every evaluation as it finishes (default\n"
    "                            BASE_log.csv)\n"
    "      --resume=FILE         a log of an earlier run: its points are not run\n"
    "                            again\n"
    "  -o, --output=BASE         BASE.nec (plain numbers), BASE_sy.nec (the SY\n"
    "                            form), BASE_report.txt and BASE.out (its\n"
    "                            NEC-2 output) (default: the deck's name\n"
    "                            without its extension, then _best)\n"
    "      --nec2c=PROGRAM       the NEC-2 engine (default nec2c)\n"
    "      --jobs=N              nec2c runs at once (default: the machine's cores):\n"
    "                            the global search in N parts of the first name's\n"
    "                            range at once, then the local one from the best\n"
    "                            of each\n"
    "      --page-svg=FILE, --page-eps=FILE\n"
    "                            a page of the goal against each name round the\n"
    "                            best (11 runs a name, --jobs at once)\n"
    "Beyond one machine:\n"
    "      --emit-tasks=FILE     write a batch of evaluations, one command line a\n"
    "                            task (for GNU parallel, a Slurm array, any\n"
    "                            scheduler), and run none\n"
    "      --tasks=N             how many (default --max-evaluations)\n"
    "      --design=lhs|grid     a Latin hypercube (default, --seed) or a grid\n"
    "      --task-dir=DIR        where the tasks write their results (default\n"
    "                            BASE_tasks)\n"
    "      --point=NAME=VALUE,...  evaluate this one point (what a task runs)\n"
    "      --task-result=FILE    where --point writes its row of the log\n"
    "      --collect=DIR         the tasks' results into the log, then the search\n"
    "                            (--max-evaluations=0: only the best of them)\n"
    "  -h, --help                show this help and exit\n"
    "  -V, --version             show the version and exit\n"
    "\n"
    "Exit status: 0 when the best deck was written, 1 when a file cannot be used\n"
    "or no candidate counted, 2 on a usage error.\n";

// Prints the failure and gives back its exit status, for run and main to return. A usage error
// prints its bare words and points to --help; the others go through the report's own wording.
int fail(const failure& why) {
  if (why.code == failure_code::usage) {
    std::cerr << "parabeff-tune: " << why.what << "\nTry 'parabeff-tune --help' for more information.\n";
  } else {
    std::cerr << "parabeff-tune: " << report_message(why) << "\n";
  }
  return why.exit_status();
}

failure usage(const std::string& what) { return make_failure(failure_code::usage, what); }

// Once parse has taken it, `low` is below `high`, so the divisions by a range's width further down
// do not meet zero.
struct variable {
  std::string name;
  double low = 0, high = 0, start = 0;
};

// The values here hold where an option is not given. An empty output, log_file or task_dir gets
// its name at the end of parse, from the deck's name.
struct tune_options {
  std::string deck_file, output, log_file, resume_file, program = "nec2c", page_svg, page_eps;
  std::vector<variable> vary;
  long max_evaluations = 100;
  unsigned seed = 1;
  bool mean = false;
  bool gt = false;  ///< G/T at the report's first elevation, not the efficiency
  double max_vswr = 0, time_limit = 60;
  // sysconf gives -1 when it cannot tell the number of cores; that becomes one job.
  int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  std::vector<std::string> report_arguments;
  bool help = false, version = false;
  std::string emit_tasks, task_dir, point, task_result, collect_dir;
  long task_count = 0;  ///< 0: --max-evaluations
  bool bor1_check = false;  ///< a candidate counts only where the BOR1 check holds
  bool grid_design = false;
};

// Reads the options, then the deck, then the words for the report, and checks the combinations
// last. The report's words are kept unread apart from a look for --elevation; run gives them to
// the report's own parser.
result<tune_options> parse(int argc, char* argv[]) {
  static const option long_options[] = {
      {"vary", required_argument, nullptr, 'v'},       {"max-evaluations", required_argument, nullptr, 'm'},
      {"seed", required_argument, nullptr, 's'},       {"goal", required_argument, nullptr, 'g'},
      {"max-vswr", required_argument, nullptr, 'w'},   {"time-limit", required_argument, nullptr, 't'},
      {"log", required_argument, nullptr, 'l'},        {"resume", required_argument, nullptr, 'r'},
      {"output", required_argument, nullptr, 'o'},     {"nec2c", required_argument, nullptr, 'n'},
      {"jobs", required_argument, nullptr, 'j'},       {"page-svg", required_argument, nullptr, 'P'},
      {"page-eps", required_argument, nullptr, 'E'},   {"emit-tasks", required_argument, nullptr, 'T'},
      {"tasks", required_argument, nullptr, 'k'},      {"design", required_argument, nullptr, 'd'},
      {"task-dir", required_argument, nullptr, 'D'},   {"point", required_argument, nullptr, 'p'},
      {"task-result", required_argument, nullptr, 'R'}, {"collect", required_argument, nullptr, 'C'},
      {"bor1-check", no_argument, nullptr, 'B'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},          {nullptr, 0, nullptr, 0}};
  tune_options o;
  // getopt_long prints nothing itself: the messages are made below, in this program's form.
  opterr = 0;
  // Zero makes the GNU getopt start afresh, whatever an earlier scan left.
  optind = 0;
  int c;
  // The colon that begins the short options makes a missing value come back as ':' and not as '?',
  // so the two mistakes get their own words.
  while ((c = getopt_long(argc, argv, ":o:hV", long_options, nullptr)) != -1) {
    const std::string value = optarg ? optarg : "";
    double x = 0;
    switch (c) {
      case 'v': {
        // The colon is looked for from the equals sign on: in S=0.1:0.3 they stand at 1 and 5, and
        // the texts between and after them are the two ends. A colon inside the name does no harm.
        const size_t eq = value.find('='), colon = value.find(':', eq == std::string::npos ? 0 : eq);
        variable v;
        if (eq == std::string::npos || colon == std::string::npos || eq == 0 ||
            !read_decimal(value.substr(eq + 1, colon - eq - 1), v.low) ||
            !read_decimal(value.substr(colon + 1), v.high) || !(v.high > v.low)) {
          return usage("--vary takes NAME=MIN:MAX with MIN below MAX, not '" + value + "'");
        }
        v.name = value.substr(0, eq);
        if (o.vary.size() >= 10) return usage("--vary is taken at most 10 times");
        o.vary.push_back(v);
        break;
      }
      case 'm':
        if (!read_whole_number(value, 0, 100000, x)) {
          return usage("--max-evaluations takes a whole number from 0 to 100000, not '" + value + "'");
        }
        o.max_evaluations = static_cast<long>(x);
        break;
      case 'k':
        if (!read_whole_number(value, 1, 100000, x)) {
          return usage("--tasks takes a whole number from 1 to 100000, not '" + value + "'");
        }
        o.task_count = static_cast<long>(x);
        break;
      case 'd':
        if (value != "lhs" && value != "grid") return usage("--design takes lhs or grid, not '" + value + "'");
        o.grid_design = value == "grid";
        break;
      case 'T': o.emit_tasks = value; break;
      case 'B': o.bor1_check = true; break;
      case 'D': o.task_dir = value; break;
      case 'p': o.point = value; break;
      case 'R': o.task_result = value; break;
      case 'C': o.collect_dir = value; break;
      case 's':
        if (!read_whole_number(value, 0, 4e9, x)) {
          return usage("--seed takes a whole number from 0 to 4000000000, not '" + value + "'");
        }
        o.seed = static_cast<unsigned>(x);
        break;
      case 'g':
        if (value != "min" && value != "mean" && value != "gt") {
          return usage("--goal takes min, mean or gt, not '" + value + "'");
        }
        o.mean = value == "mean";
        o.gt = value == "gt";
        break;
      case 'w':
        if (!read_decimal(value, x) || !(x > 1) || x > 1000) {
          return usage("--max-vswr takes a number above 1 and at most 1000, not '" + value + "'");
        }
        o.max_vswr = x;
        break;
      case 't':
        if (!read_decimal(value, x) || !(x > 0) || x > 86400) {
          return usage("--time-limit takes a number of seconds above 0 and at most 86400, not '" + value + "'");
        }
        o.time_limit = x;
        break;
      case 'l': o.log_file = value; break;
      case 'P': o.page_svg = value; break;
      case 'E': o.page_eps = value; break;
      case 'r': o.resume_file = value; break;
      case 'o': o.output = value; break;
      case 'n': o.program = value; break;
      case 'j':
        if (!read_whole_number(value, 1, 1024, x)) {
          return usage("--jobs takes a whole number from 1 to 1024, not '" + value + "'");
        }
        o.jobs = static_cast<int>(x);
        break;
      // Returns at once, so --help and --version work with no deck and no --vary; run looks at
      // these two flags before anything else.
      case 'h': o.help = true; return o;
      case 'V': o.version = true; return o;
      case ':': return usage(std::string("option '") + argv[optind - 1] + "' needs a value");
      default: return usage(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  // The deck (the options permuted before it), then after "--" the
  // report's options.
  if (optind < argc && std::string(argv[optind]) == "--") ++optind;
  if (optind >= argc) return usage("no deck given");
  o.deck_file = argv[optind++];
  // getopt_long stops at the first "--". A command written as "-- DECK -- OPTIONS" still has its
  // second one here, and it must not go to the report as an argument.
  if (optind < argc && std::string(argv[optind]) == "--") ++optind;
  for (; optind < argc; ++optind) o.report_arguments.push_back(argv[optind]);
  if (o.vary.empty()) return usage("nothing to tune: give --vary NAME=MIN:MAX");
  if (o.gt && std::find(o.report_arguments.begin(), o.report_arguments.end(), "--elevation") ==
                  o.report_arguments.end()) {
    // The search above finds the option as a word of its own, with its value in the next; this one
    // finds the form joined by an equals sign.
    bool elevation = false;
    for (const std::string& a : o.report_arguments) elevation |= a.rfind("--elevation=", 0) == 0;
    if (!elevation) return usage("--goal=gt needs the report's --elevation after --");
  }
  // A program named by a path runs from each run's own folder: its path whole.
  if (o.program.find('/') != std::string::npos) {
    // realpath fails on a file that does not exist, so a wrong path is told here rather than at
    // the first run. It allocates the result, hence the free. A bare name skips all this and is
    // looked up in PATH by posix_spawnp.
    char* whole = realpath(o.program.c_str(), nullptr);
    if (!whole) return usage("--nec2c names '" + o.program + "', which cannot be found");
    o.program = whole;
    std::free(whole);
  }
  if (o.output.empty()) {
    std::string base = o.deck_file;
    const size_t slash = base.find_last_of('/'), dot = base.find_last_of('.');
    // The dot must belong to the file's name and not begin it: runs/horn.nec gives runs/horn_best,
    // while in a.b/horn the dot is the folder's and nothing is cut.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.erase(dot);
    o.output = base + "_best";
  }
  // Both names follow --output when that is given, so one option moves all of a run's files.
  if (o.log_file.empty()) o.log_file = o.output + "_log.csv";
  if (o.task_dir.empty()) o.task_dir = o.output + "_tasks";
  // A point and the file for its row go together, since a task's row is its one result; the next
  // test refuses the file without the point.
  if (!o.point.empty() && o.task_result.empty()) return usage("--point needs --task-result=FILE for its row");
  if (o.point.empty() && !o.task_result.empty()) return usage("--task-result is for --point");
  if (!o.emit_tasks.empty() && (!o.point.empty() || !o.collect_dir.empty())) {
    return usage("--emit-tasks writes a batch: not with --point or --collect");
  }
  return o;
}

/// The search's state for one run: shared by the searches that run at
/// once, each change under `lock`; nec2c and the report run outside it.
struct search {
  search(const tune_options& o, const report_options& r, std::string d)
      : options(o), report(r), deck(std::move(d)) {}
  // The options and the report's are references, so both must outlive the search; the deck's text
  // is a copy of its own.
  const tune_options& options;
  const report_options& report;
  std::string deck;
  std::ostream* log = nullptr;
  std::string log_name;
  // Holds the points read from earlier logs as well as those of this run, so a point met again
  // costs no run of nec2c.
  std::map<std::string, tune_point> known;  ///< by the variables' text
  std::vector<std::string> carried;         ///< collected rows, for the log
  // Counts the new candidates alone; points answered from `known` leave it as it is. run_search
  // subtracts it from the limit to see what is left.
  long evaluations = 0;
  bool have_best = false;
  std::vector<double> best_x;
  tune_point best;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool terminal = isatty(2) != 0;
  // The first fault stays. Once it is set, evaluate starts no more candidates and run_search does
  // not go on to its second stage.
  status fault;                        ///< a fault that ends the search (a file, the signal)
  std::vector<nlopt_opt> running;      ///< the searches in progress, stopped on a fault
  // Stays empty while the best point is one from an earlier log, as logs hold no NEC-2 output; run
  // then runs that point again.
  std::string best_output;             ///< the best candidate's NEC-2 output (this run's)
  std::mutex lock;

  // Ten significant digits a value: points that differ only beyond them share a key and so one
  // run. The values stand in the order of the --vary options; for 0.22 and 0.47 the key is
  // "0.22,0.47,".
  std::string key(const double* x) const {
    std::string k;
    for (size_t i = 0; i < options.vary.size(); ++i) {
      char t[40];
      std::snprintf(t, sizeof t, "%.10g,", x[i]);
      k += t;
    }
    return k;
  }

  /// Stops every search in progress (`lock` held).
  void stop_all() {
    // NLopt only sets a flag here; a search ends when its evaluation in progress returns.
    for (nlopt_opt opt : running) nlopt_force_stop(opt);
  }

  /// The log's row of evaluation `number` at `x`.
  std::string row(long number, const double* x, const tune_point& p) const {
    std::string out = std::to_string(number);
    for (size_t i = 0; i < options.vary.size(); ++i) out += "," + decimal_text(x[i]);
    // An efficiency is written in percent, 0.7123 as 71.23, and G/T as it is; the field is empty
    // for a candidate that does not count. resume_from undoes the percent, so the two must change
    // together.
    out += "," + (p.feasible ? decimal_text(options.gt ? p.goal : 100 * p.goal) : std::string()) + "," +
           decimal_text(p.largest_vswr) + "," + (p.feasible ? "yes" : "no") + ",\"";
    // The engine's own words, as text: no control character, no quote.
    std::string said;
    append_visible(said, p.status);
    // A quote becomes an apostrophe, because resume_from reads a quote as the start or end of a
    // quoted field. Commas in the status are kept, as the field is quoted.
    for (const char ch : said) out += ch == '"' ? '\'' : ch;
    return out + "\"\n";
  }

  /// The candidate at `x` (new: nec2c run on it), `p` and its output.
  /// False on a fault that ends the search.
  bool candidate(const double* x, tune_point& p, std::string& output) {
    std::map<std::string, double> values;
    for (size_t i = 0; i < options.vary.size(); ++i) values[options.vary[i].name] = x[i];
    const result<std::string> plain = expand_deck(deck, values, options.deck_file);
    if (!plain.ok()) {
      // A deck that does not expand at this point is the candidate's failure, not the search's:
      // the point stays infeasible with these words, and true lets the search go on.
      p.status = report_message(plain.why());
      return true;
    }
    const result<std::string> out = run_nec2c(options.program, *plain, options.time_limit);
    if (!out.ok() && out.why().code != failure_code::bad_input) {
      // A signal, or the system itself: the search ends here.
      std::lock_guard<std::mutex> held(lock);
      if (fault.ok()) fault = out.why();
      stop_all();
      return false;
    }
    if (out.ok()) {
      output = *out;
      p = goal_of(report, *out, "candidate.out", options.mean, options.max_vswr, options.gt, options.bor1_check);
    } else {
      // The default of 0 would stand in the log like a measured figure.
      p.largest_vswr = std::nan("");
      p.status = out.why().what;
    }
    return true;
  }

  // Gives NLopt the value to maximise at `x`. Under the lock it looks the point up or takes the
  // next evaluation number; the run itself goes on unlocked, so other searches proceed meanwhile;
  // then, locked again, it stores the point, writes its log row, updates the best and checks for a
  // stop. `x` holds one value for each --vary name, in their order.
  double evaluate(const double* x) {
    const std::string k = key(x);
    tune_point p;
    long number = 0;
    {
      std::lock_guard<std::mutex> held(lock);
      // No new run starts after a fault. The value has no meaning of its own, as the searches are
      // being stopped.
      if (!fault.ok()) return -3;
      const auto found = known.find(k);
      if (found != known.end()) {
        p = found->second;
      } else {
        // The number stays 0 for a known point, and below that means no run, no new entry and no
        // log row.
        number = ++evaluations;
      }
    }
    std::string output;
    if (number > 0 && !candidate(x, p, output)) return -3;
    std::lock_guard<std::mutex> held(lock);
    if (number > 0) {
      known[k] = p;
      // The log, a line as each evaluation finishes.
      *log << row(number, x, p);
      // Flushed row by row, so a run that is cut short leaves a log --resume can take up.
      log->flush();
      if (!*log && fault.ok()) fault = make_failure(failure_code::cannot_write, "the log could not be written", log_name);
    }
    // Strictly greater: of equal goals the first to arrive is kept.
    if (p.feasible && (!have_best || p.goal > best.goal)) {
      have_best = true;
      best = p;
      best_x.assign(x, x + options.vary.size());
      best_output = output;
    }
    if (terminal) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The mean time of a run so far, times the runs left: 20 of 100 runs in 40 s give 160 s. The
      // time is the clock's, so runs made at once are already allowed for.
      const double left = evaluations > 0 ? elapsed / evaluations * (options.max_evaluations - evaluations) : 0;
      std::fprintf(stderr, "\rparabeff-tune: %ld of %ld runs, best %s, about %.0f s left   ", evaluations,
                   options.max_evaluations,
                   have_best ? (options.gt ? decimal_text(best.goal).substr(0, 6) + " dB/K"
                                           : decimal_text(100 * best.goal).substr(0, 6) + " %").c_str()
                             : "-",
                   std::max(0.0, left));
    }
    // run_nec2c sees a stop while its child runs; this catches one that comes at another moment,
    // such as during the report.
    if (stop_requested() && fault.ok()) fault = stop_failure();
    if (!fault.ok()) stop_all();
    // Infeasible points below every feasible one (efficiencies lie in 0..1,
    // G/T above -1000 dB/K): a mismatch the less the nearer its limit, so
    // that the search finds the way to the candidates that count; a failed
    // run lowest.
    if (p.feasible) return p.goal;
    // For efficiency, a VSWR 10 percent over its limit gives -0.11, anything from 100 percent over
    // gives -1.01 and a failed run -2. For G/T the same steps lie below -1000.
    const double floor = options.gt ? -1000 : 0;
    return floor + (p.violation > 0 ? -0.01 - std::min(1.0, p.violation) : -2.0);
  }
};

/// One of the searches that run at once: its box, where it starts, its
/// runs, and the best it met.
struct part {
  std::vector<double> low, high, x;
  long budget = 0;
  // Lower than any value evaluate returns, so the first point a part evaluates becomes its best.
  double best = -1e300;
  std::vector<double> best_x;
};

/// What a part's search calls: the shared search, and the part's best.
struct part_call {
  // Borrowed pointers: the part and the search must live until nlopt_optimize has returned.
  search* s;
  part* p;
};

// NLopt's callback, with `data` the part_call set in run_parts. The gradient argument is unnamed
// and unused, since DIRECT-L and BOBYQA both work without derivatives.
double objective(unsigned n, const double* x, double*, void* data) {
  part_call& call = *static_cast<part_call*>(data);
  double value = 0;
  try {
    value = call.s->evaluate(x);
  } catch (const std::exception& e) {
    // Memory used up, on a search's thread: the search ends on it as on
    // any fault, rather than the exception ending the process there.
    const std::lock_guard<std::mutex> held(call.s->lock);
    if (call.s->fault.ok()) call.s->fault = exception_failure(e);
    call.s->stop_all();
    return -3;
  }
  // Values below zero count here too. A part in which no candidate was feasible thus still offers
  // its nearest miss as a start for the local search, while the shared best takes feasible points
  // alone.
  if (value > call.p->best) {
    call.p->best = value;
    call.p->best_x.assign(x, x + n);
  }
  return value;
}

/// Runs `algorithm` in each of `parts` at once, a thread each (those no
/// thread can be had for on the caller's, in turn).
void run_parts(search& s, nlopt_algorithm algorithm, std::vector<part>& parts) {
  // One part from start to end: sets up an NLopt search over the part's box, enters it in
  // `running`, optimises and takes it out again. The outcome is left in the part by objective.
  auto search_part = [&s, algorithm](part& p) {
    // The parts share the cores: a report of several frequencies here
    // works them out in turn.
    const bool was_inside = inside_at_once();
    inside_at_once() = true;
    const unsigned n = static_cast<unsigned>(p.x.size());
    nlopt_opt opt = nlopt_create(algorithm, n);
    nlopt_set_lower_bounds(opt, p.low.data());
    nlopt_set_upper_bounds(opt, p.high.data());
    part_call call{&s, &p};
    nlopt_set_max_objective(opt, objective, &call);
    // NLopt takes a limit of 0 or less as no limit at all, hence at least 1.
    nlopt_set_maxeval(opt, static_cast<int>(std::max(1L, p.budget)));
    nlopt_set_xtol_rel(opt, 1e-4);
    bool go = true;
    {
      std::lock_guard<std::mutex> held(s.lock);
      // The test and the entry into `running` share one hold of the lock. Apart, a fault set
      // between them would call stop_all before this search was listed, and it would run on.
      go = s.fault.ok();
      if (go) s.running.push_back(opt);
    }
    if (go) {
      double value = 0;
      // NLopt writes its result into this copy, and `p.x` keeps the start.
      std::vector<double> x = p.x;
      // The returned code is not needed: objective has recorded the best point as it went, which
      // holds for a search stopped by force as well.
      nlopt_optimize(opt, x.data(), &value);
      std::lock_guard<std::mutex> held(s.lock);
      // Taken out before the destroy below, or stop_all on another thread could reach a freed
      // search.
      s.running.erase(std::find(s.running.begin(), s.running.end(), opt));
    }
    nlopt_destroy(opt);
    // Put back because a part that got no thread runs on the caller's own, which goes on to other
    // work.
    inside_at_once() = was_inside;
  };
  own_threads threads;
  std::vector<part*> left;
  for (part& p : parts) {
    // The thread holds a reference to its part, so `parts` must not grow or move before the join.
    if (!threads.start([&search_part, &p] { search_part(p); })) left.push_back(&p);
  }
  for (part* p : left) search_part(*p);
  threads.join();
}

/// The search: DIRECT-L over two thirds of the runs, in `jobs` parts of
/// the first name's range at once (each a slab of it with the whole of
/// the others, its share of the runs, 15 at least: fewer parts when the
/// runs are few), then BOBYQA over the whole box from
/// the best of each part (the best parts first, as many at once as the
/// runs left allow ten each), the rest of the runs shared among them. With
/// one job: DIRECT-L over the whole box, then BOBYQA from its best.
void run_search(search& s, const std::vector<double>& low, const std::vector<double>& high,
                const std::vector<double>& start) {
  const tune_options& o = s.options;
  // With no runs allowed, the best of the points already read in stands, as with --collect and
  // --max-evaluations=0.
  if (o.max_evaluations == 0) return;
  // The default of 100 gives 66 runs to the global stage. With 8 jobs that makes 66 / 15 = 4 parts
  // of 16 runs each.
  const long global_runs = std::max(1L, o.max_evaluations * 2 / 3);
  // Each part a share of 15 runs at least: DIRECT-L with fewer learns little.
  const int count = static_cast<int>(std::max(1L, std::min<long>(o.jobs, global_runs / 15)));
  std::vector<part> parts(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    part& p = parts[static_cast<size_t>(k)];
    p.low = low;
    p.high = high;
    // A first range of 0.2 to 0.6 in four parts gives slabs 0.1 wide. The last slab takes the
    // upper end itself, so that rounding cannot leave a sliver out or pass the range.
    p.low[0] = low[0] + (high[0] - low[0]) * k / count;
    p.high[0] = k + 1 == count ? high[0] : low[0] + (high[0] - low[0]) * (k + 1) / count;
    p.x = start;
    // NLopt refuses a start outside the bounds. The deck's own value serves when the box is whole;
    // a slab starts at its middle in the first name, 0.25 for the first slab of 0.2 to 0.6, and at
    // the deck's values in the others.
    if (count > 1 || !(start[0] >= p.low[0] && start[0] <= p.high[0])) p.x[0] = (p.low[0] + p.high[0]) / 2;
    p.budget = std::max(1L, global_runs / count);
  }
  run_parts(s, NLOPT_GN_DIRECT_L, parts);
  long left;
  {
    std::lock_guard<std::mutex> held(s.lock);
    if (!s.fault.ok()) return;
    // Runs the global stage did not use, because it stopped early or met known points, go to the
    // local one.
    left = o.max_evaluations - s.evaluations;
  }
  if (left <= 0) return;
  std::sort(parts.begin(), parts.end(), [](const part& a, const part& b) { return a.best > b.best; });
  std::vector<part> local;
  // With 36 runs left after four parts, 36 / 10 allows three local searches, and each gets 12
  // runs.
  const size_t most = static_cast<size_t>(std::max(1L, std::min<long>(count, left / 10)));
  for (const part& p : parts) {
    // The parts are sorted best first, and one that evaluated nothing still has the lowest value,
    // so the first empty one ends the list.
    if (local.size() >= most || p.best_x.empty()) break;
    part l;
    l.low = low;
    l.high = high;
    l.x = p.best_x;
    local.push_back(l);
  }
  if (local.empty()) {
    part l;
    l.low = low;
    l.high = high;
    // Reached when no part has a point to start from: the best of an earlier log serves if there
    // is one, else the start.
    l.x = s.have_best ? s.best_x : start;
    local.push_back(l);
  }
  for (part& l : local) l.budget = std::max(1L, left / static_cast<long>(local.size()));
  run_parts(s, NLOPT_LN_BOBYQA, local);
}

// Only notes the signal; the waiting loop of run_nec2c and the end of evaluate act on it.
void on_signal(int signal) { note_first_signal(signal); }

/// The log's earlier points, as `known` of the search (their rows kept in
/// `carried` when `carry`).
status resume_from(search& s, const std::string& file, bool carry = false) {
  // Reads the rows that row() writes into `known` and raises the best where a row beats it. A row
  // that does not fit stops the reading with its line number; rows taken before it stay.
  std::ifstream in(file);
  if (!in) return make_failure(failure_code::cannot_open, std::strerror(errno), file);
  std::string line;
  std::getline(in, line);  // the header
  int line_number = 1;
  while (std::getline(in, line)) {
    ++line_number;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char ch : line) {
      if (ch == '"') {
        // Turning a flag at each quote is enough, as row() leaves no quote inside the status. The
        // quotes themselves are dropped.
        quoted = !quoted;
      } else if (ch == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += ch;
      }
    }
    fields.push_back(field);
    const size_t n = s.options.vary.size();
    // The number, the n values, the goal, the VSWR, yes or no, and the status: seven fields for
    // two names. A log made with another count of --vary names is refused here.
    if (fields.size() != n + 5) {
      failure why = make_failure(failure_code::bad_input, "a row of the log needs " + std::to_string(n + 5) +
                                                              " fields for these --vary names", file);
      why.line = line_number;
      return why;
    }
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
      if (!read_decimal(fields[1 + i], x[i])) {
        failure why = make_failure(failure_code::bad_input, "a variable's value that does not read", file);
        why.line = line_number;
        return why;
      }
    }
    tune_point p;
    // Taken from the log as it stands; the row is not tested again against this run's limits.
    p.feasible = fields[n + 3] == "yes";
    double v = 0;
    // The violation is not in the log, so it is worked out again from the logged VSWR and this
    // run's limit. The status tells such a row from a failed run, which must keep 0 to rank
    // lowest.
    if (!p.feasible && fields[n + 4].rfind("VSWR", 0) == 0 && read_decimal(fields[n + 2], v) && s.options.max_vswr > 0) {
      p.violation = (v - s.options.max_vswr) / s.options.max_vswr;
    }
    // Back from percent to the fraction evaluate compares: 71.23 becomes 0.7123.
    if (p.feasible && read_decimal(fields[n + 1], v)) p.goal = s.options.gt ? v : v / 100;
    if (read_decimal(fields[n + 2], v)) p.largest_vswr = v;
    p.status = fields[n + 4];
    // The key is made from the values as read, in the same form as evaluate's; a later row for the
    // same point replaces an earlier one.
    s.known[s.key(x.data())] = p;
    // Every task numbers its one row 1, so the number before the first comma is replaced by a
    // running one: the third row collected, "1,0.3,...", goes into the log as "3,0.3,...".
    if (carry) s.carried.push_back(std::to_string(s.carried.size() + 1) + line.substr(line.find(',')));
    if (p.feasible && (!s.have_best || p.goal > s.best.goal)) {
      s.have_best = true;
      s.best = p;
      s.best_x = x;
    }
  }
  return status();
}

/// The values of --point, in the order of the --vary names.
result<std::vector<double>> point_of(const tune_options& o) {
  // A name given twice keeps its last value.
  std::map<std::string, double> given;
  std::stringstream in(o.point);
  for (std::string item; std::getline(in, item, ',');) {
    const size_t eq = item.find('=');
    double v = 0;
    if (eq == std::string::npos || !read_decimal(item.substr(eq + 1), v)) {
      return usage("--point takes NAME=VALUE,... with a number for each, not '" + o.point + "'");
    }
    given[item.substr(0, eq)] = v;
  }
  std::vector<double> x;
  for (const variable& v : o.vary) {
    const auto found = given.find(v.name);
    if (found == given.end()) return usage("--point gives no value for " + v.name);
    x.push_back(found->second);
  }
  // The --vary names have all been found by now, so a different size means the point has a name of
  // its own.
  if (given.size() != o.vary.size()) return usage("--point names a name that is not a --vary name");
  return x;
}

/// This program's own path, for the tasks' command lines.
std::string own_path() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating zero, so its count gives the length. Where it fails, the bare
  // name leaves the shell to find the program in PATH.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("parabeff-tune");
}

/// `path` made whole (from the folder of this run), so that a task runs
/// from any folder.
std::string whole_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[4096];
  // If the current folder cannot be told, the path stays relative.
  return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

/// --emit-tasks: the batch's command lines into their file, the folder of
/// their results made.
int emit_tasks(const tune_options& o, const std::vector<double>& low, const std::vector<double>& high) {
  // Works out the points, then writes one command line for each. A task run from such a line comes
  // back into this program by --point, and --collect later reads the rows the tasks leave in the
  // folder.
  std::vector<std::pair<double, double>> ranges;
  for (size_t i = 0; i < low.size(); ++i) ranges.push_back({low[i], high[i]});
  // --max-evaluations may be 0, but a batch has at least one task. A grid takes this as a target
  // and can come out smaller or larger.
  const int count = static_cast<int>(o.task_count > 0 ? o.task_count : std::max(1L, o.max_evaluations));
  const std::vector<std::vector<double>> points =
      o.grid_design ? grid_points(ranges, count) : latin_hypercube(ranges, count, o.seed);
  const std::string dir = whole_path(o.task_dir);
  // A folder that is already there is used as it is.
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    return fail(make_failure(failure_code::cannot_create, std::strerror(errno), dir));
  }
  // The words every task shares: this program, the deck, the names, how
  // each runs, and the report's options.
  std::string common = shell_quoted(own_path()) + " " + shell_quoted(whole_path(o.deck_file));
  for (const variable& v : o.vary) {
    common += " " + shell_quoted("--vary=" + v.name + "=" + decimal_text(v.low) + ":" + decimal_text(v.high));
  }
  common += " " + shell_quoted("--nec2c=" + o.program) + " --time-limit=" + decimal_text(o.time_limit);
  // An option that changes how a candidate is scored has to be passed on here, or the tasks' rows
  // would not compare with those of the run that collects them. Those left at their defaults are
  // not written.
  if (o.mean) common += " --goal=mean";
  if (o.gt) common += " --goal=gt";
  if (o.max_vswr > 0) common += " --max-vswr=" + decimal_text(o.max_vswr);
  if (o.bor1_check) common += " --bor1-check";
  std::string lines;
  for (size_t k = 0; k < points.size(); ++k) {
    std::string at;
    for (size_t i = 0; i < o.vary.size(); ++i) {
      at += (i ? "," : "") + o.vary[i].name + "=" + decimal_text(points[k][i]);
    }
    char name[32];
    // Zeros in front make the order by name the order of the tasks, which collect_from sorts by:
    // task_000002.csv comes before task_000010.csv.
    std::snprintf(name, sizeof name, "/task_%06zu.csv", k + 1);
    // The closing "--" parts the task's own options from the report's, which follow one by one,
    // each quoted.
    lines += common + " " + shell_quoted("--point=" + at) + " " + shell_quoted("--task-result=" + dir + name) + " --";
    for (const std::string& a : o.report_arguments) lines += " " + shell_quoted(a);
    lines += "\n";
  }
  file_set set(file_sync::synced);
  set.append(set.add(o.emit_tasks), lines);
  const status written = set.commit();
  if (!written.ok()) return fail(written.why());
  std::printf("wrote %zu tasks to %s (a command line each); their results go to %s: take them in with "
              "--collect=%s\n",
              points.size(), o.emit_tasks.c_str(), dir.c_str(), o.task_dir.c_str());
  return 0;
}

/// --collect: each task's row (the files task_*.csv of `dir`, in the order
/// of their names) as an earlier point of the search, carried into the log.
status collect_from(search& s, const std::string& dir) {
  DIR* folder = opendir(dir.c_str());
  if (!folder) return make_failure(failure_code::cannot_open, std::strerror(errno), dir);
  std::vector<std::string> names;
  while (const dirent* e = readdir(folder)) {
    const std::string name = e->d_name;
    // "task_" and ".csv" take nine characters, so a longer name has something between them. Other
    // files in the folder are passed over.
    if (name.rfind("task_", 0) == 0 && name.size() > 9 && name.compare(name.size() - 4, 4, ".csv") == 0) {
      names.push_back(name);
    }
  }
  closedir(folder);
  // readdir gives names in no set order; sorting makes the collected rows' numbers the same each
  // time.
  std::sort(names.begin(), names.end());
  if (names.empty()) return make_failure(failure_code::bad_input, "no task's result (task_*.csv) here yet", dir);
  for (const std::string& name : names) {
    // The first file that cannot be read ends the collection with its failure, so a half-written
    // result is not passed over unseen.
    const status taken = resume_from(s, dir + "/" + name, true);
    if (!taken.ok()) return taken;
  }
  return status();
}

// The whole program in order: options, the report's options, the deck and its start point, then
// either a batch, a single point or the search. After a search it writes the best deck and its
// files, even when a signal or another fault ended the search, provided some candidate counted.
int run(int argc, char* argv[]) {
  // With this signal ignored, a write past the file size limit fails with an error that can be
  // reported, where the default would end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  const result<tune_options> parsed = parse(argc, argv);
  if (!parsed.ok()) return fail(parsed.why());
  const tune_options& o = *parsed;
  if (o.help) {
    std::cout << USAGE;
    return 0;
  }
  if (o.version) {
    std::cout << "parabeff-tune 1.1\n";
    return 0;
  }
  // The report's options, the NEC-2 output ours.
  std::vector<std::string> words = {"parabeff-report"};
  for (const std::string& a : o.report_arguments) words.push_back(a);
  // Stands for the output of each candidate, which goal_of and the final report are given from
  // memory.
  words.push_back("--nec=candidate.out");
  std::vector<char*> report_argv;
  // The pointers lead into `words`, which must not change from here until the options are parsed;
  // the null after them ends the list as in main's argv.
  for (std::string& w : words) report_argv.push_back(&w[0]);
  report_argv.push_back(nullptr);
  const result<parsed_options> report = parse_report_options(static_cast<int>(words.size()), report_argv.data());
  if (!report.ok()) return fail(report.why());
  // A --help or --version after the "--" would leave no report to run.
  if (report->what != parsed_options::kind::run) return fail(usage("--help and --version are parabeff-tune's own"));
  std::ifstream deck_in(o.deck_file);
  if (!deck_in) return fail(make_failure(failure_code::cannot_open, std::strerror(errno), o.deck_file));
  std::stringstream deck_text;
  deck_text << deck_in.rdbuf();
  search s(o, report->options, deck_text.str());
  std::vector<double> low, high, x;
  std::map<std::string, double> middle;
  // An SY expression may use another varied name, so the others stand at the middle of their
  // ranges while sy_value works out one of them.
  for (const variable& v : o.vary) middle[v.name] = (v.low + v.high) / 2;
  for (const variable& v : o.vary) {
    low.push_back(v.low);
    high.push_back(v.high);
    const double given = sy_value(s.deck, v.name, middle);
    // For the range 0.2 to 0.3, a deck value of 0.22 is kept, and one of 0.5 gives way to 0.25.
    // NaN fails both comparisons, so a name without a usable SY card also starts at the middle.
    x.push_back(given >= v.low && given <= v.high ? given : (v.low + v.high) / 2);
  }
  // Every name must expand: the deck checked at the start point.
  {
    // A field that uses an unknown name is refused here with its line, before any run; in the
    // search it would fail each candidate in turn.
    std::map<std::string, double> values;
    for (size_t i = 0; i < o.vary.size(); ++i) values[o.vary[i].name] = x[i];
    const result<std::string> plain = expand_deck(s.deck, values, o.deck_file);
    if (!plain.ok()) return fail(plain.why());
  }
  const unsigned n = static_cast<unsigned>(o.vary.size());
  std::string header = "evaluation";
  for (const variable& v : o.vary) header += "," + v.name;
  // The columns must match what row() writes and what resume_from counts.
  header += std::string(o.gt ? ",goal_db_per_k" : ",goal_percent") + ",largest_vswr,counts,status\n";
  // Returns before the log is opened, so writing a batch leaves an earlier log as it was.
  if (!o.emit_tasks.empty()) return emit_tasks(o, low, high);
  if (!o.point.empty()) {
    // One point, as a task runs it: its row of the log into its file.
    const result<std::vector<double>> at = point_of(o);
    if (!at.ok()) return fail(at.why());
    std::ostringstream row;
    // The row goes to a string first, so the file is written with its header and row together. A
    // candidate that does not count still ends with status 0, its reason in the row; only a fault
    // makes the task fail.
    s.log = &row;
    s.log_name = o.task_result;
    s.evaluate(at->data());
    if (!s.fault.ok()) return fail(s.fault.why());
    file_set set(file_sync::synced);
    set.append(set.add(o.task_result), header + row.str());
    const status written = set.commit();
    if (!written.ok()) return fail(written.why());
    return 0;
  }
  if (!o.resume_file.empty()) {
    // Read before the log is opened below, since opening a fresh log empties the file.
    const status resumed = resume_from(s, o.resume_file);
    if (!resumed.ok()) return fail(resumed.why());
  }
  if (!o.collect_dir.empty()) {
    const status collected = collect_from(s, o.collect_dir);
    if (!collected.ok()) return fail(collected.why());
  }
  // Resuming from the log's own name appends to it, and its header is there already; otherwise the
  // log starts anew.
  const bool fresh = !(o.resume_file == o.log_file);
  std::ofstream log_file(o.log_file, fresh ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
  if (!log_file) return fail(make_failure(failure_code::cannot_create, std::strerror(errno), o.log_file));
  s.log = &log_file;
  s.log_name = o.log_file;
  if (fresh) log_file << header;
  // With the collected rows copied in, this log can be resumed without the tasks' files.
  for (const std::string& row : s.carried) log_file << row << "\n";
  log_file.flush();
  // From here a signal is noted instead of ending the process, so the best deck found so far can
  // still be written.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);
  nlopt_srand(o.seed);
  run_search(s, low, high, x);
  // The progress line goes back to its start with a carriage return and has no line end until now.
  if (s.terminal) std::fprintf(stderr, "\n");
  log_file.close();
  if (!s.have_best) {
    // A fault explains the lack of a best better than the log would, so it is reported first.
    if (!s.fault.ok()) return fail(s.fault.why());
    return fail(make_failure(failure_code::bad_input,
                             "no candidate counted (see the log for why each did not)", o.log_file));
  }
  // The best deck, its SY form and its report, written whole.
  std::map<std::string, double> values;
  for (size_t i = 0; i < n; ++i) values[o.vary[i].name] = s.best_x[i];
  // The same expansion as for a candidate, now at the best values: the text that becomes BASE.nec.
  const result<std::string> plain = expand_deck(s.deck, values, o.deck_file);
  if (!plain.ok()) return fail(plain.why());
  // An interrupt ended the search: what is left is quick and in memory,
  // so the best is written before the run ends by it (a second one ends
  // that too).
  const int interrupted = noted_signal.exchange(0);
  // The best's own output: kept from its run, else (a point of a resumed
  // log) run again.
  result<std::string> out = s.best_output.empty() && interrupted == 0
                                ? run_nec2c(o.program, *plain, o.time_limit)
                                : result<std::string>(s.best_output);
  std::string summary = "(the best deck's report could not be made: its run did not finish)\n";
  if (out.ok() && !out->empty()) {
    report_options r = report->options;
    // The report names the file that the output will be saved in below, though it reads the text
    // from memory.
    r.nec_file = o.output + ".out";
    std::istringstream in(*out);
    memory_sink sink;
    const report_outcome outcome =
        run_report(without_files(r), nullptr, nullptr, &in, sink, feeds_kept::first);
    if (outcome.stopped.ok()) summary = report_summary(outcome);
  }
  file_set set(file_sync::synced);
  if (!o.page_svg.empty() || !o.page_eps.empty()) {
    // The goal against each name round the best, the others at theirs.
    std::vector<std::string> decks;
    std::vector<std::vector<double>> at;
    for (size_t i = 0; i < n; ++i) {
      const variable& v = o.vary[i];
      // Eleven points over a tenth of the range to either side: for a range of 0.2 to 0.4 and a
      // best of 0.3 they go from 0.28 to 0.32 in steps of 0.004.
      const double reach = 0.1 * (v.high - v.low);
      for (int k = -5; k <= 5; ++k) {
        std::map<std::string, double> around = values;
        around[v.name] = s.best_x[i] + reach * k / 5;  // past the range too: the page looks round it
        const result<std::string> d = expand_deck(s.deck, around, o.deck_file);
        // A point that does not expand still takes its place with an empty deck, because `decks`,
        // `at` and the results share one index.
        decks.push_back(d.ok() ? *d : std::string());
        // The name's index, kept as a double, and the distance from the best as a fraction of the
        // range; the loop over the results reads both back.
        at.push_back({static_cast<double>(i), (around[v.name] - s.best_x[i]) / (v.high - v.low)});
      }
    }
    const std::vector<result<std::string>> outs = run_nec2c_batch(o.program, decks, o.time_limit, o.jobs);
    std::vector<band_series> goal(n), vswr(n);
    std::vector<std::vector<double>> xs(n);
    for (size_t j = 0; j < outs.size(); ++j) {
      const size_t i = static_cast<size_t>(at[j][0]);
      // These runs go through neither evaluate nor the log, so they do not count as evaluations
      // and cannot change the best.
      const tune_point p = outs[j].ok() ? goal_of(report->options, *outs[j], "candidate.out", o.mean, o.max_vswr, o.gt,
                                                  o.bor1_check)
                                        : tune_point{};
      xs[i].push_back(at[j][1]);
      // NaN marks a point without a goal; 0 would be drawn as a measured one.
      goal[i].values.push_back(p.feasible ? (o.gt ? p.goal : 100 * p.goal) : std::nan(""));
      vswr[i].values.push_back(p.largest_vswr);
    }
    static const double colours[5][3] = {{1, 0, 0}, {0, 0, 1}, {0, 0.6, 0}, {0.6, 0.3, 0}, {0.5, 0, 0.5}};
    for (size_t i = 0; i < n; ++i) {
      for (band_series* b : {&goal[i], &vswr[i]}) {
        const double* rgb = colours[i % 5];
        b->r = rgb[0];
        b->g = rgb[1];
        b->b = rgb[2];
        char eps[64];
        std::snprintf(eps, sizeof eps, "%g %g %g setrgbcolor", rgb[0], rgb[1], rgb[2]);
        b->eps_color = eps;
        // The five colours come round again from the sixth name on, and the dashes tell the two
        // rounds apart; at most ten names are taken, so no pair looks alike.
        b->dashed = i >= 5;
        b->legend = o.vary[i].name;
      }
    }
    // Every name at the same fractions of its range from its best.
    band_page_words words;
    words.first = o.gt ? "G/T, dB/K" : "Goal, %";
    words.first_low = o.gt ? -1000 : 0;
    words.first_high = o.gt ? 1000 : 100;
    words.second = "Largest VSWR";
    words.across = "Each name from its best, in parts of its range";
    const std::string title = "Tuning " + o.deck_file;
    auto draw = [&](page& p) { draw_band_page(p, title, xs[0], goal, vswr, {}, words); };
    if (!o.page_svg.empty()) set.append(set.add(o.page_svg), page_as_svg(title, draw));
    if (!o.page_eps.empty()) set.append(set.add(o.page_eps), page_as_eps(title, draw));
  }
  set.append(set.add(o.output + ".nec"), *plain);
  // The deck with its expressions kept, so its user can go on changing it by name.
  set.append(set.add(o.output + "_sy.nec"), with_values(s.deck, values));
  set.append(set.add(o.output + "_report.txt"), summary);
  if (out.ok() && !out->empty()) set.append(set.add(o.output + ".out"), *out);
  const status committed = set.commit();
  // Noted again only after the commit, so the signal taken out above does not get in the way of
  // writing the files.
  if (interrupted != 0) note_first_signal(interrupted);
  if (!committed.ok()) return fail(committed.why());
  if (o.gt) {
    std::printf("best of %ld runs: G/T %s dB/K", s.evaluations, decimal_text(s.best.goal).c_str());
  } else {
    std::printf("best of %ld runs: %s %%", s.evaluations, decimal_text(100 * s.best.goal).c_str());
  }
  for (size_t i = 0; i < n; ++i) {
    const variable& v = o.vary[i];
    // Within a millionth of the range's width of an end, 2e-7 for 0.2 to 0.4, as a search may stop
    // just short of the bound.
    const bool at_end = s.best_x[i] - v.low < 1e-6 * (v.high - v.low) || v.high - s.best_x[i] < 1e-6 * (v.high - v.low);
    std::printf(", %s = %.10g%s", v.name.c_str(), s.best_x[i],
                at_end ? " (at an end of its range: a better one may lie beyond)" : "");
  }
  std::printf("\nwrote %s.nec, %s_sy.nec, %s_report.txt and its NEC-2 output %s.out; the log %s\n",
              o.output.c_str(), o.output.c_str(), o.output.c_str(), o.output.c_str(), o.log_file.c_str());
  // The processor's time: nec2c's (the children waited for) and this
  // program's own (every thread), a run each.
  rusage own{}, children{};
  getrusage(RUSAGE_SELF, &own);
  // Counts the children that have been waited for, which run_nec2c does for each one that ends or
  // is killed.
  getrusage(RUSAGE_CHILDREN, &children);
  auto ms = [](const rusage& u) {
    // User and system time together, seconds and microseconds both brought to milliseconds.
    return 1000.0 * (u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
  };
  // At least 1, since the best may come from a log with no new run. The time also holds the runs
  // for the page and for the best's own output, which this count leaves out.
  const long runs = std::max(1L, s.evaluations);
  std::printf("processor time a run: nec2c %.2f ms, parabeff-tune's own %.2f ms\n", ms(children) / runs,
              ms(own) / runs);
  // A fault gives its message and status even though the best files are in place, so a script can
  // tell a search that was cut short.
  if (!s.fault.ok()) return fail(s.fault.why());
  return 0;
}

}  // namespace

// An exception that leaves run, such as memory running out, becomes a message and an exit status
// here instead of ending the process abruptly.
int main(int argc, char* argv[]) {
  claim_stack();
  keep_heap();
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(exception_failure(e));
  }
}
