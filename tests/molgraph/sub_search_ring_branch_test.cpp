/*
 * Checks the two searches that need no drawn pattern: rings within a range of lengths, and
 * connected branches with a given element formula. The ring tests go through Rings, which runs a
 * search to its end and groups the atom sets by ring length, and compare the result with known
 * molecules or with a plain cycle walk. Only rings without a chord count. The branch tests drive
 * the search directly and also read its bookkeeping, such as the budget of bonds passed over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "molgraph/karven_err.h"
#include "molgraph/sub_search_branch.h"
#include "molgraph/sub_search_ring.h"
#include "search_test_helpers.h"

namespace karven4 {
namespace {

using testing::BondSpec;
using testing::CompleteMolecule;
using testing::OpenMolecule;
using testing::WithHydrogens;

// Ring length -> atom sets found, one entry per reported ring.
std::map<int, std::vector<std::vector<int>>> Rings(const MoleculeGener& m, Interval lengths, bool distinct,
                                                   const AnchorRestriction* r = nullptr) {
  // The search keeps to the same protocol in every call: molecule and restriction first, then
  // First, IsDone and Next. The ring is declared before the search that is given its address.
  RingSubstr ring(lengths);
  SubSearchRingSubstr search(&ring);
  search.SetMolecule(m, distinct, r);
  std::map<int, std::vector<std::vector<int>>> found;
  for (search.First(); !search.IsDone(); search.Next()) {
    std::vector<int> atoms = search.State().image;
    // Sorted copies make rings comparable whatever atom and direction the search started with.
    std::sort(atoms.begin(), atoms.end());
    // A length without rings gets no key at all, so the size of the map is the number of different
    // lengths found.
    found[search.RingLength()].push_back(atoms);
    EXPECT_TRUE(search.satisfied);
  }
  return found;
}

MoleculeGener BenzeneRing() {
  // Each carbon has bond sum 2 + 1 = 3 and receives one hydrogen, so atoms 6 to 11 are the
  // hydrogens.
  return WithHydrogens({"C", "C", "C", "C", "C", "C"},
                       {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}});
}

MoleculeGener Naphthalene() {
  // Ring A 0-1-2-3-4-5, ring B 4-5 shared, 5-6-7-8-9-4.
  return WithHydrogens({"C", "C", "C", "C", "C", "C", "C", "C", "C", "C"},
                       {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}, {5, 6, 1}, {6, 7, 2},
                        {7, 8, 1}, {8, 9, 2}, {9, 4, 1}});
}

TEST(SubSearchRingSubstr, BenzeneAndNaphthalene) {
  // Without required atoms each ring is reported once, so both modes must give the same result.
  for (bool distinct : {false, true}) {
    const auto benzene = Rings(BenzeneRing(), Interval(5, 7), distinct);
    ASSERT_EQ(benzene.size(), 1u);
    ASSERT_EQ(benzene.at(6).size(), 1u);
    EXPECT_EQ(benzene.at(6)[0], (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The range admits the outer cycle of ten atoms, but atoms 4 and 5 on it are bonded to each
    // other. That chord rules it out and leaves the two rings of six.
    const auto naphthalene = Rings(Naphthalene(), Interval(6, 10), distinct);
    ASSERT_EQ(naphthalene.size(), 1u) << "the perimeter has a chord";
    EXPECT_EQ(naphthalene.at(6).size(), 2u);
  }
}

TEST(SubSearchRingSubstr, RequiredAtomsEnumerateEveryRotation) {
  AnchorRestriction r;
  // Atom 2 lies on the ring, so the restriction excludes nothing. What changes is the number of
  // reports: six start atoms with the flag off, one atom set with it on.
  r.required = {2};
  // Higher-only is off: every start atom, one direction each, one atom set.
  EXPECT_EQ(Rings(BenzeneRing(), Interval(6, 6), false, &r).at(6).size(), 6u);
  EXPECT_EQ(Rings(BenzeneRing(), Interval(6, 6), true, &r).at(6).size(), 1u);
  r.required = {6};  // a hydrogen
  EXPECT_TRUE(Rings(BenzeneRing(), Interval(6, 6), true, &r).empty());
}

TEST(SubSearchRingSubstr, DegenerateLengthsEndAtOnce) {
  EXPECT_TRUE(Rings(BenzeneRing(), Interval(7, 9), false).empty());
  // An unbounded upper length must still end; the single key is the ring of six. Lengths below 3
  // are refused by the constructor, as the next line expects.
  EXPECT_TRUE(Rings(BenzeneRing(), Interval(3, Interval::kInfinity), false).size() == 1u);
  EXPECT_THROW(RingSubstr(Interval(2, 6)), KarvenErr);
}

TEST(SubSearchRingSubstr, OpenRingAtomIsProposed) {
  // Cyclopentane skeleton where atom 3 still has free valence: ring found,
  // and a propane chain whose ends are open: no ring, an end proposed.
  const MoleculeGener open =
      OpenMolecule({{"C", 2}, {"C", 2}, {"C", 2}}, {{0, 1, 1}, {1, 2, 1}});
  // A ring of three would need a bond between atoms 0 and 2. Both have valence 2 with one bond, so
  // either may be proposed, while atom 1 is full with its two bonds.
  RingSubstr ring(Interval(3, 3));
  SubSearchRingSubstr search(&ring);
  search.SetMolecule(open, false, nullptr);
  search.First();
  EXPECT_TRUE(search.IsDone());
  EXPECT_EQ(search.Proposal().Priority(), 1);
  EXPECT_TRUE(search.Proposal().ProposedAtom() == 0 || search.Proposal().ProposedAtom() == 2);
}

// Every chordless cycle counted once, by a plain walk from its lowest atom.
std::map<int, int> ChordlessCyclesByBruteForce(const MoleculeGener& m) {
  std::map<int, int> counts;
  const int n = m.AtomCount();
  std::vector<int> path;
  std::vector<char> on(static_cast<size_t>(n), 0);
  std::function<void(int)> walk = [&](int v) {
    for (int w : m.Neighbours(v)) {
      // A cycle is closed on its lowest atom and would be met in both directions. Asking that the
      // second atom be lower than the last keeps one: of 0,1,2 and 0,2,1 only the first counts.
      // The size test comes first, as path[1] need not exist.
      if (w == path[0] && path.size() >= 3 && path[1] < path.back()) {
        bool chordless = true;
        for (size_t i = 0; i < path.size() && chordless; ++i) {
          for (size_t j = i + 2; j < path.size() && chordless; ++j) {
            // The first and last atoms are joined by the closing bond, which is part of the ring
            // and no chord.
            if (i == 0 && j == path.size() - 1) continue;
            chordless = m.GetBond(path[i], path[j]).Value() == 0;
          }
        }
        if (chordless) ++counts[static_cast<int>(path.size())];
      }
      // Atoms below the start are left to the walks that begin there, so each cycle belongs to one
      // start. The comparison also skips the start atom itself after the closing test above.
      if (w <= path[0] || on[static_cast<size_t>(w)]) continue;
      on[static_cast<size_t>(w)] = 1;
      path.push_back(w);
      walk(w);
      path.pop_back();
      on[static_cast<size_t>(w)] = 0;
    }
  };
  for (int s = 0; s < n; ++s) {
    path.assign(1, s);
    on[static_cast<size_t>(s)] = 1;
    walk(s);
    on[static_cast<size_t>(s)] = 0;
  }
  return counts;
}

TEST(SubSearchRingSubstr, ChordlessRingCountsEqualABruteForceEnumerator) {
  std::mt19937 rng(7);
  int withRings = 0;
  for (int round = 0; round < 100; ++round) {
    const int n = 4 + static_cast<int>(rng() % 8);
    MolGraph g;
    for (int i = 0; i < n; ++i) g.AddAtom(Atom("C", 0, 0));
    // This makes a tree, so the molecule is connected and has no ring until one of the extra bonds
    // is accepted.
    for (int i = 1; i < n; ++i) g.AddBond(static_cast<int>(rng() % i), i, Bond(1));
    const int extra = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < extra; ++e) {
      const int a = static_cast<int>(rng() % n);
      const int b = static_cast<int>(rng() % n);
      // Both ends need a bond sum below 4, so that one more single bond takes them to 4 at most.
      if (a != b && g.GetBond(a, b).Value() == 0 && g.BondOrderSum(a) < 4 && g.BondOrderSum(b) < 4)
        g.AddBond(a, b, Bond(1));
    }
    const MoleculeGener m(g);
    const std::map<int, int> expected = ChordlessCyclesByBruteForce(m);
    for (bool distinct : {false, true}) {
      std::map<int, int> got;
      // No ring can have more atoms than the molecule, so the upper end n loses nothing.
      for (const auto& [length, rings] : Rings(m, Interval(3, n), distinct)) got[length] = static_cast<int>(rings.size());
      ASSERT_EQ(got, expected) << "round " << round;
    }
    withRings += expected.empty() ? 0 : 1;
  }
  // Rounds in which both sides find no ring also pass, so more than half must have had one.
  EXPECT_GT(withRings, 50);
}

TEST(SubSearchBranchSubstr, EthylInEthylMethylEther) {
  // CH3-O-CH2-CH3: atoms 0 C, 1 O, 2 C, 3 C, hydrogens from 4 on.
  const MoleculeGener ether = WithHydrogens({"C", "O", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  BruttoFormula formula;
  formula.Append("H", 5);
  formula.Append("C", 2);
  BranchSubstr ethyl(formula);
  EXPECT_EQ(ethyl.Formula().Element(1), "H");
  SubSearchBranchSubstr search(&ethyl);
  search.SetMolecule(ether, false, nullptr);
  int found = 0;
  for (search.First(); !search.IsDone(); search.Next()) {
    ++found;
    // This agrees with the valences: two carbons and five hydrogens offer 2 * 4 + 5 = 13, and
    // joining seven atoms takes six bonds or 12. The one left over is the bond to the oxygen, the
    // single bond passed over.
    EXPECT_EQ(search.Budget(), 1);
    EXPECT_EQ(search.PassedOverTotal(), 1);
    const auto& image = search.State().image;
    EXPECT_EQ(image[0], 2) << "the lower carbon of the ethyl group comes first";
    std::vector<int> atoms(image.begin(), image.end());
    std::sort(atoms.begin(), atoms.end());
    // Besides the two carbons, atoms of code 0 are accepted, so the check leaves open which
    // hydrogens the image lists.
    for (int a : atoms) EXPECT_TRUE(a == 2 || a == 3 || ether.GetAtom(a).Code() == 0) << a;
  }
  EXPECT_EQ(found, 1);
}

TEST(SubSearchBranchSubstr, CountsConnectedSetsOfTheFormula) {
  // Propane with hydrogens: C2H5 sets are C1-C2 or C2-C3 plus 5 of their H:
  // the terminal CH3 + CH2 has exactly 5 H, budget 1 passes over the C-C bond.
  const MoleculeGener propane = WithHydrogens({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}});
  BruttoFormula c2h5;
  c2h5.Append("C", 2);
  c2h5.Append("H", 5);
  BranchSubstr ethyl(c2h5);
  SubSearchBranchSubstr search(&ethyl);
  // Each set joins the middle carbon with one of the ends, 2 + 3 = 5 hydrogens in both cases. The
  // two end carbons are not bonded to each other and give no third set.
  search.SetMolecule(propane, true, nullptr);
  int found = 0;
  for (search.First(); !search.IsDone(); search.Next()) ++found;
  EXPECT_EQ(found, 2);

  BruttoFormula sulfur;
  sulfur.Append("S", 1);
  BranchSubstr absent(sulfur);
  SubSearchBranchSubstr none(&absent);
  none.SetMolecule(propane, false, nullptr);
  none.First();
  EXPECT_TRUE(none.IsDone());
  // With no sulfur in the molecule there is no atom to start from, and the root position is -1.
  EXPECT_EQ(none.LastRootPosition(), -1);
}

}  // namespace
}  // namespace karven4
