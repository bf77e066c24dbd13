// The system calls through which a set of files is written: the real
// system's, or a test's that fails, delays or interrupts any of them.
#ifndef PARABEFF_OUTPUT_FILE_SYSTEM_H_
#define PARABEFF_OUTPUT_FILE_SYSTEM_H_

#include <sys/stat.h>
#include <sys/types.h>

/// The calls a file set makes, each as the system's call of its name
/// (returning what it returns, errno set on a failure). The default of
/// each is the system's own; a test overrides the ones it steers.
class file_system {
 public:
  virtual ~file_system() = default;
  virtual int open(const char* path, int flags, mode_t mode = 0);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int close(int fd);
  /// fsync of a file, or of a folder opened for reading.
  virtual int fsync(int fd);
  /// Starts the writing out of a file (sync_file_range's SYNC_FILE_RANGE_WRITE;
  /// nothing where the system has none).
  virtual void start_write_out(int fd);
  virtual int rename(const char* from, const char* to);
  /// renameat2 in the current folder with `flags` (RENAME_EXCHANGE,
  /// RENAME_NOREPLACE); EINVAL where the system has none.
  virtual int rename_with(const char* from, const char* to, unsigned flags);
  virtual int link(const char* from, const char* to);
  virtual int unlink(const char* path);
  virtual int stat(const char* path, struct stat* status);
  virtual int fchmod(int fd, mode_t mode);
  virtual int chmod(const char* path, mode_t mode);
  virtual int flock(int fd, int operation);
  virtual char* mkdtemp(char* pattern);
  virtual int rmdir(const char* path);
};

/// The system's own calls.
file_system& system_file_system();

#endif  // PARABEFF_OUTPUT_FILE_SYSTEM_H_
