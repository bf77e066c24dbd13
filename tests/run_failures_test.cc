// Whole runs under hostile but ordinary conditions: a full disk, an
// interrupt, two runs writing one page, standard output that cannot be
// written, a FIFO as a pattern file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const char* const PATTERN =
    "0 0 0\n10 0.4 -2\n20 1.6 -8\n30 3.5 -18\n45 7.5 -40\n60 13 -70\n"
    "90 22 -120\n120 28 -150\n180 30 -170\n";
const char* const ONE_E_REQUEST = "P\n20\n1\nE\nTitle\nY\n-0.1\nQ\n";
const char* const OLD_PAGE = "%!PS old page\n";

class HostileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("e.txt", PATTERN);
    dir.write("h.txt", PATTERN);
  }
  /// Names in the folder that the test did not put there, but the answers
  /// and output files of the runs: a temporary page left behind shows here.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path(""))) {
      const std::string name = entry.path().filename().string();
      if (name != "e.txt" && name != "h.txt" && name != ".stdin" && name != ".stdout" &&
          name != ".stderr" && name.find(".eps") == std::string::npos) {
        names.push_back(name);
      }
      if (name.size() > 1 && name[0] == '.' && name.find(".eps.") != std::string::npos) {
        names.push_back(name);
      }
    }
    return names;
  }
  static bool is_whole_page(const std::string& text) {
    const std::string trailer = "\nrestore\nshowpage\n%%EOF\n";
    return text.size() > 100 &&
           text.compare(text.size() - trailer.size(), trailer.size(), trailer) == 0 &&
           text.find("%!PS-Adobe-3.0 EPSF-3.0") == 0 &&
           text.find("%!PS-Adobe", 1) == std::string::npos;
  }
  temp_dir dir;
};

TEST_F(HostileRun, APageThatCannotBeWrittenIsAFailure) {
  struct full_case {
    const char* script;
    const char* page;
    const char* reason;
  };
  const full_case cases[] = {
      {"exec \"$PARABEFF\" e.txt h.txt /dev/full", "/dev/full", "No space left on device"},
      {"ulimit -f 2; exec \"$PARABEFF\" e.txt h.txt big.eps", "big.eps", "File too large"},
  };
  for (const full_case& c : cases) {
    SCOPED_TRACE(c.script);
    const run_result r = run_shell(dir, c.script, ONE_E_REQUEST);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string("\nparabeff: the page \"") + c.page +
                         "\" could not be written: " + c.reason),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Use Ghostscript"), std::string::npos);
  }
  EXPECT_FALSE(file_exists(dir.path("big.eps")));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(HostileRun, AnOldPageStaysUntilTheNewOneIsComplete) {
  dir.write("old.eps", OLD_PAGE);
  // The answers end at the shift: the run fails after the page was begun.
  const run_result failed = run_program(dir, {"e.txt", "h.txt", "old.eps"}, "P\n20\n1\nE\nTitle\nY\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(read_file(dir.path("old.eps")), OLD_PAGE);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  const run_result done = run_program(dir, {"e.txt", "h.txt", "old.eps"}, ONE_E_REQUEST);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(is_whole_page(read_file(dir.path("old.eps"))));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Killed at any moment of its first milliseconds, with an SVG copy of each
// page: no temporary of either page is left.
TEST_F(HostileRun, AKillAtAnyMomentLeavesNoTemporary) {
  const std::string answers_file =
      dir.write("answers.txt", "P\n20\n1\nE\nt\nY\n0\nP\nt\nN\n120\n2\nQ\n");
  auto temporaries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path(""))) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.' && name != ".stdin" && name != ".stdout" && name != ".stderr") {
        names.push_back(name);
      }
    }
    return names;
  };
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(dir.path("").c_str()) != 0) _exit(126);
      const int answers = open(answers_file.c_str(), O_RDONLY);
      dup2(answers, 0);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(PARABEFF_BINARY, "parabeff", "--svg", "e.txt", "h.txt", "p.eps", (char*)nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
    kill(child, round % 2 ? SIGTERM : SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(temporaries(), std::vector<std::string>{}) << "killed after " << 300 * round << " us";
  }
}

TEST_F(HostileRun, AnInterruptLeavesTheOldPageAndNoTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    dir.write("old.eps", OLD_PAGE);
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    const std::string e = dir.path("e.txt"), h = dir.path("h.txt"), old = dir.path("old.eps");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(answers[0], 0);
      close(answers[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(PARABEFF_BINARY, "parabeff", e.c_str(), h.c_str(), old.c_str(), (char*)nullptr);
      _exit(127);
    }
    close(answers[0]);
    const std::string upto_title = "P\n20\n1\nE\n";
    ASSERT_EQ(write(answers[1], upto_title.data(), upto_title.size()),
              static_cast<ssize_t>(upto_title.size()));
    // The run waits at the title question once its temporary page exists.
    bool begun = false;
    for (int i = 0; i < 500 && !begun; ++i) {
      for (const auto& entry : fs::directory_iterator(dir.path(""))) {
        begun = begun || entry.path().filename().string().rfind(".old.eps.", 0) == 0;
      }
      if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(begun);
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    close(answers[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(read_file(old), OLD_PAGE);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

TEST_F(HostileRun, TwoRunsWritingOnePageLeaveOneWholePage) {
  for (int round = 0; round < 5; ++round) {
    temp_dir other;
    other.write("e.txt", PATTERN);
    other.write("h.txt", PATTERN);
    const std::string shared = dir.path("shared.eps");
    run_result first, second;
    std::thread a([&] { first = run_program(dir, {"e.txt", "h.txt", shared}, ONE_E_REQUEST); });
    std::thread b([&] { second = run_program(other, {"e.txt", "h.txt", shared}, ONE_E_REQUEST); });
    a.join();
    b.join();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(is_whole_page(read_file(shared)));
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(HostileRun, ALinkIsFollowedAndStaysALink) {
  dir.write("real.eps", OLD_PAGE);
  fs::create_symlink("real.eps", dir.path("link.eps"));
  const run_result r = run_program(dir, {"e.txt", "h.txt", "link.eps"}, ONE_E_REQUEST);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.path("link.eps")));
  EXPECT_TRUE(is_whole_page(read_file(dir.path("real.eps"))));
}

// A page that replaces an old one keeps the old one's permissions; a new
// page gets those that the umask leaves of read and write for all.
TEST_F(HostileRun, APageKeepsTheModeOfTheOldPage) {
  dir.write("old.eps", OLD_PAGE);
  chmod(dir.path("old.eps").c_str(), 0640);
  const run_result replaced = run_program(dir, {"e.txt", "h.txt", "old.eps"}, ONE_E_REQUEST);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  struct stat page;
  ASSERT_EQ(stat(dir.path("old.eps").c_str(), &page), 0);
  EXPECT_TRUE(is_whole_page(read_file(dir.path("old.eps"))));
  EXPECT_EQ(page.st_mode & 07777, 0640u);

  const run_result fresh =
      run_shell(dir, "umask 027; exec \"$PARABEFF\" e.txt h.txt new.eps", ONE_E_REQUEST);
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  ASSERT_EQ(stat(dir.path("new.eps").c_str(), &page), 0);
  EXPECT_EQ(page.st_mode & 07777, 0640u);
}

TEST_F(HostileRun, AReadOnlyPageOrAMissingFolderCannotBeOpened) {
  const run_result missing =
      run_program(dir, {"e.txt", "h.txt", "no/such/page.eps"}, ONE_E_REQUEST);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("Cannot open output file. \n"), std::string::npos);
  dir.write("ro.eps", OLD_PAGE);
  chmod(dir.path("ro.eps").c_str(), 0444);
  run_result read_only;
  if (geteuid() != 0) {
    read_only = run_program(dir, {"e.txt", "h.txt", "ro.eps"}, ONE_E_REQUEST);
  } else {
    // Root may write a read-only file: the run is made as a user who may
    // not, with a copy of the program where that user can reach it.
    if (!have_command("setpriv")) GTEST_SKIP() << "no setpriv to run as another user";
    chmod(dir.path("").c_str(), 0777);
    fs::copy_file(PARABEFF_BINARY, dir.path("parabeff-copy"));
    read_only = run_shell(dir,
                          "exec setpriv --reuid=65534 --regid=65534 --clear-groups "
                          "./parabeff-copy e.txt h.txt ro.eps",
                          ONE_E_REQUEST);
  }
  EXPECT_EQ(read_only.status, 1);
  EXPECT_NE(read_only.out.find("Cannot open output file. \n"), std::string::npos);
  EXPECT_EQ(read_file(dir.path("ro.eps")), OLD_PAGE);
}

TEST_F(HostileRun, StandardOutputThatCannotBeWrittenIsAFailure) {
  const run_result full = run_shell(dir, "exec \"$PARABEFF\" e.txt h.txt p.eps > /dev/full", ONE_E_REQUEST);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("parabeff: standard output could not be written"),
            std::string::npos)
      << full.err;
  const run_result closed = run_shell(dir, "exec \"$PARABEFF\" e.txt h.txt p.eps >&-", ONE_E_REQUEST);
  EXPECT_EQ(closed.status, 1);
  EXPECT_NE(closed.err.find("parabeff: standard output could not be written"), std::string::npos)
      << closed.err;
  // A reader that stops early ends the run quietly, as a shell expects.
  const run_result piped =
      run_shell(dir, "\"$PARABEFF\" e.txt h.txt p.eps | head -c 10 > /dev/null; echo done", ONE_E_REQUEST);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err.find("standard output"), std::string::npos) << piped.err;
}

TEST_F(HostileRun, AFifoServesAsAPatternFile) {
  // A FIFO gives its lines to its first opening only: a second opening
  // would wait for a writer that never comes (the timeout would end it).
  const run_result r = run_shell(
      dir, "mkfifo e.fifo && (cat e.txt > e.fifo &) && exec \"$PARABEFF\" e.fifo h.txt p.eps",
      ONE_E_REQUEST, 20);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_whole_page(read_file(dir.path("p.eps"))));
  fs::remove(dir.path("e.fifo"));
}

}  // namespace
