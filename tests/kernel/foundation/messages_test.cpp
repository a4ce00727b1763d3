#include "kernel/foundation/messages.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/temp_dir_test.h"

namespace {

using testing_support::TempDirTest;

class MessagesTest : public TempDirTest {};

TEST_F(MessagesTest, LocatedFatalStopWritesTextThenLocationAndExits2) {
  EXPECT_EXIT(FatalStop("src/x.cpp", 42, "X\n"), ::testing::ExitedWithCode(2), "");
  // The location names the source file alone, not the folders it was built in.
  EXPECT_EQ(ErrFile(), "X\nFILE = x.cpp, LINE = 42\n");
}

TEST_F(MessagesTest, UnlocatedFatalStopExits2) {
  EXPECT_EXIT(FatalStop("only text\n"), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "only text\n");
}

TEST_F(MessagesTest, CoreDumpStopExits1) {
  EXPECT_EXIT(CoreDumpStop("core dumped\t=> View\tstack !!\n"), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ErrFile(), "core dumped\t=> View\tstack !!\n");
}

TEST_F(MessagesTest, EntriesWithoutLineEndShareOneLine) {
  AppendErrorFile("first");
  AppendErrorFile("second\n");
  AppendWarningFile("w1 ");
  AppendWarningFile("w2\n");
  EXPECT_EQ(ErrFile(), "firstsecond\n");
  EXPECT_EQ(WrnFile(), "w1 w2\n");
}

TEST_F(MessagesTest, EmptyTextCreatesTheFile) {
  AppendErrorFile("");
  EXPECT_TRUE(std::filesystem::exists(dir() / "karven.err"));
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(MessagesTest, OverlongSourceNameIsCutTo499Characters) {
  const std::string file(480, 'f');
  EXPECT_EXIT(FatalStop(file.c_str(), 123, ""), ::testing::ExitedWithCode(2), "");
  const std::string full = "FILE = " + file + ", LINE = 123\n";
  ASSERT_EQ(full.size(), 500u);
  EXPECT_EQ(ErrFile(), full.substr(0, 499));
}

TEST_F(MessagesTest, StopInUnwritableDirectoryStillExits) {
  std::filesystem::permissions(dir(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EXIT(FatalStop(KPOS, "lost\n"), ::testing::ExitedWithCode(2), "");
  std::filesystem::permissions(dir(), std::filesystem::perms::owner_all);
  // root ignores the mode bits; only an unprivileged run can check that nothing was written
  if (::geteuid() != 0) {
    EXPECT_EQ(ErrFile(), "");
  }
}

TEST_F(MessagesTest, MemoryHookHasNoEffect) {
  NoteMemoryUse(kernel::kMemVek1D, -123456);
  NoteMemoryUse(99, 1LL << 40);
  EXPECT_FALSE(std::filesystem::exists(dir() / "karven.err"));
}

}  // namespace

namespace {

// A symbolic link planted under a report file's name points outside the run
// folder: the report stays in the folder, in a regular file that replaces the
// link, the target keeps its bytes, and the warnings say what happened.
TEST_F(MessagesTest, ReportThroughALinkStaysInTheFolderAndReplacesTheLink) {
  struct Case {
    const char* name;
    void (*append)(const char*);
  };
  const Case cases[] = {{"karven.err", AppendErrorFile}, {"karven.wrn", AppendWarningFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path outside = dir() / (std::string("outside-") + c.name);
    {
      std::ofstream(outside, std::ios::binary) << "keep\n";
    }
    std::filesystem::remove(dir() / "karven.err");
    std::filesystem::remove(dir() / "karven.wrn");
    std::filesystem::create_symlink(outside, dir() / c.name);
    c.append("report\n");
    EXPECT_EQ(testing_support::ReadFileBytes(outside), "keep\n");
    EXPECT_FALSE(std::filesystem::is_symlink(dir() / c.name));
    EXPECT_EQ(testing_support::ReadFileBytes(dir() / c.name).substr(0, 7), "report\n");
    EXPECT_NE(WrnFile().find(std::string("link\t") + c.name), std::string::npos) << WrnFile();
  }
}

}  // namespace
