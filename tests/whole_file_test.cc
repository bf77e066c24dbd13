// The writer of whole file sets: modes, names, devices and what a failure
// leaves (every case in a folder of its own).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output/whole_file.h"
#include "test_support.h"

namespace {

// Stat follows links, so this gives the mode of a link's target. The mask 07777 drops the file
// type bits and keeps the permission, setuid, setgid and sticky bits. A path that cannot be read
// gives 0.
mode_t mode_of(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

TEST(WholeFiles, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  temp_dir dir;
  const std::string kept = dir.write("kept.txt", "old");
  ::chmod(kept.c_str(), 0640);
  // The names use the mask in decimal (new18, new63, new0), so each pass creates a file that was
  // not there before. The modes expected are 0644, 0600 and 0666. None of them is 0640, so the
  // kept file's mode cannot have come from the umask.
  for (mode_t mask : {022, 077, 0}) {
    const mode_t before = ::umask(mask);
    const std::string fresh = dir.path("new" + std::to_string(mask));
    const status written = write_whole_files({{fresh, "a"}, {kept, "b"}});
    ASSERT_TRUE(written.ok()) << written.why().what;
    EXPECT_EQ(mode_of(fresh), 0666 & ~mask);
    // Has to run before the next line, which puts the old umask back and returns the one it
    // replaces.
    EXPECT_EQ(new_file_mode(), 0666 & ~mask);
    EXPECT_EQ(::umask(before), mask);  // the writer left the umask as it was
    EXPECT_EQ(mode_of(kept), 0640u);
    EXPECT_EQ(read_file(kept), "b");
  }
}

TEST(WholeFiles, AFailureLeavesTheOldFilesAndNoTemporary) {
  temp_dir dir;
  const std::string first = dir.write("first.csv", "old first");
  struct failing_case {
    const char* what;
    std::string second;  // the name that cannot be written
    const char* reason;
  };
  std::filesystem::create_directory(dir.path("folder"));
  // The good name comes first in each set, so the old text must survive a failure met at a later
  // file. /dev/full can be opened but refuses writes, so that case fails later than the other two.
  for (const failing_case& c :
       {failing_case{"a missing folder", dir.path("missing/second.json"), "No such file or directory"},
        failing_case{"a folder", dir.path("folder"), "Is a directory"},
        failing_case{"a full device", "/dev/full", "No space left on device"}}) {
    SCOPED_TRACE(c.what);
    const status written = write_whole_files({{first, "new first"}, {c.second, "new second"}});
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.why().code, failure_code::cannot_write);
    EXPECT_EQ(written.why().exit_status(), 1);
    EXPECT_EQ(written.why().name, c.second);
    EXPECT_EQ(written.why().what, c.reason);
    EXPECT_EQ(read_file(first), "old first");
    // The whole listing is compared, so a leftover temporary would show as an extra name.
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"first.csv", "folder"}));
  }
}

TEST(WholeFiles, DevicesAreWrittenAsTheyAreAndLinksFollowed) {
  temp_dir dir;
  const std::string real = dir.write("real.txt", "old");
  // The target is relative, so it resolves against the link's own folder, not the working
  // directory.
  std::filesystem::create_symlink("real.txt", dir.path("link.txt"));
  ASSERT_TRUE(write_whole_files({{"/dev/null", "nothing"}, {dir.path("link.txt"), "new"}}).ok());
  EXPECT_EQ(read_file(real), "new");
  // A writer that renamed its new file over the link's name would leave a regular file here.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.txt")));
  // A link to a file not there yet makes that file.
  std::filesystem::create_symlink("made.txt", dir.path("dangling.txt"));
  ASSERT_TRUE(write_whole_files({{dir.path("dangling.txt"), "made"}}).ok());
  EXPECT_EQ(read_file(dir.path("made.txt")), "made");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("dangling.txt")));
}

volatile sig_atomic_t terms_handled = 0;
extern "C" void count_term(int) { ++terms_handled; }

// A null new action makes sigaction only report the current one.
struct sigaction disposition_of(int signal_number) {
  struct sigaction now = {};
  ::sigaction(signal_number, nullptr, &now);
  return now;
}

// A signal that the run ignores does not end a set and stays ignored; one
// that it handles gives the set up, and reaches its handler after it.
TEST(WholeFiles, AnIgnoredSignalStaysIgnoredAndAHandledOneEndsTheSet) {
  temp_dir dir;
  const std::string name = dir.write("page.svg", "old");
  // Dispositions belong to the whole process, so both are saved here and put back at the end for
  // later tests.
  const struct sigaction hup_before = disposition_of(SIGHUP);
  const struct sigaction term_before = disposition_of(SIGTERM);
  ::signal(SIGHUP, SIG_IGN);
  struct sigaction counting = {};
  counting.sa_handler = count_term;
  sigemptyset(&counting.sa_mask);
  ::sigaction(SIGTERM, &counting, nullptr);
  {
    file_set set(file_sync::unsynced);
    set.append(set.add(name), "new");
    ::raise(SIGHUP);
    EXPECT_TRUE(set.commit().ok());
  }
  EXPECT_EQ(read_file(name), "new");
  EXPECT_EQ(disposition_of(SIGHUP).sa_handler, SIG_IGN);
  {
    // The inner block ends the set's life before the count is read. Exactly 1 afterwards means
    // that the signal was neither lost nor delivered twice.
    file_set set(file_sync::unsynced);
    set.append(set.add(name), "newer");
    ::raise(SIGTERM);
    EXPECT_EQ(terms_handled, 0);  // noted, not handled, while the set is open
    EXPECT_FALSE(set.commit().ok());
  }
  EXPECT_EQ(terms_handled, 1);
  EXPECT_EQ(disposition_of(SIGTERM).sa_handler, count_term);
  EXPECT_EQ(read_file(name), "new");
  EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"page.svg"});
  ::sigaction(SIGHUP, &hup_before, nullptr);
  ::sigaction(SIGTERM, &term_before, nullptr);
}

TEST(WholeFiles, ANameAsLongAsTheSystemAllows) {
  temp_dir dir;
  // On common Linux file systems one path component holds at most 255 bytes, so the last length
  // just fits and the 256 tried below is one too many.
  for (size_t length : {246, 247, 248, 255}) {
    const std::string name = dir.path(std::string(length, 'n'));
    ASSERT_TRUE(write_whole_files({{name, "x"}}).ok()) << length;
    EXPECT_EQ(read_file(name), "x");
  }
  const status too_long = write_whole_files({{dir.path(std::string(256, 'n')), "x"}});
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.why().what, "File name too long");
  // One file for each length in the loop; the refused name adds nothing.
  EXPECT_EQ(names_in(dir.path("")).size(), 4u);
}

}  // namespace
