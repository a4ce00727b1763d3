/*
 * Checks the search for drawn patterns in molecules by comparing its counts with independent
 * answers: a brute-force enumerator on random pairs, hand-counted cases and a table read from a
 * fixture. CountBySearch drives a search through SetMolecule, First, IsDone and Next, and the
 * count tests share it. The other tests look at what lies beside the counts: the matching order,
 * the atom proposed for extension, anchor restrictions and the independence of a clone. A search
 * gets its pattern by address, so each test keeps the pattern alive longer than the search.
 */
#include "molgraph/sub_search_drafo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "search_test_helpers.h"

namespace karven4 {
namespace {

using testing::BondSpec;
using testing::CompleteMolecule;
using testing::OpenMolecule;
using testing::Pattern;
using testing::WithHydrogens;

// The two answers for one pattern and molecule: all counts maps of pattern atoms onto molecule
// atoms, distinct counts the atom sets these maps cover. Swapping the two carbons of a C-C match
// adds to all but not to distinct.
struct Counts {
  int all = 0;
  int distinct = 0;
};

Counts CountBySearch(const DrafoSubstr& pattern, const MoleculeGener& molecule) {
  Counts c;
  // The flag goes in with the molecule, before First, so each mode gets its own search and its own
  // full run.
  for (bool distinct : {false, true}) {
    SubSearchDrafoSubstr search(&pattern);
    search.SetMolecule(molecule, distinct, nullptr);
    int n = 0;
    for (search.First(); !search.IsDone(); search.Next()) {
      // Every reported image is a valid monomorphism image.
      const auto& image = search.State().image;
      for (int p = 0; p < pattern.AtomCount(); ++p) EXPECT_GE(image[static_cast<size_t>(p)], 0);
      ++n;
      // The cap ends a search that never reports being done. It then returns 100001, which fails
      // the caller's comparison instead of hanging the test.
      if (n > 100000) break;
    }
    (distinct ? c.distinct : c.all) = n;
  }
  return c;
}

// Turns a bond value into the bit a pattern bond uses for it: 1, 2, 3, 4 become 1, 2, 4, 8. No
// bond becomes 0, which shares no bit with any pattern bond and so can never satisfy one.
int BitOf(int v) { return v == 0 ? 0 : 1 << (v - 1); }

// Every injective map that respects atom types, hydrogen counts and bonds
// (the molecule may have more bonds than the pattern).
Counts CountByBruteForce(const DrafoSubstr& pattern, const MoleculeGener& molecule) {
  // Places the pattern atoms in index order by plain backtracking. Hydrogens are treated like
  // other atoms here, so methyl in ethane would give 2 * 3! = 12 maps where the search reports 2;
  // the two are comparable only for patterns without hydrogen atoms, which is what the random test
  // builds.
  const int n = pattern.AtomCount();
  const int m = molecule.AtomCount();
  std::vector<int> image(static_cast<size_t>(n), -1);
  std::vector<char> used(static_cast<size_t>(m), 0);
  std::set<std::vector<char>> sets;
  Counts c;
  // A std::function rather than auto, because the lambda has to call itself by name.
  std::function<void(int)> place = [&](int p) {
    if (p == n) {
      ++c.all;
      // The flags of the used atoms are the key, so maps that differ only in which pattern atom
      // sits where fall into one entry.
      sets.insert(used);
      return;
    }
    for (int t = 0; t < m; ++t) {
      if (used[static_cast<size_t>(t)]) continue;
      if (!pattern.GetAtom(p).Matches(molecule.GetAtom(t))) continue;
      if (molecule.HydrogenNeighbours(t) < pattern.HydrogenNeighbours(p)) continue;
      bool ok = true;
      // Only earlier pattern atoms have an image yet, so each pattern bond is tested once, when
      // its higher-numbered end is placed.
      for (int q = 0; q < p && ok; ++q) {
        const int bits = pattern.GetBond(p, q).Bits();
        // Two pattern atoms without a bond put no condition on the molecule, whose atoms may be
        // bonded all the same.
        if (bits == 0) continue;
        ok = (bits & BitOf(molecule.GetBond(t, image[static_cast<size_t>(q)]).Value())) != 0;
      }
      if (!ok) continue;
      image[static_cast<size_t>(p)] = t;
      used[static_cast<size_t>(t)] = 1;
      place(p + 1);
      // Only the flag needs undoing. The old image entry may stay, since place reads entries below
      // p only and these are set on the current path.
      used[static_cast<size_t>(t)] = 0;
    }
  };
  place(0);
  c.distinct = static_cast<int>(sets.size());
  return c;
}

TEST(SubSearchDrafoSubstr, CountsEqualABruteForceEnumeratorOnRandomPairs) {
  // The seed is fixed so that a failing round number leads back to the same pair in the next run.
  std::mt19937 rng(20261217);
  const char* symbols[] = {"C", "N", "O"};
  int nonEmpty = 0;
  for (int round = 0; round < 200; ++round) {
    const int m = 4 + static_cast<int>(rng() % 6);
    MolGraph g;
    // In every fourth round the modulus is 1 and all atoms are carbon, which gives symmetric
    // molecules with many maps onto one atom set. The other rounds mix three elements.
    for (int i = 0; i < m; ++i) g.AddAtom(Atom(symbols[rng() % (round % 4 == 0 ? 1 : 3)], 0, 0));
    // Bond sums stay within the largest valence an atom may have.
    auto addBond = [&g](int a, int b, int v) {
      // The test for a != b comes first, so a pair of equal random indices is skipped before any
      // bond lookup. Pairs already bonded are skipped too, which keeps the first bond value.
      if (a != b && g.GetBond(a, b).Value() == 0 && g.BondOrderSum(a) + v <= 9 && g.BondOrderSum(b) + v <= 9)
        g.AddBond(a, b, Bond(v));
    };
    // Atom i is tied to a random lower atom, which yields a tree unless the bond sum limit refuses
    // a bond and leaves the molecule in pieces. The extra bonds below can then close rings.
    for (int i = 1; i < m; ++i) addBond(static_cast<int>(rng() % i), i, 1 + static_cast<int>(rng() % 4));
    for (int extra = 0; extra < 3; ++extra) {
      addBond(static_cast<int>(rng() % m), static_cast<int>(rng() % m), 1 + static_cast<int>(rng() % 2));
    }
    const MoleculeGener molecule(g);

    DrafoSubstr pattern;
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
      // Two draws in six give an any-atom or an N-or-O type, the other four a single element.
      switch (rng() % 6) {
        case 0: pattern.AddAtom(AtomTypeAny()); break;
        case 1: {
          AtomTypeMulti multi;
          multi.Append(Atom("N", 0, 0));
          multi.Append(Atom("O", 0, 0));
          pattern.AddAtom(multi);
          break;
        }
        default: pattern.AddAtom(AtomTypeStd(symbols[rng() % 3], 0, 0)); break;
      }
    }
    for (int i = 1; i < n; ++i) {
      // One time in five the atom stays unbonded to the lower ones, so patterns of several
      // components occur. The bits run from 1 to 15, that is, each non-empty choice of the four
      // bond kinds.
      if (rng() % 5 != 0) pattern.AddBond(static_cast<int>(rng() % i), i, BondType(1 + static_cast<int>(rng() % 15)));
    }
    const Counts expected = CountByBruteForce(pattern, molecule);
    const Counts got = CountBySearch(pattern, molecule);
    ASSERT_EQ(got.all, expected.all) << "round " << round;
    ASSERT_EQ(got.distinct, expected.distinct) << "round " << round;
    nonEmpty += expected.all > 0 ? 1 : 0;
  }
  // The random pairs must exercise matches, not only failures.
  EXPECT_GT(nonEmpty, 60);
}

// One row of the table below: a pattern, a molecule and the counts expected with the distinct flag
// off and on. The name is printed on failure to tell the rows apart.
struct CountCase {
  const char* name;
  DrafoSubstr pattern;
  MoleculeGener molecule;
  int all;
  int distinct;
};

TEST(SubSearchDrafoSubstr, KnownCounts) {
  // Ethane with explicit hydrogens: 0-1 carbons, 2..7 hydrogens.
  const MoleculeGener ethane = WithHydrogens({"C", "C"}, {{0, 1, 1}});
  DrafoSubstr methyl = Pattern({"C", "H", "H", "H"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}});
  // The counts can be worked out by hand. C-C in ethane maps as 0,1 and as 1,0: two maps, one atom
  // set. The path in the triangle has 3! = 6 maps, as any order of the three mutually bonded atoms
  // is a path.
  std::vector<CountCase> cases = {
      // Hydrogens of a pattern atom are not permuted: one result per carbon.
      {"methyl in ethane", methyl, ethane, 2, 2},
      {"C-C in ethane", Pattern({"C", "C"}, {{0, 1, 1}}), ethane, 2, 1},
      {"two unbonded C in ethane", Pattern({"C", "C"}, {}), ethane, 2, 1},
      {"C=O in ethane", Pattern({"C", "O"}, {{0, 1, 2}}), ethane, 0, 0},
      {"single-or-aromatic against aromatic", Pattern({"C", "C"}, {{0, 1, 1 | 8}}),
       CompleteMolecule({"C", "C"}, {{0, 1, 4}}), 2, 1},
      {"single-or-aromatic against double", Pattern({"C", "C"}, {{0, 1, 1 | 8}}),
       CompleteMolecule({"C", "C"}, {{0, 1, 2}}), 0, 0},
      {"single-or-aromatic against triple", Pattern({"C", "C"}, {{0, 1, 1 | 8}}),
       CompleteMolecule({"C", "C"}, {{0, 1, 3}}), 0, 0},
      {"pattern larger than molecule", Pattern({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}}),
       CompleteMolecule({"C", "C"}, {{0, 1, 1}}), 0, 0},
      // NH pattern: the molecule's N has no explicit H.
      {"N with H against bare N", Pattern({"N", "H"}, {{0, 1, 1}}), CompleteMolecule({"C", "N"}, {{0, 1, 3}}), 0, 0},
      {"absent element", Pattern({"S"}, {}), ethane, 0, 0},
      // Triangle pattern in a triangle: 6 automorphic maps, one atom set.
      {"triangle", Pattern({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {0, 2, 1}}),
       CompleteMolecule({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {0, 2, 1}}), 6, 1},
      // Subgraph, not induced: a path matches inside the triangle.
      {"path in triangle", Pattern({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}}),
       CompleteMolecule({"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {0, 2, 1}}), 6, 1},
  };
  for (const CountCase& c : cases) {
    const Counts got = CountBySearch(c.pattern, c.molecule);
    EXPECT_EQ(got.all, c.all) << c.name;
    EXPECT_EQ(got.distinct, c.distinct) << c.name;
  }
}

TEST(SubSearchDrafoSubstr, DegeneratePatternsEndAtOnce) {
  const MoleculeGener ethane = WithHydrogens({"C", "C"}, {{0, 1, 1}});
  const DrafoSubstr empty;
  const DrafoSubstr isolatedH = Pattern({"H"}, {});
  const DrafoSubstr hydrogenPair = Pattern({"H", "H"}, {{0, 1, 1}});
  // None of these patterns has an atom other than hydrogen, and such patterns yield no result even
  // though ethane has six hydrogens.
  for (const DrafoSubstr* p : {&empty, &isolatedH, &hydrogenPair}) {
    SubSearchDrafoSubstr search(p);
    search.SetMolecule(ethane, false, nullptr);
    search.First();
    EXPECT_TRUE(search.IsDone()) << p->AtomCount();
    // Next on a finished search must leave it finished, so a caller may step once too often.
    search.Next();
    EXPECT_TRUE(search.IsDone());
  }
}

TEST(SubSearchDrafoSubstr, MatchingOrderStartsWhereTheSearchFailsFastest) {
  const MoleculeGener ethanol = WithHydrogens({"C", "C", "O"}, {{0, 1, 1}, {1, 2, 1}});
  AtomDistribution<Atom> distribution;
  distribution.Build(ethanol);
  // Hydrogens are not among the two kinds counted by Size, carbon and oxygen. They are kept apart
  // as an interval, here 3 + 2 + 1 = 6 at both ends.
  EXPECT_EQ(distribution.Size(), 2);
  EXPECT_EQ(distribution.Hydrogens(), Interval(6, 6));
  AtomTypeMulti withCarbon;
  withCarbon.Append(Atom("C", 0, 0));
  withCarbon.Append(Atom("S", 0, 0));
  AtomTypeMulti heteroOnly;
  heteroOnly.Append(Atom("O", 0, 0));
  AtomTypeMulti absent;
  absent.Append(Atom("S", 0, 0));
  DrafoSubstr pattern;
  pattern.AddAtom(AtomTypeAny());
  pattern.AddAtom(AtomTypeStd("C", 0, 0));
  pattern.AddAtom(AtomTypeStd("O", 0, 0));
  pattern.AddAtom(AtomTypeStd("N", 0, 0));
  pattern.AddAtom(withCarbon);
  pattern.AddAtom(heteroOnly);
  pattern.AddAtom(absent);
  pattern.AddAtom(AtomTypeMs(AtomTypeMs::kHetero, 0, 0));
  MatchingRecord record;
  MatchingOrder order(pattern, distribution, record);
  // A higher class is matched earlier. N and the S-only list cannot occur in ethanol and rank 10,
  // so a search starting there fails on its first atom. The list with carbon in it ranks 6, below
  // plain C at 7.
  const int expected[] = {5, 7, 9, 10, 6, 8, 10, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(order.StartClass(i), expected[i]) << i;
  order.Compute();
  // Unbonded: one component each, by class, ties to the lower index.
  EXPECT_EQ(record.order, (std::vector<int>{3, 6, 2, 5, 1, 4, 0, 7}));
}

TEST(SubSearchDrafoSubstr, OpenAtomsAreProposedNotUsed) {
  // C=O pattern: O is matched first, the C is tested with back neighbour O.
  const DrafoSubstr carbonyl = Pattern({"C", "O"}, {{0, 1, 2}});
  struct Case {
    int carbonValence;
    int proposed;  // -1: none
  };
  // C (valence v) - O single bond so far; the C has v - 1 free valences.
  // The O is saturated (its H), so only the C can be proposed.
  for (const Case c : {Case{2, -1}, Case{3, 0}}) {
    const MoleculeGener m = OpenMolecule({{"C", c.carbonValence}, {"O", 2}, {"H", 1}}, {{0, 1, 1}, {1, 2, 1}});
    SubSearchDrafoSubstr search(&carbonyl);
    search.SetMolecule(m, false, nullptr);
    search.First();
    // The bond present is single, so neither molecule contains the pattern. The proposal is what a
    // search without results leaves behind.
    EXPECT_TRUE(search.IsDone());
    EXPECT_EQ(search.Proposal().ProposedAtom(), c.proposed) << c.carbonValence;
    EXPECT_EQ(search.Proposal().Priority(), c.proposed < 0 ? -1 : 1);
  }
  // The matching order depends on the molecule, so it is empty until SetMolecule has been called.
  EXPECT_EQ(SubSearchDrafoSubstr(&carbonyl).Order(), std::vector<int>{});
}

TEST(SubSearchDrafoSubstr, AnchorRestrictionLimitsTheDistance) {
  // Chain C0-C1-C2-C3-O4; pattern O.
  const MoleculeGener chain =
      CompleteMolecule({"C", "C", "C", "C", "O", "O"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {0, 5, 1}});
  const DrafoSubstr oxygen = Pattern({"O"}, {});
  struct Case {
    std::vector<int> anchors;
    int min;
    int max;
    std::vector<int> required;
    std::vector<int> found;
  };
  // Seen from atom 1, oxygen 4 is three bonds away and oxygen 5 is two, by way of atom 0. Hence 2
  // to 3 admits both, 3 to 3 only atom 4 and 0 to 2 only atom 5. Anchor 2 at distance 0 leaves
  // just that carbon, which the pattern rejects.
  const std::vector<Case> cases = {
      {{}, 0, 0, {}, {4, 5}},
      {{2}, 0, 0, {}, {}},
      {{4}, 0, 0, {}, {4}},
      {{1}, 2, 3, {}, {4, 5}},
      {{1}, 3, 3, {}, {4}},
      {{1}, 0, 2, {}, {5}},
      {{}, 0, 0, {5}, {5}},
  };
  for (const Case& c : cases) {
    // Declared before the search, which is given its address, so that it is destroyed after it.
    AnchorRestriction r;
    r.anchors = c.anchors;
    r.SetDistance(Interval(c.min, c.max));
    r.required = c.required;
    SubSearchDrafoSubstr search(&oxygen);
    search.SetMolecule(chain, true, &r);
    std::vector<int> found;
    for (search.First(); !search.IsDone(); search.Next()) found.push_back(search.State().image[0]);
    // The vectors are compared in order, so the test also expects atom 4 to be reported before
    // atom 5.
    EXPECT_EQ(found, c.found) << c.min << " " << c.max;
  }
}

TEST(SubSearchDrafoSubstr, CloneContinuesTheRun) {
  const MoleculeGener ethane = WithHydrogens({"C", "C"}, {{0, 1, 1}});
  const DrafoSubstr ch = Pattern({"C", "H"}, {{0, 1, 1}});
  SubSearchDrafoSubstr search(&ch);
  search.SetMolecule(ethane, false, nullptr);
  search.First();
  ASSERT_FALSE(search.IsDone());
  // The copy is taken while the search stands on its first result, so that result is still to be
  // counted by both.
  std::unique_ptr<SubSearch> copy(search.Clone());
  int rest = 0;
  for (; !copy->IsDone(); copy->Next()) ++rest;
  int original = 0;
  // The copy has already run to its end here. If the two shared any position, the original would
  // find fewer than the two results, one per carbon.
  for (; !search.IsDone(); search.Next()) ++original;
  EXPECT_EQ(rest, 2);
  EXPECT_EQ(original, rest);
}

}  // namespace
}  // namespace karven4

namespace karven4 {
namespace {

// The molecule read as a drawn substructure, turned back into atoms and bonds.
MoleculeGener AsMolecule(const DrafoSubstr& drawn) {
  // Needs a drawing of plain element atoms whose bonds carry one bit each. Another atom type makes
  // the cast to a reference throw std::bad_cast.
  MolGraph g;
  for (int i = 0; i < drawn.AtomCount(); ++i) {
    const auto& type = dynamic_cast<const AtomTypeStd&>(drawn.GetAtom(i));
    g.AddAtom(type.GetAtom());
  }
  for (int i = 0; i < drawn.AtomCount(); ++i) {
    for (int j : drawn.Neighbours(i)) {
      // Each bond is listed at both of its ends; it is added from the lower one only.
      if (j < i) continue;
      const int bits = drawn.GetBond(i, j).Bits();
      // The reverse of BitOf: 1, 2, 4 and 8 go back to 1, 2, 3 and 4.
      g.AddBond(i, j, Bond(bits == 1 ? 1 : bits == 2 ? 2 : bits == 4 ? 3 : 4));
    }
  }
  return MoleculeGener(g);
}

// The fixture holds a PATTERNS line with the pattern count, the patterns, a MOLECULES line with
// its count, then for each molecule its drawing and a COUNTS line. That line has one pair of
// numbers per pattern, in pattern order: all maps, then unique atom sets.
TEST(SubSearchDrafoSubstr, CountsEqualRdkitOnRealStructures) {
  std::ifstream in(KARVEN_TEST_DATA "/substr_match_counts.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string word;
  int n = 0;
  in >> word >> n;
  ASSERT_EQ(word, "PATTERNS");
  std::string rest;
  // Extraction with >> stops before the line end. The rest of the line has to go, or the first
  // pattern would take it as its header line.
  std::getline(in, rest);
  std::vector<DrafoSubstr> patterns(static_cast<size_t>(n));
  for (DrafoSubstr& p : patterns) ASSERT_FALSE(p.Read(in).fail());
  int m = 0;
  in >> word >> m;
  ASSERT_EQ(word, "MOLECULES");
  std::getline(in, rest);
  int compared = 0;
  for (int k = 0; k < m; ++k) {
    DrafoSubstr drawn;
    ASSERT_FALSE(drawn.Read(in).fail()) << "molecule " << k;
    const MoleculeGener molecule = AsMolecule(drawn);
    in >> word;
    ASSERT_EQ(word, "COUNTS");
    for (const DrafoSubstr& p : patterns) {
      int all = 0;
      int unique = 0;
      in >> all >> unique;
      const Counts got = CountBySearch(p, molecule);
      EXPECT_EQ(got.all, all) << p.Name() << " in " << drawn.Name();
      EXPECT_EQ(got.distinct, unique) << p.Name() << " in " << drawn.Name();
      // Counts only the pairs that match at all, so that a table of zeros cannot satisfy the final
      // check.
      compared += all > 0 ? 1 : 0;
    }
    // Moves past the end of the COUNTS line, so that the next drawing is read from the start of
    // its own line.
    std::getline(in, rest);
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace karven4
