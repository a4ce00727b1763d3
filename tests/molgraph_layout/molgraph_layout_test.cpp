#include "molgraph_layout/molgraph_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

using karven4::Atom;
using karven4::AtomType;
using karven4::AtomTypeStd;
using karven4::Bond;
using karven4::BondType;
using karven4::MolecularGraph;

double Dist(const karven4::Coord2D& a, const karven4::Coord2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(LayoutMolGraph, HeavyAtomsAsInTheCompactGraphHydrogensBesideTheirOwnAtom) {
  // Ethanol with its hydrogens listed out of their atoms' order:
  // 0 H(O), 1 C2, 2 O, 3 H(C1), 4 C1, 5 H(C2), 6 H(C1), 7 H(C2), 8 H(C1).
  MolecularGraph<Atom, Bond> g;
  const char* symbols[] = {"H", "C", "O", "H", "C", "H", "H", "H", "H"};
  for (const char* s : symbols) g.AddAtom(Atom(s, 0, 0));
  const std::pair<int, int> bonds[] = {{4, 1}, {1, 2}, {2, 0}, {4, 3}, {1, 5}, {4, 6}, {1, 7}, {4, 8}};
  for (const auto& [a, b] : bonds) g.AddBond(a, b, Bond(1));
  ASSERT_EQ(layout::LayoutMolGraph(g), layout::kLayoutStored);

  // The same heavy graph in compact form: C2 = 0, O = 1, C1 = 2 in graph
  // order, each list in the order the bonds were added.
  layout::PlainGraph plain(3);
  plain.AddBond(2, 0);
  plain.AddBond(0, 1);
  plain.SetHydrogens(0, 2);
  plain.SetHydrogens(1, 1);
  plain.SetHydrogens(2, 3);
  layout::LayoutPoints p;
  ASSERT_EQ(layout::LayoutGraph(plain, p), layout::kLayoutStored);
  const int heavy[] = {1, 2, 4};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(g.GetCoord2D(heavy[k]).x, p.x[k]) << k;
    EXPECT_EQ(g.GetCoord2D(heavy[k]).y, p.y[k]) << k;
  }
  const std::pair<int, int> owner[] = {{0, 2}, {3, 4}, {5, 1}, {6, 4}, {7, 1}, {8, 4}};
  std::set<std::pair<double, double>> seen;
  for (const auto& [h, atom] : owner) {
    EXPECT_NEAR(Dist(g.GetCoord2D(h), g.GetCoord2D(atom)), 1.0, 1e-9) << "hydrogen " << h;
    EXPECT_TRUE(seen.insert({g.GetCoord2D(h).x, g.GetCoord2D(h).y}).second) << "hydrogen " << h;
  }
}

TEST(LayoutMolGraph, IndexIsTheCompactFormOfTheHeavyAtoms) {
  // H-C(=O)-N with a hydrogen on N listed first: heavy atoms C = 0, O = 1, N = 2.
  MolecularGraph<Atom, Bond> g;
  for (const char* s : {"H", "C", "O", "H", "N"}) g.AddAtom(Atom(s, 0, 0));
  g.AddBond(4, 3, Bond(1));
  g.AddBond(1, 2, Bond(2));
  g.AddBond(0, 1, Bond(1));
  g.AddBond(1, 4, Bond(1));
  std::vector<uint32_t> index;
  std::vector<uint32_t> counts;
  EXPECT_EQ(layout::LayoutMolGraphIndex(g, index, counts), 1);
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 0, 1}));
  // n + 1 = 4 offsets, then C: O, N; O: C; N: C. Entry 0 is n + 1, entry n
  // is n + 1 + 2B.
  EXPECT_EQ(index, (std::vector<uint32_t>{4, 6, 7, 8, 1, 2, 0, 0}));
}

TEST(LayoutMolGraph, PatternGraphOfAtomTypesIsLaidOutAlike) {
  MolecularGraph<AtomType, BondType> g;
  for (int i = 0; i < 6; ++i) g.AddAtom(AtomTypeStd("C", 0, 0));
  for (int i = 0; i < 6; ++i) g.AddBond(i, (i + 1) % 6, BondType(i % 2 == 0 ? 1 : 2));
  ASSERT_EQ(layout::LayoutMolGraph(g), layout::kLayoutStored);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Dist(g.GetCoord2D(i), g.GetCoord2D((i + 1) % 6)), 1.0, 1e-9) << i;
}

TEST(LayoutMolGraph, HydrogensWithoutAHeavyAtomStandInARow) {
  MolecularGraph<Atom, Bond> g;
  g.AddAtom(Atom("H", 0, 0));
  g.AddAtom(Atom("H", 0, 0));
  g.AddBond(0, 1, Bond(1));
  ASSERT_EQ(layout::LayoutMolGraph(g), layout::kLayoutStored);
  EXPECT_NEAR(Dist(g.GetCoord2D(0), g.GetCoord2D(1)), 1.0, 1e-9);

  MolecularGraph<Atom, Bond> empty;
  EXPECT_EQ(layout::LayoutMolGraph(empty), layout::kLayoutNoAtoms);
}

}  // namespace
