// Isomer counts of whole runs against numbers computed independently (nauty:
// connected multigraphs of the heavy atoms with their valences, hydrogens
// filling up), for orderly generation and canonical labelling.
#include <gtest/gtest.h>

#include "support/temp_dir_test.h"
#include "kernel/generator/run_support.h"
#include "kernel/symmetry/can_hash.h"

namespace {

struct Count {
  const char* formula;
  int32_t isomers;
};

class IsomerCount : public testing_support::TempDirTest, public ::testing::WithParamInterface<Count> {};

TEST_P(IsomerCount, OrderlyGenerationMatchesNauty) {
  const Count c = GetParam();
  auto record = run_support::Record(c.formula);
  record->save_max = 100000000;
  const run_support::RunResult r = run_support::RunJob(*record);
  EXPECT_TRUE(r.init);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.accepted, c.isomers) << c.formula;
  EXPECT_EQ(r.returned, c.isomers);
  EXPECT_GE(r.formula_points, 1);
}

// The larger formulas (C8H8, C8H10, C10H16, C6H6O, C16H34) run through the
// optimised runner with all of these in the oracle tests (tests/tools/oracles).
INSTANTIATE_TEST_SUITE_P(Nauty, IsomerCount,
                         ::testing::Values(Count{"C6H6", 217}, Count{"C7H8", 1031},
                                           Count{"C5H5N", 685}, Count{"C3H6O", 9}, Count{"C2H4O2", 10},
                                           Count{"C4H10O", 7}, Count{"C3H9N", 4}, Count{"C2H2Cl2", 2},
                                           Count{"C7H16", 9}, Count{"C10H22", 75}, Count{"C14H30", 1858}),
                         [](const ::testing::TestParamInfo<Count>& info) { return std::string(info.param.formula); });

struct MethodCount {
  const char* formula;
  int method;
  int32_t isomers;
};

class AlkaneMethods : public testing_support::TempDirTest, public ::testing::WithParamInterface<MethodCount> {};

TEST_P(AlkaneMethods, BothMethodsFindEveryAlkane) {
  const MethodCount c = GetParam();
  auto record = run_support::Record(c.formula);
  record->gen_method = static_cast<uint8_t>(c.method);
  auto driver = std::make_unique<GEN_DRIVER>();
  const run_support::RunResult r = run_support::RunJob(*driver, *record);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.accepted, c.isomers);
  EXPECT_EQ(driver->core.method, c.method);  // more than 13 atoms: the input decides
  if (c.method == 2) {
    EXPECT_GT(driver->core.partialStore.Count(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Nauty, AlkaneMethods,
                         ::testing::Values(MethodCount{"C14H30", 1, 1858}, MethodCount{"C14H30", 2, 1858}),
                         [](const ::testing::TestParamInfo<MethodCount>& info) {
                           return std::string(info.param.formula) + "_method" + std::to_string(info.param.method);
                         });

TEST_F(IsomerCount, SmallStructuresAreGeneratedOrderlyWhateverTheInputSays) {
  auto record = run_support::Record("C6H6");
  record->gen_method = 2;
  auto driver = std::make_unique<GEN_DRIVER>();
  ASSERT_TRUE(driver->Init(*record, true, nullptr));
  // The orderly pass returns every isomer once: a store of canonical forms
  // of its own finds no duplicate, so the driver need not keep one.
  CANHASH forms;
  forms.Init(1000);
  int32_t total = 0;
  while (driver->Next()) {
    if (driver->interim) continue;
    ++total;
    EXPECT_EQ(driver->core.method, 1);
    EXPECT_TRUE(forms.InsertIfNew(&driver->core.molecule, false)) << "structure " << total;
  }
  EXPECT_TRUE(forms.ok);
  EXPECT_EQ(total, 217);
  EXPECT_EQ(driver->dup_store.Count(), 0);
}

TEST_F(IsomerCount, OneAndTwoAtomStructures) {
  for (const char* f : {"CH4", "H2O", "CH3Cl"}) {
    const run_support::RunResult r = run_support::RunJob(*run_support::Record(f));
    EXPECT_EQ(r.accepted, 1) << f;
  }
}

}  // namespace
