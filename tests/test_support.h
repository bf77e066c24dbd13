// Helpers shared by the tests: console capture, fixture files, whole runs.
#ifndef PARABEFF_TESTS_TEST_SUPPORT_H_
#define PARABEFF_TESTS_TEST_SUPPORT_H_

#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/failure.h"

/// For its lifetime: standard input reads `input`, standard output and
/// standard error are collected, and the console format starts afresh
/// (general notation, precision 6). Everything is put back afterwards.
class console_capture {
 public:
  explicit console_capture(const std::string& input = "");
  ~console_capture();
  console_capture(const console_capture&) = delete;
  console_capture& operator=(const console_capture&) = delete;

  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  /// What standard input has not yet given out.
  std::string unread();

 private:
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
  std::streambuf* old_in_;
  std::streambuf* old_out_;
  std::streambuf* old_err_;
};

/// A fresh directory for one test, removed with it.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  /// Path of `name` inside the directory.
  std::string path(const std::string& name) const;
  /// Writes `text` to `name` and returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::string dir_;
};

/// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::string& path);
/// The lines of `text`, without their line ends.
std::vector<std::string> split_lines(const std::string& text);
/// The first line of `text` that starts with `start`, or "".
std::string line_starting(const std::string& text, const std::string& start);
/// True when `path` exists.
bool file_exists(const std::string& path);
/// The names in `folder`, sorted, but for the files that keep a run's own
/// .stdin, .stdout and .stderr.
std::vector<std::string> names_in(const std::string& folder);

/// What a run of the built program gave.
struct run_result {
  int status;  ///< exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

/// Runs the built parabeff in `dir` with `args` and `input` on standard
/// input (at most `seconds` seconds).
run_result run_program(const temp_dir& dir, const std::vector<std::string>& args,
                       const std::string& input, int seconds = 60);

/// Runs the shell `script` in `dir` with $PARABEFF naming the built program
/// and `input` on standard input; standard output and error are collected
/// unless the script sends them elsewhere.
run_result run_shell(const temp_dir& dir, const std::string& script,
                     const std::string& input, int seconds = 60);

/// True when Ghostscript is on the PATH.
bool have_ghostscript();
/// Renders an EPS file with Ghostscript; returns "" when it rendered without
/// a PostScript error, else what Ghostscript said.
std::string render_errors(const std::string& eps_path);

/// What Ghostscript drew outside the %%BoundingBox of an EPS file, as its
/// bbox device measures the marks: "" when everything is inside, else both
/// boxes (or what went wrong).
std::string outside_bounding_box(const std::string& eps_path);

/// Everything that Ghostscript prints while it runs an EPS file, on no
/// device: "" for a page that is only drawn.
std::string ghostscript_output(const std::string& eps_path);

/// True when the command `name` is on the PATH.
bool have_command(const char* name);

/// Skips the test, visibly, when a tool it needs (`available` false, `what`
/// naming it) is missing outside CI; fails it under CI, where every tool is
/// installed.
#define REQUIRE_TOOL(available, what)                              \
  do {                                                             \
    if (!(available)) {                                            \
      if (std::getenv("CI")) FAIL() << what << " is missing in CI"; \
      GTEST_SKIP() << what << " is not installed: skipped";        \
    }                                                              \
  } while (0)

/// REQUIRE_TOOL for Ghostscript.
#define REQUIRE_GHOSTSCRIPT() REQUIRE_TOOL(have_ghostscript(), "Ghostscript (gs)")

/// Number of lines of `text` that are exactly `line`.
int count_lines(const std::string& text, const std::string& line);
/// Number of lines of `text` that end with `suffix`.
int count_lines_ending(const std::string& text, const std::string& suffix);

/// Sends standard output nowhere, for the child of a death test, whose
/// standard error the test reads.
void quiet_stdout();

/// Marks the test failed, naming the failure, when `done` is not ok.
void must(const status& done);

/// Ends the process as parabeff ends a run when `done` is not ok: the
/// message of end_run and its status. For death tests.
void end_on(const status& done);

#endif  // PARABEFF_TESTS_TEST_SUPPORT_H_
