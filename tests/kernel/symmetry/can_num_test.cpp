/*
 * Checks that the numbering built by CAN_NUM is canonical and that the automorphism group it
 * delivers is the true one. Molecules come from a fixture list, from specs written out in the
 * tests or from a random generator, and are filled into a MOLECULE before a run. The helper Canon
 * packs the usual order of calls: Init, RunDefault, GetCanonMol, with GetAUT in between when the
 * group was asked for. Results are held against relabelled copies of the same molecule,
 * brute-force permutation lists and known group orders. Further tests cover warnings, process
 * exits, the order of atom records and the stop flag.
 */
#include "kernel/symmetry/can_num.h"

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/symmetry/can_hash.h"
#include "kernel/symmetry/perm_oracle.h"
#include "kernel/symmetry/symmetry_molecules.h"
#include "support/temp_dir_test.h"

namespace {

using symmetry_molecules::Atom;
using symmetry_molecules::Bond;
using symmetry_molecules::Spec;
using testing_support::TempDirTest;

class CanNumTest : public TempDirTest {};

// The list is read at the first call and kept in a static, so references into it, such as those
// handed out by CanNumNamed, stay valid across tests.
const std::vector<Spec>& CanNumFixture() {
  static const std::vector<Spec> all = symmetry_molecules::ReadFixture(KARVEN_TEST_DATA "/canon_molecules.txt");
  return all;
}

const Spec& CanNumNamed(const std::string& name) {
  const Spec* s = symmetry_molecules::Find(CanNumFixture(), name);
  // Find reports an unknown name with a null pointer. Throwing ends the running test with the name
  // in the message, where going on would dereference null.
  if (s == nullptr) throw std::runtime_error("no fixture molecule " + name);
  return *s;
}

// The order is compared as text because a group order can outgrow the machine integers. At most
// one trailing newline is dropped, so any other stray output would still make a comparison fail.
std::string OrderText(LABRA_TG& g) {
  std::ostringstream out;
  out << g.Ordnung(KPOS);
  std::string s = out.str();
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Numbers s and returns its canonical form (and the group order with mitAUT).
MOLECULE Canon(CAN_NUM& cn, const Spec& s, bool mitAUT, std::string* order = nullptr) {
  MOLECULE m;
  symmetry_molecules::Fill(s, m);
  // Init ends the process for a dimension below 1, so a molecule made of hydrogens alone goes to
  // RunDefault without it.
  const int n = m.HeavyAtoms();
  if (n > 0) cn.Init(KPOS, n);
  cn.RunDefault(&m, mitAUT);
  EXPECT_TRUE(cn.ok);
  // GetAUT ends the process after a run without mitAUT, hence the test of the flag before the
  // pointer is used. Without mitAUT the caller's string keeps its old text.
  if (mitAUT && order != nullptr) *order = OrderText(cn.GetAUT());
  MOLECULE form;
  EXPECT_TRUE(cn.GetCanonMol(&form));
  return form;
}

// The colour graph of a molecule for the brute-force oracle.
perm_oracle::Graph OracleGraph(const Spec& s) {
  const int n = static_cast<int>(s.atoms.size());
  perm_oracle::Graph g(n);
  bool charged = false, radical = false;
  for (const Atom& a : s.atoms) {
    charged = charged || a.charge != 0;
    radical = radical || a.radical != 0;
  }
  // Atoms with the same name, hydrogen count, charge and radical entry share a colour, and colours
  // are numbered in order of first appearance. For a known key emplace leaves the map alone and
  // returns the old entry. Example: CH3, C, O, CH3 gives the colours 0, 1, 2, 0.
  std::map<std::tuple<std::string, int, int, int>, int> colours;
  for (int i = 1; i <= n; ++i) {
    const Atom& a = s.atoms[static_cast<size_t>(i - 1)];
    const auto key = std::make_tuple(a.name, a.h, charged ? a.charge : 0, radical ? a.radical : 0);
    const int colour = colours.emplace(key, static_cast<int>(colours.size())).first->second;
    g.colour[static_cast<size_t>(i)] = colour;
  }
  // The bond order goes in as the edge's value, so a permutation that puts a double bond onto a
  // single one does not count as an automorphism.
  for (const Bond& b : s.bonds) g.Edge(b.a, b.b, b.order);
  return g;
}

// The canonical form must be the molecule itself renumbered by CanonAtom.
void ExpectIsRenumbering(CAN_NUM& cn, const Spec& s, const MOLECULE& form) {
  // cn must still hold the run that produced form, because CanonAtom(v) translates the new number
  // v back to the atom number in s. A failing ASSERT leaves this helper only; the calling test
  // goes on.
  const int n = static_cast<int>(s.atoms.size());
  ASSERT_EQ(form.HeavyAtoms(), n);
  // Atoms count from 1, so row and column 0 stay unused. An entry 0 means no bond, which lets the
  // comparison of multiplicities below also catch a neighbour that was never bonded.
  std::vector<std::vector<int>> adj(static_cast<size_t>(n) + 1, std::vector<int>(static_cast<size_t>(n) + 1, 0));
  for (const Bond& b : s.bonds) adj[b.a][b.b] = adj[b.b][b.a] = b.order;
  int bonds = 0;
  for (int v = 1; v <= n; ++v) {
    const int old = cn.CanonAtom(v);
    EXPECT_EQ(std::string(form.atom_names(KPOS, v).Text()), s.atoms[static_cast<size_t>(old - 1)].name);
    EXPECT_EQ(form.hanz(KPOS, v), s.atoms[static_cast<size_t>(old - 1)].h);
    // Starting at v demands that the first neighbour already lies above the atom. A bond is
    // therefore listed once, at its end with the smaller number, and a strictly rising list cannot
    // name a neighbour twice.
    int previous = v;
    for (int k = 1; k <= form.nb.X2Used(KPOS, v); ++k) {
      const int w = form.nb(KPOS, v, k);
      EXPECT_GT(w, previous) << "neighbours in increasing order, above the atom";
      previous = w;
      EXPECT_EQ(form.mult(KPOS, v, k), adj[old][cn.CanonAtom(w)]);
      ++bonds;
    }
  }
  // Every listed bond has been found in s and none is listed twice, so equal counts prove that no
  // bond of s got lost.
  EXPECT_EQ(bonds, static_cast<int>(s.bonds.size()));
}

// ---------------------------------------------------------------------------

TEST_F(CanNumTest, AutomorphismGroupOrdersOfKnownMolecules) {
  // Known chemistry: the point groups' permutation actions on the skeletons.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"benzene_aromatic", "12"},
      {"benzene_kekule", "6"},
      {"naphthalene_aromatic", "4"},
      {"cubane", "48"},
      {"adamantane", "24"},
      {"neopentane", "24"},
      {"ethane", "2"},
  };
  std::mt19937 rng(11);
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const Spec& s = CanNumNamed(name);
    EXPECT_EQ(std::to_string(s.aut_order), expected) << "the fixture's oracle disagrees";
    // The order of the group does not depend on how the atoms are numbered, so five random
    // relabelings must all give the same text. Alternating bonds halve the 12 symmetries of the
    // aromatic ring, which is why benzene_kekule expects 6.
    for (int round = 0; round < 5; ++round) {
      const Spec r = symmetry_molecules::Renumber(
          s, symmetry_molecules::RandomPermutation(static_cast<int>(s.atoms.size()), rng), rng);
      CAN_NUM cn;
      std::string order;
      (void)Canon(cn, r, true, &order);
      EXPECT_EQ(order, expected);
    }
  }
}

TEST_F(CanNumTest, GroupOrdersAndOrbitsAgreeWithTheOraclesForEveryFixtureMolecule) {
  // Guards against a fixture file that is cut short, with which the loop below would pass while
  // checking next to nothing.
  ASSERT_GE(CanNumFixture().size(), 20u);
  CAN_NUM cn;  // one object for all: work arrays are reused across sizes
  for (const Spec& s : CanNumFixture()) {
    SCOPED_TRACE(s.name);
    std::string order;
    (void)Canon(cn, s, true, &order);
    EXPECT_EQ(order, std::to_string(s.aut_order));
    // The order is checked three ways: the group from the search, the number stored in the fixture
    // and the count of permutations found by brute force. If only the last one differs, the oracle
    // graph or the stored number is the place to look.
    const std::vector<perm_oracle::Perm> aut = perm_oracle::Automorphisms(OracleGraph(s));
    EXPECT_EQ(static_cast<long long>(aut.size()), s.aut_order);
    VEK_1D<int> orbit;
    // Orbits writes for each point the smallest point of its orbit. The oracle returns a sorted
    // set, so its first element is the same representative.
    cn.GetAUT().Orbits(KPOS, orbit);
    for (int p = 1; p <= static_cast<int>(s.atoms.size()); ++p)
      EXPECT_EQ(orbit(KPOS, p), *perm_oracle::Orbit(aut, p).begin()) << "atom " << p;
  }
}

TEST_F(CanNumTest, CanonicalFormIsInvariantUnderThousandRelabelings) {
  std::mt19937 rng(2024);
  int molecules = 0;
  // These flags prove that the fixture really exercises charges, radicals and triple bonds.
  // Without them the test would stay green if such molecules were dropped from the list.
  bool saw_charges = false, saw_radicals = false, saw_triple = false;
  CAN_NUM cn;
  for (const Spec& s : CanNumFixture()) {
    if (s.name.find("_aromatic") != std::string::npos) continue;
    SCOPED_TRACE(s.name);
    ++molecules;
    // Isolated equal atoms are numbered at once without the group and
    // branched on with it, so each setting has its own form.
    const MOLECULE reference = Canon(cn, s, false);
    ExpectIsRenumbering(cn, s, reference);
    const MOLECULE reference_aut = Canon(cn, s, true);
    ExpectIsRenumbering(cn, s, reference_aut);
    for (const Atom& a : s.atoms) {
      saw_charges = saw_charges || a.charge != 0;
      saw_radicals = saw_radicals || a.radical != 0;
    }
    for (const Bond& b : s.bonds) saw_triple = saw_triple || b.order == 3;
    const int n = static_cast<int>(s.atoms.size());
    for (int round = 0; round < 1000; ++round) {
      const Spec r = symmetry_molecules::Renumber(s, symmetry_molecules::RandomPermutation(n, rng), rng);
      // Every tenth relabeling computes the group too, 100 of the 1000 for each molecule, and is
      // compared with the reference made under the same setting. Mixing the settings on one object
      // also shows that neither kind of run leaves traces in the next.
      const bool aut = round % 10 == 0;
      const MOLECULE form = Canon(cn, r, aut);
      // ASSERT leaves the test at the first differing form, so one broken molecule does not fill
      // the log with a thousand messages.
      ASSERT_TRUE(form == (aut ? reference_aut : reference)) << "relabeling " << round;
    }
  }
  EXPECT_GE(molecules, 20);
  EXPECT_TRUE(saw_charges && saw_radicals && saw_triple);
}

TEST_F(CanNumTest, CanonicalFormOfAcetoneHasTheCodeOrder) {
  // C0(=O)(C)C with its atoms given as CH3, C, O, CH3: the carbonyl carbon
  // and the oxygen are discrete from the start (records C, valenz 4 and O),
  // the methyls form the one cell.
  Spec s{"acetone", 0, {{"C", 3}, {"C", 0}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}};
  CAN_NUM cn;
  std::string order;
  const MOLECULE form = Canon(cn, s, true, &order);
  EXPECT_EQ(order, "2");
  // CanonAtom(1) == 2 says that the carbonyl carbon, second in the input, comes first in the form.
  // The methyls, atoms 1 and 4, may take the places 3 and 4 either way round because a symmetry
  // swaps them, so their numbers are not tested.
  EXPECT_EQ(cn.CanonAtom(1), 2);
  EXPECT_EQ(cn.CanonAtom(2), 3);
  EXPECT_EQ(std::string(form.name.Text()), "acetone");
  // Hydrogens are included in atom_anz: 4 heavy atoms and 2 x 3 hydrogens make 10.
  EXPECT_EQ(form.atom_anz, 10);
  EXPECT_EQ(form.h_anz, 6);
  // All three bonds meet at the carbonyl carbon. As it has the smallest number they are all listed
  // there, and the atoms 2 to 4 have empty lists.
  ASSERT_EQ(form.nb.X2Used(KPOS, 1), 3);
  EXPECT_EQ(form.nb(KPOS, 1, 1), 2);
  EXPECT_EQ(form.mult(KPOS, 1, 1), 2);
  EXPECT_EQ(form.nb(KPOS, 1, 2), 3);
  EXPECT_EQ(form.nb(KPOS, 1, 3), 4);
  for (int v = 2; v <= 4; ++v) EXPECT_EQ(form.nb.X2Used(KPOS, v), 0);
  // valence distribution: two methyls and six hydrogens under 1, O under 2,
  // the carbonyl carbon under 4
  ASSERT_EQ(form.valence_hist.x1_used, 4);
  EXPECT_EQ(form.valence_hist(KPOS, 1), 8);
  EXPECT_EQ(form.valence_hist(KPOS, 2), 1);
  EXPECT_EQ(form.valence_hist(KPOS, 3), 0);
  EXPECT_EQ(form.valence_hist(KPOS, 4), 1);
  EXPECT_EQ(form.max_valenz, 4);
  EXPECT_EQ(form.max_bond, 2);
  EXPECT_FALSE(form.with_2d);
  EXPECT_FALSE(form.with_3d);
  // the group's base is the canonical numbering
  LABRA_TG& g = cn.GetAUT();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(g.Basis(i), cn.CanonAtom(i));
}

// Four different names give four cells of one atom, so the records alone fix the numbering. The
// atoms are listed as O, C, S, N so that the expected numbering 2, 4, 1, 3 differs from the input
// order.
TEST_F(CanNumTest, DiscretePartitionNeedsNoSearchAndGivesTheIdentityGroup) {
  // N-C-O-S chain: all records differ.
  Spec s{"chain", 0, {{"O", 1}, {"C", 2}, {"S", 1}, {"N", 2}}, {{4, 2, 1}, {2, 1, 1}, {1, 3, 1}}};
  CAN_NUM cn;
  std::string order;
  (void)Canon(cn, s, true, &order);
  EXPECT_EQ(order, "1");
  // record order: names C < N < O < S
  EXPECT_EQ(cn.CanonAtom(1), 2);
  EXPECT_EQ(cn.CanonAtom(2), 4);
  EXPECT_EQ(cn.CanonAtom(3), 1);
  EXPECT_EQ(cn.CanonAtom(4), 3);
}

TEST_F(CanNumTest, IsolatedEqualAtomsAreNumberedWithoutAndGroupedWithAutomorphisms) {
  Spec s{"argon12", 0, std::vector<Atom>(12, Atom{"Ar", 0}), {}};
  CAN_NUM cn;
  const MOLECULE a = Canon(cn, s, false);
  // Without the group nothing tells equal isolated atoms apart and none has to be tried in
  // another's place, so they keep their input order.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(cn.CanonAtom(i), i);
  std::string order;
  const MOLECULE b = Canon(cn, s, true, &order);
  EXPECT_EQ(order, "479001600");  // 12!
  // With the group the numbering may come out differently, but the twelve atoms are alike and
  // unbonded, so both forms are the same molecule.
  EXPECT_TRUE(a == b);
  // two kinds of isolated atoms beside a bonded pair
  Spec t{"mixed", 0, {{"Ne"}, {"C", 3}, {"Ar"}, {"Ne"}, {"C", 3}, {"Ar"}, {"Ne"}}, {{2, 5, 1}}};
  (void)Canon(cn, t, true, &order);
  EXPECT_EQ(order, "24");  // 3! x 2! x 2
}

TEST_F(CanNumTest, ChargesCountOnlyWhenTheMoleculeCarriesThem) {
  CAN_NUM cn;
  // flagged: the charged end differs from the other, no automorphism
  MOLECULE m;
  symmetry_molecules::Fill(Spec{"e", 0, {{"C", 3, 1}, {"C", 3, -1}}, {{1, 2, 1}}}, m);
  ASSERT_TRUE(m.with_charges);
  cn.Init(KPOS, 2);
  cn.RunDefault(&m, true);
  EXPECT_EQ(OrderText(cn.GetAUT()), "1");
  // not flagged: the charge entries are not looked at
  m.with_charges = false;
  cn.RunDefault(&m, true);
  EXPECT_EQ(OrderText(cn.GetAUT()), "2");
  MOLECULE first;
  ASSERT_TRUE(cn.GetCanonMol(&first));
  // Other values under a lowered flag must not change the form. If the entries leaked into the
  // atom records or the copy, first and second would differ.
  m.charges(KPOS, 1) = 0;
  m.charges(KPOS, 2) = 3;
  cn.RunDefault(&m, false);
  MOLECULE second;
  ASSERT_TRUE(cn.GetCanonMol(&second));
  EXPECT_TRUE(first == second);
  EXPECT_EQ(second.charges.x1_dim, 0) << "a form without charges carries none";
}

TEST_F(CanNumTest, RandomMoleculesAgreeWithBruteForce) {
  std::mt19937 rng(77);
  // Carbon stands three times among the five names, so different colours often yield equal atoms,
  // which makes nontrivial groups more frequent.
  const char* names[] = {"C", "C", "C", "N", "O"};
  CAN_NUM cn;
  int nontrivial = 0;
  for (int round = 0; round < 150; ++round) {
    const int n = std::uniform_int_distribution<int>(1, 9)(rng);
    const perm_oracle::Graph shape = perm_oracle::RandomSymmetricGraph(n, rng);
    Spec s{"random", 0, {}, {}};
    // symmetric colourings: atoms in one cycle of a random permutation alike
    const perm_oracle::Perm pi = perm_oracle::RandomPerm(n, rng);
    std::vector<int> colour(static_cast<size_t>(n) + 1, -1);
    for (int i = 1; i <= n; ++i) {
      if (colour[static_cast<size_t>(i)] >= 0) continue;
      const int c = std::uniform_int_distribution<int>(0, 9)(rng);
      // Follows the cycle of pi that starts at i and gives each point on it the colour c. Cycles
      // are disjoint, so the walk can end only back at i. With pi swapping 1 and 3, starting at 1
      // colours 1 and 3 and then stops.
      for (int j = i; colour[static_cast<size_t>(j)] < 0; j = pi[static_cast<size_t>(j)])
        colour[static_cast<size_t>(j)] = c;
    }
    for (int i = 1; i <= n; ++i) {
      const int c = colour[static_cast<size_t>(i)];
      // The colour 0 to 9 is taken apart: c % 5 picks the name, c / 5 the hydrogen count, and 9
      // and 7 add a charge or a radical. So c = 7 is a carbon with one hydrogen and a radical, c =
      // 9 an oxygen with one hydrogen and a charge.
      s.atoms.push_back(Atom{names[c % 5], c / 5, c == 9 ? 1 : 0, c == 7 ? 1 : 0});
    }
    // The order of a bond depends only on the sum of its ends' colours, so a symmetry of the shape
    // that keeps the colours keeps the bond orders as well. Sums reach 18 and wrap round: 9 + 9
    // uses entry 2.
    std::vector<int> bond_order(16, 0);
    for (int& o : bond_order) o = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int a = 1; a <= n; ++a)
      for (int b = a + 1; b <= n; ++b)
        if (shape.adj[a][b] != 0) s.bonds.push_back(Bond{a, b, bond_order[(colour[a] + colour[b]) % 16]});
    SCOPED_TRACE("round " + std::to_string(round));
    // The brute force stops at 100000 permutations, and a list that reaches the cap may be
    // incomplete, so the round is skipped. Nine equal atoms could give 9! = 362880, eight at most
    // 8! = 40320.
    const std::vector<perm_oracle::Perm> aut = perm_oracle::Automorphisms(OracleGraph(s), 100000);
    if (aut.size() >= 100000) continue;
    if (aut.size() > 1) ++nontrivial;
    std::string order;
    const MOLECULE form = Canon(cn, s, true, &order);
    EXPECT_EQ(order, std::to_string(aut.size()));
    // every label is an automorphism, orbits as the oracle's
    LABRA_TG& g = cn.GetAUT();
    std::set<uint64_t> members;
    for (const auto& p : aut) members.insert(perm_oracle::Key(p));
    for (int i = 1; i <= n; ++i) {
      // A position that is its own Vater is a root and has no edge, hence no label to test. For
      // the others the label sits in the row of the base point Basis(i), not in row i.
      if (g.Vater(i) == i) continue;
      perm_oracle::Perm label(static_cast<size_t>(n) + 1, 0);
      for (int k = 1; k <= n; ++k) label[static_cast<size_t>(k)] = g.Sigma(KPOS, g.Basis(i), k);
      EXPECT_TRUE(members.count(perm_oracle::Key(label)));
    }
    VEK_1D<int> orbit;
    g.Orbits(KPOS, orbit);
    for (int p = 1; p <= n; ++p) EXPECT_EQ(orbit(KPOS, p), *perm_oracle::Orbit(aut, p).begin());
    const MOLECULE form_plain = Canon(cn, s, false);
    for (int k = 0; k < 10; ++k) {
      const Spec r = symmetry_molecules::Renumber(s, symmetry_molecules::RandomPermutation(n, rng), rng);
      const bool aut = k % 2 == 0;
      ASSERT_TRUE(Canon(cn, r, aut) == (aut ? form : form_plain));
    }
    // The EXPECT checks above do not leave the test, so this ends it after the first bad round and
    // keeps the round number in the log easy to find.
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(nontrivial, 60);
}

// --- mended faults ----------------------------------------------------------

TEST_F(CanNumTest, MultiplicityAboveMaxBondWarnsOnceAndUsesTheRealMaximum) {
  const Spec& s = CanNumNamed("benzene_aromatic");
  MOLECULE good;
  symmetry_molecules::Fill(s, good);
  ASSERT_EQ(good.max_bond, 7);
  CAN_NUM cn;
  cn.Init(KPOS, 6);
  cn.RunDefault(&good, true);
  MOLECULE expected;
  ASSERT_TRUE(cn.GetCanonMol(&expected));
  // The run with the correct max_bond must be silent; otherwise the single warning expected at the
  // end could stem from it.
  EXPECT_EQ(WrnFile(), "");

  MOLECULE marked = good;  // the aromatic mark written without raising max_bond
  marked.max_bond = 1;
  cn.RunDefault(&marked, true);
  EXPECT_TRUE(cn.ok);
  EXPECT_EQ(OrderText(cn.GetAUT()), "12");
  MOLECULE form;
  ASSERT_TRUE(cn.GetCanonMol(&form));
  EXPECT_EQ(form.max_bond, 7);
  EXPECT_TRUE(form == expected);
  // The warning file is compared as a whole, so a second line from this repeated run would make
  // the comparison fail.
  cn.RunDefault(&marked, false);
  EXPECT_EQ(WrnFile(), "CAN_NUM::Run: M->max_bond ist inkorrekt !\n");
}

TEST_F(CanNumTest, MoleculeWithoutHeavyAtomsHasAnEmptyCanonicalForm) {
  MOLECULE h2;
  h2.ReAlloc(2, 2);
  h2.name = "hydrogen";
  h2.valence_hist.ReAlloc(KPOS, 1);
  h2.valence_hist(KPOS, 1) = 2;
  CAN_NUM cn;
  // No Init comes first, since there is no heavy atom to make room for. The run must still succeed
  // and leave a group of degree 0, whose order counts as 1.
  cn.RunDefault(&h2, true);
  EXPECT_TRUE(cn.ok);
  EXPECT_EQ(cn.GetAUT().Dim(), 0);
  EXPECT_EQ(OrderText(cn.GetAUT()), "1");
  MOLECULE form;
  ASSERT_TRUE(cn.GetCanonMol(&form));
  EXPECT_EQ(form.atom_anz, 2);
  EXPECT_EQ(form.h_anz, 2);
  EXPECT_EQ(form.HeavyAtoms(), 0);
  EXPECT_EQ(form.nb.X1Used(), 0);
  EXPECT_EQ(form.atom_names.x1_used, 0);
  EXPECT_EQ(form.valence_hist(KPOS, 1), 2);
  // a numbering of a real molecule afterwards works as ever
  std::string order;
  (void)Canon(cn, CanNumNamed("ethane"), true, &order);
  EXPECT_EQ(order, "2");
}

TEST_F(CanNumTest, CanonicalCopyIntoTheNumberedMoleculeItself) {
  std::mt19937 rng(5);
  const Spec& s = CanNumNamed("glucose");
  const Spec r = symmetry_molecules::Renumber(s, symmetry_molecules::RandomPermutation(12, rng), rng);
  CAN_NUM cn;
  const MOLECULE expected = Canon(cn, s, false);
  MOLECULE m;
  symmetry_molecules::Fill(r, m);
  // The form is written over its own source here, so GetCanonMol may not read from m what it has
  // already replaced. The symmetry group text is no part of the numbering and has to survive the
  // copy.
  m.symmetry_group = "kept";
  cn.Init(KPOS, 12);
  cn.RunDefault(&m, false);
  ASSERT_TRUE(cn.GetCanonMol(&m));
  EXPECT_TRUE(m == expected);
  EXPECT_EQ(std::string(m.symmetry_group.Text()), "kept");
}

// --- stops and lifecycle ----------------------------------------------------

TEST_F(CanNumTest, InitBelowOneAndGroupWithoutAutomorphismsStop) {
  CAN_NUM cn;
  // EXPECT_EXIT runs the call in a child process. The child leaves its message in the shared
  // directory for ErrFile to read, while cn in this process stays as it was and can be used
  // further down. The arguments "caller.cpp" and 31 stand where KPOS otherwise supplies file and
  // line.
  EXPECT_EXIT(cn.Init("caller.cpp", 31, 0), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "CAN_NUM::Init mit dim < 1\nFILE = caller.cpp, LINE = 31\n");
  // Clears the first message so that the text of the next exit is compared alone.
  std::filesystem::remove(dir() / "karven.err");
  (void)Canon(cn, CanNumNamed("ethane"), false);
  EXPECT_EXIT(cn.GetAUT(), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "CAN_NUM::GetAUT()\tmit mitAUT==FALSCH !\n");
}

TEST_F(CanNumTest, InitWithSmallerDimensionAfterLargerChangesNothing) {
  CAN_NUM cn;
  cn.Init(KPOS, 10);
  // A smaller Init must not shrink the work arrays: adamantane with its 10 heavy atoms still has
  // to fit after the call with 3.
  cn.Init(KPOS, 3);
  MOLECULE m;
  symmetry_molecules::Fill(CanNumNamed("adamantane"), m);
  cn.RunDefault(&m, true);
  EXPECT_TRUE(cn.ok);
  EXPECT_EQ(OrderText(cn.GetAUT()), "24");
}

TEST_F(CanNumTest, AtomRecordOrderEqualityAndCopy) {
  auto make = [](const char* name, int charge, int radical, int valenz, int hanz, std::vector<int> mult) {
    CAN_NUM_ATOM a;
    a.name = name;
    a.charge = static_cast<int8_t>(charge);
    a.radical = static_cast<uint8_t>(radical);
    a.valenz = static_cast<int16_t>(valenz);
    a.hanz = static_cast<int16_t>(hanz);
    // One spare element keeps the requested size at 1 or more even for an empty list. The true
    // length is carried by x1_used, which the prefix case below depends on.
    a.mult.ReAlloc(KPOS, static_cast<int>(mult.size()) + 1);
    for (size_t k = 0; k < mult.size(); ++k) a.mult(KPOS, static_cast<int>(k) + 1) = static_cast<int16_t>(mult[k]);
    a.mult.x1_used = static_cast<int>(mult.size());
    return a;
  };
  // each pair: first < second, decided by the field named
  const std::vector<std::tuple<const char*, CAN_NUM_ATOM, CAN_NUM_ATOM>> less = {
      {"name", make("C", 5, 1, 9, 9, {3}), make("Cl", 0, 0, 1, 0, {1})},
      {"name before charge", make("B", 1, 0, 1, 0, {}), make("C", -1, 0, 1, 0, {})},
      {"charge", make("C", -1, 0, 4, 0, {}), make("C", 0, 0, 1, 0, {})},
      {"radical", make("C", 0, 0, 4, 0, {}), make("C", 0, 1, 1, 0, {})},
      {"valenz", make("C", 0, 0, 1, 3, {}), make("C", 0, 0, 2, 0, {})},
      {"hanz", make("C", 0, 0, 1, 2, {2}), make("C", 0, 0, 1, 3, {1})},
      {"mult element", make("C", 0, 0, 3, 1, {2, 1}), make("C", 0, 0, 3, 1, {3})},
      {"mult prefix", make("C", 0, 0, 3, 1, {2}), make("C", 0, 0, 3, 1, {2, 1})},
  };
  // Testing both directions shows a strict order. In several pairs the later fields point the
  // other way, as in the charge case with valenz 4 against 1, so comparing the fields in a wrong
  // order would be noticed.
  for (const auto& [what, a, b] : less) {
    EXPECT_TRUE(a < b) << what;
    EXPECT_FALSE(b < a) << what;
    EXPECT_TRUE(a != b) << what;
  }
  CAN_NUM_ATOM x = make("N", 1, 0, 3, 1, {2, 1});
  x.atom = 4;
  CAN_NUM_ATOM y;
  y = x;
  EXPECT_EQ(y.atom, 4);
  EXPECT_TRUE(y == x);
  y.atom = 9;
  EXPECT_TRUE(y == x) << "the atom number plays no part";
  EXPECT_FALSE(y < x);
  const CAN_NUM_ATOM& self = y;
  y = self;  // a no-op
  EXPECT_TRUE(y == x);
}

}  // namespace

namespace {

// A raised stop request ends the search at once, whatever its size: 500
// carbons of which a chain of 30 is bonded, the rest still alone, as the
// generator's partial structures are. Lowered again, the same object numbers
// as one that never stopped, and a store asked meanwhile keeps nothing.
TEST_F(CanNumTest, RaisedStopEndsTheSearchAndTheNextRunIsWhole) {
  Spec partial{"partial", 0, std::vector<Atom>(500, Atom{"C", 0}), {}};
  for (int i = 1; i <= 30; ++i) partial.bonds.push_back({i, i + 1, 1});
  // The numbering object and the store keep a pointer to this flag. It is declared before them and
  // so is destroyed after them.
  std::atomic<int> stop{1};
  CAN_NUM cn;
  cn.stop_request = &stop;
  MOLECULE m;
  symmetry_molecules::Fill(partial, m);
  cn.RunDefault(&m, true);
  // A stop is not an error: ok stays true, and only Stopped() tells the caller that the numbering
  // was not finished.
  EXPECT_TRUE(cn.Stopped());
  EXPECT_TRUE(cn.ok);

  stop = 0;
  // Cyclohexane: one cell of six that only a search splits.
  Spec s{"ring", 0, std::vector<Atom>(6, Atom{"C", 2}), {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {1, 6, 1}}};
  const MOLECULE after = Canon(cn, s, true);
  EXPECT_FALSE(cn.Stopped());
  CAN_NUM fresh;
  EXPECT_TRUE(after == Canon(fresh, s, true));

  CANHASH store;
  store.Init(101);
  store.SetStopRequest(&stop);
  stop = 1;
  MOLECULE again;
  symmetry_molecules::Fill(s, again);
  // The answer false covers a stop as well, so a caller has to ask Stopped() before reading
  // anything into it. That the same molecule is accepted as new once the flag is lowered shows
  // that the broken attempt left no entry behind.
  EXPECT_FALSE(store.InsertIfNew(&again, false));
  EXPECT_TRUE(store.Stopped());
  EXPECT_TRUE(store.ok);
  EXPECT_EQ(store.Count(), 0);
  stop = 0;
  EXPECT_TRUE(store.InsertIfNew(&again, false));
  EXPECT_EQ(store.Count(), 1);
}

}  // namespace
