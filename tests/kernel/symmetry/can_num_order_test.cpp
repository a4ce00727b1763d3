// The packed atom order of CAN_NUM against the order of its invariant
// records: every numbering, canonical form and automorphism group must be the
// one the records give.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/symmetry/can_num.h"
#include "kernel/symmetry/perm_oracle.h"
#include "kernel/symmetry/symmetry_molecules.h"
#include "support/temp_dir_test.h"

namespace {

using symmetry_molecules::Atom;
using symmetry_molecules::Bond;
using symmetry_molecules::Spec;

class CanNumOrderTest : public testing_support::TempDirTest {};

// Everything a caller reads after one Run.
struct Result {
  std::vector<int> numbering;
  MOLECULE form;
  std::string group;  // order, then base and the labelled branching
  bool packed = false;
};

Result Number(CAN_NUM& cn, const Spec& s, bool mitAUT) {
  MOLECULE m;
  symmetry_molecules::Fill(s, m);
  Result r;
  cn.RunDefault(&m, mitAUT);
  EXPECT_TRUE(cn.ok);
  r.packed = cn.OrderedByPackedKeys();
  for (int i = 1; i <= cn.AtomCount(); ++i) r.numbering.push_back(cn.CanonAtom(i));
  EXPECT_TRUE(cn.GetCanonMol(&r.form));
  if (mitAUT) {
    LABRA_TG& g = cn.GetAUT();
    std::ostringstream order;
    order << g.Ordnung(KPOS);
    std::string text = order.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::ostringstream out;
    out << text << ":";
    const int n = cn.AtomCount();
    for (int i = 1; i <= n; ++i) {
      out << " " << g.Basis(i) << "<" << g.Vater(i);
      if (g.Vater(i) == i) continue;
      for (int k = 1; k <= n; ++k) out << "," << g.Sigma(KPOS, g.Basis(i), k);
    }
    r.group = out.str();
  }
  return r;
}

// Random molecules whose atoms and bonds are alike along the cycles of a
// random permutation, so that many have equal records and automorphisms.
Spec RandomMolecule(std::mt19937& rng, const std::vector<std::string>& names, int max_order) {
  const int n = std::uniform_int_distribution<int>(1, 16)(rng);
  const perm_oracle::Graph shape = perm_oracle::RandomSymmetricGraph(n, rng);
  const perm_oracle::Perm pi = perm_oracle::RandomPerm(n, rng);
  std::vector<int> colour(static_cast<size_t>(n) + 1, -1);
  const int colours = std::uniform_int_distribution<int>(1, 40)(rng);
  for (int i = 1; i <= n; ++i) {
    if (colour[static_cast<size_t>(i)] >= 0) continue;
    const int c = std::uniform_int_distribution<int>(0, colours - 1)(rng);
    for (int j = i; colour[static_cast<size_t>(j)] < 0; j = pi[static_cast<size_t>(j)]) colour[static_cast<size_t>(j)] = c;
  }
  Spec s{"random", 0, {}, {}};
  for (int i = 1; i <= n; ++i) {
    const int c = colour[static_cast<size_t>(i)];
    const std::string& name = names[static_cast<size_t>(c) % names.size()];
    s.atoms.push_back(Atom{name, c % 4, c % 5 - 2, c % 7 == 3 ? 1 : 0});
  }
  std::vector<int> order(64);
  for (int& o : order) o = std::uniform_int_distribution<int>(1, max_order)(rng);
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b)
      if (shape.adj[a][b] != 0)
        s.bonds.push_back(Bond{a, b, order[static_cast<size_t>(colour[a] * 7 + colour[b] * 7) % 64]});
  return s;
}

void ExpectSame(const Result& packed, const Result& records) {
  EXPECT_EQ(packed.numbering, records.numbering);
  EXPECT_TRUE(packed.form == records.form);
  EXPECT_EQ(packed.group, records.group);
}

TEST_F(CanNumOrderTest, PackedKeysGiveTheNumberingsAndGroupsOfTheRecordOrder) {
  // Names that order differently as text than by length or first letter:
  // prefixes, digits, a byte above 127, eight bytes.
  const std::vector<std::string> names = {"C",  "Cl", "C1", "N",  "O",        "S",        "Si",      "Br",
                                          "c",  "O1", "\xC3\x96", "Xxxxxxxx", "Xxxxxxx", "Xxxxxxxy"};
  std::mt19937 rng(4711);
  CAN_NUM packed, records;
  records.SetOrderByRecords(true);
  int symmetric = 0, tied = 0;
  for (int round = 0; round < 600; ++round) {
    const Spec s = RandomMolecule(rng, names, round % 3 == 0 ? 8 : 3);
    SCOPED_TRACE("round " + std::to_string(round));
    for (const bool aut : {true, false}) {
      const Result a = Number(packed, s, aut);
      const Result b = Number(records, s, aut);
      ASSERT_TRUE(a.packed);
      ASSERT_FALSE(b.packed);
      ExpectSame(a, b);
      if (aut && a.group.rfind("1:", 0) != 0) ++symmetric;
    }
    // equal records among the atoms, which the sorts must leave alike
    for (size_t i = 0; i < s.atoms.size(); ++i)
      for (size_t j = i + 1; j < s.atoms.size(); ++j)
        if (s.atoms[i].name == s.atoms[j].name && s.atoms[i].h == s.atoms[j].h) ++tied;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(symmetric, 150);
  EXPECT_GT(tied, 1000);
}

TEST_F(CanNumOrderTest, LongNamesAndHighMultiplicitiesFallBackToTheRecords) {
  std::mt19937 rng(99);
  CAN_NUM cn;
  // Two names equal in their first eight bytes must still be told apart.
  const Spec long_names{"long", 0,
                        {Atom{"Carbonyl1", 0}, Atom{"Carbonyl2", 0}, Atom{"Carbonyl1", 0}, Atom{"C", 2}},
                        {Bond{1, 4, 1}, Bond{2, 4, 1}, Bond{3, 4, 1}}};
  const Result r = Number(cn, long_names, true);
  EXPECT_FALSE(r.packed);
  EXPECT_EQ(r.group.substr(0, 2), "2:") << "only the two Carbonyl1 atoms are alike";
  const Spec high{"high", 0, {Atom{"C", 0}, Atom{"C", 0}, Atom{"C", 0}}, {Bond{1, 2, 9}, Bond{2, 3, 9}}};
  EXPECT_FALSE(Number(cn, high, true).packed);
  // Each form is the same whatever the input order.
  for (const Spec* s : {&long_names, &high}) {
    const MOLECULE reference = Number(cn, *s, false).form;
    for (int k = 0; k < 20; ++k) {
      const int n = static_cast<int>(s->atoms.size());
      const Spec t = symmetry_molecules::Renumber(*s, symmetry_molecules::RandomPermutation(n, rng), rng);
      EXPECT_TRUE(Number(cn, t, false).form == reference);
    }
  }
  // A molecule of short names afterwards is packed again.
  EXPECT_TRUE(Number(cn, Spec{"ok", 0, {Atom{"C", 4}}, {}}, true).packed);
}

}  // namespace
