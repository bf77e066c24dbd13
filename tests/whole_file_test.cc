// The writer of whole file sets: modes, names, devices and what a failure
// leaves (every case in a folder of its own).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output/whole_file.h"
#include "test_support.h"

namespace {

mode_t mode_of(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

TEST(WholeFiles, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  temp_dir dir;
  const std::string kept = dir.write("kept.txt", "old");
  ::chmod(kept.c_str(), 0640);
  for (mode_t mask : {022, 077, 0}) {
    const mode_t before = ::umask(mask);
    const std::string fresh = dir.path("new" + std::to_string(mask));
    const status written = write_whole_files({{fresh, "a"}, {kept, "b"}});
    ASSERT_TRUE(written.ok()) << written.why().what;
    EXPECT_EQ(mode_of(fresh), 0666 & ~mask);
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
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{"first.csv", "folder"}));
  }
}

TEST(WholeFiles, DevicesAreWrittenAsTheyAreAndLinksFollowed) {
  temp_dir dir;
  const std::string real = dir.write("real.txt", "old");
  std::filesystem::create_symlink("real.txt", dir.path("link.txt"));
  ASSERT_TRUE(write_whole_files({{"/dev/null", "nothing"}, {dir.path("link.txt"), "new"}}).ok());
  EXPECT_EQ(read_file(real), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.txt")));
}

TEST(WholeFiles, ANameAsLongAsTheSystemAllows) {
  temp_dir dir;
  for (size_t length : {246, 247, 248, 255}) {
    const std::string name = dir.path(std::string(length, 'n'));
    ASSERT_TRUE(write_whole_files({{name, "x"}}).ok()) << length;
    EXPECT_EQ(read_file(name), "x");
  }
  const status too_long = write_whole_files({{dir.path(std::string(256, 'n')), "x"}});
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.why().what, "File name too long");
  EXPECT_EQ(names_in(dir.path("")).size(), 4u);
}

}  // namespace
