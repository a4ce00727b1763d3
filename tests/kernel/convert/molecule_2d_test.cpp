// Display coordinates: every component of two or more atoms is drawn by the
// 2D layout inside its grid cell; the single atoms form a grid of their own
// inside the last cell.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/convert/display_grid.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"
#include "support/plane_points.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;
using molecule_test::Build;
using plane_points::AngleAt;
using plane_points::Dist;
using plane_points::Point;

Point Xy(const MOLECULE& mol, int i) { return {mol.xy(KPOS, i, 1), mol.xy(KPOS, i, 2)}; }

bool InBox(Point p, int x0, int y0, int x1, int y1) {
  return p.first >= x0 && p.first < x1 && p.second >= y0 && p.second < y1;
}

std::vector<Point> HydrogenPoints(const MOLECULE& mol) {
  std::vector<Point> out;
  for (int r = 1; r <= mol.h_xy.X1Used(); ++r) {
    EXPECT_EQ(mol.h_xy.X2Used(KPOS, r), 2) << "row " << r;
    out.emplace_back(mol.h_xy(KPOS, r, 1), mol.h_xy(KPOS, r, 2));
  }
  return out;
}

// `pairs` ethane-like components C-C (3 hydrogens each) followed by `singles`
// bare single atoms, numbered in that order.
void Components(MOLECULE& mol, int pairs, int singles) {
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  for (int c = 0; c < pairs; ++c) {
    atoms.push_back({"C", 3});
    atoms.push_back({"C", 3});
    bonds.push_back({2 * c + 1, 2 * c + 2, 1});
  }
  for (int s = 0; s < singles; ++s) atoms.push_back({"Ne", 0});
  Build(mol, "components", atoms, bonds);
}

// Columns and rows of the grid for k cells, as the drawing has always had
// them up to 64 cells.
int TableColumns(int k) {
  const int upper[] = {1, 4, 9, 16, 25, 36, 49, 64};
  for (int c = 0; c < 8; ++c)
    if (k <= upper[c]) return c + 1;
  return -1;
}
int TableRows(int k) {
  const int upper[] = {2, 6, 12, 20, 30, 42, 56, 64};
  for (int r = 0; r < 8; ++r)
    if (k <= upper[r]) return r + 1;
  return -1;
}

// Centre of cell `cell` of a grid with `columns` and `rows`.
Point CellCentre(int columns, int rows, int cell) {
  return {500 / columns + (cell % columns) * (1000 / columns), 500 / rows + (cell / columns) * (1000 / rows)};
}

TEST(DisplayGrid, MatchesTheTableUpTo64AndGrowsBeyond) {
  for (int k = 1; k <= 64; ++k) {
    EXPECT_EQ(display_grid::Columns(k), TableColumns(k)) << k;
    EXPECT_EQ(display_grid::Rows(k), TableRows(k)) << k;
  }
  const struct {
    int k, columns, rows;
  } beyond[] = {{65, 9, 8}, {81, 9, 9}, {82, 10, 9}, {100, 10, 10}, {101, 11, 10}, {10000, 100, 100}};
  for (const auto& b : beyond) {
    EXPECT_EQ(display_grid::Columns(b.k), b.columns) << b.k;
    EXPECT_EQ(display_grid::Rows(b.k), b.rows) << b.k;
    EXPECT_GE(display_grid::Columns(b.k) * display_grid::Rows(b.k), b.k);
  }
}

TEST(Calc2DCoordinates, ConnectedMoleculeIsDrawnInItsCell) {
  // Ethanol: one component and the empty cell of the single atoms (2 x 1).
  MOLECULE mol;
  Build(mol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  mol.Calc2DCoordinates();
  EXPECT_TRUE(mol.with_2d);
  ASSERT_EQ(mol.xy.X1Used(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(mol.xy.X2Used(KPOS, i), 2);
    EXPECT_TRUE(InBox(Xy(mol, i), 0, 0, 500, 1000)) << i;
  }
  EXPECT_NEAR(Dist(Xy(mol, 1), Xy(mol, 2)), Dist(Xy(mol, 2), Xy(mol, 3)), 1.5);
  EXPECT_GT(Dist(Xy(mol, 1), Xy(mol, 2)), 30.0);
  EXPECT_NEAR(AngleAt(Xy(mol, 1), Xy(mol, 2), Xy(mol, 3)), 150.0, 2.0);
  // Each hydrogen point between its atom and where the layout put it: nearer
  // its own atom than any other.
  const std::vector<Point> h = HydrogenPoints(mol);
  ASSERT_EQ(h.size(), 6u);
  const int owner[6] = {1, 1, 1, 2, 2, 3};
  for (size_t r = 0; r < 6; ++r) {
    for (int i = 1; i <= 3; ++i) {
      if (i != owner[r]) {
        EXPECT_LT(Dist(h[r], Xy(mol, owner[r])), Dist(h[r], Xy(mol, i))) << r;
      }
    }
  }
}

TEST(Calc2DCoordinates, MethaneHydrogensOnAPulledInCircle) {
  MOLECULE mol;
  Build(mol, "methane", {{"C", 4}}, {});
  mol.Calc2DCoordinates();
  ASSERT_EQ(mol.xy.X1Used(), 1);
  EXPECT_EQ(Xy(mol, 1), Point(500, 500));
  EXPECT_EQ(HydrogenPoints(mol), (std::vector<Point>{{700, 500}, {500, 699}, {300, 500}, {500, 300}}));
}

TEST(Calc2DCoordinates, TwoComponentsFillTheFirstRowOfATwoByTwoGrid) {
  MOLECULE mol;
  Components(mol, 2, 0);
  mol.Calc2DCoordinates();
  EXPECT_TRUE(InBox(Xy(mol, 1), 0, 0, 500, 500));
  EXPECT_TRUE(InBox(Xy(mol, 2), 0, 0, 500, 500));
  EXPECT_TRUE(InBox(Xy(mol, 3), 500, 0, 1000, 500));
  EXPECT_TRUE(InBox(Xy(mol, 4), 500, 0, 1000, 500));
  EXPECT_NE(Xy(mol, 1), Xy(mol, 2));
  const std::vector<Point> h = HydrogenPoints(mol);
  ASSERT_EQ(h.size(), 12u);
  for (size_t r = 0; r < 6; ++r) EXPECT_TRUE(InBox(h[r], 0, 0, 500, 500)) << r;
  for (size_t r = 6; r < 12; ++r) EXPECT_TRUE(InBox(h[r], 500, 0, 1000, 500)) << r;
}

TEST(Calc2DCoordinates, ComponentCellsFollowTheGrid) {
  // j components and the cell of the (absent) single atoms: K = j + 1 cells.
  // Each ethane is drawn symmetric about the middle of its bond, which lands
  // on the centre of its cell.
  for (int j = 1; j <= 63; ++j) {
    MOLECULE mol;
    Components(mol, j, 0);
    mol.Calc2DCoordinates();
    const int k = j + 1;
    for (int c = 0; c < j; ++c) {
      const Point want = CellCentre(TableColumns(k), TableRows(k), c);
      const Point a = Xy(mol, 2 * c + 1);
      const Point b = Xy(mol, 2 * c + 2);
      ASSERT_NE(a, b) << "K = " << k << ", component " << c;
      ASSERT_LE(std::abs(a.first + b.first - 2 * want.first), 2) << "K = " << k << ", component " << c;
      ASSERT_LE(std::abs(a.second + b.second - 2 * want.second), 2) << "K = " << k << ", component " << c;
    }
  }
}

TEST(Calc2DCoordinates, SingleAtomsShareTheLastCell) {
  // Ethane and a bare neon atom: the neon at the centre of the second cell,
  // without hydrogen points.
  MOLECULE mol;
  Components(mol, 1, 1);
  mol.Calc2DCoordinates();
  EXPECT_TRUE(InBox(Xy(mol, 1), 0, 0, 500, 1000));
  EXPECT_EQ(Xy(mol, 3), Point(750, 500));
  EXPECT_EQ(mol.h_xy.X1Used(), 6);
}

TEST(Calc2DCoordinates, SingleAtomsWithHydrogensFormTheirOwnGrid) {
  // Ammonia and water as single atoms: two sub-cells side by side, each
  // atom's hydrogens going round clockwise from the right.
  MOLECULE mol;
  Build(mol, "ammonia and water", {{"N", 3}, {"O", 2}}, {});
  mol.Calc2DCoordinates();
  EXPECT_EQ(Xy(mol, 1), Point(250, 500));
  EXPECT_EQ(Xy(mol, 2), Point(750, 500));
  EXPECT_EQ(HydrogenPoints(mol), (std::vector<Point>{{350, 500}, {200, 673}, {200, 327}, {850, 500}, {650, 500}}));
}

TEST(Calc2DCoordinates, HydrogenRowsFollowAtomOrderNotComponentOrder) {
  // Atoms 1 and 3 form one component, atom 2 (water) is single: the rows of
  // atom 2 stand between those of atoms 1 and 3.
  MOLECULE mol;
  Build(mol, "methanol and water", {{"C", 3}, {"O", 2}, {"O", 1}}, {{1, 3, 1}});
  mol.Calc2DCoordinates();
  EXPECT_TRUE(InBox(Xy(mol, 1), 0, 0, 500, 1000));
  EXPECT_EQ(Xy(mol, 2), Point(750, 500));
  EXPECT_TRUE(InBox(Xy(mol, 3), 0, 0, 500, 1000));
  const std::vector<Point> h = HydrogenPoints(mol);
  ASSERT_EQ(h.size(), 6u);
  for (size_t r : {0u, 1u, 2u}) EXPECT_LT(Dist(h[r], Xy(mol, 1)), Dist(h[r], Xy(mol, 3))) << r;
  EXPECT_EQ(h[3], Point(850, 500));
  EXPECT_EQ(h[4], Point(650, 500));
  EXPECT_LT(Dist(h[5], Xy(mol, 3)), Dist(h[5], Xy(mol, 1)));
}

TEST(Calc2DCoordinates, OpenValencesGetPointsAfterTheHydrogens) {
  // A single CH2 fragment with two open valences: four points on the circle;
  // a bare atom (no hydrogens, nothing to bond) gets none.
  MOLECULE mol;
  Build(mol, "fragment", {{"C", 2}, {"Ar", 0}}, {});
  mol.valenz(KPOS, 1) = 2;
  mol.Calc2DCoordinates();
  EXPECT_EQ(Xy(mol, 1), Point(250, 500));
  EXPECT_EQ(Xy(mol, 2), Point(750, 500));
  EXPECT_EQ(HydrogenPoints(mol), (std::vector<Point>{{350, 500}, {250, 699}, {150, 500}, {250, 300}}));

  // In a component of two atoms the open valences count as well.
  MOLECULE chain;
  Build(chain, "chain", {{"C", 1}, {"C", 3}}, {{1, 2, 1}});
  chain.valenz(KPOS, 1) = 3;
  chain.Calc2DCoordinates();
  const std::vector<Point> h = HydrogenPoints(chain);
  ASSERT_EQ(h.size(), 6u);
  for (size_t r : {0u, 1u, 2u}) EXPECT_LT(Dist(h[r], Xy(chain, 1)), Dist(h[r], Xy(chain, 2))) << r;
  for (size_t r : {3u, 4u, 5u}) EXPECT_LT(Dist(h[r], Xy(chain, 2)), Dist(h[r], Xy(chain, 1))) << r;
}

TEST(Calc2DCoordinates, NoHeavyAtoms) {
  MOLECULE mol;
  Build(mol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  mol.Calc2DCoordinates();
  mol.ReAlloc(5, 5);
  mol.Calc2DCoordinates();
  EXPECT_TRUE(mol.with_2d);
  EXPECT_EQ(mol.xy.X1Used(), 0);
  EXPECT_EQ(mol.h_xy.X1Used(), 0);
}

TEST(Calc2DCoordinates, ReadsNothingElseAndReplacesOldCoordinates) {
  MOLECULE mol;
  Components(mol, 3, 2);
  molecule_test::SetCoordinates(mol, 3, std::vector<std::vector<int>>(8, {1, 2, 3}),
                                std::vector<std::vector<int>>(18, {4, 5, 6}));
  mol.symmetry_group = "C2v";
  const MOLECULE before = mol;
  mol.Calc2DCoordinates();
  EXPECT_TRUE(mol == before);
  EXPECT_TRUE(mol.with_3d);
  EXPECT_TRUE(mol.xyz == before.xyz);
  EXPECT_TRUE(mol.h_xyz == before.h_xyz);
  EXPECT_STREQ(mol.symmetry_group.Text(), "C2v");
  EXPECT_STREQ(mol.name.Text(), "components");

  // A smaller molecule in the same record: the tables shrink with it.
  Components(mol, 1, 0);
  mol.Calc2DCoordinates();
  EXPECT_EQ(mol.xy.X1Used(), 2);
  EXPECT_EQ(mol.h_xy.X1Used(), 6);
}

// Every atom in the box, at a point no other atom has.
void ExpectDistinctPointsInTheBox(const MOLECULE& mol, int first, int last) {
  std::set<Point> seen;
  for (int i = first; i <= last; ++i) {
    const Point p = Xy(mol, i);
    EXPECT_GE(p.first, 0);
    EXPECT_LE(p.first, 1000);
    EXPECT_GE(p.second, 0);
    EXPECT_LE(p.second, 1000);
    EXPECT_TRUE(seen.insert(p).second) << "atom " << i << " shares its point";
  }
}

TEST(Calc2DCoordinates, SixtyFiveSingleAtomsLayOut) {
  // Beyond the 64 single atoms the drawing once stopped at: a 9 x 8 grid.
  MOLECULE mol;
  Components(mol, 0, 65);
  mol.Calc2DCoordinates();
  EXPECT_TRUE(mol.with_2d);
  for (int j = 0; j < 65; ++j) ASSERT_EQ(Xy(mol, j + 1), CellCentre(9, 8, j)) << j;
  EXPECT_EQ(Xy(mol, 65), Point(166, 937));
  ExpectDistinctPointsInTheBox(mol, 1, 65);

  MOLECULE at_limit;
  Components(at_limit, 0, 64);
  at_limit.Calc2DCoordinates();
  for (int j = 0; j < 64; ++j) ASSERT_EQ(Xy(at_limit, j + 1), CellCentre(8, 8, j)) << j;
}

TEST(Calc2DCoordinates, ThirtySevenCellsLayOut) {
  // 36 components and 64 single atoms: 37 cells, a 7 x 6 grid; the single
  // atoms' 8 x 8 grid shrinks into cell 36 (column 1, row 5).
  MOLECULE mol;
  Components(mol, 36, 64);
  mol.Calc2DCoordinates();
  for (int c = 0; c < 36; ++c) {
    const Point want = CellCentre(7, 6, c);
    const Point a = Xy(mol, 2 * c + 1);
    const Point b = Xy(mol, 2 * c + 2);
    ASSERT_LE(std::abs(a.first + b.first - 2 * want.first), 2) << c;
    ASSERT_LE(std::abs(a.second + b.second - 2 * want.second), 2) << c;
  }
  for (int j = 0; j < 64; ++j) {
    const Point sub = CellCentre(8, 8, j);
    const Point want(sub.first / 7 + 1 * 142, sub.second / 6 + 5 * 166);
    ASSERT_EQ(Xy(mol, 72 + j + 1), want) << j;
  }
  EXPECT_EQ(Xy(mol, 73), Point(150, 840));
  ExpectDistinctPointsInTheBox(mol, 73, 136);

  // 37 components of two atoms and no single atom: 38 cells.
  MOLECULE more;
  Components(more, 37, 0);
  more.Calc2DCoordinates();
  for (int c = 0; c < 37; ++c) {
    const Point want = CellCentre(7, 6, c);
    const Point a = Xy(more, 2 * c + 1);
    const Point b = Xy(more, 2 * c + 2);
    ASSERT_LE(std::abs(a.first + b.first - 2 * want.first), 2) << c;
    ASSERT_LE(std::abs(a.second + b.second - 2 * want.second), 2) << c;
  }
}

class Calc2DCoordinatesStop : public testing_support::TempDirTest {};

TEST_F(Calc2DCoordinatesStop, MoreHydrogensThanAtomsEndsTheProgram) {
  MOLECULE mol;
  mol.atom_anz = 2;
  mol.h_anz = 3;
  EXPECT_EXIT(mol.Calc2DCoordinates(), ::testing::ExitedWithCode(2), "");
  const std::string err = ErrFile();
  const std::string text = "VEK_2D-REALLOC mit z <= 0\toder s <= 0 !!\nFILE = ";
  EXPECT_EQ(err.substr(0, text.size()), text);
  EXPECT_NE(err.find("molecule_2d.cpp, LINE = "), std::string::npos) << err;
}

}  // namespace
