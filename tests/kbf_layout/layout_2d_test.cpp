// The layout of one KBF record: heavy atoms and their hydrogen and free-valence
// points from the 2D structure layout, in the record's integer range.
#include "kbf_layout/layout_2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "kbf/kbf_molecule.h"
#include "support/plane_points.h"

namespace {

using plane_points::AngleAt;
using plane_points::Dist;
using plane_points::Point;

TEST(LayoutHook, DrawsTheComponentWithEvenBondsInTheRecordsRange) {
  // Propane with its hydrogens: C1-C2-C3.
  Molecule record;
  ASSERT_EQ(record.allocate(2, 3, 8), 1);
  record.setTypeC(2);
  record.setAtomC(3);
  record.setHC(8);
  record.atom(0).set(0, 3, 0);
  record.atom(1).set(1, 2, 0);
  record.atom(2).set(0, 3, 0);
  record.Ctab(0, 1).order = 1;
  record.Ctab(1, 2).order = 1;
  EXPECT_EQ(layout2D(record), 1);
  ASSERT_TRUE(record.has2D());
  const auto at = [&](int i) { return Point(record.atom2D(i).x, record.atom2D(i).y); };
  const auto h = [&](int k) { return Point(record.HFV2D(k).x, record.HFV2D(k).y); };
  const double bond = Dist(at(0), at(1));
  EXPECT_NEAR(Dist(at(1), at(2)), bond, 1.5);
  EXPECT_NEAR(AngleAt(at(0), at(1), at(2)), 150.0, 0.5);
  // The hydrogen points of each atom, in atom order, one bond from it.
  const int owner[8] = {0, 0, 0, 1, 1, 2, 2, 2};
  int low = 0;
  int high = 0;
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(Dist(h(k), at(owner[k])), bond, 1.5) << k;
    for (const Point& p : {h(k), at(k % 3)}) {
      EXPECT_LE(std::abs(p.first), 5000);
      EXPECT_LE(std::abs(p.second), 5000);
      low = std::min({low, p.first, p.second});
      high = std::max({high, p.first, p.second});
    }
  }
  // The longer side of the drawing fills the range.
  EXPECT_GT(high - low, 9900);
}

TEST(LayoutHook, ComponentWithoutBondsKeepsOneAtomAtTheCentre) {
  Molecule record;
  ASSERT_EQ(record.allocate(1, 1, 4), 1);
  record.setTypeC(1);
  record.setAtomC(1);
  record.setHC(4);
  record.atom(0).set(0, 4, 0);
  EXPECT_EQ(layout2D(record), 1);
  ASSERT_TRUE(record.has2D());
  for (int k = 0; k < 4; ++k) {
    const double d = Dist(Point(record.HFV2D(k).x, record.HFV2D(k).y), Point(record.atom2D(0).x, record.atom2D(0).y));
    EXPECT_GT(d, 1000.0) << k;
  }
}

}  // namespace
