#include "kernel/generator/gen_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/generator/run_support.h"
#include "kernel/input/brutto_transfer.h"
#include "support/sd_records.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;
using run_support::RunJob;
using testing_support::ReadFileBytes;
namespace fs = std::filesystem;

using testing_support::CountRecords;

void WriteDriverFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class GenDriverTest : public testing_support::TempDirTest {
 protected:
  std::string OutFile() const { return ReadFileBytes(dir() / "karven.out"); }
  std::unique_ptr<GEN_DRIVER> driver = std::make_unique<GEN_DRIVER>();
};

TEST_F(GenDriverTest, FirstNextAnnouncesTheFormula) {
  ASSERT_TRUE(driver->Init(*Record("C2H6"), true, nullptr));
  EXPECT_TRUE(driver->ok);
  ASSERT_TRUE(driver->Next());
  EXPECT_TRUE(driver->interim);
  EXPECT_TRUE(driver->new_formula);
  ASSERT_TRUE(driver->Next());
  EXPECT_FALSE(driver->interim);
  EXPECT_EQ(driver->core.molecule.HeavyAtoms(), 2);
  EXPECT_FALSE(driver->Next());
  EXPECT_TRUE(driver->ok);
  EXPECT_EQ(driver->accepted, 1);
}

TEST_F(GenDriverTest, FormulaWithoutIsomersEndsAtOnceAndOk) {
  // Five hydrogens on one carbon: no concrete formula.
  auto record = Record("CH5");
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  EXPECT_FALSE(driver->Next());
  EXPECT_TRUE(driver->ok);
  EXPECT_EQ(driver->accepted, 0);
}

TEST_F(GenDriverTest, CompMaxOneEndsAfterOneStructure) {
  auto record = Record("C6H6");
  record->comp_max = 1;
  const run_support::RunResult r = RunJob(*driver, *record);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.accepted, 1);
  EXPECT_EQ(r.returned, 1);
  // 0 or below sets no limit.
  record->comp_max = 0;
  EXPECT_EQ(RunJob(*driver, *record).accepted, 217);
}

TEST_F(GenDriverTest, SaveMaxZeroWritesNothingAndTouchesNoFlag) {
  const run_support::RunResult r = RunJob(*driver, *Record("C6H6"));
  EXPECT_EQ(r.accepted, 217);
  EXPECT_FALSE(fs::exists(dir() / "karven.out"));
  EXPECT_FALSE(fs::exists(dir() / ".karvenw"));
}

TEST_F(GenDriverTest, SaveMaxThreeWritesThreeWhileCountingAll) {
  auto record = Record("C6H6");
  record->save_max = 3;
  const run_support::RunResult r = RunJob(*driver, *record);
  EXPECT_EQ(r.accepted, 217);
  EXPECT_EQ(driver->saved, 3);
  EXPECT_EQ(CountRecords(OutFile()), 3);
  EXPECT_EQ(driver->out.flushes, 3);  // each of the first ten is written at once
  EXPECT_EQ(ReadFileBytes(dir() / ".karvenw"), "0\n");
}

TEST_F(GenDriverTest, FlushSizesTenSinglesThenBlocksOf101) {
  auto record = Record("C6H6");
  record->save_max = 1000;
  std::vector<int> on_file;
  const run_support::RunResult r = RunJob(*driver, *record, [&](GEN_DRIVER&) {
    on_file.push_back(CountRecords(OutFile()));
  });
  ASSERT_EQ(r.accepted, 217);
  // Structure k is on file right after it is accepted for k <= 10, then in
  // blocks that close with structures 111 and 212; the last five at the end.
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(on_file[static_cast<std::size_t>(k - 1)], k) << k;
  for (int k = 11; k <= 110; ++k) ASSERT_EQ(on_file[static_cast<std::size_t>(k - 1)], 10) << k;
  EXPECT_EQ(on_file[110], 111);
  EXPECT_EQ(on_file[211], 212);
  EXPECT_EQ(on_file[216], 212);
  EXPECT_EQ(CountRecords(OutFile()), 217);
  EXPECT_EQ(driver->out.flushes, 10 + 2 + 1);
}

TEST_F(GenDriverTest, OnlyRestrictingSwitchesKeepStructuresFromTheFile) {
  // The aromatic filter restricts nothing: its structures are written even
  // when the caller does not ask for all output.
  auto record = Record("C6H6");
  record->save_max = 4;
  record->filter_aromatic_doublettes = true;
  ASSERT_TRUE(driver->Init(*record, false, nullptr));
  while (driver->Next()) {
  }
  EXPECT_EQ(driver->saved, 4);
  // The aromatic-bond count does restrict.
  record->with_arom_bond_anz = true;
  record->arom_bond_min = 0;
  record->arom_bond_max = 100;
  ASSERT_TRUE(driver->Init(*record, false, nullptr));
  while (driver->Next()) {
  }
  EXPECT_EQ(driver->accepted, 217);
  EXPECT_EQ(driver->saved, 0);
  EXPECT_FALSE(fs::exists(dir() / "karven.out"));
}

TEST_F(GenDriverTest, IsopointsOutsideThePassAreNoPositions) {
  auto record = Record("C14H30");
  record->gen_method = 2;
  record->isopoints.ReAlloc(KPOS, 4);
  record->isopoints.x1_used = 4;
  const int16_t points[] = {-3, 0, 6, 500};
  for (int k = 1; k <= 4; ++k) record->isopoints(KPOS, k) = points[k - 1];
  EXPECT_EQ(RunJob(*driver, *record).accepted, 1858);
  EXPECT_EQ(driver->isopoints.x1_used, 4);
  EXPECT_TRUE(driver->core.checkPositions(KPOS, 6));
  EXPECT_GE(driver->core.checkPositions.Dim(), 13);  // the bond orders of C14H30's carbons
}

TEST_F(GenDriverTest, ComputedIsopointsEverySixthBondUpToSixtyPercent) {
  // C20H20 has 30 bond orders between its carbons: positions 6, 12, 18 (<= 18).
  ASSERT_TRUE(driver->Init(*Record("C20H20"), true, nullptr));
  ASSERT_TRUE(driver->Next());
  ASSERT_TRUE(driver->Next());
  ASSERT_EQ(driver->isopoints.x1_used, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(driver->isopoints(KPOS, k), 6 * k);
}

TEST_F(GenDriverTest, RecordsCarryDisplayCoordinates) {
  auto record = Record("C2H6O");
  record->save_max = 10;
  RunJob(*driver, *record);
  const std::string sd = OutFile();
  ASSERT_EQ(CountRecords(sd), 2);
  // Records without coordinates have every atom at the origin.
  EXPECT_EQ(sd.find("    0.000     0.000     0.000  "), std::string::npos);
  // The same structures buffered without coordinates.
  auto plain = Record("C2H6O");
  SD_OUTPUT out;
  out.Reset(2);
  RunJob(*plain, [&](GEN_DRIVER& d) { out.Append(d.core.molecule, false); });
  ASSERT_TRUE(out.Flush());
  EXPECT_NE(OutFile().find("    0.000     0.000     0.000  "), std::string::npos);
}

TEST_F(GenDriverTest, SecondInitResetsCountersAndFiles) {
  auto record = Record("C6H6");
  record->save_max = 5;
  RunJob(*driver, *record);
  WriteDriverFile("karven.err", "old\n");
  WriteDriverFile("karven.wrn", "old\n");
  auto second = Record("C7H16");
  second->save_max = 2;
  const run_support::RunResult r = RunJob(*driver, *second);
  EXPECT_EQ(r.accepted, 9);
  EXPECT_EQ(driver->saved, 2);
  EXPECT_EQ(CountRecords(OutFile()), 2);
  EXPECT_FALSE(fs::exists(dir() / "karven.err"));
  EXPECT_FALSE(fs::exists(dir() / "karven.wrn"));
}

TEST_F(GenDriverTest, ReaderFlagDelaysTheFlushUntilReleased) {
  auto record = Record("C6H6");
  record->save_max = 3;
  WriteDriverFile(".karvenr", "1\n");
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  driver->out.reader_wait_s = 3600.0;  // a bound against a hang only: the reader lets go
  // The reader lets go once the run has found its flag up.
  std::thread reader([this] {
    driver->out.reader_held.wait(0);
    WriteDriverFile(".karvenr", "0\n");
  });
  ASSERT_TRUE(driver->Next());  // the formula
  const bool next = driver->Next();  // the first structure, written under the handshake
  reader.join();
  ASSERT_TRUE(next);
  EXPECT_GE(driver->out.reader_held.load(), 1);
  EXPECT_EQ(CountRecords(OutFile()), 1);
  while (driver->Next()) {
  }
  EXPECT_EQ(CountRecords(OutFile()), 3);
}

TEST_F(GenDriverTest, ReaderThatNeverReleasesLosesNothing) {
  auto record = Record("C6H6");
  record->save_max = 3;
  WriteDriverFile(".karvenr", "1\n");
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  driver->out.reader_wait_s = 0.05;
  // The run does not end while the reader holds the records back.
  while (driver->Next() && !driver->waiting_for_reader) {
  }
  EXPECT_TRUE(driver->ok);
  EXPECT_EQ(driver->accepted, 217);
  EXPECT_FALSE(fs::exists(dir() / "karven.out"));
  EXPECT_EQ(driver->out.Buffered(), 3);
  WriteDriverFile(".karvenr", "0\n");
  while (driver->Next()) {
  }
  EXPECT_TRUE(driver->ok);
  EXPECT_EQ(CountRecords(OutFile()), 3);
}

// While the reader holds "karven.out", the run buffers no more than a full
// buffer: it stops generating and returns interim points that say so, and
// goes on once the reader lets go. Every tetradecane isomer (1858, a known
// count) reaches the file in the end.
TEST_F(GenDriverTest, ReaderHoldingAFullBufferPausesTheRun) {
  auto record = Record("C14H30");
  record->save_max = 100000;
  WriteDriverFile(".karvenr", "1\n");
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  driver->out.reader_wait_s = 0.01;
  while (driver->Next() && !driver->waiting_for_reader) {
  }
  ASSERT_TRUE(driver->paused_for_reader);
  EXPECT_TRUE(driver->interim);
  EXPECT_EQ(driver->out.Buffered(), driver->out.full_at);
  const int32_t accepted = driver->accepted;
  EXPECT_EQ(accepted, driver->out.full_at);
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(driver->Next());
    EXPECT_TRUE(driver->paused_for_reader);
    EXPECT_EQ(driver->accepted, accepted);
  }
  EXPECT_FALSE(fs::exists(dir() / "karven.out"));
  WriteDriverFile(".karvenr", "0\n");
  int structures = 0;
  while (driver->Next()) {
    EXPECT_FALSE(driver->paused_for_reader);
    if (!driver->interim) ++structures;
  }
  EXPECT_TRUE(driver->ok);
  EXPECT_EQ(accepted + structures, 1858);
  EXPECT_EQ(driver->accepted, 1858);
  EXPECT_EQ(CountRecords(OutFile()), 1858);
}

TEST_F(GenDriverTest, UnwritableRunDirectoryFailsTheRunNotTheProcess) {
  auto record = Record("C6H6");
  record->save_max = 3;
  const fs::path run = dir() / "run";
  fs::create_directory(run);
  fs::current_path(run);
  fs::remove(run);  // no file can be made here now, not even by root
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  while (driver->Next()) {
  }
  EXPECT_FALSE(driver->ok);
  EXPECT_EQ(driver->accepted, 1);  // the structure that could not be written ends the run
  fs::current_path(dir());
}

TEST_F(GenDriverTest, InterimReturnsAtEveryFormulaAndEveryTenthBond) {
  // C 2..4 with six hydrogens: C2H6, C3H6, C4H6.
  auto record = Record("C2H6");
  record->atom_min_anz(KPOS, 1) = 2;
  record->atom_max_anz(KPOS, 1) = 4;
  record->atomtyp_max(KPOS, 1, 1) = 4;
  int bond_points = 0;
  int formulas = 0;
  std::vector<int> per_formula;
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  int64_t timed = 0;
  while (driver->Next()) {
    if (driver->interim && driver->new_formula) {
      ++formulas;
      per_formula.push_back(0);
      timed = 0;
    } else if (driver->interim) {
      ++bond_points;
      // Apart from the returns of a used-up time slice (a slow machine), a
      // core interim point comes after every tenth bond.
      if (driver->core.statistics.timedReturns == timed) {
        EXPECT_EQ(driver->core.interimCounter, 0);
      }
      timed = driver->core.statistics.timedReturns;
    } else {
      ++per_formula.back();
    }
  }
  EXPECT_TRUE(driver->ok);
  // One interim return for every concrete formula (hydrogens distributed
  // over the carbons) that the formula enumeration gives.
  BRUTTO_WEICH formula;
  TransferFormula(*record, formula);
  formula.TesteInput();
  formula.Init();
  int concrete = 0;
  while (formula.Next()) ++concrete;
  EXPECT_EQ(formulas, concrete);
  int total = 0;
  for (int k : per_formula) total += k;
  EXPECT_EQ(total, 1 + 2 + 9);  // ethane; propene, cyclopropane; the nine C4H6
  EXPECT_GT(bond_points, 0);
}

TEST_F(GenDriverTest, RunStoppedAtAnyInterimReturnLeavesTheDriverReusable) {
  auto record = Record("C7H8");
  for (int stop_at : {1, 2, 7, 40}) {
    ASSERT_TRUE(driver->Init(*record, true, nullptr));
    int points = 0;
    while (driver->Next())
      if (driver->interim && ++points == stop_at) break;
    EXPECT_EQ(points, stop_at);
    EXPECT_EQ(RunJob(*driver, *Record("C6H6")).accepted, 217) << stop_at;
  }
}

// Four univalent names, each 0..100 times: billions of candidate formulas,
// and a formula only where two atoms make a molecule.
std::unique_ptr<INPUTFILE40> ManyOptionalNames() {
  auto record = Record("FClBrI");
  for (int i = 1; i <= 4; ++i) {
    record->atom_min_anz(KPOS, i) = 0;
    record->atom_max_anz(KPOS, i) = 100;
    record->atomtyp_max(KPOS, i, 1) = 100;
  }
  return record;
}

// The walk over candidate formulas returns interim points while it finds
// none, and reads the caller's stop request inside; a stopped run generates
// nothing more until Cancel, and the driver runs the next job whole.
TEST_F(GenDriverTest, LongFormulaWalkShowsProgressAndStopsWhenAsked) {
  std::atomic<int> stop{0};
  driver->stop_request = &stop;
  ASSERT_TRUE(driver->Init(*ManyOptionalNames(), true, nullptr));
  int walk_points = 0;
  while (walk_points < 3) {
    ASSERT_TRUE(driver->Next());
    ASSERT_TRUE(driver->interim);
    if (!driver->new_formula) ++walk_points;
  }
  EXPECT_TRUE(driver->ok);
  stop = 1;
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(driver->Next());
    EXPECT_TRUE(driver->interim);
    EXPECT_TRUE(driver->stop_seen);
  }
  const int32_t accepted = driver->accepted;
  EXPECT_EQ(driver->Cancel(), 0);
  EXPECT_FALSE(driver->Next());
  EXPECT_EQ(driver->accepted, accepted);
  stop = 0;
  EXPECT_EQ(RunJob(*driver, *Record("C6H6")).accepted, 217);
  EXPECT_FALSE(driver->stop_seen);
}

// A stop raised while a canonical labelling run numbers large partial
// structures ends the run at the next return; the driver stays reusable.
TEST_F(GenDriverTest, StopRequestEndsACanonicalLabellingRunOfALargeFormula) {
  std::atomic<int> stop{0};
  driver->stop_request = &stop;
  auto record = Record("C500H1002");
  record->gen_method = 2;
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(driver->Next());
  stop = 1;
  ASSERT_TRUE(driver->Next());
  EXPECT_TRUE(driver->stop_seen);
  EXPECT_EQ(driver->accepted, 0);
  driver->Cancel();
  stop = 0;
  auto small = Record("C7H16");
  small->gen_method = 2;
  EXPECT_EQ(RunJob(*driver, *small).accepted, 9);
}

TEST_F(GenDriverTest, StatisticsRefreshAtMostEveryFifthOfASecond) {
  ASSERT_TRUE(driver->Init(*Record("C6H6"), true, nullptr));
  int32_t count = -1;
  float seconds = -1.0f;
  driver->Statistics(&count, &seconds);
  EXPECT_EQ(count, 0);
  while (driver->Next() && driver->accepted < 5) {
  }
  int32_t count2 = -1;
  driver->Statistics(&count2, &seconds);
  EXPECT_EQ(count2, -1);  // too soon: untouched
  while (driver->Next()) {
  }
  // Once the run is over the final figures are given at once.
  driver->Statistics(&count2, &seconds);
  EXPECT_EQ(count2, 217);
  EXPECT_GE(seconds, 0.0f);
}

}  // namespace

namespace {

// Multiplicity between heavy atoms a and b of a molecule record.
int Mult(const MOLECULE& m, int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  for (int k = 1; k <= m.nb.X2Used(KPOS, lo); ++k)
    if (m.nb(KPOS, lo, k) == hi) return m.mult(KPOS, lo, k);
  return 0;
}

// Whether `ring` (the heavy atoms not in `outside`) is one 6-cycle whose
// bonds alternate between single and double.
bool AlternatingSixRing(const MOLECULE& m, const std::set<int>& outside) {
  std::vector<int> ring;
  for (int a = 1; a <= m.HeavyAtoms(); ++a)
    if (!outside.count(a)) ring.push_back(a);
  if (ring.size() != 6) return false;
  std::vector<int> order{ring[0]};
  int prev = 0;
  while (order.size() < 6) {
    int next = 0;
    for (int b : ring)
      if (b != prev && b != order.back() && Mult(m, order.back(), b) > 0 &&
          std::find(order.begin(), order.end(), b) == order.end())
        next = b;
    if (next == 0) return false;
    prev = order.back();
    order.push_back(next);
  }
  if (Mult(m, order.back(), order.front()) == 0) return false;
  for (int k = 0; k < 6; ++k) {
    const int here = Mult(m, order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>((k + 1) % 6)]);
    const int there = Mult(m, order[static_cast<std::size_t>((k + 1) % 6)], order[static_cast<std::size_t>((k + 2) % 6)]);
    if (here + there != 3) return false;
  }
  return true;
}

// A Kekule structure of o-xylene: two methyls on neighbouring atoms of an
// alternating 6-ring.
bool IsOrthoXylene(const MOLECULE& m) {
  std::set<int> methyls;
  for (int a = 1; a <= m.HeavyAtoms(); ++a)
    if (m.hanz(KPOS, a) == 3) methyls.insert(a);
  if (methyls.size() != 2) return false;
  std::vector<int> anchors;
  for (int me : methyls)
    for (int a = 1; a <= m.HeavyAtoms(); ++a)
      if (a != me && Mult(m, a, me) == 1) anchors.push_back(a);
  return anchors.size() == 2 && Mult(m, anchors[0], anchors[1]) > 0 && AlternatingSixRing(m, methyls);
}

class AromaticFilterTest : public testing_support::TempDirTest {};

TEST_F(AromaticFilterTest, KekuleFormsOfOrthoXyleneMergeBenzeneStaysOne) {
  for (bool filter : {false, true}) {
    auto xylenes = Record("C8H10");
    xylenes->filter_aromatic_doublettes = filter;
    int ortho = 0;
    const run_support::RunResult x = RunJob(*xylenes, [&](GEN_DRIVER& d) { ortho += IsOrthoXylene(d.core.molecule); });
    EXPECT_EQ(ortho, filter ? 1 : 2) << filter;
    EXPECT_EQ(x.accepted, filter ? 4679 - 1 : 4679) << filter;

    auto benzene = Record("C6H6");
    benzene->filter_aromatic_doublettes = filter;
    int rings = 0;
    const run_support::RunResult b =
        RunJob(*benzene, [&](GEN_DRIVER& d) { rings += AlternatingSixRing(d.core.molecule, {}); });
    EXPECT_EQ(rings, 1) << filter;
    EXPECT_EQ(b.accepted, 217) << filter;
  }
}

}  // namespace

namespace {

class FilterModeTest : public testing_support::TempDirTest {
 protected:
  // 250 structures of C7H8 as an SD file.
  void MakeInput() {
    auto record = Record("C7H8");
    record->save_max = 250;
    record->comp_max = 250;
    auto d = std::make_unique<GEN_DRIVER>();
    ASSERT_EQ(RunJob(*d, *record).accepted, 250);
    fs::rename("karven.out", "input.sdf");
  }
};

TEST_F(FilterModeTest, EveryRecordPassesWithoutRestrictionsInBlocksOfHundred) {
  MakeInput();
  auto driver = std::make_unique<GEN_DRIVER>();
  ASSERT_TRUE(driver->Init(*Record("C7H8"), true, "input.sdf"));
  EXPECT_EQ(driver->sd_count, 250);
  int returned = 0;
  std::vector<int> on_file;
  while (driver->Next()) {
    EXPECT_FALSE(driver->interim);
    ++returned;
    on_file.push_back(CountRecords(ReadFileBytes(dir() / "karven.out")));
  }
  EXPECT_TRUE(driver->ok);
  EXPECT_EQ(returned, 250);
  EXPECT_EQ(on_file[98], 0);
  EXPECT_EQ(on_file[99], 100);
  EXPECT_EQ(on_file[199], 200);
  EXPECT_EQ(on_file[249], 200);
  EXPECT_EQ(driver->out.flushes, 3);
  EXPECT_EQ(CountRecords(ReadFileBytes(dir() / "karven.out")), 250);
  EXPECT_EQ(driver->accepted, 0);  // filter mode counts nothing
}

TEST_F(FilterModeTest, RestrictionsPickTheRecords) {
  MakeInput();
  // Exactly one aromatic ring's worth of aromatic bonds: the toluene among them.
  auto record = Record("C7H8");
  record->with_arom_bond_anz = true;
  record->arom_bond_min = 6;
  record->arom_bond_max = 6;
  auto driver = std::make_unique<GEN_DRIVER>();
  ASSERT_TRUE(driver->Init(*record, true, "input.sdf"));
  std::vector<MOLECULE> passed;
  while (driver->Next()) passed.push_back(driver->filter_mol);
  EXPECT_TRUE(driver->ok);
  for (const MOLECULE& m : passed) {
    std::set<int> methyl;
    for (int a = 1; a <= m.HeavyAtoms(); ++a)
      if (m.hanz(KPOS, a) == 3) methyl.insert(a);
    EXPECT_EQ(methyl.size(), 1u);
    EXPECT_TRUE(AlternatingSixRing(m, methyl));
  }
}

TEST_F(FilterModeTest, FileWithoutRecordsIsRefused) {
  WriteDriverFile("empty.sdf", "no records here\n");
  auto driver = std::make_unique<GEN_DRIVER>();
  EXPECT_FALSE(driver->Init(*Record("C7H8"), true, "empty.sdf"));
  EXPECT_FALSE(driver->ok);
  EXPECT_FALSE(driver->Next());
}

}  // namespace
