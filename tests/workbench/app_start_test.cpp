/*
 * Runs StartWorkbench and FinishWorkbench against a temporary installation, once without and once
 * with the element file. Both work through globals such as ms_paths, program_atoms and
 * program_elements, so the checks read those as well as the returned WorkbenchStart. Problems go
 * to log files, and the user gets only a message naming the log, which the tests catch with
 * RecordingUserMessages.
 */
#include "workbench/app_start.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/paths_fixture.h"
#include "spectra/program_tables.h"

namespace {

namespace fs = std::filesystem;

class AppStartTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    // The bin folder starts empty, so a test that wants a start without warnings has to copy the
    // data files in itself.
    fs::create_directories(root() + "bin");
  }
};

TEST_F(AppStartTest, MissingElementFileFallsBackToTheAtomTableAndSaysSo) {
  RecordingUserMessages messages;
  const WorkbenchStart start = StartWorkbench(root(), "4ed5c939", &messages);
  // The missing element file is only a warning: the start still succeeds.
  ASSERT_TRUE(start.ok) << start.error;
  EXPECT_TRUE(ms_paths.continue_fl);
  // The default atom table was written and read: carbon and hydrogen are there.
  EXPECT_TRUE(fs::exists(root() + "bin/atoms2.tab"));
  EXPECT_TRUE(program_atoms.has_sym("C"));
  EXPECT_TRUE(program_atoms.has_sym("H"));
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text, "Warning Messages occured;\n see " + ms_paths.warning_log + " for details");
  std::ifstream log(ms_paths.warning_log);
  std::string line;
  std::getline(log, line);
  // The message box names only the log, so the actual cause has to be looked up in the log's first
  // line.
  EXPECT_NE(line.find("Error reading " + ms_paths.element_file + "; using atoms2.tab instead"), std::string::npos)
      << line;

  // The process's own folder is the temporary folder of the paths record.
  EXPECT_EQ(start.run_folder, root() + "tmp/4ed5c939/");
  EXPECT_EQ(ms_paths.tmp_dir, start.run_folder);
  struct stat st {};
  ASSERT_EQ(::lstat(start.run_folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(AppStartTest, InstalledElementFileGivesAQuietStart) {
  const fs::path data = fs::path(KARVEN_SOURCE_DATA) / "bin";
  fs::copy_file(data / "organic11.cei", root() + "bin/organic11.cei");
  // With both tables in place there is nothing to fall back on and nothing to report.
  fs::copy_file(data / "atoms2.tab", root() + "bin/atoms2.tab");
  RecordingUserMessages messages;
  const WorkbenchStart start = StartWorkbench(root(), "u", &messages);
  ASSERT_TRUE(start.ok) << start.error;
  // The streamed text is evaluated only when the check fails, that is when there is an entry, so
  // the index is never used on an empty list.
  EXPECT_TRUE(messages.entries.empty()) << messages.entries[0].text;
  EXPECT_TRUE(program_elements.IsValid());
  EXPECT_TRUE(program_atoms.has_sym("N"));
}

TEST_F(AppStartTest, FinishTellsOfLogsAndRemovesTheTemporaryKbfFile) {
  RecordingUserMessages messages;
  ASSERT_TRUE(StartWorkbench(root(), "u", &messages).ok);
  // Without an element file this start has already logged a warning and told the user. Clearing
  // the entries leaves only what FinishWorkbench says, so the count of two below is its own.
  messages.entries.clear();
  // Put there by hand so that FinishWorkbench has a file to remove.
  std::ofstream(ms_paths.tmp_kbf_file) << "kbf";
  ms_paths.LogError(__FILE__, __LINE__, "something failed");
  FinishWorkbench(&messages);
  EXPECT_FALSE(fs::exists(ms_paths.tmp_kbf_file));
  ASSERT_EQ(messages.entries.size(), 2u);
  EXPECT_EQ(messages.entries[1].text, "Error Messages occured;\n see " + ms_paths.error_log + " for details");
}

}  // namespace
