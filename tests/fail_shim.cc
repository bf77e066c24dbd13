// Loaded with LD_PRELOAD into a program under test: makes one system call
// fail for the files whose path holds a given text, as a full disk or a
// failing device would. PARABEFF_FAIL_CALL names the call (fsync, close,
// rename, which covers renameat2 too, or write, which then writes nothing
// and says so by returning 0), PARABEFF_FAIL_MATCH the text.
// PARABEFF_NO_EXCHANGE makes every exchange of two names fail with EINVAL,
// as on a file system that cannot exchange them.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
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

}  // namespace

extern "C" int fsync(int fd) {
  if (fails_fd("fsync", fd)) {
    errno = EIO;
    return -1;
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
  return next<int (*)(const char*, const char*)>("rename")(from, to);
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
  return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
      from_dir, from, to_dir, to, flags);
}
