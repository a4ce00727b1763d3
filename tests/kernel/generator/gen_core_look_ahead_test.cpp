// The look-ahead that drops a saturation after which some open atom can no
// longer be saturated: it changes how much the search places, never what it
// returns or in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreLookAhead : public testing_support::TempDirTest {};

PassOutcome RunPass(const std::vector<AtomState>& states, PassOptions options, bool lookAhead) {
  options.lookAhead = lookAhead;
  return RunWholePass(states, options);
}

TEST_F(GenCoreLookAhead, SameStructuresInTheSameOrderWithFewerPlacements) {
  struct Variant {
    const char* name;
    int method;
    bool connectedOnly;
    bool canonicalOnly;
    bool interim;
    std::vector<int> checkPositions;
    std::vector<int> blockSizes;
  };
  const Variant variants[] = {{"orderly", 1, false, true, false, {}, {}},
                              {"orderly, connected, interim returns", 1, true, true, true, {}, {}},
                              {"canonical labelling in number order", 2, true, true, false, {}, {}},
                              {"canonical labelling, every structure", 2, false, false, false, {}, {}},
                              {"canonical labelling, store checks", 2, true, true, false, {2, 3, 5}, {}},
                              {"canonical labelling, a block", 2, true, true, true, {}, {2}}};
  int cut = 0;
  for (const RandomPass& random : MakeRandomPasses(20261218, 150)) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(random.Describe() + " " + v.name);
      PassOptions options;
      options.maxBond = random.maxBond;
      options.method = v.method;
      options.connectedOnly = v.connectedOnly;
      options.canonicalOnly = v.canonicalOnly;
      options.interimReturns = v.interim;
      options.checkPositions = v.checkPositions;
      if (!v.blockSizes.empty() && random.states.size() >= 2 && random.states[0] == random.states[1])
        options.blockSizes = v.blockSizes;
      const PassOutcome with = RunPass(random.states, options, true);
      const PassOutcome without = RunPass(random.states, options, false);
      ASSERT_EQ(with.structures, without.structures);
      EXPECT_EQ(with.counts.structures, without.counts.structures);
      EXPECT_LE(with.counts.placements, without.counts.placements);
      EXPECT_LE(with.counts.deadPlacements, without.counts.deadPlacements);
      // Only placements below which nothing complete was met are dropped.
      EXPECT_EQ(with.counts.placements - with.counts.deadPlacements,
                without.counts.placements - without.counts.deadPlacements);
      cut += with.counts.placements < without.counts.placements ? 1 : 0;
    }
  }
  // The table holds passes where the look-ahead has something to drop.
  EXPECT_GT(cut, 50);
}

// Four atoms of capacity 1 before one of capacity 4, single bonds only:
// joining two of the small ones leaves the large one needing four bonds
// from two atoms. Only the star is a structure of the pass.
TEST_F(GenCoreLookAhead, AnAtomThatCanNeverBeSaturatedEndsTheBranch) {
  std::vector<AtomState> states = EqualAtoms(4, 1);
  states.push_back(AtomState{"C", 0, false, 4, 0});
  PassOptions options;
  options.maxBond = 1;
  const PassOutcome with = RunPass(states, options, true);
  const PassOutcome without = RunPass(states, options, false);
  ASSERT_EQ(with.structures.size(), 1u);
  const Structure& star = with.structures.front();
  for (int a = 1; a <= 4; ++a) EXPECT_EQ(star(a, 5), 1) << Describe(star);
  EXPECT_EQ(with.structures, without.structures);
  EXPECT_LT(with.counts.placements, without.counts.placements);
  // Without the look-ahead the bond 1-2 is placed and found to lead nowhere.
  EXPECT_GT(without.counts.deadPlacements, 0);
}

// The look-ahead of the atoms passed over while an atom is filled, against
// the search that asks only when the atom is saturated: the same structures
// in the same order, only placements below which nothing complete lies
// dropped, and the connected passes of the table hold some it drops.
TEST_F(GenCoreLookAhead, PassedAtomsSameStructuresWithFewerPlacements) {
  int cut = 0;
  for (const RandomPass& random : MakeRandomPasses(20261226, 200)) {
    for (int variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE(random.Describe() + " variant " + std::to_string(variant));
      PassOptions options;
      options.maxBond = random.maxBond;
      options.connectedOnly = variant != 2;
      options.method = variant == 1 ? 2 : 1;
      options.interimReturns = variant == 0;
      options.passedLookAhead = true;
      const PassOutcome with = RunWholePass(random.states, options);
      options.passedLookAhead = false;
      const PassOutcome without = RunWholePass(random.states, options);
      ASSERT_EQ(with.structures, without.structures);
      EXPECT_LE(with.counts.placements, without.counts.placements);
      EXPECT_EQ(with.counts.placements - with.counts.deadPlacements,
                without.counts.placements - without.counts.deadPlacements);
      // Only the lean search, which wants connected structures, asks it.
      if (variant == 2) EXPECT_EQ(with.counts.candidatesTried, without.counts.candidatesTried);
      cut += with.counts.placements < without.counts.placements ? 1 : 0;
    }
  }
  EXPECT_GT(cut, 20);
}

// Against an answer that knows nothing of the search: every isomorphism
// class of random passes with double and triple bonds, found once.
TEST_F(GenCoreLookAhead, OrderlyOutputsStayTheIsomorphismClasses) {
  int checked = 0;
  for (const RandomPass& random : MakeRandomPasses(20261219, 120)) {
    if (random.maxBond < 2) continue;
    SCOPED_TRACE(random.Describe());
    const std::vector<int> cls = StateClasses(random.states);
    std::vector<std::vector<uint8_t>> expected;
    for (const Structure& s : AllLabelledStructures(random.states, random.maxBond))
      if (IsUpperMaximal(s, cls)) expected.push_back(CanonicalForm(s, cls));
    std::sort(expected.begin(), expected.end());
    PassOptions options;
    options.maxBond = random.maxBond;
    std::vector<std::vector<uint8_t>> got;
    for (const Structure& s : RunPass(random.states, options, true).structures) got.push_back(CanonicalForm(s, cls));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace core_test
