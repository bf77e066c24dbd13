// Whole runs of the programs against what can happen to the files they
// write: a signal while they write, two runs writing the same names at once,
// a file-size limit. Each output set must be whole and one run's, and no
// temporary may be left.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "nec_fragments.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace nec_fragments;

/// NEC-2 output of `count` frequencies, each with both cuts, a point every
/// `step` degrees.
std::string many_frequencies(int count, int step = 10) {
  std::string text = NEC_TOP;
  for (int i = 0; i < count; ++i) text += feed_tables(1000 + i, step);
  return text;
}

/// Starts `program` with `args` in `dir`, `env` ("NAME=value") added to
/// its environment, standard output and error sent nowhere; returns its
/// process.
pid_t start(const temp_dir& dir, const char* program, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}) {
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    if (chdir(dir.path("").c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  return child;
}

int wait_for(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

/// What the folder of `dir` holds: the sources of the pattern files of the
/// set "set_*" (the NEC file each says it is from), and the names of the
/// temporaries (starting with ".", but for the runs' own files).
struct folder_state {
  std::set<std::string> sources;
  int files = 0;
  std::vector<std::string> temporaries;
};
folder_state state_of(const temp_dir& dir) {
  folder_state state;
  for (const auto& entry : fs::directory_iterator(dir.path(""))) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.' && name != ".stdin" && name != ".stdout" && name != ".stderr") {
      state.temporaries.push_back(name);
    }
    if (name.rfind("set_", 0) != 0) continue;
    ++state.files;
    const std::string text = read_file(entry.path().string());
    state.sources.insert(text.substr(0, text.find('\n')));
  }
  return state;
}

class FileSets : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = many_frequencies(FREQUENCIES);
    dir.write("a.out", text);
    dir.write("b.out", text);
  }
  void convert(const char* source) {
    ASSERT_EQ(wait_for(start(dir, PARABEFF_NEC_BINARY, {"--output=set", source})), 0);
  }
  static constexpr int FREQUENCIES = 100;
  temp_dir dir;
};

// A signal at any moment of a run: the set is the old one or the new one,
// whole, and no temporary is left.
TEST_F(FileSets, ASignalLeavesTheOldSetOrTheNewOne) {
  // How long a whole run takes here: the signals come from its start to a
  // little past its end.
  const auto begin = std::chrono::steady_clock::now();
  convert("a.out");
  const auto run = std::chrono::steady_clock::now() - begin;
  ASSERT_EQ(state_of(dir).files, 2 * FREQUENCIES);
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  int old_sets = 0, new_sets = 0;
  constexpr int ROUNDS = 24;
  for (int round = 0; round < ROUNDS; ++round) {
    const auto delay = run * round / (ROUNDS - 4);
    const pid_t child = start(dir, PARABEFF_NEC_BINARY, {"--output=set", "b.out"});
    std::this_thread::sleep_for(delay);
    kill(child, signals[round % 3]);
    const int status = wait_for(child);
    const folder_state state = state_of(dir);
    SCOPED_TRACE("after " +
                 std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
                 " us, status " + std::to_string(status));
    EXPECT_EQ(state.temporaries, std::vector<std::string>{});
    EXPECT_EQ(state.files, 2 * FREQUENCIES);
    ASSERT_EQ(state.sources.size(), 1u) << "a mixed set";
    const bool now_new = state.sources.count("# from b.out") == 1;
    (now_new ? new_sets : old_sets) += 1;
    if (now_new) convert("a.out");  // the old set again for the next round
  }
  std::cout << old_sets << " runs ended before the moves, " << new_sets << " after them\n";
}

// Two runs writing the same names at once: the set is one run's.
TEST_F(FileSets, TwoRunsAtOnceLeaveOneRunsSet) {
  for (int round = 0; round < 12; ++round) {
    const pid_t a = start(dir, PARABEFF_NEC_BINARY, {"--output=set", "a.out"});
    const pid_t b = start(dir, PARABEFF_NEC_BINARY, {"--output=set", "b.out"});
    EXPECT_EQ(wait_for(a), 0);
    EXPECT_EQ(wait_for(b), 0);
    const folder_state state = state_of(dir);
    EXPECT_EQ(state.temporaries, std::vector<std::string>{});
    EXPECT_EQ(state.files, 2 * FREQUENCIES);
    EXPECT_EQ(state.sources.size(), 1u) << "a mixed set in round " << round;
  }
}

// Two reports writing the same CSV and JSON at once: both files are one
// run's (its dish, read back from the CSV's gain and efficiency, is the
// JSON's).
TEST(ReportSets, TwoRunsAtOnceLeaveOneRunsFiles) {
  temp_dir dir;
  dir.write("e.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/e_plane.txt"));
  dir.write("h.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/h_plane.txt"));
  for (int round = 0; round < 10; ++round) {
    const pid_t a = start(dir, PARABEFF_REPORT_BINARY,
                          {"--dish=20", "--csv=r.csv", "--json=r.json", "e.txt", "h.txt"});
    const pid_t b = start(dir, PARABEFF_REPORT_BINARY,
                          {"--dish=35", "--csv=r.csv", "--json=r.json", "e.txt", "h.txt"});
    EXPECT_EQ(wait_for(a), 0);
    EXPECT_EQ(wait_for(b), 0);
    const std::string json = read_file(dir.path("r.json"));
    const bool json_20 = json.find("\"dish_wavelengths\": 20.0") != std::string::npos;
    const bool json_35 = json.find("\"dish_wavelengths\": 35.0") != std::string::npos;
    ASSERT_NE(json_20, json_35) << "round " << round;
    // The first row's classic gain 10 log10(eta (pi D)^2) gives D.
    const std::vector<std::string> lines = split_lines(read_file(dir.path("r.csv")));
    ASSERT_GE(lines.size(), 2u);
    std::vector<double> cells;
    std::stringstream row(lines[1]);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(std::stod(cell));
    ASSERT_EQ(cells.size(), 19u);
    const double dish = std::sqrt(std::pow(10, cells[16] / 10) / (cells[9] / 100)) / M_PI;
    EXPECT_NEAR(dish, json_20 ? 20 : 35, 1e-6) << "round " << round;
  }
}

// The report's pages of many frequencies under a signal: no temporary is
// left, and the pages are all the old ones or all the new ones.
TEST(ReportSets, ASignalLeavesNoTemporaryAndNoMixedPages) {
  temp_dir dir;
  dir.write("many.out", many_frequencies(60));
  const std::vector<std::string> old_run = {"--dish=20", "--eps=p.eps", "--nec=many.out"};
  const std::vector<std::string> new_run = {"--dish=30", "--eps=p.eps", "--nec=many.out"};
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(wait_for(start(dir, PARABEFF_REPORT_BINARY, old_run)), 0);
  const auto run = std::chrono::steady_clock::now() - begin;
  constexpr int ROUNDS = 16;
  for (int round = 0; round < ROUNDS; ++round) {
    const pid_t child = start(dir, PARABEFF_REPORT_BINARY, new_run);
    std::this_thread::sleep_for(run * round / (ROUNDS - 3));
    kill(child, round % 2 ? SIGTERM : SIGINT);
    wait_for(child);
    std::set<std::string> dishes;
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(dir.path(""))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name[0] != '.' || name == ".stdin" || name == ".stdout" || name == ".stderr")
          << name << " in round " << round;
      if (name.rfind("p_", 0) != 0) continue;
      ++pages;
      const std::string text = read_file(entry.path().string());
      dishes.insert(text.find("(Dish diameter = 20)") != std::string::npos ? "20" : "30");
    }
    EXPECT_EQ(pages, 60) << "round " << round;
    EXPECT_EQ(dishes.size(), 1u) << "mixed pages in round " << round;
    if (dishes.count("30")) {
      ASSERT_EQ(wait_for(start(dir, PARABEFF_REPORT_BINARY, old_run)), 0);
    }
  }
}

// With --output-dir the folder is always one run's whole set, also when a
// run is killed outright (SIGKILL, which no program can catch) at any
// moment: its marker lists exactly its files, all of one NEC-2 output.
TEST_F(FileSets, AnOutputFolderIsOneRunsSetThroughKills) {
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(wait_for(start(dir, PARABEFF_NEC_BINARY, {"--output-dir=out", "--output=set", "a.out"})),
            0);
  const auto run = std::chrono::steady_clock::now() - begin;
  constexpr int ROUNDS = 30;
  std::set<std::string> seen;
  for (int round = 0; round < ROUNDS; ++round) {
    const char* source = round % 2 ? "a.out" : "b.out";
    const pid_t child = start(dir, PARABEFF_NEC_BINARY, {"--output-dir=out", "--output=set", source});
    std::this_thread::sleep_for(run * (round % 10) / 8);
    kill(child, SIGKILL);
    wait_for(child);
    SCOPED_TRACE("round " + std::to_string(round));
    std::set<std::string> listed;
    std::istringstream marker(read_file(dir.path("out/.parabeff-set")));
    std::string line;
    ASSERT_TRUE(std::getline(marker, line));
    EXPECT_EQ(line, "parabeff output set");
    while (std::getline(marker, line)) listed.insert(line);
    EXPECT_EQ(listed.size(), 2u * FREQUENCIES);
    std::set<std::string> present, sources;
    for (const auto& entry : fs::directory_iterator(dir.path("out"))) {
      const std::string name = entry.path().filename().string();
      if (name == ".parabeff-set") continue;
      present.insert(name);
      const std::string text = read_file(entry.path().string());
      sources.insert(text.substr(0, text.find('\n')));
    }
    EXPECT_EQ(present, listed);
    ASSERT_EQ(sources.size(), 1u) << "a mixed set";
    seen.insert(*sources.begin());
  }
  // The folder is refused, never replaced, once it holds a file of the user's.
  dir.write("out/mine.txt", "mine");
  EXPECT_EQ(WEXITSTATUS(wait_for(start(dir, PARABEFF_NEC_BINARY,
                                       {"--output-dir=out", "--output=set", "a.out"}))),
            2);
  EXPECT_EQ(read_file(dir.path("out/mine.txt")), "mine");
  std::cout << seen.size() << " different sets seen in the folder\n";
}

/// Starts `program` as `start` does, with the fail shim loaded.
pid_t start_with_shim(const temp_dir& dir, const char* program,
                      const std::vector<std::string>& args, std::vector<std::string> env) {
  env.push_back(std::string("LD_PRELOAD=") + PARABEFF_FAIL_SHIM);
  // Under AddressSanitizer the shim comes before its runtime: let it.
  env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return start(dir, program, args, env);
}

/// Waits (at most a minute) until `ready` is true; false if it never is.
template <typename Ready>
bool wait_until(Ready ready) {
  for (int i = 0; i < 60000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

/// The lines of the shim's log that start with `what`, in order, with
/// their places among all lines.
std::vector<std::pair<size_t, std::string>> logged(const std::string& log, const std::string& what) {
  std::vector<std::pair<size_t, std::string>> found;
  const std::vector<std::string> lines = split_lines(log);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(what + " ", 0) == 0) found.push_back({i, lines[i].substr(what.size() + 1)});
  }
  return found;
}

// A set's folder is synced after its last move (a lost sync would leave
// the new names to a power cut), each folder locked before the first.
TEST(FileSetMoves, TheFolderIsSyncedAfterTheLastMove) {
  temp_dir dir;
  dir.write("a.out", many_frequencies(3));
  ASSERT_EQ(wait_for(start_with_shim(dir, PARABEFF_NEC_BINARY, {"--output=set", "a.out"},
                                     {"PARABEFF_LOG=" + dir.path("log")})),
            0);
  const std::string log = read_file(dir.path("log"));
  const auto moves = logged(log, "move"), syncs = logged(log, "folder-sync");
  const auto locks = logged(log, "lock-got");
  ASSERT_EQ(moves.size(), 6u) << log;
  ASSERT_FALSE(syncs.empty()) << log;
  ASSERT_FALSE(locks.empty()) << log;
  const std::string folder = fs::canonical(dir.path("")).string();
  EXPECT_EQ(fs::path(syncs.back().second), fs::path(folder)) << log;
  EXPECT_GT(syncs.back().first, moves.back().first) << log;
  EXPECT_LT(locks.front().first, moves.front().first) << log;
}

// A signal that comes inside the first move waits until the set is in: the
// set is then the new one, whole, and the program ends by the signal.
TEST(FileSetMoves, ASignalInsideTheMovesWaitsForTheWholeSet) {
  temp_dir dir;
  dir.write("a.out", many_frequencies(3));
  dir.write("b.out", many_frequencies(3));
  ASSERT_EQ(wait_for(start(dir, PARABEFF_NEC_BINARY, {"--output=set", "a.out"})), 0);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const char* source = signal_number == SIGINT ? "a.out" : "b.out";
    const int status = wait_for(start_with_shim(
        dir, PARABEFF_NEC_BINARY, {"--output=set", source},
        {"PARABEFF_SIGNAL_IN_MOVE=" + std::to_string(signal_number)}));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    const folder_state state = state_of(dir);
    EXPECT_EQ(state.temporaries, std::vector<std::string>{});
    EXPECT_EQ(state.files, 6);
    EXPECT_EQ(state.sources, std::set<std::string>{std::string("# from ") + source});
  }
}

// Two runs writing the same names, the second started while the first is
// paused between two of its moves: the second waits at the folder's lock
// until the first is done, and the set is then the second's, whole.
TEST(FileSetMoves, ASecondRunWaitsAtTheLockBetweenTheFirstsMoves) {
  temp_dir dir;
  dir.write("a.out", many_frequencies(3));
  dir.write("b.out", many_frequencies(3));
  ASSERT_EQ(wait_for(start(dir, PARABEFF_NEC_BINARY, {"--output=set", "a.out"})), 0);
  fs::create_directory(dir.path("pause"));
  const pid_t first = start_with_shim(dir, PARABEFF_NEC_BINARY, {"--output=set", "b.out"},
                                      {"PARABEFF_PAUSE_AFTER_MOVE=" + dir.path("pause")});
  ASSERT_TRUE(wait_until([&] { return file_exists(dir.path("pause/paused")); }));
  const pid_t second = start_with_shim(dir, PARABEFF_NEC_BINARY, {"--output=set", "a.out"},
                                       {"PARABEFF_LOG=" + dir.path("second.log")});
  int second_status = 0;
  bool second_done = false;
  // The second run is at the lock (or, were there none, done already).
  ASSERT_TRUE(wait_until([&] {
    if (!second_done && waitpid(second, &second_status, WNOHANG) == second) second_done = true;
    return second_done || !logged(read_file(dir.path("second.log")), "lock-wait").empty();
  }));
  EXPECT_FALSE(second_done) << "the second run did not wait for the first's moves";
  EXPECT_TRUE(logged(read_file(dir.path("second.log")), "move").empty());
  dir.write("pause/go", "");
  EXPECT_EQ(wait_for(first), 0);
  if (!second_done) second_status = wait_for(second);
  EXPECT_EQ(second_status, 0);
  const folder_state state = state_of(dir);
  EXPECT_EQ(state.files, 6);
  EXPECT_EQ(state.sources, std::set<std::string>{"# from a.out"}) << "a mixed set";
  EXPECT_EQ(state.temporaries, std::vector<std::string>{});
}

// A set of many files keeps few open at once: 600 files under a limit of
// 64 open files.
TEST(FileSetLimits, ManyFilesUnderALowLimitOfOpenFiles) {
  temp_dir dir;
  dir.write("many.out", many_frequencies(300, 30));
  for (const std::string folder : {"", "--output-dir=out "}) {
    const run_result r = run_shell(dir, "ulimit -n 64; exec '" + std::string(PARABEFF_NEC_BINARY) +
                                            "' " + folder + "--output=set many.out > /dev/null", "");
    EXPECT_EQ(r.status, 0) << folder << r.err;
  }
  EXPECT_TRUE(file_exists(dir.path("set_1299MHz_h.txt")));
  EXPECT_TRUE(file_exists(dir.path("out/set_1299MHz_h.txt")));
}

// A stop stops: SIGINT, SIGTERM or SIGHUP in the middle of a long
// computation ends the run at once, by the signal, with no temporary left.
// Each run here would take a minute or more; the test allows a tenth of
// that (a loop that does not look at the signal runs to its end).
TEST(LongRuns, AnEndingSignalStopsEveryLongPath) {
  temp_dir dir;
  dir.write("e.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/e_plane.txt"));
  dir.write("h.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/h_plane.txt"));
  dir.write("f20.out", many_frequencies(20));
  dir.write("f5000.out", many_frequencies(5000, 30));
  struct long_run {
    const char* program;
    std::vector<std::string> args;
    int signal_number;
    int after_ms;  ///< when the signal comes
  };
  for (const long_run& r : {
           // focal lengths: 20 frequencies of 1000 offset dishes each
           long_run{PARABEFF_REPORT_BINARY,
                    {"--offset", "--dish=20", "--focal=5:1004:1", "--clearance=1",
                     "--csv=o.csv", "--nec=f20.out"},
                    SIGTERM, 500},
           // the band's steps over 5000 frequencies for G/T (read in a fifth
           // of a second here, then two minutes of search)
           long_run{PARABEFF_REPORT_BINARY,
                    {"--dish=20", "--goal=gt", "--goal-elevation=30", "--band", "--nec=f5000.out"},
                    SIGINT, 1500},
           // frequencies with their beams and elevations
           long_run{PARABEFF_REPORT_BINARY,
                    {"--dish=20", "--beam", "--elevation=10:20:5", "--json=b.json",
                     "--nec=f5000.out"},
                    SIGHUP, 500},
       }) {
    SCOPED_TRACE(r.args[r.args.size() - 1] + " " + r.args[1]);
    const pid_t child = start(dir, r.program, r.args);
    std::this_thread::sleep_for(std::chrono::milliseconds(r.after_ms));
    kill(child, r.signal_number);
    const auto signalled = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(child, &status, WNOHANG) == child) &&
           std::chrono::steady_clock::now() - signalled < std::chrono::seconds(8)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(child, SIGKILL);
      wait_for(child);
    }
    ASSERT_TRUE(ended) << "still running 8 s after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == r.signal_number) << status;
    for (const auto& entry : fs::directory_iterator(dir.path(""))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name[0] != '.' || name == ".stdin" || name == ".stdout" || name == ".stderr")
          << name;
    }
  }
}

// Past a file-size limit the write fails and says so: exit 1, the file and
// the reason, no temporary, the old file kept.
TEST(FileSizeLimit, IsAFailureThatNamesTheFile) {
  temp_dir dir;
  dir.write("e.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/e_plane.txt"));
  dir.write("h.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/h_plane.txt"));
  dir.write("big.csv", "old");
  dir.write("many.out", many_frequencies(3, 1));
  struct limit_case {
    std::string command;
    const char* message;
  };
  for (const limit_case& c :
       {limit_case{std::string("'") + PARABEFF_REPORT_BINARY + "' --dish=20 --csv=big.csv e.txt h.txt",
                   "big.csv could not be written: File too large"},
        limit_case{std::string("'") + PARABEFF_NEC_BINARY + "' --output=big many.out",
                   "could not be written: File too large"}}) {
    SCOPED_TRACE(c.command);
    const run_result r = run_shell(dir, "ulimit -f 4; exec " + c.command + " > /dev/null", "");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.path("big.csv")), "old");
    for (const auto& entry : fs::directory_iterator(dir.path(""))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name[0] != '.' || name == ".stdin" || name == ".stdout" || name == ".stderr")
          << name;
      EXPECT_EQ(name.rfind("big_", 0), std::string::npos) << name;
    }
  }
}

// Under a small limit of open files (ulimit -n 8: the standard streams, an
// input and four more) a run of many files still writes them all: its set
// keeps fewer temporaries open at once. (Not under the sanitizers, whose
// own files then fail them: their type checks report at random.)
TEST(OpenFileLimit, AFewOpenFilesAreEnough) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more open files than this limit";
#endif
  temp_dir dir;
  dir.write("many.out", many_frequencies(9, 1));
  struct limit_case {
    std::string command;
    size_t files;  ///< what it writes
  };
  for (const limit_case& c :
       {limit_case{std::string("'") + PARABEFF_REPORT_BINARY +
                       "' --dish=20 --feed=1.5 --nec=many.out --csv=out/n.csv --json=out/n.json "
                       "--eps=out/n.eps --svg=out/n.svg",
                   2 + 2 * 9},
        limit_case{std::string("'") + PARABEFF_NEC_BINARY + "' --output=out/p many.out", 2 * 9}}) {
    SCOPED_TRACE(c.command);
    fs::remove_all(dir.path("out"));
    fs::create_directory(dir.path("out"));
    // (No redirection in the script: the shell's own would want a file
    // above the limit.)
    const run_result r = run_shell(dir, "ulimit -n 8 && exec " + c.command, "");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t written = 0;
    for (const auto& entry : fs::directory_iterator(dir.path("out"))) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(name[0], '.') << name;
      ++written;
    }
    EXPECT_EQ(written, c.files);
  }
}

// Under any limit of its memory a run either answers or says that memory
// ran out, with status 1, and leaves the old files as they were and no
// temporary: memory used up on a helper thread too (the reading ahead of
// a report of several frequencies, parabeff-nec's jobs) ends the run so,
// not with an abort. From 24 MB on (about twice what these runs take) it
// answers: its helpers and their heaps leave it room. (Not under the
// sanitizers, whose shadow memory no such limit leaves room for.)
TEST(MemoryLimit, AnyLimitEndsWithTheAnswerOrTheMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than these limits";
#endif
  temp_dir dir;
  dir.write("many.out", many_frequencies(9, 1));
  const std::string report = std::string("'") + PARABEFF_REPORT_BINARY +
                             "' --dish=20 --feed=1.5 --nec=many.out --csv=n.csv --eps=n.eps --svg=n.svg";
  const std::string convert = std::string("'") + PARABEFF_NEC_BINARY + "' --output=p many.out";
  std::vector<int> limits;
  for (int mb = 4; mb <= 64; mb += 2) limits.push_back(mb);
  for (int mb : {96, 128, 256, 1024}) limits.push_back(mb);
  int answered = 0, ran_out = 0;
  for (const int mb : limits) {
    for (const std::string& command : {report, convert}) {
      dir.write("n.csv", "old");
      SCOPED_TRACE(std::to_string(mb) + " MB: " + command);
      const run_result r = run_shell(
          dir, "ulimit -v " + std::to_string(mb * 1024) + "; exec " + command + " > /dev/null", "");
      // Too little to load the program at all: the loader's own refusal.
      if (r.status == 127 && r.err.find("error while loading shared libraries") != std::string::npos) {
        continue;
      }
      ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
      if (mb >= 24) {
        EXPECT_EQ(r.status, 0) << r.err;
      }
      if (r.status == 1) {
        ++ran_out;
        EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
        EXPECT_EQ(read_file(dir.path("n.csv")), "old");
      } else {
        ++answered;
      }
      for (const auto& entry : fs::directory_iterator(dir.path(""))) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name[0] != '.' || name == ".stdin" || name == ".stdout" || name == ".stderr")
            << name;
      }
    }
  }
  // The limits reach both ends: runs that ran out, and runs that answered.
  EXPECT_GT(ran_out, 0);
  EXPECT_GT(answered, 0);
}

}  // namespace

namespace {

// Each program claims its main thread's stack as it starts. Where a stack
// is extended only down to the stack pointer (Linux before 4.20 on x86,
// valgrind, which runs a program so), a claim below the pointer faulted at
// once, whatever the run: here every program runs under valgrind (its tool
// that checks nothing) and does its work.
TEST(StackClaim, EveryProgramRunsWhereTheStackGrowsOnlyToItsPointer) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "valgrind does not run what the sanitizers built";
#endif
  REQUIRE_TOOL(have_command("valgrind"), "valgrind");
  temp_dir dir;
  dir.write("many.out", many_frequencies(2, 1));
  const std::string under = "exec valgrind --tool=none -q ";
  struct program_run {
    std::string command;
    std::string says;  ///< in its standard output
  };
  for (const program_run& c :
       {program_run{std::string("'") + PARABEFF_BINARY + "' --version", ""},
        program_run{std::string("'") + PARABEFF_NEC_BINARY + "' --output=p many.out", "wrote"},
        program_run{std::string("'") + PARABEFF_REPORT_BINARY +
                        "' --dish=20 --feed=1.5 --nec=many.out",
                    "The best dish at each frequency"}}) {
    SCOPED_TRACE(c.command);
    const run_result r = run_shell(dir, under + c.command, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
