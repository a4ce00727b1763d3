// The test of partial structures at saturated atoms (orderly generation,
// and canonical labelling where it fills the atoms in number order):
// it drops only bonds below which nothing canonical lies, so the output
// stays the same structure for structure, while the search places fewer
// bonds and tests fewer complete structures.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core_pass.h"
#include "kernel/symmetry/can_hash.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreEarlyTest : public testing_support::TempDirTest {};

PassOutcome RunPass(const std::vector<AtomState>& states, int maxBond, int earlyTestOrders, bool interimReturns = false) {
  PassOptions options;
  options.maxBond = maxBond;
  options.earlyTestOrders = earlyTestOrders;
  options.interimReturns = interimReturns;
  return RunWholePass(states, options);
}

TEST_F(GenCoreEarlyTest, SameStructuresInTheSameOrderWithFewerNodes) {
  int64_t rejections = 0;
  int64_t placementsWith = 0;
  int64_t placementsWithout = 0;
  int64_t failuresWith = 0;
  int64_t failuresWithout = 0;
  for (const RandomPass& random : MakeRandomPasses(20261218, 300)) {
    SCOPED_TRACE(random.Describe());
    const PassOutcome without = RunPass(random.states, random.maxBond, INT_MAX);
    const PassOutcome with = RunPass(random.states, random.maxBond, 0, true);
    ASSERT_EQ(with.structures, without.structures);
    EXPECT_EQ(without.counts.earlyTests, 0);
    EXPECT_LE(with.counts.earlyRejections, with.counts.earlyTests);
    // A dropped bond takes its whole subtree with it.
    EXPECT_LE(with.counts.placements, without.counts.placements);
    EXPECT_LE(with.counts.canonicityFailures, without.counts.canonicityFailures);
    EXPECT_EQ(with.counts.canonicityTests - with.counts.canonicityFailures,
              static_cast<int64_t>(with.structures.size()));
    rejections += with.counts.earlyRejections;
    placementsWith += with.counts.placements;
    placementsWithout += without.counts.placements;
    failuresWith += with.counts.canonicityFailures;
    failuresWithout += without.counts.canonicityFailures;
  }
  EXPECT_GT(rejections, 100);
  EXPECT_LT(placementsWith, placementsWithout);
  EXPECT_LT(failuresWith, failuresWithout);
}

// Ten atoms of capacity 3, single bonds: the 21 cubic graphs on ten
// vertices (OEIS A005638), 19 of them connected.
TEST_F(GenCoreEarlyTest, CubicGraphsOnTenAtoms) {
  const PassOutcome without = RunPass(EqualAtoms(10, 3), 1, INT_MAX);
  const PassOutcome with = RunPass(EqualAtoms(10, 3), 1, 0);
  EXPECT_EQ(with.structures.size(), 21u);
  int connected = 0;
  for (const Structure& s : with.structures) connected += IsConnected(s) ? 1 : 0;
  EXPECT_EQ(connected, 19);
  ASSERT_EQ(with.structures, without.structures);
  EXPECT_GT(with.counts.earlyRejections, 0);
  EXPECT_LT(with.counts.placements, without.counts.placements);
}

// Canonical labelling with the duplicate store behind it, as the run driver
// has it: the first structure of every isomorphism class, in search order.
struct LabelledRun {
  std::vector<Structure> firsts;
  int64_t returned = 0;
  GEN_CORE_STATISTICS counts;
};

LabelledRun RunLabelled(const RandomPass& random, int checkEvery, int earlyTestOrders, bool canonicalOnly) {
  int bonds = 0;
  for (const AtomState& a : random.states) bonds += a.capacity;
  bonds /= 2;
  PassOptions options;
  options.maxBond = random.maxBond;
  options.method = 2;
  options.earlyTestOrders = earlyTestOrders;
  options.canonicalOnly = canonicalOnly;
  for (int p = checkEvery; p <= bonds; p += checkEvery) options.checkPositions.push_back(p);
  CorePass pass;
  LabelledRun r;
  EXPECT_TRUE(pass.SetUp(random.states, options));
  CANHASH duplicates;
  duplicates.Init(64);
  while (pass.NextStructure()) {
    ++r.returned;
    if (duplicates.InsertIfNew(&pass.core.molecule, false)) r.firsts.push_back(pass.FromMolecule());
  }
  EXPECT_TRUE(pass.core.ok);
  r.counts = pass.core.statistics;
  return r;
}

// Filled in number order, canonical labelling meets every class first in
// the numbering orderly generation keeps; dropping the bonds whose
// completions all lose against a renumbering leaves those first structures
// and their order as they are. Returning only the complete structures the
// canonicity test accepts leaves exactly those first structures, in order.
TEST_F(GenCoreEarlyTest, CanonicalLabellingKeepsTheFirstOfEveryClass) {
  int64_t rejections = 0;
  int64_t returnedWith = 0;
  int64_t returnedWithout = 0;
  int64_t filteredOut = 0;
  for (const RandomPass& random : MakeRandomPasses(20261219, 120)) {
    SCOPED_TRACE(random.Describe());
    const std::vector<Structure> orderly = RunPass(random.states, random.maxBond, INT_MAX).structures;
    for (int checkEvery : {2, 5}) {
      const LabelledRun without = RunLabelled(random, checkEvery, INT_MAX, false);
      const LabelledRun with = RunLabelled(random, checkEvery, 0, false);
      ASSERT_EQ(without.firsts, orderly) << "checks every " << checkEvery;
      ASSERT_EQ(with.firsts, orderly) << "checks every " << checkEvery;
      EXPECT_EQ(without.counts.earlyTests, 0);
      EXPECT_LE(with.returned, without.returned);
      rejections += with.counts.earlyRejections;
      returnedWith += with.returned;
      returnedWithout += without.returned;
      for (int early : {0, INT_MAX}) {
        const LabelledRun filtered = RunLabelled(random, checkEvery, early, true);
        ASSERT_EQ(filtered.firsts, orderly) << "checks every " << checkEvery << ", filtered, early " << early;
        EXPECT_EQ(filtered.returned, static_cast<int64_t>(orderly.size()));
        EXPECT_EQ(filtered.counts.canonicityTests - filtered.counts.canonicityFailures, filtered.returned);
        filteredOut += filtered.counts.canonicityFailures;
      }
    }
  }
  EXPECT_GT(rejections, 100);
  EXPECT_LT(returnedWith, returnedWithout);
  EXPECT_GT(filteredOut, 100);
}

}  // namespace
}  // namespace core_test
