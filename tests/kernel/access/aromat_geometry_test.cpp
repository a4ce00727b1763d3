#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "kernel/access/aromat_base.h"
#include "kernel/access/access_fixtures.h"
#include "kernel/access/aromat_plane.h"
#include "kernel/molecule/molecule_builder.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;

VEK_1D<int16_t> List(const std::vector<int>& atoms) {
  VEK_1D<int16_t> v;
  v.ReAlloc(KPOS, static_cast<int>(atoms.size()));
  v.x1_used = static_cast<int>(atoms.size());
  for (std::size_t k = 0; k < atoms.size(); ++k) v(KPOS, static_cast<int>(k) + 1) = static_cast<int16_t>(atoms[k]);
  return v;
}

std::vector<int> Range(int lo, int hi) {
  std::vector<int> out;
  for (int a = lo; a <= hi; ++a) out.push_back(a);
  return out;
}

// Benzene 1..6 in Kekule form, then whatever extra atoms and bonds a case adds.
void Benzene(MOLECULE& m, std::vector<AtomSpec> extra_atoms = {}, std::vector<BondSpec> extra_bonds = {}) {
  std::vector<AtomSpec> atoms(6, {"C", 1});
  std::vector<BondSpec> bonds = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}};
  for (const AtomSpec& a : extra_atoms) atoms.push_back(a);
  for (const BondSpec& b : extra_bonds) {
    bonds.push_back(b);
    // A ring carbon that takes a bridge gives up its hydrogen.
    for (int x : {b.a, b.b})
      if (x <= 6) atoms[static_cast<std::size_t>(x - 1)].hydrogens = 0;
  }
  molecule_test::Build(m, "benzene", atoms, bonds);
}

// Naphthalene numbered around its perimeter, fusion bond 5-10.
void Naphthalene(MOLECULE& m, std::vector<AtomSpec> extra_atoms = {}, std::vector<BondSpec> extra_bonds = {}) {
  std::vector<AtomSpec> atoms(10, {"C", 1});
  atoms[4].hydrogens = atoms[9].hydrogens = 0;
  std::vector<BondSpec> bonds = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 7, 1},
                                 {7, 8, 2}, {8, 9, 1}, {9, 10, 2}, {10, 1, 1}, {5, 10, 1}};
  for (const AtomSpec& a : extra_atoms) atoms.push_back(a);
  for (const BondSpec& b : extra_bonds) {
    bonds.push_back(b);
    for (int x : {b.a, b.b})
      if (x <= 10) atoms[static_cast<std::size_t>(x - 1)].hydrogens = 0;
  }
  molecule_test::Build(m, "naphthalene", atoms, bonds);
}

class AromatGeometryTest : public testing_support::TempDirTest {};

TEST_F(AromatGeometryTest, HexagonHasRadiusTenAndStartsOnTheXAxis) {
  MOLECULE m;
  Benzene(m);
  AROMAT_BASE a;
  a.Init(&m);
  ASSERT_TRUE(a.ErstelleRingsystem(List(Range(1, 6)), 6));
  ASSERT_EQ(a.rings.X1Used(), 1);
  for (int k = 1; k <= 6; ++k)
    EXPECT_NEAR(std::hypot(a.atom_x(KPOS, 1, k), a.atom_y(KPOS, 1, k)), 10.0, 0.01) << k;
  for (int k = 1; k <= 6; ++k) {  // sides of one bond length
    const int next = k % 6 + 1;
    EXPECT_NEAR(std::hypot(a.atom_x(KPOS, 1, k) - a.atom_x(KPOS, 1, next), a.atom_y(KPOS, 1, k) - a.atom_y(KPOS, 1, next)),
                10.0, 0.01);
  }
  EXPECT_NEAR(a.atom_x(KPOS, 1, 1), 10.0, 0.01);
  EXPECT_EQ(a.atom_y(KPOS, 1, 1), 0.0);
  EXPECT_GT(a.atom_y(KPOS, 1, 2), 0.0);  // counter-clockwise
  a.ZeichneRing(1, false);
  EXPECT_NEAR(a.atom_x(KPOS, 1, 6), 10.0, 0.01);
  EXPECT_EQ(a.atom_y(KPOS, 1, 6), 0.0);
  EXPECT_LT(a.atom_y(KPOS, 1, 1), 0.0);  // clockwise
}

TEST_F(AromatGeometryTest, StraightDistancesInBondLengths) {
  MOLECULE m;
  Benzene(m);
  AROMAT_BASE a;
  a.Init(&m);
  ASSERT_TRUE(a.ErstelleRingsystem(List(Range(1, 6)), 6));
  EXPECT_EQ(a.Abstand(1, 4), 2);  // para: 20.0 / 10.0
  EXPECT_EQ(a.Abstand(2, 5), 2);
  EXPECT_EQ(a.Abstand(1, 2), 1);  // ortho
  EXPECT_EQ(a.Abstand(1, 3), 2);  // meta: 1.73, a fraction above one half rounds up
  EXPECT_EQ(a.Abstand(3, 3), 0);
  for (int x = 1; x <= 6; ++x)
    for (int y = 1; y <= 6; ++y)
      if (x != y) {
        const int u = a.Umweg(x, y);
        EXPECT_GE(u, 2);
        EXPECT_LE(u, 7);
      }
  EXPECT_TRUE(a.InnerhalbRing(0.0, 0.0));
  EXPECT_TRUE(a.InnerhalbRing(9.0, 0.0));
  EXPECT_FALSE(a.InnerhalbRing(10.5, 0.0));
}

// The second hexagon is turned and moved onto the shared edge.
TEST_F(AromatGeometryTest, NaphthaleneDrawsAsTwoHexagonsSharingAnEdge) {
  MOLECULE m;
  Naphthalene(m);
  AROMAT_BASE a;
  a.Init(&m);
  ASSERT_TRUE(a.ErstelleRingsystem(List(Range(1, 10)), 10));
  ASSERT_EQ(a.rings.X1Used(), 2);
  auto pos = [&](int r, int atom, double& x, double& y) {
    for (int k = 1; k <= a.rings.X2Used(KPOS, r); ++k)
      if (a.rings(KPOS, r, k) == atom) {
        x = a.atom_x(KPOS, r, k);
        y = a.atom_y(KPOS, r, k);
        return true;
      }
    return false;
  };
  int shared_exact = 0, shared_near = 0;
  for (int atom : {5, 10}) {
    double x1, y1, x2, y2;
    ASSERT_TRUE(pos(1, atom, x1, y1) && pos(2, atom, x2, y2)) << atom;
    // The first shared atom is moved onto its twin (up to the rounding of
    // the translation), the second lands within 0.1 of its twin.
    if (std::fabs(x1 - x2) < 1e-9 && std::fabs(y1 - y2) < 1e-9) ++shared_exact;
    if (std::fabs(x1 - x2) <= 0.1 && std::fabs(y1 - y2) <= 0.1) ++shared_near;
  }
  EXPECT_GE(shared_exact, 1);
  EXPECT_EQ(shared_near, 2);
  // The centres lie one hexagon height apart: 2 x 10 x cos(30 degrees).
  EXPECT_NEAR(aromat_plane::Distanz(a.centre_x(KPOS, 1), a.centre_y(KPOS, 1), a.centre_x(KPOS, 2), a.centre_y(KPOS, 2)),
              17.32, 0.05);
  // No atom of one ring lies inside the other.
  for (int r = 1; r <= 2; ++r)
    for (int k = 1; k <= 6; ++k) {
      const int other = 3 - r;
      EXPECT_GE(aromat_plane::Distanz(a.atom_x(KPOS, r, k), a.atom_y(KPOS, r, k), a.centre_x(KPOS, other),
                                      a.centre_y(KPOS, other)),
                9.99);
    }
  EXPECT_EQ(a.Abstand(1, 2), 1);
  EXPECT_EQ(a.Abstand(2, 7), 4);  // the two beta positions farthest apart
}

TEST_F(AromatGeometryTest, SystemWithoutOutsideBondsIsNeverRejected) {
  MOLECULE m;
  Naphthalene(m);
  AROMAT_BASE a;
  a.Init(&m);
  VEK_1D<int32_t> prio;
  prio.ReAlloc(KPOS, 10);
  prio.x1_used = 10;
  EXPECT_EQ(a.TesteGeometrie(List(Range(1, 10)), 10, prio), 1);
  EXPECT_EQ(a.bond_length, 10.0);
}

// A one-carbon bridge between para atoms (2 bonds) is shorter than the
// walk around the hexagon; a six-carbon bridge (7 bonds) never is.
TEST_F(AromatGeometryTest, ParaBridgeOfOneCarbonIsRefused) {
  for (int chain : {1, 6}) {
    std::vector<AtomSpec> extra;
    std::vector<BondSpec> bonds;
    int prev = 1;
    for (int k = 0; k < chain; ++k) {
      extra.push_back({"C", 2});
      bonds.push_back({prev, 7 + k, 1});
      prev = 7 + k;
    }
    bonds.push_back({prev, 4, 1});
    MOLECULE m;
    Benzene(m, extra, bonds);
    AROMAT_BASE a;
    a.Init(&m);
    VEK_1D<int32_t> prio;
    prio.ReAlloc(KPOS, m.HeavyAtoms());
    prio.x1_used = m.HeavyAtoms();
    EXPECT_EQ(a.TesteGeometrie(List(Range(1, 6)), 6, prio), chain == 1 ? 0 : 1) << chain;
    VEK_2D<int8_t> table = m.mult;
    EXPECT_EQ(a.MarkiereAromaten(table, m.nb), chain != 1) << chain;
    EXPECT_EQ(table(KPOS, 1, 1), chain == 1 ? 2 : 7) << chain;  // bond 1-2
  }
}

// One nitrogen bridges two system atoms: refused when they lie 3 or more bond
// lengths apart in the drawing. Two oxygens: refused from 4 on.
TEST_F(AromatGeometryTest, HeteroBridgesAgainstStraightDistance) {
  MOLECULE plain;
  Naphthalene(plain);
  AROMAT_BASE drawn;
  drawn.Init(&plain);
  ASSERT_TRUE(drawn.ErstelleRingsystem(List(Range(1, 10)), 10));
  int refused_n = 0, kept_n = 0, refused_o = 0, kept_o = 0;
  for (int x = 1; x <= 10; ++x)
    for (int y = x + 1; y <= 10; ++y) {
      if (x == 5 || x == 10 || y == 5 || y == 10) continue;  // fusion atoms have no hydrogen to give up
      const int d = drawn.Abstand(x, y);
      if (d < 2) continue;
      for (bool oxygen : {false, true}) {
        MOLECULE m;
        if (oxygen)
          Naphthalene(m, {{"O", 0}, {"O", 0}}, {{x, 11, 1}, {11, 12, 1}, {12, y, 1}});
        else
          Naphthalene(m, {{"N", 1}}, {{x, 11, 1}, {11, y, 1}});
        AROMAT_BASE a;
        a.Init(&m);
        VEK_1D<int32_t> prio;
        prio.ReAlloc(KPOS, m.HeavyAtoms());
        prio.x1_used = m.HeavyAtoms();
        const int result = a.TesteGeometrie(List(Range(1, 10)), 10, prio);
        const bool refuse = oxygen ? d >= 4 : d >= 3;
        EXPECT_EQ(result, refuse ? 0 : 1) << x << "-" << y << (oxygen ? " O-O" : " N") << " d=" << d;
        (oxygen ? (refuse ? refused_o : kept_o) : (refuse ? refused_n : kept_n))++;
      }
    }
  EXPECT_GT(refused_n, 0);
  EXPECT_GT(kept_n, 0);
  EXPECT_GT(refused_o, 0);
  EXPECT_GT(kept_o, 0);
}

// An atom on no ring of the system cannot be drawn: the test answers 0 and
// leaves one line in the warning file, and the program goes on.
TEST_F(AromatGeometryTest, UndrawableSystemIsRejectedWithAWarning) {
  MOLECULE m;
  Benzene(m, {{"C", 3}}, {{1, 7, 1}});
  AROMAT_BASE a;
  a.Init(&m);
  VEK_1D<int32_t> prio;
  prio.ReAlloc(KPOS, 7);
  prio.x1_used = 7;
  EXPECT_EQ(a.TesteGeometrie(List(Range(1, 7)), 7, prio), 0);
  EXPECT_EQ(WrnFile(), "error in\tAROMAT_BASE::ErstelleRingsystem\n");
  EXPECT_EQ(ErrFile(), "");
  EXPECT_EQ(a.TesteGeometrie(List(Range(1, 6)), 6, prio), 1);
}

TEST_F(AromatGeometryTest, PlaneOperations) {
  double x = 1.0, y = 0.0;
  aromat_plane::Drehe(x, y, 90.0);
  EXPECT_NEAR(x, 0.0, 1e-3);
  EXPECT_NEAR(y, 1.0, 1e-3);
  x = 3.0, y = 4.0;
  EXPECT_EQ(aromat_plane::Laenge(x, y), 5.0);
  EXPECT_EQ(aromat_plane::Distanz(2.5, -1.25, 2.5, -1.25), 0.0);
  double px = 1.0, py = 1.0;
  aromat_plane::Schritt(px, py, 0.0, 2.0, 10.0, 0.0);
  EXPECT_EQ(px, 1.0);
  EXPECT_EQ(py, 11.0);
  aromat_plane::Schritt(px, py, 0.0, 2.0, 10.0, -90.0);  // turned to +x
  EXPECT_NEAR(px, 11.0, 1e-2);
  EXPECT_NEAR(py, 11.0, 1e-2);
}

}  // namespace

namespace {

// Whole fused systems drawn from the fixture molecules: every ring a regular
// polygon of side 10, every coordinate finite (edges met in parallel must not
// turn into NaN), and each atom drawn in several rings in one place.
TEST_F(AromatGeometryTest, FusedSystemsDrawConsistently) {
  const std::vector<access_test::AromaticRecord> all = access_test::LoadAromatic();
  for (const char* name : {"naphthalene#1", "anthracene#2", "phenanthrene", "indole", "quinoline", "coronene"}) {
    const access_test::AromaticRecord& r = access_test::FindAromatic(all, name);
    MOLECULE m;
    molecule_test::Build(m, r.name, r.atoms, r.bonds);
    std::vector<int> ring_atoms;
    for (int i = 1; i <= m.HeavyAtoms(); ++i)
    {
      int degree = 0;
      for (const BondSpec& b : r.bonds) degree += (b.a == i) + (b.b == i);
      if (degree >= 2) ring_atoms.push_back(i);
    }
    AROMAT_BASE a;
    a.Init(&m);
    ASSERT_TRUE(a.ErstelleRingsystem(List(ring_atoms), static_cast<int>(ring_atoms.size()))) << name;
    std::map<int, std::vector<std::pair<double, double>>> where;
    for (int ring = 1; ring <= a.rings.X1Used(); ++ring) {
      const int len = a.rings.X2Used(KPOS, ring);
      for (int k = 1; k <= len; ++k) {
        const double x = a.atom_x(KPOS, ring, k), y = a.atom_y(KPOS, ring, k);
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << name;
        const int next = k % len + 1;
        EXPECT_NEAR(aromat_plane::Distanz(x, y, a.atom_x(KPOS, ring, next), a.atom_y(KPOS, ring, next)), 10.0, 0.01)
            << name << " ring " << ring;
        where[a.rings(KPOS, ring, k)].emplace_back(x, y);
      }
    }
    EXPECT_EQ(where.size(), ring_atoms.size()) << name;
    for (const auto& [atom, places] : where)
      for (const auto& p : places) {
        EXPECT_NEAR(p.first, places[0].first, 0.1) << name << " atom " << atom;
        EXPECT_NEAR(p.second, places[0].second, 0.1) << name << " atom " << atom;
      }
  }
}

}  // namespace
