// The canonicity test of orderly generation goes on from the renumberings
// that the test of the structure before recorded, where the rows before
// them read the same. That may change how a test walks, never its verdict:
// the structures and their order stay those of the tests that walk all
// their rows, also when the tests are cut into time slices.
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <vector>

#include "core_pass.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreEntryReuseTest : public testing_support::TempDirTest {};

struct ReuseRun {
  std::vector<Structure> structures;
  GEN_CORE_STATISTICS counts;
  int interimReturns = 0;
};

// slices: interim returns, the clock read at every step and every slice
// used up at once, so that tests pause at nearly every row.
// earlyTestOrders 0: partial structures are tested at every saturated atom.
ReuseRun RunWith(const std::vector<AtomState>& states, int maxBond, bool reuse, bool slices = false,
                 bool automorphisms = false, int earlyTestOrders = GEN_CORE_OPTIONS{}.earlyTestOrders) {
  CorePass pass;
  PassOptions options;
  options.maxBond = maxBond;
  options.earlyTestOrders = earlyTestOrders;
  options.interimReturns = slices;
  options.collectAutomorphisms = automorphisms;
  EXPECT_TRUE(pass.SetUp(states, options));
  pass.core.options.reuseEntries = reuse;
  if (slices) {
    pass.core.options.interimSlice_s = 0.0;
    pass.core.options.sliceCheckEvery = 1;
  }
  ReuseRun r;
  r.structures = pass.RunAll();
  EXPECT_TRUE(pass.core.ok);
  r.counts = pass.core.statistics;
  r.interimReturns = pass.interimReturns;
  return r;
}

TEST_F(GenCoreEntryReuseTest, SameStructuresInTheSameOrderAsWholeTests) {
  int64_t takenUp = 0;
  int64_t entries = 0;
  int64_t tests = 0;
  for (const RandomPass& random : MakeRandomPasses(20261220, 300)) {
    SCOPED_TRACE(random.Describe());
    const ReuseRun whole = RunWith(random.states, random.maxBond, false);
    const ReuseRun reused = RunWith(random.states, random.maxBond, true);
    ASSERT_EQ(reused.structures, whole.structures);
    EXPECT_EQ(whole.counts.testsTakenUp, 0);
    EXPECT_EQ(whole.counts.entriesTakenUp, 0);
    EXPECT_LE(reused.counts.testsTakenUp, reused.counts.canonicityTests);
    EXPECT_EQ(reused.counts.canonicityTests - reused.counts.canonicityFailures,
              static_cast<int64_t>(reused.structures.size()));
    takenUp += reused.counts.testsTakenUp;
    entries += reused.counts.entriesTakenUp;
    tests += reused.counts.canonicityTests;
  }
  // Most tests follow one of a structure that differs only in its last bonds.
  EXPECT_GT(takenUp, tests / 4);
  EXPECT_GT(entries, 0);
}

// The tests of partial structures at saturated atoms take up the entries
// of the last complete structure's test; they may then reject other bonds
// than the tests that walk all their rows, never a canonical structure.
TEST_F(GenCoreEntryReuseTest, EarlyTestsTakeUpTheEntriesOfTheLastCompleteStructure) {
  int64_t earlyTakenUp = 0;
  int64_t rejections = 0;
  for (const RandomPass& random : MakeRandomPasses(20261222, 200)) {
    SCOPED_TRACE(random.Describe());
    const ReuseRun whole = RunWith(random.states, random.maxBond, false, false, false, 0);
    const ReuseRun reused = RunWith(random.states, random.maxBond, true, false, false, 0);
    ASSERT_EQ(reused.structures, whole.structures);
    EXPECT_EQ(whole.counts.earlyTestsTakenUp, 0);
    EXPECT_LE(reused.counts.earlyTestsTakenUp, reused.counts.earlyTests);
    earlyTakenUp += reused.counts.earlyTestsTakenUp;
    rejections += reused.counts.earlyRejections;
  }
  EXPECT_GT(earlyTakenUp, 0);
  EXPECT_GT(rejections, 0);
}

// A test that pauses goes on with the entry and the row it stopped at.
TEST_F(GenCoreEntryReuseTest, TestsCutIntoSlicesGiveTheSameStructures) {
  int64_t takenUp = 0;
  int64_t timed = 0;
  for (const RandomPass& random : MakeRandomPasses(20261221, 60)) {
    SCOPED_TRACE(random.Describe());
    const ReuseRun whole = RunWith(random.states, random.maxBond, false);
    const ReuseRun sliced = RunWith(random.states, random.maxBond, true, true);
    ASSERT_EQ(sliced.structures, whole.structures);
    takenUp += sliced.counts.testsTakenUp;
    timed += sliced.counts.timedReturns;
  }
  EXPECT_GT(takenUp, 0);
  EXPECT_GT(timed, 0);
}

// Rows the test prepared from the classes stay when a refinement leaves a
// level without classes as it was; they must decide as rows made anew at
// every refinement: the same structures and the same counts of the search,
// with whole tests and taken-up ones, partial tests at every saturated
// atom, tests cut into slices and whole groups collected.
TEST_F(GenCoreEntryReuseTest, RowsKeptThroughClasslessRefinementsDecideAsRowsMadeAnew) {
  std::vector<RandomPass> passes = MakeRandomPasses(20261218, 200);
  // Larger passes whose deep levels lose their classes: mixed elements,
  // equal atoms next to each other.
  const auto mixed = [](std::initializer_list<std::tuple<const char*, int, int>> groups, int maxBond) {
    RandomPass p;
    for (const auto& [name, capacity, count] : groups) {
      for (int k = 0; k < count; ++k) {
        AtomState a;
        a.name = name;
        a.capacity = capacity;
        p.states.push_back(a);
      }
    }
    p.maxBond = maxBond;
    return p;
  };
  passes.push_back(mixed({{"C", 4, 4}, {"N", 3, 2}, {"O", 2, 2}}, 3));
  passes.push_back(mixed({{"C", 4, 3}, {"S", 2, 1}, {"C", 3, 3}, {"O", 1, 2}}, 2));
  passes.push_back(mixed({{"C", 4, 2}, {"C", 3, 4}, {"O", 2, 1}, {"N", 1, 2}}, 2));
  int64_t tests = 0;
  for (const RandomPass& random : passes) {
    SCOPED_TRACE(random.Describe());
    for (int variant = 0; variant < 5; ++variant) {
      const auto run = [&](bool keep) {
        CorePass pass;
        PassOptions options;
        options.maxBond = random.maxBond;
        options.earlyTestOrders = variant == 1 ? 0 : GEN_CORE_OPTIONS{}.earlyTestOrders;
        options.interimReturns = variant == 2;
        options.collectAutomorphisms = variant == 3;
        options.method = variant == 4 ? 2 : 1;
        EXPECT_TRUE(pass.SetUp(random.states, options));
        pass.core.options.keepClasslessRows = keep;
        pass.core.options.reuseEntries = variant != 0;
        if (variant == 2) {
          pass.core.options.interimSlice_s = 0.0;
          pass.core.options.sliceCheckEvery = 1;
        }
        ReuseRun r;
        r.structures = pass.RunAll();
        EXPECT_TRUE(pass.core.ok);
        r.counts = pass.core.statistics;
        r.counts.timedReturns = 0;
        return r;
      };
      const ReuseRun anew = run(false);
      const ReuseRun kept = run(true);
      ASSERT_EQ(kept.structures, anew.structures) << "variant " << variant;
      EXPECT_EQ(kept.counts, anew.counts) << "variant " << variant;
      tests += kept.counts.canonicityTests + kept.counts.earlyTests;
    }
  }
  EXPECT_GT(tests, 10000);
}

// Ten atoms of capacity 3, single bonds: the 21 cubic graphs on ten
// vertices (OEIS A005638). With one class of equal atoms every row may
// read a changed atom, so no test is taken up. Five atoms of capacity 4
// with bonds up to 3: multigraphs whose tests meet many automorphisms. The
// symmetry-class module needs the group of every structure whole: then
// nothing is taken up either.
TEST_F(GenCoreEntryReuseTest, KnownCountsAndWholeGroupsWhenTheyAreCollected) {
  const ReuseRun cubic = RunWith(EqualAtoms(10, 3), 1, true);
  EXPECT_EQ(cubic.structures.size(), 21u);
  EXPECT_EQ(cubic.counts.testsTakenUp, 0);
  EXPECT_EQ(cubic.structures, RunWith(EqualAtoms(10, 3), 1, false).structures);
  for (bool reuse : {false, true}) {
    const ReuseRun grouped = RunWith(EqualAtoms(10, 3), 1, reuse, false, true);
    EXPECT_EQ(grouped.structures, cubic.structures);
    EXPECT_EQ(grouped.counts.testsTakenUp, 0);
  }
  const ReuseRun multi = RunWith(EqualAtoms(5, 4), 3, true);
  EXPECT_EQ(multi.structures, RunWith(EqualAtoms(5, 4), 3, false).structures);
}

}  // namespace
}  // namespace core_test
