// Writing files whole or not at all.
#ifndef PARABEFF_OUTPUT_WHOLE_FILE_H_
#define PARABEFF_OUTPUT_WHOLE_FILE_H_

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

/// A file to write: its name and its whole text.
using file_text = std::pair<std::string, std::string>;

/// The file that writing to `name` reaches: symbolic links followed, also
/// to a file that does not exist yet.
std::string followed_name(const std::string& name);

/// The mode a new file gets: read and write for all, less the umask.
mode_t new_file_mode();

/// Writes every file of `files` under a temporary name in its own folder and,
/// only when all of them are complete, renames each over its name (an
/// existing file is replaced then, not before; a symbolic link is followed).
/// Returns true; on a failure removes every temporary file, leaves every
/// existing file as it was, sets `failed` to the name that could not be
/// written and `reason` to the system's reason, and returns false.
bool write_whole_files(const std::vector<file_text>& files, std::string& failed,
                       std::string& reason);

#endif  // PARABEFF_OUTPUT_WHOLE_FILE_H_
