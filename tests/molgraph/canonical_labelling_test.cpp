/*
 * Tests canonical labelling by properties that hold whichever numbering the labeller picks, and by
 * a few fixed results. A graph goes through Compute, which leaves the labelling and the
 * automorphism group in the labeller; ApplyTo then writes the renumbered graph, whose serialised
 * bytes serve as a comparison key. A shuffled copy must give the same key, and group orders must
 * agree with a backtracking count, a known value or a fixture. Several tests share one labeller
 * between graphs, so its results have to be read before the next Compute replaces them.
 */
#include "molgraph/canonical_labelling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "molgraph/molecule_gener.h"

namespace karven4 {
namespace {

// Leaves the labeller holding the result for g, so a caller can go on to read the labelling and
// the group of the same graph.
std::string CanonicalString(const MolGraph& g, CanonicalLabeller& labeller) {
  labeller.Compute(g);
  MolGraph out;
  labeller.ApplyTo(out);
  std::ostringstream bytes;
  out.Serialize(bytes);
  return bytes.str();
}

// Uses a fresh labeller for one graph. Comparing its string with one from a reused labeller also
// shows that nothing left over from an earlier graph leaks into the result, and the caller's own
// labeller keeps its state.
std::string CanonicalString(const MolGraph& g) {
  CanonicalLabeller labeller;
  return CanonicalString(g, labeller);
}

// The same graph with atom i moved to position order[i] and the bonds added
// in a random order with random ends first.
MolGraph Shuffled(const MolGraph& g, std::mt19937& rng) {
  const int n = g.AtomCount();
  Permutation order(n);
  order.Randomize(rng);
  MolGraph h;
  // The atoms must exist before the loop, because order[i] may point at any position and SetAtom
  // overwrites an atom in place.
  h.SetAtomCount(n);
  for (int i = 0; i < n; ++i) h.SetAtom(g.GetAtom(i), order[i]);
  std::vector<std::tuple<int, int, int>> bonds;
  for (int i = 0; i < n; ++i) {
    for (int j : g.Neighbours(i)) {
      // Each bond appears in the neighbour lists of both its ends; j > i takes it once, already
      // translated to the new positions.
      if (j > i) bonds.emplace_back(order[i], order[j], g.GetBond(i, j).Value());
    }
  }
  std::shuffle(bonds.begin(), bonds.end(), rng);
  for (auto [a, b, v] : bonds) {
    if (rng() % 2) std::swap(a, b);
    h.AddBond(a, b, Bond(v));
  }
  return h;
}

// The labelling is a permutation, and the canonical graph is the input
// renumbered by it.
void ExpectFaithful(const MolGraph& g, CanonicalLabeller& labeller) {
  // p runs from canonical position to input atom: p[i] is the input atom that ends up at position
  // i. Reading it the other way round would break the comparisons below for permutations that are
  // not their own inverse.
  const Permutation& p = labeller.Labelling();
  const int n = g.AtomCount();
  // A fatal assertion here leaves only this helper, and the calling test carries on. The size
  // check comes first so that the indexing below stays in range.
  ASSERT_EQ(p.Size(), n);
  std::vector<int> sorted = p.Entries();
  std::sort(sorted.begin(), sorted.end());
  // Sorted entries equal to 0..n-1 rule out duplicates and indices out of range before p is used
  // to address atoms of g.
  for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i);
  MolGraph out;
  labeller.ApplyTo(out);
  ASSERT_EQ(out.AtomCount(), n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(out.GetAtom(i), g.GetAtom(p[i]));
    ASSERT_TRUE(std::is_sorted(out.Neighbours(i).begin(), out.Neighbours(i).end()));
    // Compares every ordered pair, bonded or not. A missing bond has value 0, so an extra bond in
    // the output shows up as well as a lost one.
    for (int j = 0; j < n; ++j) ASSERT_EQ(out.GetBond(i, j).Value(), g.GetBond(p[i], p[j]).Value());
  }
  ASSERT_EQ(out.BondCount(), g.BondCount());
}

// Automorphisms of the heavy-atom graph (atoms equal with equal hydrogen
// counts, bond values kept), counted by plain backtracking.
long long CountAutomorphisms(const MolGraph& g) {
  std::vector<int> heavy;
  for (int i = 0; i < g.AtomCount(); ++i) {
    if (g.GetAtom(i).Code() != 0) heavy.push_back(i);
  }
  const size_t n = heavy.size();
  // image[k] is the position in heavy to which heavy atom k is sent. Within extend(k) only the
  // entries below k have a meaning.
  std::vector<int> image(n, -1);
  std::vector<bool> used(n, false);
  // Hydrogens are left out of the mapping, so their number has to be compared here; otherwise a
  // CH3 carbon could be sent to a CH2 carbon.
  auto compatible = [&](size_t a, size_t b) {
    return g.GetAtom(heavy[a]) == g.GetAtom(heavy[b]) &&
           g.HydrogenNeighbours(heavy[a]) == g.HydrogenNeighbours(heavy[b]);
  };
  // Returns the number of ways to complete a mapping whose first k atoms are placed. For ethane,
  // extend(0) tries both carbons as the image of the first, each leaves one choice for the second,
  // and the total is 2.
  std::function<long long(size_t)> extend = [&](size_t k) -> long long {
    // A graph without heavy atoms arrives here at once and counts 1, for the identity.
    if (k == n) return 1;
    long long total = 0;
    for (size_t c = 0; c < n; ++c) {
      if (used[c] || !compatible(k, c)) continue;
      bool ok = true;
      for (size_t j = 0; j < k && ok; ++j) {
        // Equal values are required for unbonded pairs too (0 against 0), so the mapping keeps
        // bonds and gaps alike.
        ok = g.GetBond(heavy[j], heavy[k]).Value() == g.GetBond(heavy[image[j]], heavy[c]).Value();
      }
      if (!ok) continue;
      used[c] = true;
      image[k] = static_cast<int>(c);
      total += extend(k + 1);
      // Only used needs undoing. image[k] is overwritten by the next candidate and is not read
      // before that.
      used[c] = false;
    }
    return total;
  };
  return extend(0);
}

// Random molecules: a spanning tree plus a few ring bonds over C, N, O, S
// (some charged or radical), explicit hydrogens on some atoms, and now and
// then a second component or copies of one branch around a centre, which
// makes symmetric graphs.
MolGraph RandomMolecule(std::mt19937& rng) {
  // Carbon fills four of the seven places, so equal neighbouring atoms are frequent and classes do
  // not split on the element alone.
  const char* heavy[] = {"C", "C", "C", "C", "N", "O", "S"};
  MolGraph g;
  auto addBranch = [&](int size, const std::vector<std::pair<int, int>>* pattern) {
    const int first = g.AtomCount();
    for (int k = 0; k < size; ++k) g.AddAtom(Atom(heavy[rng() % 7], 0, 0));
    if (pattern) {
      for (auto [a, b] : *pattern) g.AddBond(first + a, first + b, Bond(1));
    }
    return first;
  };
  // Mode 0 builds copies around a centre, mode 1 changes the charge and radical of one atom, mode
  // 2 adds a second component, and mode 3 is a plain connected molecule.
  const int mode = static_cast<int>(rng() % 4);
  if (mode == 0) {  // copies of one random branch around a centre
    const int size = 1 + static_cast<int>(rng() % 4);
    // With 2 to 5 copies the centre carbon may get five bonds. These graphs serve as labelling
    // input and do not respect valences.
    const int copies = 2 + static_cast<int>(rng() % 4);
    std::vector<std::pair<int, int>> pattern;
    // Atom k hangs on one of the atoms 0..k-1, which makes the branch a tree with atom 0 as its
    // root. A branch of one atom has an empty pattern.
    for (int k = 1; k < size; ++k) pattern.emplace_back(static_cast<int>(rng() % k), k);
    // The elements are drawn once and shared by the copies, which makes the branches
    // interchangeable. The hydrogens added at the end may break that symmetry again.
    std::vector<const char*> elements;
    for (int k = 0; k < size; ++k) elements.push_back(heavy[rng() % 7]);
    const int centre = g.AddAtom(Atom("C", 0, 0));
    for (int c = 0; c < copies; ++c) {
      const int first = g.AtomCount();
      for (int k = 0; k < size; ++k) g.AddAtom(Atom(elements[static_cast<size_t>(k)], 0, 0));
      for (auto [a, b] : pattern) g.AddBond(first + a, first + b, Bond(1));
      g.AddBond(centre, first, Bond(1));
    }
  } else {
    const int n = 1 + static_cast<int>(rng() % 20);
    addBranch(n, nullptr);
    for (int k = 1; k < n; ++k) {
      const int parent = static_cast<int>(rng() % k);
      // The bond order is 1 plus one for each draw that hits: draws 7 and 4 give 1, draws 10 and 4
      // give 2, draws 10 and 18 give 3.
      g.AddBond(parent, k, Bond(1 + static_cast<int>(rng() % 5 == 0) + static_cast<int>(rng() % 9 == 0)));
    }
    const int rings = static_cast<int>(rng() % 4);
    for (int r = 0; r < rings && n > 2; ++r) {
      const int a = static_cast<int>(rng() % n);
      const int b = static_cast<int>(rng() % n);
      // Pairs that coincide or are already bonded are passed over, so the molecule may get fewer
      // ring bonds than were drawn.
      if (a != b && g.GetBond(a, b).Value() == 0) g.AddBond(a, b, Bond(1 + static_cast<int>(rng() % 2)));
    }
    if (mode == 1) {
      const int i = static_cast<int>(rng() % n);
      // The constructor takes the radical before the charge: here a radical of 0 or 1 and a charge
      // from -1 to 1.
      g.SetAtom(Atom(g.GetAtom(i).Code(), static_cast<int>(rng() % 2), static_cast<int>(rng() % 3) - 1), i);
    }
    if (mode == 2) {  // a second, disconnected copy of the first atoms
      // Each atom's tree parent has a lower index, so the first m atoms are connected and so is
      // their copy. With n up to 4 the whole molecule is doubled, and the two halves can be
      // swapped as long as the hydrogens agree.
      const int m = std::min(n, 4);
      const int first = g.AtomCount();
      for (int k = 0; k < m; ++k) g.AddAtom(g.GetAtom(k));
      for (int k = 0; k < m; ++k) {
        // Iterates over a copy of the neighbour list, because AddBond changes g during the loop.
        for (int j : std::vector<int>(g.Neighbours(k))) {
          if (j > k && j < m) g.AddBond(first + k, first + j, g.GetBond(k, j));
        }
      }
    }
  }
  // The count is fixed before hydrogens are appended; with a live AtomCount the loop would reach
  // the new hydrogens and hang further ones on them.
  const int heavyCount = g.AtomCount();
  for (int i = 0; i < heavyCount; ++i) {
    // One atom in three gets a second draw of 0 to 2 hydrogens, so about two in nine end up with
    // any.
    const int hs = static_cast<int>(rng() % 3) == 0 ? static_cast<int>(rng() % 3) : 0;
    for (int k = 0; k < hs; ++k) g.AddBond(i, g.AddAtom(Atom("H", 0, 0)), Bond(1));
  }
  return g;
}

TEST(CanonicalLabelling, MethaneHydrogensFollowInNeighbourOrder) {
  MolGraph g;
  g.AddAtom(Atom("H", 0, 0));
  g.AddAtom(Atom("H", 0, 0));
  g.AddAtom(Atom("C", 0, 0));
  g.AddAtom(Atom("H", 0, 0));
  g.AddAtom(Atom("H", 0, 0));
  for (int h : {3, 0, 4, 1}) g.AddBond(2, h, Bond(1));
  CanonicalLabeller labeller;
  labeller.Compute(g);
  // The carbon, input atom 2, comes first; its hydrogens follow in the order their bonds were
  // added, not by index.
  EXPECT_EQ(labeller.Labelling().Entries(), (std::vector<int>{2, 3, 0, 4, 1}));
  EXPECT_FALSE(labeller.HaveBest());
  // The group covers heavy atoms only. The four interchangeable hydrogens do not count, so the
  // order is 1 and not 24.
  EXPECT_EQ(labeller.AutomorphismGroup().Order().ToString(), "1");
  ExpectFaithful(g, labeller);
}

TEST(CanonicalLabelling, DistinctClassesNeedNoSearchAndLowerChargeComesFirst) {
  MolGraph g;  // [O-]-C(=O)-N+ with different hydrogen counts on two carbons
  g.AddAtom(Atom("N", 0, 1));
  g.AddAtom(Atom("C", 0, 0));
  g.AddAtom(Atom("O", 0, -1));
  g.AddAtom(Atom("O", 0, 0));
  g.AddAtom(Atom("C", 0, 0));
  g.AddAtom(Atom("H", 0, 0));
  g.AddBond(1, 0, Bond(1));
  g.AddBond(1, 2, Bond(1));
  g.AddBond(1, 3, Bond(2));
  g.AddBond(0, 4, Bond(1));
  g.AddBond(4, 5, Bond(1));
  CanonicalLabeller labeller;
  labeller.Compute(g);
  EXPECT_FALSE(labeller.HaveBest());
  // Charge decides first: O- (2) leads and N+ (0) is the last heavy atom. Among the neutral ones
  // carbon precedes oxygen, and the carbon without hydrogen (1) precedes the one with a hydrogen
  // (4). The hydrogen (5) closes the list.
  EXPECT_EQ(labeller.Labelling().Entries(), (std::vector<int>{2, 1, 4, 3, 0, 5}));
  EXPECT_EQ(labeller.AutomorphismGroup().Order().ToString(), "1");
  ExpectFaithful(g, labeller);
}

TEST(CanonicalLabelling, RingOfEqualAtomsStoresItsAutomorphismsAtLevelZero) {
  MolGraph ring;
  for (int k = 0; k < 6; ++k) ring.AddAtom(Atom("C", 0, 0));
  for (int k = 0; k < 6; ++k) ring.AddBond(k, (k + 1) % 6, Bond(1));
  CanonicalLabeller labeller;
  labeller.Compute(ring);
  EXPECT_TRUE(labeller.HaveBest());
  EXPECT_EQ(labeller.AutomorphismGroup().Level(0).Size(), 6);
  // The first atom can go to any of 6 places, and fixing it leaves the identity and one
  // reflection: 6 * 2 = 12.
  EXPECT_EQ(labeller.AutomorphismGroup().Order().ToString(), "12");
  for (int level = 0; level < labeller.AutomorphismGroup().LevelCount(); ++level) {
    const PermutationList& list = labeller.AutomorphismGroup().Level(level);
    for (int k = 0; k < list.Size(); ++k) {
      const Permutation& a = list.At(k);
      for (int i = 0; i < 6; ++i) {
        // Each stored permutation must itself be an automorphism; a right order alone would not
        // show that.
        for (int j = 0; j < 6; ++j) ASSERT_EQ(ring.GetBond(a[i], a[j]).Value(), ring.GetBond(i, j).Value());
      }
    }
  }
}

TEST(CanonicalLabelling, ShuffledRandomMoleculesGiveOneCanonicalString) {
  // Molecules and shuffles draw from the same generator, so a change to RandomMolecule or to the
  // number of shuffles changes the molecules that follow.
  std::mt19937 rng(20261217);
  CanonicalLabeller labeller;
  for (int m = 0; m < 1000; ++m) {
    const MolGraph g = RandomMolecule(rng);
    const std::string expected = CanonicalString(g, labeller);
    ExpectFaithful(g, labeller);
    // Kept as text now, since the labeller is reused for the shuffled copies below.
    const std::string order = labeller.AutomorphismGroup().Order().ToString();
    for (int s = 0; s < 5; ++s) {
      const MolGraph h = Shuffled(g, rng);
      ASSERT_EQ(CanonicalString(h, labeller), expected) << "molecule " << m << " shuffle " << s;
      ASSERT_EQ(labeller.AutomorphismGroup().Order().ToString(), order) << "molecule " << m;
    }
  }
}

TEST(CanonicalLabelling, GroupOrderEqualsACountOfAllAutomorphisms) {
  std::mt19937 rng(99);
  CanonicalLabeller labeller;
  int symmetric = 0;
  for (int m = 0; m < 300; ++m) {
    const MolGraph g = RandomMolecule(rng);
    // Backtracking can grow factorially with symmetry, so large molecules are left out. They still
    // use up a round, and fewer than 300 may be compared.
    if (g.AtomCount() > 26) continue;
    labeller.Compute(g);
    const long long count = CountAutomorphisms(g);
    symmetric += count > 1 ? 1 : 0;
    ASSERT_EQ(labeller.AutomorphismGroup().Order().ToString(), std::to_string(count)) << "molecule " << m;
  }
  // Guards the sample: if nearly all molecules had order 1, the comparison above would prove
  // little.
  EXPECT_GT(symmetric, 50);
}

// Highly regular carbon skeletons, where refinement alone splits nothing.
TEST(CanonicalLabelling, RegularGraphs) {
  const struct {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> edges;
    // Held as text to match ToString. K3,3 has 3! * 3! * 2 = 72, two triangles 6 * 6 * 2 = 72, and
    // six lone atoms 6! = 720.
    const char* order;
  } cases[] = {
      {"C8 ring", 8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 0}}, "16"},
      {"K4", 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, "24"},
      {"K3,3", 6, {{0, 3}, {0, 4}, {0, 5}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}}, "72"},
      {"cube", 8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}},
       "48"},
      {"Petersen",
       10,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 7}, {7, 9}, {9, 6}, {6, 8}, {8, 5}},
       "120"},
      {"two triangles", 6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}}, "72"},
      {"6 lone atoms", 6, {}, "720"},
  };
  std::mt19937 rng(1);
  for (const auto& c : cases) {
    MolGraph g;
    for (int k = 0; k < c.n; ++k) g.AddAtom(Atom("C", 0, 0));
    for (auto [a, b] : c.edges) g.AddBond(a, b, Bond(1));
    CanonicalLabeller labeller;
    const std::string expected = CanonicalString(g, labeller);
    EXPECT_EQ(labeller.AutomorphismGroup().Order().ToString(), c.order) << c.name;
    ExpectFaithful(g, labeller);
    for (int s = 0; s < 20; ++s) EXPECT_EQ(CanonicalString(Shuffled(g, rng)), expected) << c.name;
  }
}

struct FixtureMolecule {
  std::string kind, name, smiles;
  long long order = 0;
  MolGraph graph;
};

// An M line starts a molecule, and the A and B lines after it extend the last one, so M has to
// come first. A file that cannot be opened gives an empty list, which the callers' size checks
// catch.
std::vector<FixtureMolecule> ReadFixture() {
  std::ifstream in(KARVEN_TEST_DATA "/canon_molecules.txt");
  std::vector<FixtureMolecule> molecules;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "M") {
      FixtureMolecule m;
      int atoms = 0, bonds = 0;
      fields >> m.kind >> m.name >> m.smiles >> m.order >> atoms >> bonds;
      molecules.push_back(std::move(m));
    } else if (tag == "A") {
      std::string symbol;
      int charge = 0, radical = 0;
      // The file gives the charge before the radical, while the Atom constructor takes them the
      // other way round.
      fields >> symbol >> charge >> radical;
      molecules.back().graph.AddAtom(Atom(symbol, radical, charge));
    } else if (tag == "B") {
      int i = 0, j = 0, order = 0;
      fields >> i >> j >> order;
      molecules.back().graph.AddBond(i, j, Bond(order));
    }
  }
  return molecules;
}

// Group orders as RDKit counts them (self-matches of the Kekule molecule),
// fixture from tools/fixtures/gen_molgraph_canon.py.
TEST(CanonicalLabelling, GroupOrdersEqualRdkitSelfMatches) {
  const std::vector<FixtureMolecule> molecules = ReadFixture();
  ASSERT_GT(molecules.size(), 100u);
  // A second check on the fixture itself. Kekule benzene has 6 and not 12, because a turn by one
  // atom would exchange single and double bonds.
  std::map<std::string, long long> expected = {{"ethane", 2}, {"cyclohexane", 12}, {"neopentane", 24},
                                               {"cubane", 48}, {"benzene_kekule", 6}};
  int checked = 0;
  std::mt19937 rng(5);
  for (const FixtureMolecule& m : molecules) {
    if (m.kind != "sym") continue;
    ++checked;
    if (expected.count(m.name)) {
      EXPECT_EQ(m.order, expected[m.name]) << m.name;
    }
    CanonicalLabeller labeller;
    labeller.Compute(m.graph);
    EXPECT_EQ(labeller.AutomorphismGroup().Order().ToString(), std::to_string(m.order)) << m.name;
    labeller.Compute(Shuffled(m.graph, rng));
    EXPECT_EQ(labeller.AutomorphismGroup().Order().ToString(), std::to_string(m.order)) << m.name << " shuffled";
  }
  EXPECT_GE(checked, 30);
}

// Molecules with different RDKit canonical SMILES never share a canonical
// string; each keeps its string under shuffling.
TEST(CanonicalLabelling, DifferentMoleculesGiveDifferentStrings) {
  const std::vector<FixtureMolecule> molecules = ReadFixture();
  std::map<std::string, std::string> bySmiles;
  std::map<std::string, std::string> byString;
  std::mt19937 rng(8);
  CanonicalLabeller labeller;
  for (const FixtureMolecule& m : molecules) {
    const std::string s = CanonicalString(m.graph, labeller);
    ExpectFaithful(m.graph, labeller);
    EXPECT_EQ(CanonicalString(Shuffled(m.graph, rng), labeller), s) << m.name;
    auto known = byString.find(s);
    // A string seen before is allowed only for the same SMILES, meaning the fixture lists that
    // molecule twice.
    if (known != byString.end()) {
      EXPECT_EQ(known->second, m.smiles) << m.name;
    }
    byString.emplace(s, m.smiles);
    bySmiles.emplace(m.smiles, s);
  }
  // The two maps are equally large if strings and SMILES correspond one to one; a SMILES with two
  // strings would make byString larger.
  EXPECT_EQ(byString.size(), bySmiles.size());
  EXPECT_GT(bySmiles.size(), 150u);
}

TEST(CanonicalLabelling, HydrogensWithoutHeavyNeighbourComeLast) {
  // Two H2 molecules, a proton and a water molecule, in scrambled order.
  MolGraph g;
  for (const char* s : {"H", "H", "O", "H", "H", "H", "H", "H"}) g.AddAtom(Atom(s, 0, 0));
  g.SetAtom(Atom("H", 0, 1), 6);
  g.AddBond(0, 4, Bond(1));
  g.AddBond(2, 1, Bond(1));
  g.AddBond(3, 7, Bond(1));
  g.AddBond(2, 5, Bond(1));
  CanonicalLabeller labeller;
  const std::string expected = CanonicalString(g, labeller);
  ExpectFaithful(g, labeller);
  const Permutation& p = labeller.Labelling();
  // Expected order: the oxygen, its two hydrogens at 1 and 2, the proton at 3, then the two H2
  // molecules at 4-5 and 6-7 with bonded partners side by side.
  EXPECT_EQ(p[0], 2);
  EXPECT_EQ(g.GetAtom(p[3]).Charge(), 1);  // the lone proton before the pairs
  for (int k = 4; k < 8; ++k) EXPECT_EQ(g.Neighbours(p[k]).size(), 1u);
  EXPECT_EQ(g.GetBond(p[4], p[5]).Value(), 1);
  EXPECT_EQ(g.GetBond(p[6], p[7]).Value(), 1);
  std::mt19937 rng(4);
  for (int s = 0; s < 30; ++s) EXPECT_EQ(CanonicalString(Shuffled(g, rng)), expected);

  // No heavy atom at all: a hydrogen radical and one H2, run on the labeller that last held eight
  // atoms.
  MolGraph onlyH;
  onlyH.AddAtom(Atom("H", 1, 0));
  onlyH.AddAtom(Atom("H", 0, 0));
  onlyH.AddAtom(Atom("H", 0, 0));
  onlyH.AddBond(1, 2, Bond(1));
  const std::string hs = CanonicalString(onlyH, labeller);
  ExpectFaithful(onlyH, labeller);
  for (int s = 0; s < 10; ++s) EXPECT_EQ(CanonicalString(Shuffled(onlyH, rng)), hs);
}

// Each hydrogen is a neighbour of both borons. Listing the hydrogens per heavy atom would place it
// twice, which the size and permutation checks in ExpectFaithful would notice.
TEST(CanonicalLabelling, BridgingHydrogenIsPlacedOnce) {
  MolGraph g;  // B2H6-like: two heavy atoms sharing two hydrogens
  g.AddAtom(Atom("B", 0, 0));
  g.AddAtom(Atom("B", 0, 0));
  for (int k = 0; k < 2; ++k) {
    const int h = g.AddAtom(Atom("H", 0, 0));
    g.AddBond(0, h, Bond(1));
    g.AddBond(1, h, Bond(1));
  }
  CanonicalLabeller labeller;
  labeller.Compute(g);
  ExpectFaithful(g, labeller);
}

TEST(CanonicalLabelling, EmptyGraphAndCountedTarget) {
  MolGraph empty;
  CanonicalLabeller labeller;
  labeller.Compute(empty);
  EXPECT_EQ(labeller.Labelling().Size(), 0);
  MolGraph out;
  // The target starts with an atom, so ApplyTo has to discard old content even when the result is
  // empty.
  out.AddAtom(Atom());
  labeller.ApplyTo(out);
  EXPECT_EQ(out.AtomCount(), 0);

  std::mt19937 rng(12);
  const MolGraph g = RandomMolecule(rng);
  MoleculeGener target(g);
  labeller.Compute(target);
  MoleculeGener canonical;
  labeller.ApplyTo(canonical);
  EXPECT_EQ(canonical.BondCount(), g.BondCount());
  for (int i = 0; i < canonical.AtomCount(); ++i) {
    // The qualified call runs the MolGraph version on the same object, so the values MoleculeGener
    // reports after ApplyTo are compared with the plain ones.
    EXPECT_EQ(canonical.BondOrderSum(i), canonical.MolGraph::BondOrderSum(i));
    EXPECT_EQ(canonical.HydrogenNeighbours(i), canonical.MolGraph::HydrogenNeighbours(i));
  }
}

}  // namespace
}  // namespace karven4
