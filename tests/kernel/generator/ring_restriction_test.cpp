// Ring-size restrictions through whole runs.
#include <gtest/gtest.h>

#include "kernel/generator/run_support.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;
using run_support::RunJob;

struct Entry {
  int16_t smallest, largest;
  int32_t min, max;
};

void SetEntries(VEK_1D<int16_t>& lo, VEK_1D<int16_t>& hi, VEK_1D<int32_t>& min, VEK_1D<int32_t>& max,
                std::initializer_list<Entry> entries) {
  const int n = static_cast<int>(entries.size());
  for (auto* v : {&lo, &hi}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  for (auto* v : {&min, &max}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  int j = 0;
  for (const Entry& e : entries) {
    ++j;
    lo(KPOS, j) = e.smallest;
    hi(KPOS, j) = e.largest;
    min(KPOS, j) = e.min;
    max(KPOS, j) = e.max;
  }
}

std::unique_ptr<INPUTFILE40> WithRings(const char* formula, std::initializer_list<Entry> entries) {
  auto record = Record(formula);
  record->with_ring_anz = true;
  SetEntries(record->ring_limits_min, record->ring_limits_max, record->ring_anz_min, record->ring_anz_max, entries);
  return record;
}

class RingRestrictionTest : public testing_support::TempDirTest {};

TEST_F(RingRestrictionTest, HexenesAndCyclohexane) {
  // C6H12: 25 isomers, 13 of them acyclic alkenes, one cyclohexane.
  EXPECT_EQ(RunJob(*Record("C6H12")).accepted, 25);
  EXPECT_EQ(RunJob(*WithRings("C6H12", {{3, 6, 0, 0}})).accepted, 13);
  EXPECT_EQ(RunJob(*WithRings("C6H12", {{6, 6, 1, 1}})).accepted, 1);
}

TEST_F(RingRestrictionTest, CycleCountsAloneSwitchTheModuleOn) {
  auto record = Record("C6H12");
  record->with_cycle_anz = true;
  SetEntries(record->cycle_limits_min, record->cycle_limits_max, record->cycle_anz_min, record->cycle_anz_max,
             {{3, 6, 0, 0}});
  auto driver = std::make_unique<GEN_DRIVER>();
  EXPECT_EQ(RunJob(*driver, *record).accepted, 13);
  EXPECT_TRUE(driver->restr.ringCountsOn);
  EXPECT_EQ(driver->restr.ringCounts.RingEntries(), 0);
}

TEST_F(RingRestrictionTest, RestrictedRunsAreWrittenOnlyWhenAllOutputIsAsked) {
  auto record = WithRings("C6H12", {{6, 6, 1, 1}});
  record->save_max = 10;
  auto driver = std::make_unique<GEN_DRIVER>();
  ASSERT_TRUE(driver->Init(*record, false, nullptr));
  while (driver->Next()) {
  }
  EXPECT_EQ(driver->accepted, 1);
  EXPECT_EQ(driver->saved, 0);
  EXPECT_EQ(RunJob(*driver, *record).accepted, 1);  // output_all set
  EXPECT_EQ(driver->saved, 1);
}

}  // namespace
