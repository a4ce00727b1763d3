// Completion of a drawing: the atoms stay exactly where they were drawn, the
// new hydrogen and free-valence points go around their atoms, away from the
// atoms' bonds and from every other point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "driver_records.h"
#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"

namespace {

using moldriver_test::AllPoints;
using moldriver_test::AtomPoint;
using moldriver_test::AtomSpec;
using moldriver_test::AttachedPoint;
using moldriver_test::BondSpec;
using moldriver_test::Distance;
using moldriver_test::OwnerOf;
using moldriver_test::Point;
using moldriver_test::Record;

// The record as the editor hands it over after completion: the atoms where
// they were drawn, the new points where the editor put them, one unit apart.
Molecule Completed(const Molecule& counts, const Molecule& drawn) {
  Molecule m = counts;
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) m.atom2D(i) = drawn.atom2D(i);
  for (int k = 0; k < static_cast<int>(m.hydrogenC() + m.freeValC()); ++k) {
    m.HFV2D(k).set(static_cast<int16_t>(100 + k), static_cast<int16_t>(100 + k));
  }
  return m;
}

// The record without its hydrogens and free valences.
Molecule Bare(const Molecule& m) {
  std::vector<AtomSpec> atoms;
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) atoms.push_back({m.TypeOfAtom(i).name(), 4, 0, 0});
  std::vector<BondSpec> bonds;
  for (const auto& [a, b] : moldriver_test::Bonds(m)) bonds.push_back({a, b, 1});
  return Record(atoms, bonds);
}

// The smallest angle, in degrees, between attached point k and a bond of its atom.
double AngleToBonds(const Molecule& m, int k) {
  const int owner = OwnerOf(m, k);
  const Point c = AtomPoint(m, owner);
  const Point p = AttachedPoint(m, k);
  double least = 360.0;
  for (const auto& [a, b] : moldriver_test::Bonds(m)) {
    if (a != owner && b != owner) continue;
    const Point q = AtomPoint(m, a == owner ? b : a);
    double d = std::abs(std::atan2(p.y - c.y, p.x - c.x) - std::atan2(q.y - c.y, q.x - c.x)) * 180.0 / std::numbers::pi;
    if (d > 180.0) d = 360.0 - d;
    least = std::min(least, d);
  }
  return least;
}

struct Check {
  double farthest = 0.0;  // attached point from its atom, in median bonds
  double closest = std::numeric_limits<double>::infinity();  // attached point to any other point, in median bonds
  double narrowest = 360.0;  // angle to a bond of its atom
};

// Heavy atoms exactly as drawn; what the attached points look like.
Check Examine(const Molecule& adjusted, const Molecule& drawn, const std::string& name) {
  Check out;
  const int n = static_cast<int>(adjusted.atomC());
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(adjusted.atom2D(i).x, drawn.atom2D(i).x) << name << " atom " << i;
    EXPECT_EQ(adjusted.atom2D(i).y, drawn.atom2D(i).y) << name << " atom " << i;
  }
  double median = moldriver_test::MedianBond(adjusted);
  if (median == 0.0) median = 1000.0;
  const std::vector<Point> all = AllPoints(adjusted);
  for (int k = 0; k < static_cast<int>(adjusted.hydrogenC() + adjusted.freeValC()); ++k) {
    const Point p = AttachedPoint(adjusted, k);
    out.farthest = std::max(out.farthest, Distance(p, AtomPoint(adjusted, OwnerOf(adjusted, k))) / median);
    for (size_t q = 0; q < all.size(); ++q) {
      if (q != static_cast<size_t>(n + k)) out.closest = std::min(out.closest, Distance(p, all[q]) / median);
    }
    out.narrowest = std::min(out.narrowest, AngleToBonds(adjusted, k));
  }
  return out;
}

TEST(Adjust, HydrogensAddedToLaidOutQualityMolecules) {
  ZUGRIFF driver;
  Check worst;
  for (const auto& [name, original] : moldriver_test::QualityRecords()) {
    Molecule drawn = Bare(original);
    ASSERT_EQ(driver.DISPLAY(drawn), 1) << name;
    Molecule m = Completed(original, drawn);
    ASSERT_EQ(driver.ADJUST(m), 1) << name;
    const Check got = Examine(m, drawn, name);
    EXPECT_LE(got.farthest, 1.5) << name;
    EXPECT_GE(got.closest, 0.3) << name;
    worst.farthest = std::max(worst.farthest, got.farthest);
    worst.closest = std::min(worst.closest, got.closest);
    worst.narrowest = std::min(worst.narrowest, got.narrowest);
  }
  std::printf("hydrogens: farthest %.3f, closest %.3f median bonds; narrowest angle to a bond %.1f degrees\n",
              worst.farthest, worst.closest, worst.narrowest);
  // Nowhere does a hydrogen lie along a bond of its own atom.
  EXPECT_GE(worst.narrowest, 20.0);
}

TEST(Adjust, HandDrawnAtomsStayAndNewPointsGoBetweenTheBonds) {
  // A chain drawn by hand: bonds of different lengths and angles, a free
  // valence on the middle atom and an atom at the square's edge.
  Molecule drawn = Record({{"C", 4, 0, 0}, {"C", 4, 0, 0}, {"O", 2, 0, 0}, {"C", 4, 0, 0}},
                          {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  const int16_t xy[4][2] = {{-6900, 6950}, {-5600, 6100}, {-4100, 6500}, {-3000, 5300}};
  for (int i = 0; i < 4; ++i) drawn.atom2D(i).set(xy[i][0], xy[i][1]);
  const Molecule counts = Record({{"C", 4, 3, 0}, {"C", 4, 1, 1}, {"O", 2, 0, 0}, {"C", 4, 3, 0}},
                                 {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  Molecule m = Completed(counts, drawn);
  ZUGRIFF driver;
  ASSERT_EQ(driver.ADJUST(m), 1);
  const Check got = Examine(m, drawn, "hand-drawn");
  EXPECT_LE(got.farthest, 1.5);
  EXPECT_GE(got.closest, 0.3);
  EXPECT_GE(got.narrowest, 30.0);
  // Still inside the editor's square.
  for (const Point& p : AllPoints(m)) {
    EXPECT_LE(std::abs(p.x), 7000.0);
    EXPECT_LE(std::abs(p.y), 7000.0);
  }
  // The free valence and the hydrogen of the middle carbon lie on the far
  // side of its bonds: the two points do not sit between C0 and O2.
  const Point c1 = AtomPoint(m, 1);
  for (const int k : {3, 4}) {
    const Point p = AttachedPoint(m, k);
    const double cross_to_0 = (AtomPoint(m, 0).x - c1.x) * (p.y - c1.y) - (AtomPoint(m, 0).y - c1.y) * (p.x - c1.x);
    const double cross_to_2 = (AtomPoint(m, 2).x - c1.x) * (p.y - c1.y) - (AtomPoint(m, 2).y - c1.y) * (p.x - c1.x);
    EXPECT_FALSE(cross_to_0 < 0 && cross_to_2 > 0) << k;
  }
}

TEST(Adjust, SingleAtomGetsItsHydrogensAroundIt) {
  // Methane drawn as one carbon: no bond to take a length from.
  Molecule drawn = Record({{"C", 4, 0, 0}}, {});
  drawn.atom2D(0).set(1234, -567);
  const Molecule counts = Record({{"C", 4, 4, 0}}, {});
  Molecule m = Completed(counts, drawn);
  ZUGRIFF driver;
  ASSERT_EQ(driver.ADJUST(m), 1);
  Examine(m, drawn, "methane");
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(Distance(AttachedPoint(m, k), AtomPoint(m, 0)), 400.0) << k;
    for (int l = k + 1; l < 4; ++l) EXPECT_GT(Distance(AttachedPoint(m, k), AttachedPoint(m, l)), 400.0) << k << l;
  }
}

TEST(Adjust, RecordWithoutPointsIsLaidOutAnew) {
  const Molecule original = moldriver_test::QualityRecords()[0].record;
  Molecule m;
  m = original;
  m.clear2D();
  ZUGRIFF driver;
  ASSERT_EQ(driver.ADJUST(m), 1);
  Molecule shown = original;
  ASSERT_EQ(driver.DISPLAY(shown), 1);
  ASSERT_TRUE(m.has2D());
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) EXPECT_EQ(m.atom2D(i).x, shown.atom2D(i).x) << i;
}

}  // namespace
