// Whole canonical-labelling runs above 13 heavy atoms, where the core fills
// the atoms in number order and hands the duplicate store only the complete
// structures its canonicity test accepts: "karven.out" must come out byte
// for byte as orderly generation writes it, and as canonical labelling
// writes it when every complete structure goes to the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

struct CanonicalRunCase {
  const char* formula;
  int32_t isomers;  // independent count where one is known (alkanes, OEIS A000602); 0: none
};

struct RunOutput {
  int32_t accepted = 0;
  std::string out;
  GEN_CORE_STATISTICS counts;
};

class CanonicalOnlyRun : public testing_support::TempDirTest, public ::testing::WithParamInterface<CanonicalRunCase> {
 protected:
  RunOutput RunMethod(int method, bool canonicalOnly) {
    auto record = run_support::Record(GetParam().formula);
    record->gen_method = static_cast<uint8_t>(method);
    record->save_max = 100000000;
    auto driver = std::make_unique<GEN_DRIVER>();
    driver->core.options.canonicalOnly = canonicalOnly;
    const run_support::RunResult r = run_support::RunJob(*driver, *record);
    EXPECT_TRUE(r.ok);
    RunOutput run;
    run.accepted = r.accepted;
    run.counts = driver->RunCounts();
    std::ifstream in(dir() / "karven.out", std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(dir() / "karven.out");
    return run;
  }
};

TEST_P(CanonicalOnlyRun, WritesWhatOrderlyGenerationAndTheUnfilteredStoreWrite) {
  const CanonicalRunCase& c = GetParam();
  const RunOutput orderly = RunMethod(1, true);
  const RunOutput filtered = RunMethod(2, true);
  const RunOutput unfiltered = RunMethod(2, false);
  ASSERT_FALSE(orderly.out.empty());
  EXPECT_EQ(filtered.accepted, orderly.accepted);
  EXPECT_EQ(unfiltered.accepted, orderly.accepted);
  EXPECT_TRUE(filtered.out == orderly.out) << "method 2 differs from method 1";
  EXPECT_TRUE(unfiltered.out == orderly.out) << "method 2 without the filter differs from method 1";
  if (c.isomers > 0) {
    EXPECT_EQ(orderly.accepted, c.isomers);
  }
  // The filter ran and kept from the store exactly the structures it rejected.
  EXPECT_GT(filtered.counts.canonicityFailures, 0);
  EXPECT_EQ(unfiltered.counts.canonicityTests, 0);
  EXPECT_LT(filtered.counts.structures, unfiltered.counts.structures);
  EXPECT_EQ(filtered.counts.structures, filtered.counts.canonicityTests - filtered.counts.canonicityFailures);
}

INSTANTIATE_TEST_SUITE_P(Formulas, CanonicalOnlyRun,
                         ::testing::Values(CanonicalRunCase{"C14H30", 1858}, CanonicalRunCase{"C15H32", 4347}, CanonicalRunCase{"C5H4Cl8S", 0},
                                           CanonicalRunCase{"C5H5Cl8N", 0}, CanonicalRunCase{"C4H3Cl8NO", 0}, CanonicalRunCase{"C6H4Cl8", 0}),
                         [](const ::testing::TestParamInfo<CanonicalRunCase>& info) { return std::string(info.param.formula); });

}  // namespace
