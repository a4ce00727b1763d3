// The twin rows of the lean search: a bond that makes the row of the atom
// being filled larger than the row of the equal atom filled just before it
// is refused when it is tried, instead of by the exchange test once the atom
// is saturated. It changes how much the search places, never what it
// returns or in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreTwinRows : public testing_support::TempDirTest {};

PassOutcome RunPass(const std::vector<AtomState>& states, PassOptions options, bool twinRows) {
  options.twinRows = twinRows;
  return RunWholePass(states, options);
}

// Against the search without the rule, on random passes: the same structures
// in the same order, and only placements below which no canonical structure
// lies are dropped. The rule works in the lean search, which wants connected
// structures only; the other variants must not notice it at all.
TEST_F(GenCoreTwinRows, SameStructuresInTheSameOrderWithFewerPlacements) {
  struct Variant {
    const char* name;
    int method;
    bool connectedOnly;
    bool interim;
    int earlyTestOrders;
    bool lookAhead;
    bool lean;  // the rule can refuse bonds here
  };
  const Variant variants[] = {
      {"orderly, connected", 1, true, false, GEN_CORE_OPTIONS{}.earlyTestOrders, true, true},
      {"orderly, connected, interim returns", 1, true, true, GEN_CORE_OPTIONS{}.earlyTestOrders, true, true},
      {"orderly, connected, no partial tests", 1, true, false, INT_MAX, true, true},
      {"orderly, connected, every partial test, no look-ahead", 1, true, false, 0, false, true},
      {"canonical labelling in number order, connected", 2, true, false, GEN_CORE_OPTIONS{}.earlyTestOrders, true,
       true},
      {"orderly, every multigraph", 1, false, false, GEN_CORE_OPTIONS{}.earlyTestOrders, true, false},
  };
  int cut = 0;
  int64_t placementsWith = 0;
  int64_t placementsWithout = 0;
  for (const RandomPass& random : MakeRandomPasses(20261223, 200)) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(random.Describe() + " " + v.name);
      PassOptions options;
      options.maxBond = random.maxBond;
      options.method = v.method;
      options.connectedOnly = v.connectedOnly;
      options.interimReturns = v.interim;
      options.earlyTestOrders = v.earlyTestOrders;
      options.lookAhead = v.lookAhead;
      const PassOutcome with = RunPass(random.states, options, true);
      const PassOutcome without = RunPass(random.states, options, false);
      ASSERT_EQ(with.structures, without.structures);
      EXPECT_EQ(with.counts.structures, without.counts.structures);
      EXPECT_LE(with.counts.placements, without.counts.placements);
      // Every placement below which a canonical structure lies stays.
      EXPECT_EQ(with.counts.placements - with.counts.deadPlacements - with.counts.nonCanonicalPlacements,
                without.counts.placements - without.counts.deadPlacements - without.counts.nonCanonicalPlacements);
      EXPECT_LE(with.counts.exchangeRejections, without.counts.exchangeRejections);
      if (!v.lean) {
        EXPECT_EQ(with.counts.placements, without.counts.placements);
        EXPECT_EQ(with.counts.candidatesTried, without.counts.candidatesTried);
      }
      cut += with.counts.placements < without.counts.placements ? 1 : 0;
      placementsWith += with.counts.placements;
      placementsWithout += without.counts.placements;
    }
  }
  // The table holds passes where the rule has something to refuse.
  EXPECT_GT(cut, 100);
  EXPECT_LT(placementsWith, placementsWithout);
}

// The rule replaces the exchange tests, not the canonicity test: without the
// canonicity test (or without the exchange tests) it stays off, so that the
// class rule alone decides what such a search returns.
TEST_F(GenCoreTwinRows, OffWhereTheExchangeTestIsOff) {
  int compared = 0;
  for (const RandomPass& random : MakeRandomPasses(20261224, 120)) {
    SCOPED_TRACE(random.Describe());
    for (int variant = 0; variant < 2; ++variant) {
      PassOptions options;
      options.maxBond = random.maxBond;
      options.connectedOnly = true;
      options.skipCanonicity = variant == 0;
      options.exchangeTests = variant != 1;
      const PassOutcome with = RunPass(random.states, options, true);
      const PassOutcome without = RunPass(random.states, options, false);
      ASSERT_EQ(with.structures, without.structures) << "variant " << variant;
      EXPECT_EQ(with.counts.placements, without.counts.placements) << "variant " << variant;
      EXPECT_EQ(with.counts.candidatesTried, without.counts.candidatesTried) << "variant " << variant;
      ++compared;
    }
  }
  EXPECT_GT(compared, 200);
}

// Against an answer that knows nothing of the search: the connected
// structures of random passes, one per isomorphism class, each the largest
// of its renumberings.
TEST_F(GenCoreTwinRows, ConnectedOutputsStayTheIsomorphismClasses) {
  int checked = 0;
  int nonEmpty = 0;
  for (const RandomPass& random : MakeRandomPasses(20261225, 150)) {
    SCOPED_TRACE(random.Describe());
    const std::vector<int> cls = StateClasses(random.states);
    std::vector<std::vector<uint8_t>> expected;
    for (const Structure& s : AllLabelledStructures(random.states, random.maxBond))
      if (IsConnected(s) && IsUpperMaximal(s, cls)) expected.push_back(CanonicalForm(s, cls));
    std::sort(expected.begin(), expected.end());
    PassOptions options;
    options.maxBond = random.maxBond;
    options.connectedOnly = true;
    const PassOutcome with = RunPass(random.states, options, true);
    std::vector<std::vector<uint8_t>> got;
    for (const Structure& s : with.structures) {
      EXPECT_TRUE(IsUpperMaximal(s, cls)) << Describe(s);
      got.push_back(CanonicalForm(s, cls));
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    ++checked;
    nonEmpty += expected.empty() ? 0 : 1;
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(nonEmpty, 50);
}

// Two equal carbons before a nitrogen, an oxygen and a sulphur, all of
// capacity 2 with single bonds: the five-rings. Once row 1 holds 1-4 and
// 1-5, the bond 2-3 makes row 2 larger than row 1 at column 3, so that
// exchanging the carbons raises every completion: the rule refuses it where
// the search without it places it and fills the rest of atom 2 first.
TEST_F(GenCoreTwinRows, ABondThatRaisesTheRowIsRefused) {
  std::vector<AtomState> states = EqualAtoms(2, 2);
  for (const char* name : {"N", "O", "S"}) states.push_back(AtomState{name, 0, false, 2, 0});
  PassOptions options;
  options.maxBond = 1;
  options.connectedOnly = true;
  const PassOutcome with = RunPass(states, options, true);
  const PassOutcome without = RunPass(states, options, false);
  EXPECT_EQ(with.structures, without.structures);
  EXPECT_LT(with.counts.placements, without.counts.placements);
  // Five-rings with the two carbons interchangeable: 4!/2 = 12 labelled
  // rings, and no ring is kept by exchanging the carbons alone (a mirror of
  // a five-ring keeps one atom, not three), so they pair off into 6.
  const std::vector<int> cls = StateClasses(states);
  std::vector<std::vector<uint8_t>> expected;
  for (const Structure& s : AllLabelledStructures(states, 1))
    if (IsConnected(s) && IsUpperMaximal(s, cls)) expected.push_back(CanonicalForm(s, cls));
  std::vector<std::vector<uint8_t>> got;
  for (const Structure& s : with.structures) got.push_back(CanonicalForm(s, cls));
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 6u);
}

}  // namespace
}  // namespace core_test
