#include "output/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "base/stop_signal.h"
#include "output/file_system.h"

std::string followed_name(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path path(name);
  std::error_code error;
  for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
    const fs::path link = fs::read_symlink(path, error);
    if (error) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path.string();
}

std::string file_key(const std::string& name) {
  struct stat status;
  if (::stat(name.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return "";
    return "inode " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  }
  std::error_code error;
  return "path " + std::filesystem::weakly_canonical(
                       std::filesystem::absolute(followed_name(name), error), error)
                       .lexically_normal()
                       .string();
}

bool same_file(const std::string& a, const std::string& b) {
  // file_key's answers compared, without working out a path where one
  // name is a file and the other none (their keys differ in kind).
  struct stat sa, sb;
  const bool a_is = ::stat(a.c_str(), &sa) == 0, b_is = ::stat(b.c_str(), &sb) == 0;
  if (a_is != b_is) return false;
  if (a_is) {
    return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
  }
  const std::string key = file_key(a);
  return !key.empty() && key == file_key(b);
}

mode_t new_file_mode() {
  // The kernel tells the umask in the process's status; where it does not,
  // it is read by setting it and setting it back.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) {
      return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

namespace {

/// The signals that end a run from outside: while a set is written they
/// are held off until its temporaries are gone or all its files are in.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void note_signal(int signal_number) { note_first_signal(signal_number); }

/// The temporaries of a set whose signals end the run at once, for the
/// handler: fixed buffers, since a handler may not allocate. An empty one
/// is free.
constexpr int AT_ONCE_SLOTS = 8;
char at_once_paths[AT_ONCE_SLOTS][4096];

extern "C" void remove_temporaries_and_raise(int signal_number) {
  for (char* path : at_once_paths) {
    if (path[0] != '\0') ::unlink(path);
    path[0] = '\0';
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

/// Records `path` for the handler; false when it has no room for it.
bool record_at_once(const std::string& path) {
  if (path.size() >= sizeof at_once_paths[0]) return false;
  for (char* slot : at_once_paths) {
    if (slot[0] == '\0') {
      std::memcpy(slot, path.c_str(), path.size() + 1);
      return true;
    }
  }
  return false;
}

/// Forgets `path` (the handler no longer removes it).
void forget_at_once(const std::string& path) {
  for (char* slot : at_once_paths) {
    if (slot[0] != '\0' && path == slot) slot[0] = '\0';
  }
}

/// For its lifetime: an ending signal is noted instead of ending the run
/// (it is raised again, as it was set, when the set is done), and, from
/// `hold()` on, held off altogether while the files are moved in.
class ending_signals {
 public:
  ending_signals() {
    noted_signal = 0;
    struct sigaction noting = {};
    noting.sa_handler = note_signal;
    sigemptyset(&noting.sa_mask);
    for (size_t i = 0; i < COUNT; ++i) {
      ::sigaction(ENDING_SIGNALS[i], &noting, &old_[i]);
      // A signal the run ignores stays ignored: put back at once, and not
      // noted if it came in between.
      if (old_[i].sa_handler == SIG_IGN) {
        ::sigaction(ENDING_SIGNALS[i], &old_[i], nullptr);
        int came = ENDING_SIGNALS[i];
        noted_signal.compare_exchange_strong(came, 0);
      }
    }
  }
  ~ending_signals() {
    if (held_) ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
    for (size_t i = 0; i < COUNT; ++i) ::sigaction(ENDING_SIGNALS[i], &old_[i], nullptr);
    if (const int noted = noted_signal.load()) ::raise(noted);
  }
  ending_signals(const ending_signals&) = delete;
  ending_signals& operator=(const ending_signals&) = delete;

  /// True when a signal came: the set is to be given up.
  bool came() const { return noted_signal != 0; }

  /// From now on an ending signal ends the run at once: the temporaries
  /// recorded (record_at_once) are removed and the signal takes its course
  /// (a signal the run ignores stays ignored).
  void end_at_once() {
    struct sigaction ending = {};
    ending.sa_handler = remove_temporaries_and_raise;
    sigemptyset(&ending.sa_mask);
    for (size_t i = 0; i < COUNT; ++i) {
      if (old_[i].sa_handler != SIG_IGN) ::sigaction(ENDING_SIGNALS[i], &ending, nullptr);
    }
    at_once_ = true;
  }
  bool at_once() const { return at_once_; }

  /// Blocks the ending signals for its lifetime (a temporary made and
  /// recorded in one step).
  class blocked {
   public:
    blocked() {
      sigset_t all;
      sigemptyset(&all);
      for (int s : ENDING_SIGNALS) sigaddset(&all, s);
      ::sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~blocked() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    blocked(const blocked&) = delete;
    blocked& operator=(const blocked&) = delete;

   private:
    sigset_t before_;
  };

  /// Holds the signals off from now on (until the end of the set).
  void hold() {
    sigset_t all;
    sigemptyset(&all);
    for (int s : ENDING_SIGNALS) sigaddset(&all, s);
    held_ = ::sigprocmask(SIG_BLOCK, &all, &mask_) == 0;
  }

 private:
  static constexpr size_t COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];
  struct sigaction old_[COUNT];
  sigset_t mask_;
  bool held_ = false;
  bool at_once_ = false;
};

/// For its lifetime: the folders of a set locked (flock), one after the
/// other in the order of their names, so that two runs that write the same
/// names move their sets in one after the other. A folder that cannot be
/// locked (a file system without locks) is not.
class folder_locks {
 public:
  folder_locks(file_system& fs, const std::set<std::string>& folders) : fs_(fs) {
    for (const std::string& folder : folders) {
      const int fd = fs.open(folder.empty() ? "." : folder.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      while (fs.flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      fds_.push_back(fd);
    }
  }
  ~folder_locks() {
    for (int fd : fds_) fs_.close(fd);  // closing releases the lock
  }
  folder_locks(const folder_locks&) = delete;
  folder_locks& operator=(const folder_locks&) = delete;

 private:
  file_system& fs_;
  std::vector<int> fds_;
};

/// One file of the set on its way in.
struct pending_file {
  std::string name;     ///< as given, for messages
  std::string target;   ///< the file it reaches
  std::string temp;     ///< the temporary beside it: the new text, after a
                        ///< move the old one; "" when there is none
  bool direct = false;  ///< not a regular file: written as it is, at the end
  bool by_name = false; ///< its text appended by others, who open `temp` (or the device) by name
  std::string direct_text;
  bool existed = false;
  bool moved = false;
  int fd = -1;          ///< the temporary, while it is open
};

/// Writes all of `size` bytes at `data` to `fd`; returns 0 or the error
/// number.
int write_all(file_system& fs, int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = fs.write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

/// A name for a temporary beside `target` that no file has: "." and the
/// target's name (cut where the whole would be longer than a name may be),
/// "." and six characters.
std::string temporary_name(const std::string& target, unsigned attempt) {
  const std::filesystem::path path(target);
  std::string base = path.filename().string();
  constexpr size_t ADDED = 8;  // the leading "." and ".XXXXXX"
  if (base.size() + ADDED > NAME_MAX) base.resize(NAME_MAX - ADDED);
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The process number asked once: a name that another process has is
  // refused by O_EXCL and the next attempt draws another.
  static const unsigned long process = static_cast<unsigned long>(::getpid());
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long seed = static_cast<unsigned long>(now.tv_nsec) ^ (process << 16) ^
                       (attempt * 2654435761u);
  std::string suffix(".XXXXXX");
  for (size_t i = 1; i < suffix.size(); ++i) {
    suffix[i] = digits[seed % 36];
    seed /= 36;
    seed ^= seed << 7;
  }
  return (path.parent_path() / ("." + base + suffix)).string();
}

/// Creates the temporary of `file`, open in `file.fd`. A new file's
/// temporary gets the mode that creating a file gives (the umask applied by
/// the system); one that replaces a file gets that file's mode. Returns 0
/// or the error number.
int create_temporary(file_system& fs, pending_file& file, const struct stat* old) {
  for (unsigned attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    file.temp = temporary_name(file.target, attempt);
    file.fd = fs.open(file.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd < 0 && errno != EEXIST) {
      const int error = errno;
      file.temp.clear();
      return error;
    }
  }
  if (file.fd < 0) {
    file.temp.clear();
    return EEXIST;
  }
  if (old != nullptr && fs.fchmod(file.fd, old->st_mode & 07777) != 0) return errno;
  return 0;
}

/// Writes `text` to the device or FIFO `name` as it is. Returns 0 or the
/// error number.
int write_direct(file_system& fs, const std::string& name, const std::string& text) {
  const int fd = fs.open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = write_all(fs, fd, text.data(), text.size());
  if (fs.close(fd) != 0 && error == 0) error = errno;
  return error;
}

/// Moves the temporary of `file` in. An existing file is exchanged with it
/// (where the system cannot exchange, the old file is first linked to a
/// second name), so that `file.temp` then holds the old text. Returns 0 or
/// the error number.
int move_in(file_system& fs, pending_file& file) {
  if (file.existed) {
#ifdef RENAME_EXCHANGE
    if (fs.rename_with(file.temp.c_str(), file.target.c_str(), RENAME_EXCHANGE) == 0) {
      file.moved = true;
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#endif
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::string old = temporary_name(file.target, attempt + 100);
      if (fs.link(file.target.c_str(), old.c_str()) == 0) {
        if (fs.rename(file.temp.c_str(), file.target.c_str()) != 0) {
          const int error = errno;
          fs.unlink(old.c_str());
          return error;
        }
        file.temp = old;
        file.moved = true;
        return 0;
      }
      if (errno != EEXIST) break;
    }
    // Neither an exchange nor a link: the file is replaced without a way back.
  }
  if (fs.rename(file.temp.c_str(), file.target.c_str()) != 0) return errno;
  file.temp.clear();
  file.moved = true;
  return 0;
}

/// Puts a moved file back as it was: its old text in place, or no file.
void move_back(file_system& fs, pending_file& file) {
  if (!file.temp.empty()) {
    if (fs.rename(file.temp.c_str(), file.target.c_str()) == 0) file.temp.clear();
  } else if (!file.existed) {
    fs.unlink(file.target.c_str());
  }
  file.moved = false;
}

/// Syncs `folder` ("" the current one).
void sync_folder(file_system& fs, std::string folder) {
  if (folder.empty()) folder = ".";
  const int fd = fs.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fs.fsync(fd);
  fs.close(fd);
}

/// Temporaries kept open at once: the files still written to (a CSV, a
/// JSON) stay open, pages made in one piece are closed when others come.
/// 16, or fewer where the process may open few files (ulimit -n): half of
/// what its limit leaves beside the standard streams, the inputs and the
/// folders' locks.
size_t temporaries_open_at_most() {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 16;
  const rlim_t left = limit.rlim_cur > 10 ? (limit.rlim_cur - 10) / 2 : 1;
  return static_cast<size_t>(std::max<rlim_t>(1, std::min<rlim_t>(16, left)));
}

}  // namespace

struct file_set::state {
  state(file_sync s, const std::string& f, file_system& system)
      : sync(s), folder(f), fs(system), open_most(temporaries_open_at_most()) {}
  file_sync sync;
  std::string folder;      ///< the output folder, or "" for none
  std::string new_folder;  ///< the new folder beside it, once made
  std::string new_marker;  ///< its marker's name (made with it: give_up allocates nothing)
  file_system& fs;         ///< through which every call goes
  size_t open_most;        ///< temporaries kept open at once
  ending_signals signals;
  std::vector<pending_file> files;
  std::vector<size_t> open;  ///< files whose temporaries are open, oldest first
  std::string failed_name;
  int error = 0;
  bool done = false;

  /// Keeps the first failure.
  void fail(const std::string& name, int number) {
    if (error == 0) {
      failed_name = name;
      error = number;
    }
  }

  /// Closes the temporary of file `i` (sync_all syncs it, open or not).
  void close(size_t i) {
    pending_file& file = files[i];
    if (file.fd < 0) return;
    if (fs.close(file.fd) != 0) fail(file.name, errno);
    file.fd = -1;
    open.erase(std::find(open.begin(), open.end(), i));
  }

  /// Syncs every temporary, the open ones first (oldest first), then the
  /// others in order: it starts the writing out of all of them before it
  /// waits for any, so that one commit of the file system's journal can
  /// take them all, instead of one commit a file.
  void sync_all() {
    struct to_sync {
      size_t i;
      int fd;
      bool opened_here;
    };
    // The closed ones are opened in batches that, with the ones still open,
    // make open_most at most: the set never holds more files open
    // than that, whatever their number.
    std::vector<to_sync> list;
    for (const size_t i : open) list.push_back({i, files[i].fd, false});
    size_t next = 0;
    for (;;) {
      for (; next < files.size() && list.size() < open_most && error == 0; ++next) {
        const pending_file& file = files[next];
        if (file.direct || file.temp.empty() || file.fd >= 0) continue;
        const int fd = fs.open(file.temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
          fail(file.name, errno);
          break;
        }
        list.push_back({next, fd, true});
      }
      for (const to_sync& t : list) fs.start_write_out(t.fd);
      for (const to_sync& t : list) {
        if (error == 0 && fs.fsync(t.fd) != 0) fail(files[t.i].name, errno);
        if (t.opened_here && fs.close(t.fd) != 0) fail(files[t.i].name, errno);
      }
      list.clear();
      if (next >= files.size() || error != 0) break;
    }
  }

  /// The temporary of file `i` open, at its end.
  int fd_of(size_t i) {
    pending_file& file = files[i];
    if (file.fd < 0) {
      file.fd = fs.open(file.temp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (file.fd < 0) {
        fail(file.name, errno);
        return -1;
      }
      open.push_back(i);
    }
    if (open.size() > open_most) close(open.front());
    return file.fd;
  }

  /// Removes every temporary and puts back the files already moved.
  void give_up() {
    while (!open.empty()) {
      const size_t i = open.back();
      fs.close(files[i].fd);
      files[i].fd = -1;
      open.pop_back();
    }
    for (size_t i = files.size(); i-- > 0;) {
      if (files[i].moved) move_back(fs, files[i]);
    }
    for (pending_file& file : files) {
      if (!file.temp.empty()) fs.unlink(file.temp.c_str());
      if (signals.at_once()) forget_at_once(file.temp);
      file.temp.clear();
    }
    if (!new_folder.empty()) {
      fs.unlink(new_marker.c_str());
      fs.rmdir(new_folder.c_str());
      new_folder.clear();
    }
    done = true;
  }

  /// The new folder of an output folder's set, made on the first call;
  /// "" (with the failure kept) when it cannot be.
  const std::string& made_folder(const std::string& name) {
    if (new_folder.empty() && error == 0) {
      const std::filesystem::path path(folder);
      std::string base = path.filename().string();
      if (base.size() + 8 > NAME_MAX) base.resize(NAME_MAX - 8);
      std::string pattern = (path.parent_path() / ("." + base + ".XXXXXX")).string();
      if (fs.mkdtemp(&pattern[0]) == nullptr) {
        fail(name, errno);
      } else {
        new_marker = pattern + "/" + OUTPUT_SET_MARKER;
        new_folder = pattern;
        // The mode a new folder gets (mkdtemp's is the owner's alone).
        const mode_t files = new_file_mode();
        fs.chmod(new_folder.c_str(), files | ((files & 0444) >> 2));
      }
    }
    return new_folder;
  }

  /// Moves the new folder in for the output folder, under a lock on their
  /// parent, and removes the old set. Returns 0 or the error number.
  int move_folder_in();
};

namespace {

/// The names an output folder's marker lists; false when `folder` has no
/// marker that reads as one.
bool marker_names(const std::string& folder, std::set<std::string>& names) {
  std::ifstream marker(folder + "/" + OUTPUT_SET_MARKER);
  std::string line;
  if (!std::getline(marker, line) || line != MARKER_FIRST_LINE) return false;
  while (std::getline(marker, line)) names.insert(line);
  return true;
}

/// Whether `folder` (which exists) may be replaced; its failure's words.
std::string folder_refusal(const std::string& folder) {
  std::error_code error;
  if (std::filesystem::is_symlink(folder, error)) return "is a link (give the folder itself)";
  if (!std::filesystem::is_directory(folder, error)) return "is not a folder";
  std::set<std::string> names;
  const bool marked = marker_names(folder, names);
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name == OUTPUT_SET_MARKER && marked) continue;
    if (!marked) return "holds files that are not an earlier set of this program's";
    if (names.count(name) == 0 || !entry.is_regular_file()) {
      return "holds '" + name + "', which is not a file of the set its marker lists";
    }
  }
  if (error) return std::string("cannot be read: ") + std::strerror(error.value());
  return "";
}

}  // namespace

result<std::string> output_folder_name(const std::string& value) {
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string last = folder.substr(folder.find_last_of('/') + 1);
  if (folder.empty() || last == "." || last == ".." || folder == "/") {
    return make_failure(failure_code::usage,
                        "--output-dir takes the name of a folder (new, or one this program "
                        "wrote), not '" + value + "'");
  }
  return folder;
}

status check_output_folder(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) return status();
  const std::string refusal = folder_refusal(folder);
  if (refusal.empty()) return status();
  return make_failure(failure_code::usage,
                      "--output-dir: '" + folder + "' " + refusal +
                          "; it is never replaced (give a new folder, or an earlier one of "
                          "this program's)");
}

int file_set::state::move_folder_in() {
  std::string parent = std::filesystem::path(folder).parent_path().string();
  const folder_locks locks(fs, {parent});
  std::error_code exists_error;
  const bool exists =
      std::filesystem::exists(std::filesystem::symlink_status(folder, exists_error));
  if (exists && !folder_refusal(folder).empty()) return ENOTEMPTY;
  if (!exists) {
#ifdef RENAME_NOREPLACE
    if (fs.rename_with(new_folder.c_str(), folder.c_str(), RENAME_NOREPLACE) != 0) {
      return errno;
    }
#else
    if (fs.rename(new_folder.c_str(), folder.c_str()) != 0) return errno;
#endif
    new_folder.clear();
    if (sync == file_sync::synced) sync_folder(fs, parent);
    return 0;
  }
#ifdef RENAME_EXCHANGE
  if (fs.rename_with(new_folder.c_str(), folder.c_str(), RENAME_EXCHANGE) != 0) {
    return errno;
  }
#else
  return ENOSYS;
#endif
  if (sync == file_sync::synced) sync_folder(fs, parent);
  // The old set is now at the new folder's name: its files go, as its
  // marker lists them; its folder goes when nothing else is left in it.
  std::set<std::string> names;
  marker_names(new_folder, names);
  for (const std::string& name : names) {
    if (name.find('/') == std::string::npos && name != "." && name != "..") {
      fs.unlink((new_folder + "/" + name).c_str());
    }
  }
  fs.unlink((new_folder + "/" + OUTPUT_SET_MARKER).c_str());
  fs.rmdir(new_folder.c_str());
  new_folder.clear();
  return 0;
}

file_set::file_set(file_sync sync, const std::string& folder, file_system& fs)
    : state_(new state(sync, folder, fs)) {}

file_set::~file_set() {
  if (!state_->done) state_->give_up();
}

size_t file_set::add(const std::string& name) {
  state& s = *state_;
  s.files.emplace_back();
  const size_t i = s.files.size() - 1;
  pending_file& file = s.files[i];
  file.name = name;
  if (s.error != 0) return i;
  if (s.signals.came()) {
    s.fail(name, EINTR);
    return i;
  }
  if (!s.folder.empty()) {
    // A name inside the output folder: written straight into the new one.
    const std::string base = name.substr(std::min(name.size(), s.folder.size() + 1));
    if (name.compare(0, s.folder.size() + 1, s.folder + "/") != 0 || base.empty() ||
        base.find('/') != std::string::npos || base == "." || base == ".." ||
        base == OUTPUT_SET_MARKER) {
      s.fail(name, EINVAL);
      return i;
    }
    const std::string& folder = s.made_folder(name);
    if (folder.empty()) return i;
    file.target = name;
    file.temp = folder + "/" + base;
    file.fd = s.fs.open(file.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd < 0) {
      s.fail(name, errno);
      file.temp.clear();
      return i;
    }
    s.open.push_back(i);
    if (s.open.size() > s.open_most) s.close(s.open.front());
    return i;
  }
  struct stat existing;
  // The system follows the links itself: a link to a device (such as
  // /dev/stdout) is written as the device.
  const bool exists = s.fs.stat(name.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) {
      s.fail(name, EISDIR);
    } else {
      file.direct = true;
    }
    return i;
  }
  file.target = followed_name(name);  // the file that stat reached
  file.existed = exists;
  const int error = create_temporary(s.fs, file, file.existed ? &existing : nullptr);
  if (file.fd >= 0) s.open.push_back(i);
  if (error != 0) {
    s.fail(name, error);
    return i;
  }
  if (s.open.size() > s.open_most) s.close(s.open.front());
  return i;
}

size_t file_set::add_written_by_name(const std::string& name) {
  state& s = *state_;
  struct stat existing;
  const bool exists = !name.empty() && s.fs.stat(name.c_str(), &existing) == 0;
  if (exists && S_ISREG(existing.st_mode)) {
    // It may replace only a file that could be written in place.
    const int probe = s.fs.open(followed_name(name).c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) {
      const int error = errno;
      s.files.emplace_back();
      s.files.back().name = name;
      s.fail(name, error);
      return s.files.size() - 1;
    }
    s.fs.close(probe);
  }
  size_t i;
  if (name.empty()) {
    s.files.emplace_back();
    s.files.back().name = name;
    s.fail(name, ENOENT);  // no file has an empty name
    return s.files.size() - 1;
  }
  if (s.signals.at_once()) {
    // No signal between the temporary's making and its recording.
    const ending_signals::blocked quiet;
    i = add(name);
    if (!s.files[i].temp.empty()) record_at_once(s.files[i].temp);
  } else {
    i = add(name);
  }
  pending_file& file = s.files[i];
  file.by_name = true;
  if (file.fd >= 0) s.close(i);  // the others open it themselves
  return i;
}

const std::string& file_set::writing_name(size_t i) const {
  const pending_file& file = state_->files[i];
  return file.direct || file.temp.empty() ? file.name : file.temp;
}

status file_set::failed_so_far() const {
  const state& s = *state_;
  if (s.error == 0) return status();
  return make_failure(failure_code::cannot_write, std::strerror(s.error), s.failed_name);
}

void file_set::end_at_once_on_signals() { state_->signals.end_at_once(); }

void file_set::append(size_t i, const char* data, size_t size) {
  state& s = *state_;
  if (s.error != 0 || i >= s.files.size()) return;
  if (s.signals.came()) {
    s.fail(s.files[i].name, EINTR);
    return;
  }
  pending_file& file = s.files[i];
  if (file.direct) {
    file.direct_text.append(data, size);
    return;
  }
  const int fd = s.fd_of(i);
  if (fd < 0) return;
  const int error = write_all(s.fs, fd, data, size);
  if (error != 0) s.fail(file.name, error);
}

void file_set::append(size_t i, const std::string& text) { append(i, text.data(), text.size()); }

status file_set::commit() {
  state& s = *state_;
  auto give_up = [&](const std::string& name, int error) {
    s.give_up();
    return status(make_failure(failure_code::cannot_write, std::strerror(error), name));
  };
  if (s.error == 0 && s.signals.came()) s.fail(s.files.empty() ? "" : s.files.back().name, EINTR);
  if (s.sync == file_sync::synced && s.error == 0) s.sync_all();
  while (!s.open.empty()) s.close(s.open.front());
  if (s.error != 0) return give_up(s.failed_name, s.error);
  for (const pending_file& file : s.files) {
    if (!file.direct || file.by_name) continue;  // written to by name as it went
    const int error = write_direct(s.fs, file.name, file.direct_text);
    if (error != 0) return give_up(file.name, error);
  }
  if (!s.folder.empty()) {
    // The marker, listing the set's names, then the new folder in.
    std::string marker = std::string(MARKER_FIRST_LINE) + "\n";
    for (const pending_file& file : s.files) {
      marker += file.temp.substr(file.temp.find_last_of('/') + 1) + "\n";
    }
    const std::string& folder = s.made_folder(s.folder);
    if (folder.empty()) return give_up(s.failed_name, s.error);
    const std::string marker_name = folder + "/" + OUTPUT_SET_MARKER;
    const int fd = s.fs.open(marker_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : write_all(s.fs, fd, marker.data(), marker.size());
    if (fd >= 0 && error == 0 && s.sync == file_sync::synced && s.fs.fsync(fd) != 0) error = errno;
    if (fd >= 0 && s.fs.close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return give_up(s.folder, error);
    if (s.sync == file_sync::synced) sync_folder(s.fs, folder);
    s.signals.hold();
    for (pending_file& file : s.files) file.temp.clear();  // in the folder now
    error = s.move_folder_in();
    if (error != 0) {
      for (pending_file& file : s.files) {
        file.temp = folder + "/" + file.target.substr(s.folder.size() + 1);
      }
      return give_up(s.folder, error);
    }
    s.done = true;
    return status();
  }
  // From here the set is finished, whatever comes: the moves are quick.
  s.signals.hold();
  std::set<std::string> folders;
  for (const pending_file& file : s.files) {
    if (!file.direct) folders.insert(std::filesystem::path(file.target).parent_path().string());
  }
  const folder_locks locks(s.fs, folders);
  for (pending_file& file : s.files) {
    if (file.direct) continue;
    const int error = move_in(s.fs, file);
    if (error != 0) return give_up(file.name, error);
  }
  for (pending_file& file : s.files) {
    if (!file.temp.empty()) s.fs.unlink(file.temp.c_str());
    file.temp.clear();
  }
  if (s.signals.at_once()) {
    for (char* slot : at_once_paths) slot[0] = '\0';
  }
  if (s.sync == file_sync::synced) {
    for (const std::string& folder : folders) sync_folder(s.fs, folder);
  }
  s.done = true;
  return status();
}
