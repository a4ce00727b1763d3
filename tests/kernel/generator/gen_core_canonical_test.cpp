// The canonicity test on structures laid down by hand the way the core
// lays them down.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreCanonical : public testing_support::TempDirTest {};

PassOptions Orderly(int maxBond, bool collect) {
  PassOptions o;
  o.maxBond = maxBond;
  o.collectAutomorphisms = collect;
  return o;
}

TEST_F(GenCoreCanonical, RingWithDoubleBondsOppositePasses) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(4, 3), Orderly(3, true)));
  pass.PlaceRows({{1, 2, 2}, {1, 3, 1}, {2, 4, 1}, {3, 4, 2}});
  EXPECT_TRUE(pass.core.IsCanonical());
  // 1=2-4=3-1: the two mirror lines of the rectangle.
  EXPECT_TRUE(pass.core.automorphisms.Ordnung(KPOS) == 4);
}

TEST_F(GenCoreCanonical, RingWithDoubleBondsFromAtomOneFailsAtRowOneColumnTwo) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(4, 3), Orderly(3, false)));
  pass.PlaceRows({{1, 2, 1}, {1, 3, 2}, {2, 4, 2}, {3, 4, 1}});
  EXPECT_FALSE(pass.core.IsCanonical());
  // Atom 3 (multiplicity 2 towards atom 1) is brought to column 2.
  EXPECT_EQ(pass.core.perm(KPOS, 2), 3);
  EXPECT_EQ(pass.core.backtrackFirst, 1);
  EXPECT_EQ(pass.core.backtrackSecond, 3);
}

TEST_F(GenCoreCanonical, OfTwoNumberingsTheLargerFirstEntryIsAccepted) {
  // Butene skeletons with two ends (1, 2) and two middles (3, 4): the
  // numbering with row 1 = (0, 1, 0) beats the one with (0, 0, 1).
  AtomState end;
  end.capacity = 1;
  end.hydrogens = 3;
  AtomState mid;
  mid.capacity = 3;
  mid.hydrogens = 1;
  const std::vector<AtomState> butene = {end, end, mid, mid};
  CorePass first;
  ASSERT_TRUE(first.SetUp(butene, Orderly(2, false)));
  first.PlaceRows({{1, 3, 1}, {2, 4, 1}, {3, 4, 2}});
  CorePass second;
  ASSERT_TRUE(second.SetUp(butene, Orderly(2, false)));
  second.PlaceRows({{1, 4, 1}, {2, 3, 1}, {3, 4, 2}});
  EXPECT_TRUE(first.core.IsCanonical());
  EXPECT_FALSE(second.core.IsCanonical());
}

TEST_F(GenCoreCanonical, WithoutClassesOnlyTheIdentity) {
  AtomState c;
  c.capacity = 3;
  AtomState n;
  n.name = "N";
  n.capacity = 3;
  CorePass pass;
  ASSERT_TRUE(pass.SetUp({c, n}, Orderly(3, true)));
  ASSERT_TRUE(pass.NextStructure());
  EXPECT_EQ(pass.core.foundAutomorphisms.X1Used(), 0);
  EXPECT_TRUE(pass.core.automorphisms.Ordnung(KPOS) == 1);
}

TEST_F(GenCoreCanonical, EthaneExchangesItsTwoAtoms) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(2, 1), Orderly(1, true)));
  ASSERT_TRUE(pass.NextStructure());
  ASSERT_EQ(pass.core.foundAutomorphisms.X1Used(), 1);
  EXPECT_EQ(pass.core.firstMoved(KPOS, 1), 1);
  EXPECT_EQ(pass.core.foundAutomorphisms(KPOS, 1, 1), 2);
  EXPECT_EQ(pass.core.foundAutomorphisms(KPOS, 1, 2), 1);
  EXPECT_TRUE(pass.core.automorphisms.Ordnung(KPOS) == 2);
  EXPECT_FALSE(pass.NextStructure());
}

// The groups of the cubic graphs on 8 atoms (nauty: 16, 12, 16, 48, 4).
TEST_F(GenCoreCanonical, GroupsOfCubicGraphs) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(8, 3), Orderly(1, true)));
  const std::vector<int> cls(8, 0);
  std::vector<long> orders;
  while (pass.NextStructure()) {
    const Structure s = pass.Current();
    if (!IsConnected(s)) continue;
    const long order = AutomorphismCount(s, cls);
    orders.push_back(order);
    EXPECT_TRUE(pass.core.automorphisms.Ordnung(KPOS) == static_cast<int>(order)) << Describe(s);
  }
  std::sort(orders.begin(), orders.end());
  EXPECT_EQ(orders, (std::vector<long>{4, 12, 16, 16, 48}));
}

// The first bond at or after (j, k) may be missing; the stack entry above
// the placed bonds is stale and must not be read.
TEST_F(GenCoreCanonical, BacktrackPairReadsOnlyPlacedBonds) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(4, 2), Orderly(1, false)));
  pass.partial.PushBond(1, 2, 1, 1, 1);
  pass.partial.PushBond(3, 4, 1, 2, 1);
  pass.partial.RemoveBond(3, 4);  // leaves (3, 4) in stack entry 2
  for (int p = 1; p <= 4; ++p) pass.core.perm(KPOS, p) = static_cast<int16_t>(p);
  pass.core.SetBacktrackPair(1, 3);
  EXPECT_EQ(pass.core.backtrackFirst, 1);
  EXPECT_EQ(pass.core.backtrackSecond, 3);
  // With the bond placed, it is the first bond after (1, 3) and counts.
  pass.partial.PushBond(3, 4, 1, 2, 1);
  pass.core.SetBacktrackPair(1, 3);
  EXPECT_EQ(pass.core.backtrackFirst, 3);
  EXPECT_EQ(pass.core.backtrackSecond, 4);
}

}  // namespace
}  // namespace core_test
