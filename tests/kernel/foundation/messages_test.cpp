#include "kernel/foundation/messages.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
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

// Inside the scope of a worker of a program with windows, a fatal stop writes the same report and unwinds the
// thread instead of ending the process; scopes nest, and each thread has its own.
TEST_F(MessagesTest, FatalStopInAnUnwindingScopeThrowsAfterItsReport) {
  struct Case {
    int scopes;  // nested scopes around the stop
    const char* text;
    const char* what;  // the exception's text: the report without its line end
  };
  const Case cases[] = {{1, "X\n", "X"}, {2, "two\tparts\n", "two\tparts"}, {1, "no line end", "no line end"}};
  for (const Case& c : cases) {
    std::filesystem::remove(dir() / "karven.err");
    std::optional<kernel::FatalStopUnwinds> outer, inner;
    outer.emplace();
    if (c.scopes > 1) inner.emplace();
    EXPECT_TRUE(kernel::FatalStopUnwinds::Active());
    try {
      FatalStop("src/x.cpp", 42, c.text);
      ADD_FAILURE() << "the stop returned";
    } catch (const kernel::FatalStopError& e) {
      EXPECT_STREQ(e.what(), c.what);
    }
    EXPECT_EQ(ErrFile(), std::string(c.text) + "FILE = x.cpp, LINE = 42\n");
    inner.reset();
    EXPECT_TRUE(kernel::FatalStopUnwinds::Active());
    bool other_thread_unwinds = true;
    std::thread([&] { other_thread_unwinds = kernel::FatalStopUnwinds::Active(); }).join();
    EXPECT_FALSE(other_thread_unwinds);
  }
  EXPECT_FALSE(kernel::FatalStopUnwinds::Active());
  EXPECT_EXIT(FatalStop("after\n"), ::testing::ExitedWithCode(2), "");
}

// A stop that ends the process runs the hook with its text first, on the thread that installed it only; a stop
// inside the hook ends the process at once.
void HookWritesItsText(const std::string& text) { std::ofstream("hook.txt", std::ios::app) << "hook:" << text << "\n"; }
void HookThatStops(const std::string& text) {
  HookWritesItsText(text);
  FatalStop("inside the hook\n");
}

TEST_F(MessagesTest, FatalStopRunsTheHookOfItsThreadBeforeTheEnd) {
  struct Case {
    const char* name;
    void (*stop)();
    const char* hook_file;
  };
  const Case cases[] = {
      {"this thread", [] {
         kernel::SetFatalStopHook(HookWritesItsText);
         FatalStop(KPOS, "broken\n");
       }, "hook:broken\n"},
      {"another thread", [] {
         kernel::SetFatalStopHook(HookWritesItsText);
         std::thread([] { FatalStop(KPOS, "elsewhere\n"); }).join();
       }, ""},
      {"stop in the hook", [] {
         kernel::SetFatalStopHook(HookThatStops);
         FatalStop("first\n");
       }, "hook:first\n"},
      {"hook removed", [] {
         kernel::SetFatalStopHook(HookWritesItsText);
         kernel::SetFatalStopHook(nullptr);
         FatalStop("none\n");
       }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir() / "hook.txt");
    EXPECT_EXIT(c.stop(), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(testing_support::ReadFileBytes(dir() / "hook.txt"), c.hook_file);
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
