// The run folder of a thread: where the kernel's fixed-name files go.
#include "kernel/foundation/run_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "kernel/foundation/messages.h"
#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;

// An empty folder counts as ".", a trailing slash is not doubled, and an absolute name ignores the
// folder.
TEST(RunFolderTest, PathsInAFolder) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  for (const Case& c : {Case{".", "karven.err", "./karven.err"}, Case{"", "karven.err", "./karven.err"},
                        Case{"run", "karven.out", "run/karven.out"}, Case{"run/", ".karvenw", "run/.karvenw"},
                        Case{"/tmp/a b", "tra.err", "/tmp/a b/tra.err"}, Case{"run", "/abs/x.kbf", "/abs/x.kbf"}})
    EXPECT_EQ(kernel::PathIn(c.folder, c.name), c.path) << c.folder << " " << c.name;
}

TEST(RunFolderTest, ScopesNestAndEndWithTheirBlock) {
  EXPECT_EQ(kernel::RunFolder(), ".");
  const std::string outer = "outer", inner = "inner/", empty;
  {
    kernel::RunFolderScope a(outer);
    EXPECT_EQ(kernel::RunPath("karven.wrn"), "outer/karven.wrn");
    {
      kernel::RunFolderScope b(inner);
      EXPECT_EQ(kernel::RunPath("karven.wrn"), "inner/karven.wrn");
      // c shares the block with b and is destroyed first, so the folder goes from "." back to
      // "inner/" and then to "outer" when the block ends.
      kernel::RunFolderScope c(empty);
      EXPECT_EQ(kernel::RunFolder(), ".");
    }
    EXPECT_EQ(kernel::RunFolder(), "outer");
  }
  EXPECT_EQ(kernel::RunPath("karven.wrn"), "./karven.wrn");
}

// A new thread starts at "." even while the thread that made it has a scope open, so a worker has
// to open its own scope.
TEST(RunFolderTest, EachThreadHasItsOwnFolder) {
  const std::string mine = "mine";
  kernel::RunFolderScope scope(mine);
  std::string seen;
  // The join comes before seen is read, which makes the plain string enough to carry the result
  // across.
  std::thread([&] { seen = kernel::RunFolder(); }).join();
  EXPECT_EQ(seen, ".");
  EXPECT_EQ(kernel::RunFolder(), "mine");
}

class RunFolderFilesTest : public testing_support::TempDirTest {};

TEST_F(RunFolderFilesTest, ReportFilesFollowTheThreadsFolder) {
  fs::create_directory("a");
  fs::create_directory("b");
  // One folder is given relative and the other absolute, so both forms are exercised.
  const std::string a = "a", b = (dir() / "b").string();
  std::thread first([&] {
    kernel::RunFolderScope scope(a);
    AppendWarningFile("warning in a\n");
    AppendErrorFile("error in a\n");
    // The location goes to the error file, directly behind the message it belongs to.
    AppendLocation("file.cpp", 7);
  });
  std::thread second([&] {
    kernel::RunFolderScope scope(b);
    AppendWarningFile("warning in b\n");
  });
  first.join();
  second.join();
  // The main thread never opened a scope, so its warning lands in the current folder although both
  // workers wrote elsewhere.
  AppendWarningFile("warning here\n");
  EXPECT_EQ(ReadFileBytes("a/karven.wrn"), "warning in a\n");
  EXPECT_EQ(ReadFileBytes("a/karven.err"), "error in a\nFILE = file.cpp, LINE = 7\n");
  EXPECT_EQ(ReadFileBytes("b/karven.wrn"), "warning in b\n");
  // No error was reported under b, so not even an empty file may appear.
  EXPECT_FALSE(fs::exists("b/karven.err"));
  EXPECT_EQ(ReadFileBytes("karven.wrn"), "warning here\n");
}

}  // namespace
