// The patterns of kernel substructure records as graphs of atom and bond types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/foundation/messages.h"
#include "kernel/substructure/substr_inp.h"
#include "molgraph/karven_err.h"
#include "molgraph_convert/ms_molecule_convert.h"
#include "molgraph_convert/ms_substr_convert.h"

namespace {

using karven4::Atom;
using karven4::BondType;
using karven4::PatternGraph;

// Charge comes before radical here, the reverse of the Atom constructor: {"O", -1, 0} corresponds
// to Atom("O", 0, -1).
struct TypeSpec {
  const char* name;
  int charge;
  int radical;
};

struct PairSpec {
  int a, b;  // 1-based
  std::vector<int> mults;
};

// Fills the name, the alternatives of each atom and the complete bond table. Used lengths are set
// along with the storage, so a record can be built again with another size, as one test below
// does.
void Build(SUBSTR_INP_BASE& s, const std::vector<std::vector<TypeSpec>>& types, const std::vector<PairSpec>& pairs) {
  const int n = static_cast<int>(types.size());
  s.name = "pattern";
  s.atoms.ReAlloc(KPOS, n);
  s.atoms.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    const auto& row = types[static_cast<size_t>(i - 1)];
    // Each atom has its own number of alternatives, so the rows are sized one by one.
    s.atoms.ReAlloc(KPOS, i, static_cast<int>(row.size()));
    s.atoms.X2Used(KPOS, i) = static_cast<int>(row.size());
    for (size_t t = 0; t < row.size(); ++t) {
      ATOMTYP& at = s.atoms(KPOS, i, static_cast<int>(t) + 1);
      at.name = row[t].name;
      at.charge = static_cast<int8_t>(row[t].charge);
      at.radical = static_cast<int8_t>(row[t].radical);
      at.valence = 4;
    }
  }
  s.adj.ReAlloc(KPOS, n);
  s.adj.x1_used = n;
  for (int i = 1; i <= n; ++i) {
    s.adj.ReAlloc(KPOS, i, n);
    s.adj.X2Used(KPOS, i) = n;
    for (int j = 1; j <= n; ++j) {
      // Room for four multiplicities per pair, which a longer list in a PairSpec would exceed.
      // Until a pair is given, its list is the single value 0, meaning no bond.
      s.adj.ReAlloc(KPOS, i, j, 4);
      s.adj.X3Used(KPOS, i, j) = 1;
      s.adj(KPOS, i, j, 1) = 0;
    }
  }
  for (const PairSpec& p : pairs) {
    // The table is symmetric, unlike the molecule's one-sided rows, so each pair is entered in
    // both directions.
    for (const auto& [x, y] : {std::pair{p.a, p.b}, std::pair{p.b, p.a}}) {
      s.adj.X3Used(KPOS, x, y) = static_cast<int>(p.mults.size());
      for (size_t k = 0; k < p.mults.size(); ++k) s.adj(KPOS, x, y, static_cast<int>(k) + 1) = static_cast<int8_t>(p.mults[k]);
    }
  }
}

TEST(MsSubstrConvert, AtomKindsByTheirAlternatives) {
  SUBSTR_INP_BASE s;
  Build(s, {{{"A", 0, 0}, {"N", 0, 0}}, {{"N", 0, 0}, {"O", -1, 0}}, {{"C", 1, 1}}, {{"Cl", 0, 0}}}, {});
  PatternGraph g;
  MsSubstrConvert(s, g);
  EXPECT_EQ(g.Name(), "pattern");
  ASSERT_EQ(g.AtomCount(), 4);
  // "A" first: any atom, whatever follows it.
  EXPECT_NE(dynamic_cast<const karven4::AtomTypeAny*>(&g.GetAtom(0)), nullptr);
  // More than one alternative gives a multi type that keeps their order, while a single one gives
  // a standard type, as for the two atoms after it.
  const auto* multi = dynamic_cast<const karven4::AtomTypeMulti*>(&g.GetAtom(1));
  ASSERT_NE(multi, nullptr);
  ASSERT_EQ(multi->Members().size(), 2u);
  EXPECT_EQ(multi->Members()[0], Atom("N", 0, 0));
  EXPECT_EQ(multi->Members()[1], Atom("O", 0, -1));
  const auto* std1 = dynamic_cast<const karven4::AtomTypeStd*>(&g.GetAtom(2));
  ASSERT_NE(std1, nullptr);
  EXPECT_EQ(std1->GetAtom(), Atom("C", 1, 1));
  const auto* std2 = dynamic_cast<const karven4::AtomTypeStd*>(&g.GetAtom(3));
  ASSERT_NE(std2, nullptr);
  EXPECT_EQ(std2->GetAtom(), Atom("Cl", 0, 0));
  EXPECT_EQ(g.BondCount(), 0);
}

TEST(MsSubstrConvert, AllowedMultiplicitiesBecomeBondBits) {
  struct Case {
    std::vector<int> mults;
    int bits;
  };
  // Multiplicity m from 1 to 3 sets bit 1 << (m - 1), whatever the order: {3, 1, 2} gives 4 + 1 +
  // 2 = 7. Other values add nothing, so {4, 2} gives just the double bit and {7} gives 0.
  const Case cases[] = {{{1}, BondType::kSingle},
                        {{2}, BondType::kDouble},
                        {{3}, BondType::kTriple},
                        {{1, 2}, BondType::kSingle | BondType::kDouble},
                        {{3, 1, 2}, BondType::kSingle | BondType::kDouble | BondType::kTriple},
                        {{4}, 0},
                        {{7}, 0},
                        {{0}, 0},
                        {{4, 2}, BondType::kDouble}};
  for (const Case& c : cases) {
    SUBSTR_INP_BASE s;
    // The single bond between atoms 2 and 3 is the same in every case and shows that the varied
    // pair does not disturb its neighbour.
    Build(s, {{{"C", 0, 0}}, {{"C", 0, 0}}, {{"O", 0, 0}}}, {{1, 3, c.mults}, {2, 3, {1}}});
    PatternGraph g;
    MsSubstrConvert(s, g);
    EXPECT_EQ(g.GetBond(0, 2).Bits(), c.bits) << c.mults.size() << " values, first " << c.mults[0];
    // A pair left without bits is no bond at all, not a bond with an empty type, so the count
    // drops from 2 to 1.
    EXPECT_EQ(g.BondCount(), c.bits != 0 ? 2 : 1);
    EXPECT_EQ(g.GetBond(1, 2).Bits(), BondType::kSingle);
  }
}

TEST(MsSubstrConvert, UnknownElementThrowsWithItsMessage) {
  SUBSTR_INP_BASE s;
  Build(s, {{{"C", 0, 0}}, {{"Qq", 0, 0}}}, {{1, 2, {1}}});
  PatternGraph g;
  try {
    MsSubstrConvert(s, g);
    FAIL() << "no exception";
  } catch (const karven4_exception::KarvenErr& e) {
    EXPECT_FALSE(e.Message().empty());
  }
  // The element is known here, but the charge 4 is refused by the same exception.
  SUBSTR_INP_BASE charged;
  Build(charged, {{{"C", 4, 0}}}, {});
  PatternGraph h;
  EXPECT_THROW(MsSubstrConvert(charged, h), karven4_exception::KarvenErr);
}

TEST(MsSubstrConvert, BondTableLargerThanTheAtomsIsRefused) {
  SUBSTR_INP_BASE s;
  Build(s, {{{"C", 0, 0}}, {{"C", 0, 0}}, {{"C", 0, 0}}}, {{1, 3, {1}}});
  // Only the used length of the atom list shrinks. The bond table keeps its 3 rows, so its entry
  // for 1 and 3 points past the two atoms left.
  s.atoms.X1Used() = 2;  // the third atom is gone, its bond is not
  PatternGraph g;
  EXPECT_THROW(MsSubstrConvert(s, g), karven4_exception::KarvenErr);
  EXPECT_EQ(g.AtomCount(), 0);
  PatternGraph used;
  used.AddAtom(karven4::AtomTypeAny());
  // The record is rebuilt as a valid single atom, which leaves the atom already in the graph as
  // the only reason to refuse.
  Build(s, {{{"C", 0, 0}}}, {});
  EXPECT_THROW(MsSubstrConvert(s, used), karven4_exception::KarvenErr);
}

TEST(MsSubstrConvert, AgreesWithTheMoleculeConverterOnAMoleculeTurnedPattern) {
  // Acetic acid CH3-C(=O)-OH as a kernel molecule, then as the kernel's own
  // substructure record of it: both converters give the same graph.
  MOLECULE m;
  // 4 heavy atoms and 3 + 0 + 0 + 1 = 4 hydrogens make 8 atoms.
  m.ReAlloc(8, 4);
  m.name = "acetic acid";
  const char* names[] = {"C", "C", "O", "O"};
  const int hydrogens[] = {3, 0, 0, 1};
  for (int i = 1; i <= 4; ++i) {
    m.atom_names(KPOS, i) = names[i - 1];
    m.hanz(KPOS, i) = static_cast<int8_t>(hydrogens[i - 1]);
    m.nb.X2Used(KPOS, i) = 0;
    m.mult.X2Used(KPOS, i) = 0;
  }
  const int bonds[][3] = {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}};
  for (const auto& b : bonds) {
    const int k = ++m.nb.X2Used(KPOS, b[0]);
    m.mult.X2Used(KPOS, b[0]) = k;
    m.nb(KPOS, b[0], k) = static_cast<int16_t>(b[1]);
    m.mult(KPOS, b[0], k) = static_cast<int8_t>(b[2]);
  }
  SUBSTR_INP s;
  ASSERT_TRUE(Konvert_MOLECULE_to_SUBSTR_INP_BASE(m, s));
  karven4::MolGraph molecule;
  MsMoleculeConvert(m, molecule);
  PatternGraph pattern;
  MsSubstrConvert(s, pattern);
  // Equal counts mean that the hydrogens are atoms of the pattern too, so the loop compares all 8
  // by index and relies on both converters numbering them alike.
  ASSERT_EQ(pattern.AtomCount(), molecule.AtomCount());
  EXPECT_EQ(pattern.Name(), "acetic acid");
  for (int i = 0; i < molecule.AtomCount(); ++i) {
    const auto* type = dynamic_cast<const karven4::AtomTypeStd*>(&pattern.GetAtom(i));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetAtom(), molecule.GetAtom(i));
    // Every ordered pair is compared, including an atom with itself, so a surplus bond in the
    // pattern is found as well as a lost one.
    for (int j = 0; j < molecule.AtomCount(); ++j) {
      const int v = molecule.GetBond(i, j).Value();
      // Orders 1 and 2 become bits 1 and 2. The value 0 for no bond needs its own branch, since a
      // shift by -1 is undefined.
      EXPECT_EQ(pattern.GetBond(i, j).Bits(), v == 0 ? 0 : 1 << (v - 1)) << i << "-" << j;
    }
  }
}

}  // namespace
