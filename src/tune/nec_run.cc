/*
 * Runs a program on a deck's text as a child process and gives back the text the child wrote. A
 * run makes a temporary folder, writes the deck there, starts the child in it, polls until the
 * child ends, a stop is asked for or the time is up, and then reads the child's files; the scratch
 * object removes the folder on whichever path the function returns. The batch form does this on
 * several threads that take the next deck's index from one counter under a mutex.
 */
#include "tune/nec_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "base/own_threads.h"
#include "base/stop_signal.h"

namespace {

// The length is tested after each block of 65536 bytes, so the text can pass `most` by up to one
// block before reading stops. A file that does not open gives the same empty string as an empty
// one.
std::string read_whole(const std::string& path, size_t most) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string text;
  char buffer[65536];
  // The last, short read sets the stream's fail state although it brought bytes; the test of
  // gcount keeps that tail.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > most) break;
  }
  return text;
}

/// The folder and its files taken away.
struct scratch {
  std::string path;
  ~scratch() {
    if (path.empty()) return;
    // Names made without allocating: this may run as memory running out
    // unwinds the run.
    for (const char* name : {"deck.nec", "deck.out", "stderr.txt"}) {
      char file[PATH_MAX];
      // A path too long for the buffer is passed over, since a cut one would name some other file.
      if (std::snprintf(file, sizeof file, "%s/%s", path.c_str(), name) < static_cast<int>(sizeof file)) {
        std::remove(file);
      }
    }
    // rmdir takes only an empty folder, hence the files go first.
    rmdir(path.c_str());
  }
};

// The bad_input code matters to callers: the tuning search takes it as this candidate's failure
// and goes on, while other codes from a run end the search.
failure refused(const std::string& what) { return make_failure(failure_code::bad_input, what, "nec2c"); }

}  // namespace

result<std::string> run_nec2c(const std::string& program, const std::string& deck, double seconds) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/parabeff-tune-XXXXXX";
  // mkdtemp writes the folder's real name over the X's, so it needs a writable copy with its own
  // terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    return make_failure(failure_code::no_resources,
                        std::string("a temporary folder could not be made: ") + std::strerror(errno));
  }
  scratch folder{name.data()};
  {
    std::ofstream out(folder.path + "/deck.nec", std::ios::binary);
    out << deck;
    // The explicit flush brings out a write error, such as a full disk, before the child reads a
    // cut deck.
    if (!out.flush()) {
      return make_failure(failure_code::cannot_write, "the deck could not be written", folder.path);
    }
  }
  // The child by posix_spawn (no copy of this process's memory): its own
  // folder, its own process group (killed whole at the time limit),
  // nothing on its standard input, its errors kept.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // File actions run in the order they are added: with the change of folder first, the relative
  // stderr.txt below lands in the scratch folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.path.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Group 0 makes the child the leader of a new group whose number is its own pid; the kill of
  // -child below relies on that.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  // Without this the child would inherit the signals blocked in the calling thread.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  std::string program_word = program, in_word = "-i", deck_word = "deck.nec", out_flag = "-o", out_word = "deck.out";
  char* const args[] = {&program_word[0], &in_word[0], &deck_word[0], &out_flag[0], &out_word[0], nullptr};
  pid_t child = 0;
  // posix_spawnp returns the error number itself and leaves errno alone, so the tests below read
  // `spawned`.
  const int spawned = posix_spawnp(&child, program.c_str(), &actions, &attributes, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned == ENOENT || spawned == EACCES || spawned == ENOEXEC) {
    return refused("the program '" + program + "' could not be run (is nec2c installed?)");
  }
  if (spawned != 0) {
    return make_failure(failure_code::no_resources, std::string("the run could not start: ") + std::strerror(spawned));
  }
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  // Looked at often at first (most runs are short), then every 2 ms.
  int pause_us = 50;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      return make_failure(failure_code::no_resources, std::string("waitpid failed: ") + std::strerror(errno));
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stop_requested() || elapsed > seconds) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      // A killed child still has to be waited for, or it would stay as a zombie; a wait broken by
      // a signal is taken up again.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      if (stop_requested()) return stop_failure();
      char words[80];
      std::snprintf(words, sizeof words, "nec2c ran past its time limit of %g s and was stopped", seconds);
      return refused(words);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
    pause_us = std::min(2000, pause_us * 3 / 2);
  }
  const std::string said = read_whole(folder.path + "/stderr.txt", 1 << 16);
  // The last line that is not blank stands for the engine's reason in the failures below.
  std::string last;
  {
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
      if (line.find_first_not_of(" \t") != std::string::npos) last = line;
    }
  }
  if (WIFSIGNALED(status)) {
    return refused("nec2c ended by signal " + std::to_string(WTERMSIG(status)) +
                   (last.empty() ? "" : ": " + last));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    return refused("the program '" + program + "' could not be run (is nec2c installed?)");
  }
  std::string output = read_whole(folder.path + "/deck.out", size_t(512) << 20);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return refused("nec2c refused the deck (status " + std::to_string(WEXITSTATUS(status)) + ")" +
                   (last.empty() ? "" : ": " + last));
  }
  if (output.empty()) return refused("nec2c wrote no output" + (last.empty() ? "" : ": " + last));
  return output;
}

std::vector<result<std::string>> run_nec2c_batch(const std::string& program,
                                                 const std::vector<std::string>& decks, double seconds,
                                                 int jobs) {
  // Threads that each wait for their own child: the children run at once.
  std::vector<result<std::string>> out(decks.size(), result<std::string>(std::string()));
  // The result slots exist before the threads start and are not resized, so threads write
  // different elements without the lock; the lock covers only this counter.
  size_t next = 0;
  std::mutex taken;
  const auto work = [&]() {
    for (;;) {
      size_t i;
      {
        std::lock_guard<std::mutex> lock(taken);
        if (next >= decks.size()) return;
        i = next++;
      }
      try {
        out[i] = run_nec2c(program, decks[i], seconds);
      } catch (const std::exception& e) {
        // Memory used up (an output too large for what is left) is this
        // deck's failure, not the end of the process on this thread.
        out[i] = exception_failure(e);
      }
    }
  };
  // At least one worker even for no decks: it finds nothing to take and returns.
  const int count = std::max(1, std::min<int>(jobs, static_cast<int>(decks.size())));
  own_threads workers;
  int started = 0;
  while (started < count && workers.start(work)) ++started;
  // Short of threads, the caller takes decks too.
  if (started < count) work();
  // The workers hold references to this function's locals, so they must end before it returns.
  workers.join();
  return out;
}
