#include "run/page_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "output/whole_file.h"

namespace {

/// The pending temporary file, for the signal handler and the exit handler:
/// a fixed buffer, since a handler may not allocate. Empty when none.
char pending_path[4096];

void remove_pending() {
  if (pending_path[0] != '\0') {
    ::unlink(pending_path);
    pending_path[0] = '\0';
  }
}

extern "C" void remove_pending_and_raise(int signal_number) {
  remove_pending();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

extern "C" void remove_pending_at_exit() { remove_pending(); }

}  // namespace

// A signal that the parent had ignored (a shell's background job ignores
// SIGINT) stays ignored.
void install_page_cleanup() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    if (std::signal(signal_number, remove_pending_and_raise) == SIG_IGN) {
      std::signal(signal_number, SIG_IGN);
    }
  }
  std::atexit(remove_pending_at_exit);
}

page_output::~page_output() {
  if (pending_) remove_pending();
}

bool page_output::open(const std::string& name) {
  if (name.empty()) return false;  // no file has an empty name
  target_ = followed_name(name);
  struct stat existing;
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a FIFO: drawn into as it is (a folder cannot be opened).
    draw_name_ = name;
    pending_ = false;
    return !S_ISDIR(existing.st_mode);
  }
  if (exists) {
    // The page may replace only a file that could be written in place.
    const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return false;
    ::close(probe);
  }
  const std::filesystem::path target(target_);
  std::string temp =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"))
          .string();
  if (temp.size() >= sizeof pending_path) return false;
  // No signal comes between the file's making and its name's recording,
  // where the cleanup would not know of it.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  ::sigprocmask(SIG_BLOCK, &ending, &before);
  const int fd = ::mkstemp(&temp[0]);
  if (fd >= 0) std::memcpy(pending_path, temp.c_str(), temp.size() + 1);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0) return false;
  // The old page's mode, or a new file's.
  const bool moded = ::fchmod(fd, exists ? existing.st_mode & 07777 : new_file_mode()) == 0;
  if (::close(fd) != 0 || !moded) {
    remove_pending();
    return false;
  }
  draw_name_ = temp;
  pending_ = true;
  replaces_ = exists;
  return true;
}

// An old page is swapped with the new one in one step, and the temporary
// name, which then holds the old page, is removed: a plain rename over an
// existing file makes ext4 (with its default auto_da_alloc) start writing
// the new file out at once, which costs more than the rest of the request.
// At every moment the output name holds a complete page, old or new. Where
// the swap is not known (another kernel or file system), or the old page is
// gone meanwhile, the page is renamed.
bool page_output::commit() {
  if (!pending_) return true;
  pending_ = false;
#ifdef RENAME_EXCHANGE
  if (replaces_ && ::renameat2(AT_FDCWD, draw_name_.c_str(), AT_FDCWD, target_.c_str(),
                               RENAME_EXCHANGE) == 0) {
    remove_pending();
    return true;
  }
#endif
  if (::rename(draw_name_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    remove_pending();
    errno = error;
    return false;
  }
  pending_path[0] = '\0';
  return true;
}
