// Writing a set of files whole or not at all.
#ifndef PARABEFF_OUTPUT_WHOLE_FILE_H_
#define PARABEFF_OUTPUT_WHOLE_FILE_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "output/file_system.h"

/// A file to write: its name and its whole text.
using file_text = std::pair<std::string, std::string>;

/// The file that writing to `name` reaches: symbolic links followed, also
/// to a file that does not exist yet.
std::string followed_name(const std::string& name);

/// What tells the file `name` reaches from any other: its device and inode
/// when it exists, else its absolute path after links, "." and ".."; ""
/// for a device or a FIFO, which is never the same file here.
std::string file_key(const std::string& name);

/// True when `a` and `b` name the same regular file, or would (after links
/// and the folders' ".." and "."): devices and FIFOs are never the same
/// file here, as writing to one twice is what it is for.
bool same_file(const std::string& a, const std::string& b);

/// The mode a new file gets: read and write for all, less the umask (read
/// without changing it where the system tells it).
mode_t new_file_mode();

/// Whether the files are synced to the disk before they are moved in.
enum class file_sync { synced, unsynced };

/// A set of files written whole or not at all, each file's text given in
/// pieces as it is made, so that no text need be held whole in memory. Each
/// file is written to a temporary beside it from `add` on (created with the
/// umask's mode, or given the mode of the file it replaces); `commit` syncs
/// each (unless the set is unsynced) and, only when all of them are
/// complete, moves them in: an existing file is exchanged with its new
/// text, and the old texts are removed only after every file is in place;
/// if a move fails, the files already moved are put back as they were. The
/// folders are synced after the moves. A symbolic link is followed. A name
/// that is not a regular file (a device, a FIFO) is written directly, after
/// every other file is ready. During the moves SIGINT, SIGTERM and SIGHUP
/// are held off until every file is in; the folders of the set are locked
/// (flock on the folder) from the first move to the last, so that two runs
/// writing the same names leave the set of one of them, not a mix. A failed
/// commit removes every temporary, leaves every existing file as it was,
/// and gives a cannot_write failure: `name` the file that could not be
/// written, `what` the system's reason. A set
/// that is not committed (or whose commit fails) leaves no trace: its
/// temporaries are removed, every old file is kept. The first failure is
/// kept and ends the set at its commit; SIGINT, SIGTERM or SIGHUP while the
/// set is open is such a failure, and takes its course afterwards.
///
/// With an output folder (`folder` not ""), every file's name must be a
/// name inside that folder ("DIR/name"); the set is written into a new
/// folder beside it, with a marker file (OUTPUT_SET_MARKER) that lists its
/// names, and the new folder is exchanged with `folder` in one step (or
/// renamed to it when there is none), so that `folder` always holds one
/// run's whole set, also when the process is killed outright. The old set
/// is then removed, file by file as its marker lists them; anything else
/// in its folder is left there. check_output_folder says beforehand whether
/// `folder` may be replaced; commit checks again under the lock.
class file_set {
 public:
  /// Every system call of the set goes through `fs` (a test's, to fail,
  /// delay or interrupt any of them).
  explicit file_set(file_sync sync = file_sync::synced, const std::string& folder = "",
                    file_system& fs = system_file_system());
  ~file_set();
  file_set(const file_set&) = delete;
  file_set& operator=(const file_set&) = delete;

  /// Adds the file `name`; returns its number for `append`.
  size_t add(const std::string& name);
  /// Adds the file `name` whose text others append to by opening
  /// writing_name(file) themselves (a temporary beside it, or the device
  /// itself), as parabeff's page operations do; an existing file that
  /// cannot be opened for writing is refused (failed_so_far says so at
  /// once). Returns its number.
  size_t add_written_by_name(const std::string& name);
  /// The name to open for appending to the file numbered `file`.
  const std::string& writing_name(size_t file) const;
  /// The first failure so far (a file that cannot be made, above all);
  /// ok when there is none.
  status failed_so_far() const;
  /// An ending signal from now on ends the run at once, the temporaries
  /// of written_by_name files removed (for a program that waits for its
  /// user while a set is open, as parabeff does between its questions),
  /// instead of being noted until the set is done.
  void end_at_once_on_signals();
  /// Appends text to the file numbered `file`.
  void append(size_t file, const char* data, size_t size);
  void append(size_t file, const std::string& text);
  /// Moves every file in. On a failure (this one or an earlier one) gives
  /// a cannot_write failure: `name` the file that could not be written,
  /// `what` the system's reason.
  status commit();

 private:
  struct state;
  std::unique_ptr<state> state_;
};

/// The marker file of an output folder: its first line MARKER_FIRST_LINE,
/// then the names of the set's files, one a line.
constexpr const char* OUTPUT_SET_MARKER = ".parabeff-set";
constexpr const char* MARKER_FIRST_LINE = "parabeff output set";

/// The folder that an --output-dir of `value` names, its trailing slashes
/// taken away; a usage failure when it names no folder of its own (empty,
/// ".", ".." or the root).
result<std::string> output_folder_name(const std::string& value);

/// Whether a set may be written into the output folder `folder`: ok when
/// it does not exist, is empty, or holds an earlier set (its marker and
/// nothing but the files the marker lists); else a usage failure that
/// says why and names the folder (nothing of the user's is ever replaced).
status check_output_folder(const std::string& folder);

#endif  // PARABEFF_OUTPUT_WHOLE_FILE_H_
