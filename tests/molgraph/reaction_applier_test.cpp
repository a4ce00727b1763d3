// Products of a reaction at every embedding of its educt, and renumbered
// copies of molecule graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "molgraph/karven_err.h"
#include "molgraph/reaction_applier.h"
#include "search_test_helpers.h"

namespace karven4 {
namespace {

using testing::BondSpec;

// Atoms go in before bonds because the bonds name them by index, in the order given.
MolGraph Graph(const std::vector<Atom>& atoms, const std::vector<BondSpec>& bonds) {
  MolGraph g;
  for (const Atom& a : atoms) g.AddAtom(a);
  for (const BondSpec& b : bonds) g.AddBond(b.a, b.b, Bond(b.value));
  return g;
}

// Isobutane ionised at its central carbon: C0 is C+., C1..C3 are methyls.
MolGraph IsobutaneIonGraph() {
  // The arguments after the symbol are the unpaired electrons and then the charge, so C0 carries
  // one of each.
  std::vector<Atom> atoms = {Atom("C", 1, 1), Atom("C", 0, 0), Atom("C", 0, 0), Atom("C", 0, 0)};
  std::vector<BondSpec> bonds = {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}};
  for (int i = 0; i < 10; ++i) atoms.emplace_back("H", 0, 0);
  // C0 has three methyls and a single hydrogen, atom 4; the other nine hydrogens follow in threes.
  bonds.push_back({0, 4, 1});
  for (int m = 1; m <= 3; ++m) {
    // Methyl m owns three consecutive hydrogens from 5 + 3 * (m - 1): atoms 5 to 7 for m = 1, 8 to
    // 10 for m = 2 and 11 to 13 for m = 3.
    for (int h = 0; h < 3; ++h) bonds.push_back({m, 5 + 3 * (m - 1) + h, 1});
  }
  return Graph(atoms, bonds);
}

// C+.-CH3 -> C+ + .CH3: the loss of a methyl from a radical cation.
Reaction MethylLossReaction() {
  // The three explicit hydrogens restrict pattern atom 1 to a methyl. Product atoms keep the
  // educt's numbering, and leaving out the pair 0-1 from the product's bonds is what cleaves it.
  DrafoSubstr educt = testing::Pattern({"C", "C", "H", "H", "H"}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  educt.SetAtom(AtomTypeStd("C", 1, 1), 0);
  DrafoSubstr product = testing::Pattern({"C", "C", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  // The charge stays on atom 0 and the unpaired electron moves to atom 1, so the sums over both
  // fragments equal those of the educt.
  product.SetAtom(AtomTypeStd("C", 0, 1), 0);
  product.SetAtom(AtomTypeStd("C", 1, 0), 1);
  return Reaction(educt, product);
}

// Every neighbour row agrees with the bond matrix and holds each pair once.
void ExpectConsistent(const MolGraph& g) {
  int ends = 0;
  for (int i = 0; i < g.AtomCount(); ++i) {
    std::vector<int> row = g.Neighbours(i);
    for (size_t k = 0; k < row.size(); ++k) {
      EXPECT_NE(g.GetBond(i, row[k]).Value(), 0);
      EXPECT_EQ(g.NeighbourBonds(i)[k].Value(), g.GetBond(i, row[k]).Value());
    }
    // Sorting brings repeated neighbours side by side, where adjacent_find can see them.
    std::sort(row.begin(), row.end());
    EXPECT_TRUE(std::adjacent_find(row.begin(), row.end()) == row.end()) << "atom " << i;
    // The full matrix is scanned, so a bond is seen once from either end and the total must be
    // twice the bond count.
    for (int j = 0; j < g.AtomCount(); ++j) ends += g.GetBond(i, j).Value() != 0 ? 1 : 0;
  }
  EXPECT_EQ(ends, 2 * g.BondCount());
}

// Reaction and molecule must both be in place before Start, which begins the search for
// embeddings. Product builds the result for the current embedding and Next moves on, so Product is
// called only while IsDone is false.
std::vector<MolGraph> AllProducts(ReactionApplier& applier, const Reaction& r, const MolGraph& m) {
  applier.SetReaction(r);
  applier.Molecule() = m;
  applier.Start();
  std::vector<MolGraph> out;
  while (!applier.IsDone()) {
    // A fresh graph per embedding keeps one product from hiding what the next one failed to write.
    MolGraph p;
    applier.Product(p);
    ExpectConsistent(p);
    out.push_back(p);
    applier.Next();
  }
  return out;
}

TEST(ReactionApplier, MethylLossAtEachOfThreeMethyls) {
  ReactionApplier applier;
  const MolGraph ion = IsobutaneIonGraph();
  const std::vector<MolGraph> products = AllProducts(applier, MethylLossReaction(), ion);
  // The methyl hydrogens could be assigned in 3! = 6 ways, yet a methyl counts once: three
  // products, not 18.
  ASSERT_EQ(products.size(), 3u);
  std::vector<int> lost;
  for (const MolGraph& p : products) {
    // Both fragments stay in one graph, so the atom count is unchanged and just one bond is
    // missing.
    EXPECT_EQ(p.AtomCount(), ion.AtomCount());
    EXPECT_EQ(p.BondCount(), ion.BondCount() - 1);
    EXPECT_EQ(p.GetAtom(0), Atom("C", 0, 1));
    for (int m = 1; m <= 3; ++m) {
      if (p.GetBond(0, m).Value() == 0) {
        lost.push_back(m);
        EXPECT_EQ(p.GetAtom(m), Atom("C", 1, 0));
      } else {
        EXPECT_EQ(p.GetAtom(m), Atom("C", 0, 0));
      }
    }
  }
  std::sort(lost.begin(), lost.end());
  EXPECT_EQ(lost, (std::vector<int>{1, 2, 3}));
}

TEST(ReactionApplier, ProductEqualToEductResetsChargesAndRadicalsOnly) {
  // Any atom, kept as any atom: the matched atom becomes neutral and even.
  DrafoSubstr any;
  any.AddAtom(AtomTypeAny());
  ReactionApplier applier;
  const MolGraph ion = IsobutaneIonGraph();
  const std::vector<MolGraph> products = AllProducts(applier, Reaction(any, any), ion);
  // The pattern is a single unrestricted atom, so hydrogens match too: 4 carbons and 10 hydrogens
  // give 14 products.
  ASSERT_EQ(static_cast<int>(products.size()), ion.AtomCount());
  int reset = 0;
  for (const MolGraph& p : products) {
    EXPECT_EQ(p.BondCount(), ion.BondCount());
    for (int i = 0; i < ion.AtomCount(); ++i) {
      // Code is compared instead of the whole atom because charge and radicals may differ on the
      // matched atom.
      EXPECT_EQ(p.GetAtom(i).Code(), ion.GetAtom(i).Code());
      for (int j = 0; j < ion.AtomCount(); ++j) EXPECT_EQ(p.GetBond(i, j), ion.GetBond(i, j));
    }
    // Only the embedding on atom 0 has a charge and a radical to clear; in the other 13 products
    // that atom must keep both.
    if (p.GetAtom(0) == Atom("C", 0, 0)) ++reset;
    else EXPECT_EQ(p.GetAtom(0), Atom("C", 1, 1));
  }
  EXPECT_EQ(reset, 1);
}

// One change of the C-C bond. The bit fields are sets of allowed bond types that can be combined
// with |, and 0 leaves the bond out of that pattern. The molecule and expected fields are plain
// bond values instead, with 4 for aromatic.
struct BondCase {
  const char* what;
  int moleculeBond;  // value of the molecule's C-C bond, 0 for none
  int eductBits;
  int productBits;
  int expected;  // value of the product's C-C bond
};

TEST(ReactionApplier, BondChangesByProductType) {
  const int si = BondType::kSingle, dou = BondType::kDouble, tr = BondType::kTriple, ar = BondType::kAromatic;
  // A single product type sets the bond to that value. Two-type sets work relative to the
  // molecule's bond: {double, triple} to {single, double} lowers 3 to 2 and 2 to 1, and the
  // reverse sets raise it. A pair such as {single, double} to {single, triple} is no such step and
  // leaves 2 as it is.
  const BondCase cases[] = {
      {"single removed", 1, si, 0, 0},
      {"single made double", 1, si, dou, 2},
      {"double made single", 2, dou, si, 1},
      {"single made aromatic", 1, si, ar, 4},
      {"triple lowered", 3, dou | tr, si | dou, 2},
      {"double lowered", 2, dou | tr, si | dou, 1},
      {"single raised", 1, si | dou, dou | tr, 2},
      {"double raised", 2, si | dou, dou | tr, 3},
      {"other bit sets change nothing", 2, si | dou, si | tr, 2},
      {"new bond between unbonded atoms", 0, 0, si, 1},
      {"educt without the bond, molecule with it", 1, 0, tr, 3},
      {"equal types change nothing", 2, dou, dou, 2},
  };
  for (const BondCase& c : cases) {
    SCOPED_TRACE(c.what);
    // C0 and C1 with the bond under test; O2 on C0 keeps the pattern connected.
    std::vector<BondSpec> bonds = {{0, 2, 1}};
    if (c.moleculeBond != 0) bonds.push_back({0, 1, c.moleculeBond});
    bonds.push_back({1, 2, 1});
    const MolGraph m = Graph({Atom("C", 0, 0), Atom("C", 0, 0), Atom("O", 0, 0)}, bonds);
    DrafoSubstr educt = testing::Pattern({"C", "C", "O"}, {{0, 2, 1}, {1, 2, 1}});
    DrafoSubstr product = educt;
    // With 0 bits no bond is added, and such an educt still embeds where the molecule has the
    // bond: the case with molecule bond 1 must end as 3.
    if (c.eductBits != 0) educt.AddBond(0, 1, BondType(c.eductBits));
    if (c.productBits != 0) product.AddBond(0, 1, BondType(c.productBits));
    ReactionApplier applier;
    const std::vector<MolGraph> products = AllProducts(applier, Reaction(educt, product), m);
    // C0 and C1 are interchangeable in the pattern: both mappings are reported.
    ASSERT_EQ(products.size(), 2u);
    for (const MolGraph& p : products) {
      EXPECT_EQ(p.GetBond(0, 1).Value(), c.expected);
      EXPECT_EQ(p.GetBond(0, 2).Value(), 1);
      // The two C-O bonds always remain, and the C-C bond counts only if its new value is not 0.
      EXPECT_EQ(p.BondCount(), 2 + (c.expected != 0 ? 1 : 0));
    }
  }
}

TEST(ReactionApplier, OutsideAtomsAndBondsAreCopied) {
  // Propanol C0-C1-C2-O3: the pattern C-C-O sits on C1-C2-O3; cleaving C1-C2
  // leaves C0, the O-H and every hydrogen where they were.
  MoleculeGener propanol = testing::WithHydrogens({"C", "C", "C", "O"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  MolGraph m(propanol);
  m.SetName("propanol");
  // Name and coordinates lie outside what the patterns describe, so they show whether the product
  // starts from a full copy of the molecule.
  m.SetCoord2D(3, Coord2D{1.5, -2.0});
  DrafoSubstr educt = testing::Pattern({"C", "C", "O"}, {{0, 1, 1}, {1, 2, 1}});
  DrafoSubstr product = testing::Pattern({"C", "C", "O"}, {{1, 2, 1}});
  product.SetAtom(AtomTypeStd("C", 1, 0), 0);
  product.SetAtom(AtomTypeStd("C", 0, 1), 1);
  ReactionApplier applier;
  const std::vector<MolGraph> products = AllProducts(applier, Reaction(educt, product), m);
  // The pattern's last carbon must be bonded to oxygen, which leaves C1-C2-O3 as the single match.
  ASSERT_EQ(products.size(), 1u);
  const MolGraph& p = products[0];
  EXPECT_EQ(p.Name(), "propanol");
  EXPECT_EQ(p.GetCoord2D(3).x, 1.5);
  EXPECT_EQ(p.GetBond(1, 2).Value(), 0);
  EXPECT_EQ(p.GetAtom(1), Atom("C", 1, 0));
  EXPECT_EQ(p.GetAtom(2), Atom("C", 0, 1));
  EXPECT_EQ(p.GetAtom(0), Atom("C", 0, 0));
  EXPECT_EQ(p.BondCount(), m.BondCount() - 1);
  for (int i = 0; i < m.AtomCount(); ++i) {
    for (int j = 0; j < m.AtomCount(); ++j) {
      // The matrix is symmetric, so the cleaved bond has to be skipped in both directions.
      if ((i == 1 && j == 2) || (i == 2 && j == 1)) continue;
      EXPECT_EQ(p.GetBond(i, j), m.GetBond(i, j)) << i << "-" << j;
    }
  }
  EXPECT_EQ(p.HydrogenNeighbours(0), 3);
}

TEST(ReactionApplier, ProductAtomWithoutImageGivesNoProduct) {
  // A product with an atom the educt lacks, built by hand (the reader refuses it).
  DrafoSubstr educt = testing::Pattern({"C"}, {});
  DrafoSubstr product = testing::Pattern({"C", "C"}, {{0, 1, 1}});
  ReactionApplier applier;
  applier.SetReaction(Reaction(educt, product));
  applier.Molecule() = Graph({Atom("C", 0, 0)}, {});
  applier.Start();
  // The educt does embed, so the failures below come from building the product and not from an
  // empty search.
  ASSERT_FALSE(applier.IsDone());
  // The nitrogen marks the output: TryProduct returns false and Product throws, and neither may
  // have changed the graph.
  MolGraph out = Graph({Atom("N", 0, 0)}, {});
  EXPECT_FALSE(applier.TryProduct(out));
  EXPECT_THROW(applier.Product(out), karven4_exception::KarvenErr);
  ASSERT_EQ(out.AtomCount(), 1);
  EXPECT_EQ(out.GetAtom(0), Atom("N", 0, 0));
  // Nor from an exhausted search.
  applier.SetReaction(Reaction(educt, educt));
  // The molecule set earlier is still in use. Its one carbon gives one embedding, so a single Next
  // exhausts the search.
  applier.Start();
  applier.Next();
  ASSERT_TRUE(applier.IsDone());
  EXPECT_FALSE(applier.TryProduct(out));
}

TEST(ReactionApplier, NoEmbeddingNoProduct) {
  ReactionApplier applier;
  applier.SetReaction(MethylLossReaction());
  // The neutral molecule has no C+. to start from.
  MoleculeGener neutral = testing::WithHydrogens({"C", "C"}, {{0, 1, 1}});
  applier.Molecule() = MolGraph(neutral);
  applier.Start();
  EXPECT_TRUE(applier.IsDone());
}

TEST(ReactionApplier, ChangedMoleculeCountsFromTheNextStart) {
  ReactionApplier applier;
  applier.SetReaction(MethylLossReaction());
  applier.SetMolecule(IsobutaneIonGraph());
  applier.Start();
  int found = 0;
  // Counting embeddings needs no Product call; Next advances without it.
  for (; !applier.IsDone(); applier.Next()) ++found;
  EXPECT_EQ(found, 3);
  // Ethane ion: one methyl on the charged carbon.
  MolGraph ethane = Graph({Atom("C", 1, 1), Atom("C", 0, 0)}, {{0, 1, 1}});
  for (int c = 0; c < 2; ++c) {
    // AddAtom returns the index of the new hydrogen, which serves at once as the end of its bond.
    for (int h = 0; h < 3; ++h) ethane.AddBond(c, ethane.AddAtom(Atom("H", 0, 0)), Bond(1));
  }
  // Assigning through the reference replaces the molecule, and Start has to run again to search
  // it. The old search had ended, so leftovers from it would show as a count other than 1.
  applier.Molecule() = ethane;
  applier.Start();
  found = 0;
  for (; !applier.IsDone(); applier.Next()) {
    MolGraph p;
    applier.Product(p);
    EXPECT_EQ(p.AtomCount(), 8);
    ++found;
  }
  EXPECT_EQ(found, 1);
}

TEST(PermuteGraph, RenumbersAtomsCoordinatesAndBonds) {
  MolGraph source = Graph({Atom("C", 0, 0), Atom("O", 0, -1), Atom("N", 1, 1), Atom("H", 0, 0)},
                          {{0, 1, 1}, {0, 2, 2}, {2, 3, 1}});
  for (int i = 0; i < 4; ++i) {
    // Coordinates differ from atom to atom, so one that moved to the wrong atom is noticed.
    source.SetCoord2D(i, Coord2D{static_cast<double>(i), 0.5});
    source.SetCoord3D(i, Coord3D{0, 0, static_cast<double>(10 * i)});
  }
  // order[i] is the source index of target atom i. The first two orders are their own inverses and
  // would pass with the direction reversed; {3, 0, 1, 2} would not. There target atom 0 is source
  // atom 3, the hydrogen, and its bond to target atom 3 is the source bond 3-2.
  for (const std::vector<int>& order : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{2, 3, 0, 1},
                                        std::vector<int>{3, 0, 1, 2}}) {
    // The target starts with an unrelated atom, which must be replaced and not appended to.
    MolGraph target = Graph({Atom("S", 0, 0)}, {});
    PermuteGraph(source, target, order);
    ExpectConsistent(target);
    ASSERT_EQ(target.AtomCount(), 4);
    EXPECT_EQ(target.BondCount(), source.BondCount());
    for (int i = 0; i < 4; ++i) {
      const int s = order[static_cast<size_t>(i)];
      EXPECT_EQ(target.GetAtom(i), source.GetAtom(s));
      EXPECT_EQ(target.GetCoord2D(i).x, source.GetCoord2D(s).x);
      EXPECT_EQ(target.GetCoord3D(i).z, source.GetCoord3D(s).z);
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(target.GetBond(i, j), source.GetBond(s, order[static_cast<size_t>(j)]));
      }
    }
  }
}

}  // namespace
}  // namespace karven4
