// How a generator run ends: nothing counted as saved is lost, a refused input
// leaves the last results alone, and a failed write says what failed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/generator/gen_driver.h"
#include "kernel/generator/run_support.h"
#include "kernel/files/molfile.h"
#include "support/sd_records.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;
using run_support::RunJob;
using testing_support::ReadFileBytes;
namespace fs = std::filesystem;

using testing_support::CountRecords;

void Write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every record of the SD file reads back; false for a file cut inside a record.
bool EveryRecordReads(const char* path, int& records) {
  VEK_1D<int32_t> offsets;
  records = IndexSDFile(path, offsets);
  const std::string bytes = ReadFileBytes(path);
  if (CountRecords(bytes) != records) return false;
  if (!bytes.empty() && bytes.compare(bytes.size() - 5, 5, "$$$$\n") != 0) return false;
  MOLECULE m;
  for (int r = 1; r <= records; ++r)
    if (!ReadMolfile(m, path, offsets(KPOS, r))) return false;
  return true;
}

class GenDriverResultsTest : public testing_support::TempDirTest {
 protected:
  std::unique_ptr<GEN_DRIVER> driver = std::make_unique<GEN_DRIVER>();
};

TEST_F(GenDriverResultsTest, RefusedInputLeavesThePreviousRunsFiles) {
  auto good = Record("C6H6");
  good->save_max = 4;
  ASSERT_EQ(RunJob(*driver, *good).accepted, 217);
  const std::string out_before = ReadFileBytes(dir() / "karven.out");
  ASSERT_EQ(CountRecords(out_before), 4);
  Write("karven.wrn", "earlier warning\n");
  Write("karven.err", "earlier error\n");

  // More carbons demanded than its types allow: refused by the input check.
  auto refused = Record("C6H6");
  refused->atom_min_anz(KPOS, 1) = 7;
  EXPECT_FALSE(driver->Init(*refused, true, nullptr));
  EXPECT_FALSE(driver->ok);
  EXPECT_EQ(ReadFileBytes(dir() / "karven.out"), out_before);
  EXPECT_EQ(ErrFile(), "earlier error\n");
  const std::string wrn = WrnFile();
  EXPECT_EQ(wrn.rfind("earlier warning\n", 0), 0u) << wrn;
  EXPECT_GT(wrn.size(), std::string("earlier warning\n").size()) << "the refusal gives its reason";

  // A run that starts drops the earlier reports and results.
  auto next = Record("C2H6");
  next->save_max = 1;
  ASSERT_EQ(RunJob(*driver, *next).accepted, 1);
  EXPECT_EQ(CountRecords(ReadFileBytes(dir() / "karven.out")), 1);
  EXPECT_FALSE(fs::exists(dir() / "karven.err"));
  EXPECT_FALSE(fs::exists(dir() / "karven.wrn"));
}

TEST_F(GenDriverResultsTest, EndOfRunWaitsForTheReaderAndWritesEverySavedRecord) {
  auto record = Record("C6H6");
  record->save_max = 3;
  Write(".karvenr", "1\n");
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  driver->out.reader_wait_s = 0.01;  // the waits during the run give up at once
  int waiting_points = 0;
  while (driver->Next()) {
    if (!driver->waiting_for_reader) continue;
    EXPECT_TRUE(driver->interim);
    EXPECT_EQ(driver->out.Buffered(), 3);
    // The reader lets go after a few polls.
    if (++waiting_points == 3) Write(".karvenr", "0\n");
  }
  EXPECT_TRUE(driver->ok);
  EXPECT_FALSE(driver->waiting_for_reader);
  EXPECT_GE(waiting_points, 3);
  EXPECT_EQ(driver->accepted, 217);
  EXPECT_EQ(CountRecords(ReadFileBytes(dir() / "karven.out")), 3);
  EXPECT_EQ(ReadFileBytes(dir() / ".karvenw"), "0\n");
}

TEST_F(GenDriverResultsTest, CancelWhileTheReaderHoldsOnFailsAndCountsTheLostRecords) {
  auto record = Record("C6H6");
  record->save_max = 3;
  Write(".karvenr", "1\n");
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  driver->out.reader_wait_s = 0.01;
  while (driver->Next())
    if (driver->waiting_for_reader) break;
  ASSERT_TRUE(driver->waiting_for_reader);
  EXPECT_EQ(driver->Cancel(), 3);
  EXPECT_FALSE(driver->ok);
  EXPECT_FALSE(driver->Next());
  EXPECT_TRUE(Contains(WrnFile(), "3 structures counted as saved were not written")) << WrnFile();
  EXPECT_FALSE(fs::exists(dir() / "karven.out"));
  EXPECT_NE(ReadFileBytes(dir() / ".karvenw"), "1\n");
}

TEST_F(GenDriverResultsTest, CancelMidRunWritesWhatItCan) {
  auto record = Record("C6H6");
  record->save_max = 50;
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  while (driver->Next())
    if (driver->accepted == 20) break;
  EXPECT_EQ(driver->Cancel(), 0);
  EXPECT_FALSE(driver->ok);
  EXPECT_EQ(CountRecords(ReadFileBytes(dir() / "karven.out")), 20);
  EXPECT_TRUE(Contains(WrnFile(), "interrupted")) << WrnFile();
}

// A run in a child process whose files may not grow past `limit` bytes.
// Returns the child's exit code: 10 + (run failed) + 2 * (process survived).
int RunWithFileSizeLimit(rlim_t limit, int save_max) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    auto record = Record("C6H6");
    record->save_max = save_max;
    auto d = std::make_unique<GEN_DRIVER>();
    const run_support::RunResult result = RunJob(*d, *record);
    _exit(10 + (result.ok ? 0 : 1) + 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(GenDriverResultsTest, FullDiskCutsTheFileBackToWholeRecordsAndSaysWhy) {
  for (const rlim_t limit : {rlim_t{1500}, rlim_t{4000}, rlim_t{20000}}) {
    for (const char* f : {"karven.out", "karven.err", "karven.wrn", ".karvenw"}) fs::remove(f);
    EXPECT_EQ(RunWithFileSizeLimit(limit, 217), 13) << limit;  // failed, not killed
    int records = 0;
    EXPECT_TRUE(EveryRecordReads("karven.out", records)) << limit;
    EXPECT_LE(fs::file_size("karven.out"), limit);
    EXPECT_LT(records, 217);
    const std::string err = ErrFile();
    EXPECT_TRUE(Contains(err, "karven.out")) << err;
    EXPECT_TRUE(Contains(err, "File too large")) << err;
    EXPECT_FALSE(Contains(err, "permission")) << err;
    EXPECT_FALSE(Contains(WrnFile(), "insufficient system resources")) << WrnFile();
    EXPECT_EQ(ReadFileBytes(dir() / ".karvenw"), "0\n");
  }
  // The same run with room enough writes everything.
  fs::remove("karven.out");
  EXPECT_EQ(RunWithFileSizeLimit(1 << 24, 217), 12);
  int records = 0;
  EXPECT_TRUE(EveryRecordReads("karven.out", records));
  EXPECT_EQ(records, 217);
}

TEST_F(GenDriverResultsTest, CompMaxStopIsReported) {
  struct Case {
    int32_t comp_max;
    bool stopped;
    int32_t accepted;
  };
  for (const Case& c : {Case{5, true, 5}, Case{217, true, 217}, Case{218, false, 217}, Case{0, false, 217}}) {
    auto record = Record("C6H6");
    record->comp_max = c.comp_max;
    fs::remove("karven.wrn");
    const run_support::RunResult r = RunJob(*driver, *record);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.accepted, c.accepted) << c.comp_max;
    EXPECT_EQ(driver->stopped_at_comp_max, c.stopped) << c.comp_max;
    EXPECT_EQ(Contains(WrnFile(), "COMP_MAX"), c.stopped) << c.comp_max << ": " << WrnFile();
  }
}

// C2H6 with the carbon renamed.
std::unique_ptr<INPUTFILE40> RenamedEthane(const char* name, int32_t save_max) {
  auto record = Record("C2H6");
  for (int i = 1; i <= record->atomnamen.x1_used; ++i) {
    if (!(record->atomnamen(KPOS, i) == "C")) continue;
    record->atomnamen(KPOS, i) = name;
    for (int j = 1; j <= record->atomtypen.X2Used(KPOS, i); ++j) record->atomtypen(KPOS, i, j).name = name;
  }
  record->save_max = save_max;
  return record;
}

TEST_F(GenDriverResultsTest, EveryNameOfAWrittenRunReadsBackFromTheOutput) {
  struct Case {
    const char* name;
    int32_t save_max;
    bool runs;
  };
  for (const Case& c : {Case{"Cab", 3, true}, Case{"X", 3, true}, Case{"Cabc", 3, false}, Case{"Abcde", 1, false},
                        Case{"Cabc", 0, true}}) {
    for (const char* f : {"karven.out", "karven.wrn"}) fs::remove(f);
    const run_support::RunResult r = RunJob(*driver, *RenamedEthane(c.name, c.save_max));
    EXPECT_EQ(r.init, c.runs) << c.name;
    if (!c.runs) {
      EXPECT_TRUE(Contains(WrnFile(), c.name)) << WrnFile();
      continue;
    }
    EXPECT_EQ(r.accepted, 1) << c.name;
    if (c.save_max == 0) continue;
    int records = 0;
    EXPECT_TRUE(EveryRecordReads("karven.out", records)) << c.name;
    EXPECT_EQ(records, 1) << c.name;
    VEK_1D<int32_t> offsets;
    ASSERT_EQ(IndexSDFile("karven.out", offsets), 1);
    MOLECULE m;
    ASSERT_TRUE(ReadMolfile(m, "karven.out", offsets(KPOS, 1)));
    EXPECT_STREQ(m.atom_names(KPOS, 1).Text(), c.name);
  }
}

}  // namespace

namespace {

// A list of formulas run one after the other in one folder, as a dialog runs
// them: the reasons a formula was refused stay with the caller after the
// later formulas have started and dropped them from the report files.
TEST_F(GenDriverResultsTest, ReportsOfARefusedFormulaOutlastTheFormulasAfterIt) {
  fs::create_directory("run");
  fs::create_directory("alone");
  auto first = Record("C6H6");
  first->save_max = 2;
  auto refused = Record("C6H6");
  refused->atom_min_anz(KPOS, 1) = 7;  // more carbons than its types allow
  auto third = Record("C2H6");
  third->save_max = 1;
  const INPUTFILE40* formulas[] = {first.get(), refused.get(), third.get()};
  std::vector<std::string> warnings, errors;
  std::vector<bool> started;
  for (const INPUTFILE40* record : formulas) {
    started.push_back(driver->Init(*record, true, nullptr, "run"));
    warnings.push_back(driver->InitWarnings());
    errors.push_back(driver->InitErrors());
    while (driver->Next()) {
    }
  }
  EXPECT_EQ(started, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(driver->accepted, 1);
  // The reasons are those the refused record gives on its own.
  auto alone = std::make_unique<GEN_DRIVER>();
  EXPECT_FALSE(alone->Init(*refused, true, nullptr, "alone"));
  EXPECT_NE(ReadFileBytes("alone/karven.wrn"), "");
  EXPECT_EQ(warnings[1], ReadFileBytes("alone/karven.wrn"));
  EXPECT_EQ(errors[1], ReadFileBytes("alone/karven.err"));
  EXPECT_EQ(warnings[0], "");
  EXPECT_EQ(warnings[2], "");
  // The third formula's start dropped them from the folder's file.
  EXPECT_FALSE(fs::exists("run/karven.wrn"));
  EXPECT_EQ(CountRecords(ReadFileBytes("run/karven.out")), 1);
  EXPECT_FALSE(fs::exists("karven.wrn"));
  EXPECT_FALSE(fs::exists("karven.out"));
}

}  // namespace
