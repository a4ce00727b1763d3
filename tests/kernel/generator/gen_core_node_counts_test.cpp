// Node counts of the search, checked against what the returned structures
// show: every placement that lies on the path to a returned structure is a
// prefix of that structure's bond stack, so the placements that reached a
// returned structure are exactly the distinct stack prefixes of the
// structures returned.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core_pass.h"
#include "random_passes.h"
#include "run_support.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreNodeCounts : public testing_support::TempDirTest {};

struct PassCounts {
  GEN_CORE_STATISTICS counts;
  int64_t returned = 0;
  int64_t prefixes = 0;  // distinct bond-stack prefixes of the returned structures
};

PassCounts RunCounted(const std::vector<AtomState>& states, const PassOptions& options) {
  CorePass pass;
  PassCounts r;
  EXPECT_TRUE(pass.SetUp(states, options));
  std::set<std::string> prefixes;
  while (pass.NextStructure()) {
    ++r.returned;
    std::string prefix;
    for (int k = 1; k <= pass.partial.bondCount; ++k) {
      prefix += std::to_string(pass.partial.stackFirst(KPOS, k)) + "-" + std::to_string(pass.partial.stackSecond(KPOS, k)) +
                "=" + std::to_string(pass.partial.stackMultiplicity(KPOS, k)) + " ";
      prefixes.insert(prefix);
    }
  }
  EXPECT_TRUE(pass.core.ok);
  r.counts = pass.core.statistics;
  r.prefixes = static_cast<int64_t>(prefixes.size());
  return r;
}

void ExpectConsistent(const PassCounts& r, const PassOptions& options, const std::string& what) {
  const GEN_CORE_STATISTICS& c = r.counts;
  EXPECT_EQ(c.structures, r.returned) << what;
  EXPECT_EQ(c.placements - c.deadPlacements - c.nonCanonicalPlacements, r.prefixes) << what;
  EXPECT_LE(c.placements, c.candidatesTried) << what;
  // Canonical labelling without blocks fills in number order: the test
  // filters its complete structures as orderly generation's does.
  const bool tested = options.method == 1 || (options.canonicalOnly && options.blockSizes.empty());
  if (tested && !options.skipCanonicity) {
    EXPECT_EQ(c.canonicityTests - c.canonicityFailures, r.returned) << what;
  } else {
    EXPECT_EQ(c.canonicityTests, 0) << what;
    EXPECT_EQ(c.canonicityFailures, 0) << what;
    EXPECT_EQ(c.nonCanonicalPlacements, 0) << what;
  }
}

TEST_F(GenCoreNodeCounts, PlacementsOnThePathsOfReturnedStructuresAreTheirPrefixes) {
  int withDead = 0;
  int withNonCanonical = 0;
  for (const RandomPass& random : MakeRandomPasses(20261217, 120)) {
    for (int variant = 0; variant < 6; ++variant) {
      PassOptions options;
      options.maxBond = random.maxBond;
      options.connectedOnly = variant % 2 == 1;
      options.method = variant < 2 ? 1 : 2;
      options.canonicalOnly = variant < 4;
      const PassCounts r = RunCounted(random.states, options);
      ExpectConsistent(r, options, random.Describe() + " variant " + std::to_string(variant));
      withDead += r.counts.deadPlacements > 0 ? 1 : 0;
      withNonCanonical += r.counts.nonCanonicalPlacements > 0 ? 1 : 0;
    }
  }
  // The table exercises both kinds of fruitless placement.
  EXPECT_GT(withDead, 10);
  EXPECT_GT(withNonCanonical, 10);
}

TEST_F(GenCoreNodeCounts, ClassRuleAloneLeavesNoCanonicityFigures) {
  PassOptions options;
  options.skipCanonicity = true;
  const PassCounts r = RunCounted(EqualAtoms(8, 3), options);
  ExpectConsistent(r, options, "8 atoms of capacity 3");
  EXPECT_GT(r.returned, 0);
}

// The cubic graphs on 8 atoms: 5 connected (OEIS A002851) of 6 in all.
TEST_F(GenCoreNodeCounts, CubicGraphsCountTheirCanonicityTests) {
  PassOptions options;
  const PassCounts r = RunCounted(EqualAtoms(8, 3), options);
  ExpectConsistent(r, options, "8 atoms of capacity 3");
  EXPECT_EQ(r.returned, 6);
  EXPECT_GT(r.counts.canonicityFailures, 0);
}

TEST_F(GenCoreNodeCounts, AnAtomOfCapacityZeroEndsAConnectedPassUntried) {
  std::vector<AtomState> states = EqualAtoms(4, 2);
  states.push_back(AtomState{"O", 0, false, 0, 2});
  PassOptions options;
  options.connectedOnly = true;
  const PassCounts connected = RunCounted(states, options);
  EXPECT_EQ(connected.returned, 0);
  EXPECT_EQ(connected.counts.candidatesTried, 0);
  // Without the connection demand the pass is searched: the ring of four
  // and the atom on its own.
  options.connectedOnly = false;
  const PassCounts all = RunCounted(states, options);
  EXPECT_GT(all.returned, 0);
  EXPECT_GT(all.counts.candidatesTried, 0);
}

TEST_F(GenCoreNodeCounts, DriverSumsTheCountsOfItsPasses) {
  // Benzene's formula: 217 isomers (known count).
  auto record = run_support::Record("C6H6");
  auto driver = std::make_unique<GEN_DRIVER>();
  const run_support::RunResult r = run_support::RunJob(*driver, *record);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.accepted, 217);
  const GEN_CORE_STATISTICS c = driver->RunCounts();
  EXPECT_EQ(c.structures, 217);
  EXPECT_EQ(c.canonicityTests - c.canonicityFailures, 217);
  EXPECT_GT(c.placements, c.deadPlacements + c.nonCanonicalPlacements);
  // A second run on the same driver starts from zero.
  const run_support::RunResult again = run_support::RunJob(*driver, *record);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(driver->RunCounts().structures, 217);
  EXPECT_EQ(driver->RunCounts().placements, c.placements);
}

}  // namespace
}  // namespace core_test
