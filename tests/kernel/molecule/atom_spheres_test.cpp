/*
 * Checks graph distances from ATOM_SPHERES and DistanceMatrix, first on small graphs with known
 * answers, then against stored reference distances of ring molecules. ATOM_SPHERES gets its
 * neighbour lists through Init and then answers single pairs or fills sphere rows, where row z
 * holds the atoms at distance z-1. The two differ for atoms in separate parts: Distance gives -1,
 * while DistanceMatrix writes 0, the same value as on the diagonal.
 */
#include "kernel/molecule/atom_spheres.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "graph_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using graph_test::FillLists;
using graph_test::Undirected;

std::vector<int> Row(const ATOM_SPHERES& s, int z) {
  std::vector<int> row;
  for (int k = 1; k <= s.spheres.X2Used(KPOS, z); ++k) row.push_back(s.spheres(KPOS, z, k));
  return row;
}

TEST(AtomSpheres, DistancesAndFartherTestsOfTheSmallCases) {
  // Path 1-2-3-4 and a separate bond 5-6.
  VEK_2D<int16_t> nb;
  FillLists(nb, Undirected(6, {{1, 2}, {2, 3}, {3, 4}, {5, 6}}));
  ATOM_SPHERES s;
  s.Init(nb, 6);
  EXPECT_EQ(s.Distance(1, 2), 1);
  EXPECT_EQ(s.Distance(1, 4), 3);
  EXPECT_EQ(s.Distance(4, 1), 3);
  EXPECT_EQ(s.Distance(1, 5), -1);
  EXPECT_EQ(s.Distance(3, 3), 0);
  EXPECT_TRUE(s.IsFarther(1, 2, 1));   // d = 1 looks at no distance at all
  EXPECT_FALSE(s.IsFarther(1, 2, 2));  // neighbours
  EXPECT_TRUE(s.IsFarther(1, 3, 2));   // distance 2 is not below 2
  EXPECT_FALSE(s.IsFarther(1, 3, 3));
  EXPECT_TRUE(s.IsFarther(1, 5, 6));   // cannot be reached
  EXPECT_TRUE(s.IsFarther(1, 2, 0));
  EXPECT_TRUE(s.IsFarther(2, 2, 5));   // distance 0 is not in 1..d-1
}

TEST(AtomSpheres, SpheresInExpansionOrderAndCutAtMaxd) {
  // Atom 1 with neighbours 4, 2 (in that order); 4-5, 2-3, 3-6, 5-6.
  VEK_2D<int16_t> nb;
  // The rows are written out because their order matters: 4 stands before 2 in row 1, so 5,
  // reached through 4, comes before 3. Atom 6 is a neighbour of both 5 and 3 but may appear only
  // once.
  FillLists(nb, {{4, 2}, {1, 3}, {2, 6}, {1, 5}, {4, 6}, {3, 5}});
  ATOM_SPHERES s;
  s.Init(nb, 6);
  s.BuildAll(1);
  EXPECT_EQ(Row(s, 1), (std::vector<int>{1}));
  EXPECT_EQ(Row(s, 2), (std::vector<int>{4, 2}));
  EXPECT_EQ(Row(s, 3), (std::vector<int>{5, 3}));
  EXPECT_EQ(Row(s, 4), (std::vector<int>{6}));
  EXPECT_TRUE(Row(s, 5).empty());

  s.Build(1, 1);
  EXPECT_EQ(Row(s, 2), (std::vector<int>{4, 2}));
  EXPECT_TRUE(Row(s, 3).empty());  // rows beyond maxd are emptied, not left over
  EXPECT_TRUE(Row(s, 4).empty());
  // With maxd 0 the new start atom stands alone, and nothing from start atom 1 may remain.
  s.Build(6, 0);
  EXPECT_EQ(Row(s, 1), (std::vector<int>{6}));
  EXPECT_TRUE(Row(s, 2).empty());
}

// Every pair of the 30 molecules against RDKit's distance matrix.
TEST(AtomSpheres, DistanceAndFartherAgreeWithRdkit) {
  // Both objects serve all molecules in turn, so contents left from a larger one would show up in
  // a smaller one.
  VEK_2D<int16_t> nb;
  ATOM_SPHERES s;
  for (const graph_test::RingMolecule& m : graph_test::ReadRingMolecules()) {
    SCOPED_TRACE(m.name);
    const int n = static_cast<int>(m.rows.size());
    FillLists(nb, m.rows);
    s.Init(nb, n);
    for (int a = 1; a <= n; ++a) {
      for (int b = 1; b <= n; ++b) {
        const int d = m.distances[static_cast<size_t>(a - 1)][static_cast<size_t>(b - 1)];
        ASSERT_EQ(s.Distance(a, b), d) << a << "-" << b;
        if (a == b) continue;
        // The reference is negative for separate parts, and those count as farther. With d = 3 the
        // answer is true for limits 2 and 3 and false for 5.
        for (int limit : {2, 3, 5}) ASSERT_EQ(s.IsFarther(a, b, limit), d < 1 || d >= limit) << a << "-" << b;
      }
      // BuildAll puts every atom in the row of its distance.
      s.BuildAll(a);
      // An atom found in row 3, for example, must have reference distance 2.
      for (int z = 1; z <= n; ++z)
        for (int x : Row(s, z)) ASSERT_EQ(m.distances[static_cast<size_t>(a - 1)][static_cast<size_t>(x - 1)], z - 1);
    }
  }
}

TEST(DistanceMatrixTest, AgreesWithRdkitWithZeroForSeparateParts) {
  VEK_2D<int16_t> nb;
  VEK_2D<int> D;
  int separate = 0;
  for (const graph_test::RingMolecule& m : graph_test::ReadRingMolecules()) {
    SCOPED_TRACE(m.name);
    const int n = static_cast<int>(m.rows.size());
    FillLists(nb, m.rows);
    D.REALLOC(KPOS, n, n);
    // A cell that DistanceMatrix does not write keeps 77 and fails the comparison, also for pairs
    // without a path, where 0 is expected.
    for (int z = 1; z <= n; ++z)
      for (int c = 1; c <= n; ++c) D(KPOS, z, c) = 77;  // left over from an earlier use
    DistanceMatrix(nb, D);
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b) {
        const int d = m.distances[static_cast<size_t>(a - 1)][static_cast<size_t>(b - 1)];
        separate += d < 0;
        ASSERT_EQ(D(KPOS, a, b), d < 0 ? 0 : d) << a << "-" << b;
      }
  }
  // Makes sure the zero case really occurred; without a molecule in several parts the loop would
  // pass and prove nothing about it.
  EXPECT_GT(separate, 0);  // sodium acetate has two parts
}

TEST(DistanceMatrixTest, PathOfThreeAndEmptyGraph) {
  VEK_2D<int16_t> nb;
  VEK_2D<int> D;
  FillLists(nb, Undirected(3, {{1, 2}, {2, 3}}));
  D.REALLOC(KPOS, 3, 3);
  DistanceMatrix(nb, D);
  const int expected[3][3] = {{0, 1, 2}, {1, 0, 1}, {2, 1, 0}};
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(D(KPOS, a, b), expected[a - 1][b - 1]);

  FillLists(nb, {});
  // Never allocated, so the call must manage without a single row.
  VEK_2D<int> none;
  DistanceMatrix(nb, none);  // nothing to do, no stop
  EXPECT_EQ(none.X1Dim(), 0);
}

class DistanceMatrixStop : public testing_support::TempDirTest {};

TEST_F(DistanceMatrixStop, TooFewRowsIsAFatalStop) {
  VEK_2D<int16_t> nb;
  VEK_2D<int> D;
  FillLists(nb, Undirected(3, {{1, 2}, {2, 3}}));
  // Two rows for three atoms: the stop comes from clearing a row that D does not have.
  D.REALLOC(KPOS, 2, 3);
  EXPECT_EXIT(DistanceMatrix(nb, D), ::testing::ExitedWithCode(2), "");
  // rfind with position 0 tests for a prefix, so whatever follows "FILE = " is left open.
  EXPECT_EQ(ErrFile().rfind("VEK_2D<T>::Clear(znr) mit falschem Argument\nFILE = ", 0), 0u) << ErrFile();
}

}  // namespace
