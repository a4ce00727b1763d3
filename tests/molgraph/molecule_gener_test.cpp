/*
 * Tests a graph that keeps running counts of bonds, bond orders and hydrogen neighbours while it
 * is edited. A plain MolGraph is converted by the constructor or AssignGraph, which gives its
 * atoms valences; saturation then fills free valence with hydrogens. After edits, a helper
 * compares the counters with values recomputed by the base class. The last test mixes edits, undo,
 * copying and rebuilding at random to look for counters that drift.
 */
#include "molgraph/molecule_gener.h"

#include <gtest/gtest.h>

#include <random>

#include "molgraph/karven_err.h"

namespace karven4 {
namespace {

// The counters against what the plain graph computes from its lists.
void ExpectCountersMatchTheGraph(const MoleculeGener& g) {
  // The MolGraph:: prefix selects the base class computation even where MoleculeGener has its own,
  // so the two sides are obtained independently.
  ASSERT_EQ(g.BondCount(), g.MolGraph::BondCount());
  for (int i = 0; i < g.AtomCount(); ++i) {
    ASSERT_EQ(g.BondOrderSum(i), g.MolGraph::BondOrderSum(i)) << i;
    ASSERT_EQ(g.HydrogenNeighbours(i), g.MolGraph::HydrogenNeighbours(i)) << i;
  }
}

// Formaldehyde with explicit hydrogens: C=O, C-H, C-H.
MolGraph Formaldehyde() {
  MolGraph g;
  g.AddAtom(Atom("C", 0, 0));
  g.AddAtom(Atom("O", 0, 0));
  g.AddAtom(Atom("H", 0, 0));
  g.AddAtom(Atom("H", 0, 0));
  g.AddBond(0, 1, Bond(2));
  g.AddBond(2, 0, Bond(1));
  g.AddBond(0, 3, Bond(1));
  return g;
}

TEST(MoleculeGener, ConvertedGraphHasNoFreeValence) {
  MoleculeGener g(Formaldehyde());
  ASSERT_EQ(g.AtomCount(), 4);
  // Conversion replaces plain atoms with AtomV objects; the reference cast throws if it did not.
  // Carbon gets valence 2 + 1 + 1 = 4, its bond-order sum, which leaves nothing free.
  const auto& c = dynamic_cast<const AtomV&>(g.GetAtom(0));
  EXPECT_EQ(c.Valence(), 4);
  EXPECT_EQ(g.BondOrderSum(0), 4);
  EXPECT_EQ(g.FreeValence(0), 0);
  EXPECT_EQ(dynamic_cast<const AtomV&>(g.GetAtom(1)).Valence(), 2);
  EXPECT_EQ(dynamic_cast<const AtomV&>(g.GetAtom(2)).Valence(), 1);
  EXPECT_EQ(g.HydrogenNeighbours(0), 2);
  EXPECT_EQ(g.HydrogenNeighbours(1), 0);
  EXPECT_EQ(g.BondCount(), 3);
  EXPECT_EQ(g.SaturateAll(), 0);
  ExpectCountersMatchTheGraph(g);
}

TEST(MoleculeGener, RemovingAndChangingKeepCounts) {
  MoleculeGener g(Formaldehyde());
  g.RemoveAtom(2);
  EXPECT_EQ(g.HydrogenNeighbours(0), 1);
  EXPECT_EQ(g.BondOrderSum(0), 3);
  EXPECT_EQ(g.BondCount(), 2);
  // The second hydrogen has moved from index 3 to 2, and its counters must move with it.
  EXPECT_STREQ(g.GetAtom(2).Symbol(), "H");
  EXPECT_EQ(g.BondOrderSum(2), 1);
  ExpectCountersMatchTheGraph(g);

  MoleculeGener h(Formaldehyde());
  h.ChangeBond(0, 2, Bond(2));
  // 4 - 1 + 2 = 5. ChangeBond goes past the carbon's valence of 4 without refusing, so callers
  // have to watch the limit themselves.
  EXPECT_EQ(h.BondOrderSum(0), 5);
  EXPECT_EQ(h.BondOrderSum(2), 2);
  EXPECT_EQ(h.BondCount(), 3);
  EXPECT_EQ(h.HydrogenNeighbours(0), 2);
  ExpectCountersMatchTheGraph(h);
}

TEST(MoleculeGener, SaturateFillsFreeValenceWithHydrogen) {
  MoleculeGener g;
  g.AddAtomCounted(AtomV("C", 4, 0, 0));
  EXPECT_EQ(g.SaturateAll(), 4);
  EXPECT_EQ(g.AtomCount(), 5);
  EXPECT_EQ(g.HydrogenNeighbours(0), 4);
  EXPECT_EQ(g.FreeValence(0), 0);
  ExpectCountersMatchTheGraph(g);

  MoleculeGener chain;
  chain.AddAtomCounted(AtomV("C", 4, 0, 0));
  chain.AddAtomCounted(AtomV("O", 2, 0, 0));
  chain.AddAtomCounted(AtomV("N", 3, 0, 0));
  chain.AddBond(0, 1, Bond(1));
  EXPECT_EQ(chain.SaturateAtom(1), 1);
  // Oxygen was filled by the call above. Carbon lacks 4 - 1 = 3 and the unbonded nitrogen 3 - 0 =
  // 3.
  EXPECT_EQ(chain.SaturateAll(), 3 + 3);
  ExpectCountersMatchTheGraph(chain);
}

TEST(MoleculeGener, AGraphWithoutValidValencesLeavesTheTargetAlone) {
  MolGraph crowded;
  crowded.AddAtom(Atom("C", 0, 0));
  for (int k = 0; k < 4; ++k) {
    crowded.AddAtom(Atom("C", 0, 0));
    // Four triple bonds give atom 0 a bond-order sum of 12, for which the conversion finds no
    // valence.
    crowded.AddBond(0, k + 1, Bond(3));
  }
  MoleculeGener g(Formaldehyde());
  EXPECT_THROW(g.AssignGraph(crowded), karven4_exception::KarvenErr);
  EXPECT_EQ(g.AtomCount(), 4);
  EXPECT_EQ(g.BondCount(), 3);
  ExpectCountersMatchTheGraph(g);
}

// Random additions, changes and removals of atoms and bonds, with copies
// taken along the way; the counters always equal a fresh count.
TEST(MoleculeGener, CountersSurviveTenThousandRandomOperations) {
  std::mt19937 rng(20261217);
  MoleculeGener g;
  std::vector<std::pair<int, int>> stack;  // bonds added last, for RemoveLastBond
  const char* symbols[] = {"H", "C", "N", "O", "H"};
  for (int step = 0; step < 10000; ++step) {
    const int n = g.AtomCount();
    const int op = static_cast<int>(rng() % 12);
    if (n < 3 || (op == 0 && n < 40)) {
      g.AddAtomCounted(AtomV(symbols[rng() % 5], static_cast<int>(rng() % 6), 0, 0));
      stack.clear();
      continue;
    }
    const int i = static_cast<int>(rng() % n);
    int j = static_cast<int>(rng() % n);
    if (j == i) j = (i + 1) % n;
    const int value = 1 + static_cast<int>(rng() % 3);
    const bool bonded = g.GetBond(i, j).Value() != 0;
    switch (op) {
      // Op 0 gets here only once the graph has 40 atoms; below that it adds one. This keeps the
      // size bounded.
      case 0:
      case 1:
        if (n > 6) {
          g.RemoveAtom(i);
          // Removing an atom renumbers the others, so the stored pairs may name the wrong atoms
          // and cannot be undone any more.
          stack.clear();
        }
        break;
      case 2:
      case 3:
      case 4:
        // Bond-order sums stay at most 9, so every atom keeps a valence.
        if (!bonded && g.BondOrderSum(i) + value <= 9 && g.BondOrderSum(j) + value <= 9) {
          g.AddBond(i, j, Bond(value));
          stack.emplace_back(i, j);
        }
        break;
      case 5:
        if (!stack.empty()) {
          auto [a, b] = stack.back();
          stack.pop_back();
          g.RemoveLastBond(a, b);
        }
        break;
      case 6:
      case 7:
        // 3 is the largest value drawn. The old bond is still part of the sum, so this bound is
        // stricter than needed but always keeps the new sum at 9 or less.
        if (bonded && g.BondOrderSum(i) + 3 <= 9 && g.BondOrderSum(j) + 3 <= 9) {
          g.ChangeBond(i, j, Bond(value));
          stack.clear();
        }
        break;
      case 8:
        g.RemoveBond(i, j);
        stack.clear();
        break;
      case 9: {
        MoleculeGener copy(g);
        // The stack survives this step, so the copy must preserve everything a later
        // RemoveLastBond depends on.
        g = copy;
        break;
      }
      case 10:
        if (rng() % 50 == 0 && n < 30) {
          g.SaturateAll();
          stack.clear();
        }
        break;
      default:
        if (rng() % 200 == 0) {
          // The cast selects the conversion from a plain graph instead of the copy constructor, so
          // counters and valences are built afresh. This is why the sums must stay within the
          // valence limit.
          MoleculeGener rebuilt(static_cast<const MolGraph&>(g));
          g = rebuilt;
          stack.clear();
        }
        break;
    }
    if (step % 97 == 0) ExpectCountersMatchTheGraph(g);
  }
  ExpectCountersMatchTheGraph(g);
  EXPECT_GT(g.BondCount(), 0);
}

}  // namespace
}  // namespace karven4
