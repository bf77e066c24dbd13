/*
 * Passes file operations straight to the operating system, with no retries and no state of its
 * own, so results and errno reach the caller untouched. The leading `::` picks the global
 * function; without it a method would call itself.
 */
#include "output/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

int file_system::open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

// May write fewer than `size` bytes, so the caller has to go on with the rest.
ssize_t file_system::write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}

int file_system::close(int fd) { return ::close(fd); }

int file_system::fsync(int fd) { return ::fsync(fd); }

// Offset 0 with length 0 covers the whole file. The result is dropped: this only starts the
// writing, and durability still needs fsync.
void file_system::start_write_out(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

int file_system::rename(const char* from, const char* to) { return ::rename(from, to); }

int file_system::rename_with(const char* from, const char* to, unsigned flags) {
#ifdef RENAME_EXCHANGE
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
#else
  (void)from;
  (void)to;
  (void)flags;
  errno = EINVAL;
  return -1;
#endif
}

int file_system::link(const char* from, const char* to) { return ::link(from, to); }

int file_system::unlink(const char* path) { return ::unlink(path); }

int file_system::stat(const char* path, struct stat* status) { return ::stat(path, status); }

int file_system::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int file_system::chmod(const char* path, mode_t mode) { return ::chmod(path, mode); }

int file_system::flock(int fd, int operation) { return ::flock(fd, operation); }

// Overwrites the trailing XXXXXX of `pattern` in place, so it must be a writable array.
char* file_system::mkdtemp(char* pattern) { return ::mkdtemp(pattern); }

int file_system::rmdir(const char* path) { return ::rmdir(path); }

file_system& system_file_system() {
  static file_system system;
  return system;
}
