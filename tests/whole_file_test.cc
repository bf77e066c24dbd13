// The writer of whole file sets: modes, names, devices and what a failure
// leaves (every case in a folder of its own).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output/whole_file.h"
#include "test_support.h"

namespace {

/// The files of `files` written as one set.
status write_whole_files(const std::vector<file_text>& files,
                         file_sync sync = file_sync::synced) {
  file_set set(sync);
  for (const file_text& file : files) set.append(set.add(file.first), file.second);
  return set.commit();
}

// Stat follows links, so this gives the mode of a link's target. The mask 07777 drops the file
// type bits and keeps the permission, setuid, setgid and sticky bits. A path that cannot be read
// gives 0.
mode_t mode_of(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

// An output folder's name: trailing slashes go; a name that is no folder
// of its own (the current one, its parent, the root) is refused, in the
// option's words.
TEST(WholeFiles, AnOutputFolderIsAFolderOfItsOwn) {
  struct folder_case {
    const char* value;
    const char* folder;  ///< nullptr: refused
  };
  for (const folder_case& c : {folder_case{"out", "out"}, folder_case{"out/", "out"},
                               folder_case{"a/b//", "a/b"}, folder_case{"-x", "-x"},
                               folder_case{"/tmp/set/", "/tmp/set"}, folder_case{"", nullptr},
                               folder_case{".", nullptr}, folder_case{"./", nullptr},
                               folder_case{"a/..", nullptr}, folder_case{"a/./", nullptr},
                               folder_case{"/", nullptr}, folder_case{"///", nullptr}}) {
    const result<std::string> got = output_folder_name(c.value);
    if (c.folder != nullptr) {
      ASSERT_TRUE(got.ok()) << c.value << ": " << got.why().what;
      EXPECT_EQ(*got, c.folder) << c.value;
    } else {
      ASSERT_FALSE(got.ok()) << c.value << " taken as " << *got;
      EXPECT_EQ(got.why().exit_status(), 2) << c.value;
      EXPECT_NE(got.why().what.find("--output-dir"), std::string::npos) << got.why().what;
    }
  }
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

#include <fcntl.h>
#include <sys/file.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

/// A file system that keeps a log of the calls that matter to a set's
/// promises (each move, each folder sync, each lock) and lets a test act
/// inside any move.
class watching_file_system : public file_system {
 public:
  std::vector<std::string> log;
  std::function<void(int move)> in_move;     ///< before the move numbered from 0
  std::function<void(int move)> after_move;  ///< after it

  int rename(const char* from, const char* to) override {
    return moved(to, [&] { return file_system::rename(from, to); });
  }
  int rename_with(const char* from, const char* to, unsigned flags) override {
    return moved(to, [&] { return file_system::rename_with(from, to, flags); });
  }
  int fsync(int fd) override {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) log.push_back("folder-sync");
    return file_system::fsync(fd);
  }
  int flock(int fd, int operation) override {
    if (operation & LOCK_EX) {
      // Would it wait? Said before it does.
      if (file_system::flock(fd, operation | LOCK_NB) == 0) {
        log.push_back("lock");
        return 0;
      }
      log.push_back("lock-wait");
      waiting = true;
    }
    return file_system::flock(fd, operation);
  }
  std::atomic<bool> waiting{false};

 private:
  template <typename Move>
  int moved(const char* to, Move move) {
    const int n = moves++;
    if (in_move) in_move(n);
    log.push_back(std::string("move ") + std::filesystem::path(to).filename().string());
    const int result = move();
    if (after_move) after_move(n);
    return result;
  }
  int moves = 0;
};

/// Writes `texts` (name, text) into `dir` as one set through `fs`.
status write_set(const temp_dir& dir, const std::vector<file_text>& texts, file_system& fs) {
  file_set set(file_sync::synced, "", fs);
  for (const auto& [name, text] : texts) set.append(set.add(dir.path(name)), text);
  return set.commit();
}

std::vector<file_text> set_of(const std::string& text) {
  return {{"a.txt", text + " a"}, {"b.txt", text + " b"}, {"c.txt", text + " c"}};
}

// The folder is synced after the last move, and locked before the first.
TEST(FileSetSeam, TheFolderIsSyncedAfterTheLastMoveAndLockedBeforeTheFirst) {
  temp_dir dir;
  watching_file_system fs;
  ASSERT_TRUE(write_set(dir, set_of("old"), fs).ok());
  ASSERT_TRUE(write_set(dir, set_of("new"), fs).ok());
  const auto at = [&](const std::string& entry) {
    return std::find(fs.log.begin(), fs.log.end(), entry) - fs.log.begin();
  };
  const auto last = [&](const std::string& entry) {
    return fs.log.rend() - std::find(fs.log.rbegin(), fs.log.rend(), entry) - 1;
  };
  EXPECT_LT(at("lock"), at("move a.txt"));
  EXPECT_GT(last("folder-sync"), last("move c.txt"));
  EXPECT_EQ(read_file(dir.path("b.txt")), "new b");
}

int term_count = 0;
extern "C" void count_term_signal(int) { ++term_count; }

// A signal inside the first exchange waits until the whole set is in: its
// handler runs once, after the last move, and the set is the new one.
TEST(FileSetSeam, ASignalInsideTheFirstExchangeWaitsForTheWholeSet) {
  temp_dir dir;
  struct sigaction counting = {}, before;
  counting.sa_handler = count_term_signal;
  sigemptyset(&counting.sa_mask);
  ::sigaction(SIGTERM, &counting, &before);
  term_count = 0;
  ASSERT_TRUE(write_set(dir, set_of("old"), system_file_system()).ok());
  watching_file_system fs;
  std::vector<int> seen_in_moves;
  fs.in_move = [&](int move) {
    if (move == 0) ::raise(SIGTERM);
    seen_in_moves.push_back(term_count);
  };
  const status written = write_set(dir, set_of("new"), fs);
  const int after = term_count;
  ::sigaction(SIGTERM, &before, nullptr);
  ASSERT_TRUE(written.ok()) << written.why().what;
  EXPECT_EQ(seen_in_moves, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(after, 1);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_EQ(read_file(dir.path(name)).substr(0, 3), "new") << name;
  }
}

// A second set of the same names, started between two moves of the first,
// waits at the folder's lock until the first is done: the names then hold
// the second set, whole, never a mix.
TEST(FileSetSeam, ASecondSetWaitsAtTheLockBetweenTheFirstsMoves) {
  temp_dir dir;
  ASSERT_TRUE(write_set(dir, set_of("old"), system_file_system()).ok());
  watching_file_system first_fs, second_fs;
  std::thread second;
  std::atomic<bool> second_done{false};
  status second_written;
  first_fs.after_move = [&](int move) {
    if (move != 0) return;
    second = std::thread([&] {
      second_written = write_set(dir, set_of("second"), second_fs);
      second_done = true;
    });
    // Until the second set is at the lock (or, were there none, done).
    while (!second_fs.waiting && !second_done) std::this_thread::yield();
    EXPECT_FALSE(second_done) << "the second set did not wait for the first's moves";
  };
  ASSERT_TRUE(write_set(dir, set_of("first"), first_fs).ok());
  second.join();
  ASSERT_TRUE(second_written.ok()) << second_written.why().what;
  EXPECT_NE(std::find(second_fs.log.begin(), second_fs.log.end(), "lock-wait"),
            second_fs.log.end());
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_EQ(read_file(dir.path(name)).substr(0, 6), "second") << name;
  }
}

// A call that fails through the seam fails the set as the system's would:
// a move that cannot be made puts back the files already moved.
TEST(FileSetSeam, AMoveThatFailsPutsTheSetBack) {
  temp_dir dir;
  ASSERT_TRUE(write_set(dir, set_of("old"), system_file_system()).ok());
  class failing_third_move : public watching_file_system {
   public:
    int rename_with(const char* from, const char* to, unsigned flags) override {
      if (++count == 3) {
        errno = EIO;
        return -1;
      }
      return file_system::rename_with(from, to, flags);
    }
    int count = 0;
  } fs;
  const status written = write_set(dir, set_of("new"), fs);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.why().what, std::strerror(EIO));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_EQ(read_file(dir.path(name)).substr(0, 3), "old") << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

}  // namespace

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file written by name: others append to its temporary (a device as it
// is), and it takes its name at the commit; one that cannot be made or
// replaced is refused at once, before anything is drawn.
TEST(FileSetByName, OthersWriteItAndItTakesItsNameWhole) {
  temp_dir dir;
  const std::string page = dir.write("page.eps", "old page");
  {
    file_set set(file_sync::unsynced);
    const size_t file = set.add_written_by_name(page);
    ASSERT_TRUE(set.failed_so_far().ok());
    const std::string drawn = set.writing_name(file);
    EXPECT_NE(drawn, page);
    for (const char* piece : {"new ", "page"}) {
      std::FILE* f = std::fopen(drawn.c_str(), "a");
      ASSERT_NE(f, nullptr);
      std::fputs(piece, f);
      std::fclose(f);
      EXPECT_EQ(read_file(page), "old page");  // until the commit
    }
    ASSERT_TRUE(set.commit().ok());
  }
  EXPECT_EQ(read_file(page), "new page");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
  file_set device(file_sync::unsynced);
  EXPECT_EQ(device.writing_name(device.add_written_by_name("/dev/null")), "/dev/null");
  std::filesystem::create_directory(dir.path("folder"));
  const std::string locked = dir.write("locked.eps", "kept");
  ::chmod(locked.c_str(), 0444);
  for (const std::string& refused :
       {dir.path("folder"), dir.path("missing/page.eps"), std::string()}) {
    file_set set(file_sync::unsynced);
    set.add_written_by_name(refused);
    EXPECT_FALSE(set.failed_so_far().ok()) << refused;
  }
  if (::geteuid() != 0) {  // root writes a read-only file all the same
    file_set set(file_sync::unsynced);
    set.add_written_by_name(locked);
    EXPECT_FALSE(set.failed_so_far().ok());
  }
  EXPECT_EQ(read_file(locked), "kept");
}

// With the signals ending the run at once, a signal while a file written by
// name is open removes its temporary and ends the process by the signal;
// the old file stays.
TEST(FileSetByName, ASignalEndsTheRunAtOnceAndLeavesNoTemporary) {
  temp_dir dir;
  const std::string page = dir.write("page.eps", "old page");
  const pid_t child = fork();
  if (child == 0) {
    file_set set(file_sync::unsynced);
    set.end_at_once_on_signals();
    const size_t file = set.add_written_by_name(page);
    std::FILE* f = std::fopen(set.writing_name(file).c_str(), "a");
    if (f) {
      std::fputs("half a page", f);
      std::fclose(f);
    }
    ::raise(SIGTERM);
    _exit(0);  // not reached
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(read_file(page), "old page");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

}  // namespace

// Two names are the same file when they reach one regular file (through a
// link too), or one name that is not there yet (through "..", "." and
// links); a device is never the same as itself here, and a file that is
// there never the same as a name that is not.
TEST(WholeFiles, SameFileIsTheFileANameReaches) {
  temp_dir dir;
  const std::string input = dir.write("input.out", "NEC\n");
  const std::string other = dir.write("other.out", "NEC\n");
  ASSERT_EQ(::mkdir(dir.path("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(input.c_str(), dir.path("link.out").c_str()), 0);
  ASSERT_EQ(::symlink(dir.path("new.txt").c_str(), dir.path("dangling.txt").c_str()), 0);
  struct same_case {
    std::string a, b;
    bool same;
  };
  const std::vector<same_case> cases = {
      {input, input, true},
      {dir.path("sub/../input.out"), input, true},
      {dir.path("link.out"), input, true},
      {other, input, false},
      {dir.path("new.txt"), input, false},
      {input, dir.path("new.txt"), false},
      {dir.path("sub/../new.txt"), dir.path("./new.txt"), true},
      {dir.path("dangling.txt"), dir.path("new.txt"), true},
      {dir.path("new.txt"), dir.path("newer.txt"), false},
      {"/dev/null", "/dev/null", false},
  };
  for (const same_case& c : cases) {
    EXPECT_EQ(same_file(c.a, c.b), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(same_file(c.b, c.a), c.same) << c.b << " and " << c.a;
  }
}
