// Loaded with LD_PRELOAD into a program under test: makes one system call
// fail for the files whose path holds a given text, as a full disk or a
// failing device would. PARABEFF_FAIL_CALL names the call (fsync, close,
// rename, which covers renameat2 too, or write, which then writes nothing
// and says so by returning 0), PARABEFF_FAIL_MATCH the text.
// PARABEFF_NO_EXCHANGE makes every exchange of two names fail with EINVAL,
// as on a file system that cannot exchange them.
//
// It can also watch and steer a file set's moves, for tests that need no
// timing: PARABEFF_LOG names a file to which each move ("move TO"), each
// sync of a folder ("folder-sync PATH") and each lock of a folder
// ("lock-wait PATH" before, "lock-got PATH" after) is appended as a line;
// PARABEFF_SIGNAL_IN_MOVE=N raises the signal N inside the first move,
// before it is made; PARABEFF_PAUSE_AFTER_MOVE=DIR, after the first move,
// creates DIR/paused and waits (at most a minute) until DIR/go exists.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool fails(const char* call, const char* path) {
  const char* which = getenv("PARABEFF_FAIL_CALL");
  const char* match = getenv("PARABEFF_FAIL_MATCH");
  return which && match && path && strcmp(which, call) == 0 && strstr(path, match);
}

bool fails_fd(const char* call, int fd) {
  if (!getenv("PARABEFF_FAIL_CALL")) return false;
  char link[64], path[PATH_MAX + 1];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, PATH_MAX);
  if (n <= 0) return false;
  path[n] = '\0';
  return fails(call, path);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

/// The path that `fd` is open on, or "".
void path_of(int fd, char* path) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, PATH_MAX);
  path[n > 0 ? n : 0] = '\0';
}

/// Appends `what` and `path` as a line to the log, when there is one.
void log_line(const char* what, const char* path) {
  const char* log = getenv("PARABEFF_LOG");
  if (!log) return;
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[PATH_MAX + 64];
  const int n = snprintf(line, sizeof line, "%s %s\n", what, path ? path : "");
  next<ssize_t (*)(int, const void*, size_t)>("write")(fd, line, static_cast<size_t>(n));
  next<int (*)(int)>("close")(fd);
}

int moves = 0;

/// What comes before and after each move: the log, the signal, the pause.
void before_move(const char* to) {
  log_line("move", to);
  const char* signal_number = getenv("PARABEFF_SIGNAL_IN_MOVE");
  if (signal_number && moves == 0) kill(getpid(), atoi(signal_number));
}
void after_move() {
  const char* dir = getenv("PARABEFF_PAUSE_AFTER_MOVE");
  if (!dir || moves++ != 0) return;
  char name[PATH_MAX];
  snprintf(name, sizeof name, "%s/paused", dir);
  const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) next<int (*)(int)>("close")(fd);
  snprintf(name, sizeof name, "%s/go", dir);
  const timespec tick = {0, 1000000};
  for (int i = 0; i < 60000 && access(name, F_OK) != 0; ++i) nanosleep(&tick, nullptr);
}

}  // namespace

extern "C" int flock(int fd, int operation) {
  char path[PATH_MAX + 1];
  path_of(fd, path);
  if (operation & LOCK_EX) log_line("lock-wait", path);
  const int result = next<int (*)(int, int)>("flock")(fd, operation);
  if (result == 0 && (operation & LOCK_EX)) log_line("lock-got", path);
  return result;
}

extern "C" int fsync(int fd) {
  if (fails_fd("fsync", fd)) {
    errno = EIO;
    return -1;
  }
  struct stat st;
  if (getenv("PARABEFF_LOG") && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    char path[PATH_MAX + 1];
    path_of(fd, path);
    log_line("folder-sync", path);
  }
  return next<int (*)(int)>("fsync")(fd);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (size > 0 && fails_fd("write", fd)) return 0;
  return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}

extern "C" int close(int fd) {
  const bool fail = fails_fd("close", fd);
  const int result = next<int (*)(int)>("close")(fd);
  if (fail) {
    errno = EIO;
    return -1;
  }
  return result;
}

extern "C" int rename(const char* from, const char* to) {
  if (fails("rename", to)) {
    errno = EIO;
    return -1;
  }
  before_move(to);
  const int result = next<int (*)(const char*, const char*)>("rename")(from, to);
  after_move();
  return result;
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif
  if ((flags & RENAME_EXCHANGE) && getenv("PARABEFF_NO_EXCHANGE")) {
    errno = EINVAL;
    return -1;
  }
  if (fails("rename", to)) {
    errno = EIO;
    return -1;
  }
  before_move(to);
  const int result = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
      from_dir, from, to_dir, to, flags);
  after_move();
  return result;
}
