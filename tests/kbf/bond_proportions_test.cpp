/*
 * Checks the vertical correction of 2D drawings whose y axis was squeezed or stretched. Ring
 * builds a regular polygon with a known distortion, so the expected factor is its reciprocal, and
 * BondLengths then measures whether the ring's bonds agree again after the repair. The other cases
 * look at the size and middle of a repaired drawing and at inputs that give no ratio, where the
 * factor must be exactly 1.
 */
#include "kbf/bond_proportions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace {

// A regular ring of `n` carbons of radius `r`, each with one hydrogen pointing outward at `h` from its atom,
// and the y coordinates multiplied by `stretch`.
void Ring(Molecule& m, int n, double r, double h, double stretch) {
  m.allocate(2, n, n);
  m.setTypeC(2);
  m.setAtomC(n);
  m.setHC(n);
  m.setFVC(0);
  m.clearCtab();
  m.init2D();
  m.typeList()[0].set("C", 4, 0, static_cast<uint32_t>(n));
  m.typeList()[1].set("H", 1, 0, static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    // The turn of 0.3 radians keeps the atoms off the axes.
    const double a = 2 * std::numbers::pi * i / n + 0.3;
    m.atom(i).set(0, 1, 0);
    m.atom2D(i).set(static_cast<int16_t>(std::lround(r * std::cos(a))),
                    static_cast<int16_t>(std::lround(stretch * r * std::sin(a))));
    // Hydrogen i belongs to atom i. The largest value used here is 2700 * 2.7 = 7290, well inside
    // int16_t.
    m.HFV2D(i).set(static_cast<int16_t>(std::lround((r + h) * std::cos(a))),
                   static_cast<int16_t>(std::lround(stretch * (r + h) * std::sin(a))));
    m.Ctab(i, (i + 1) % n).order = 1;
  }
}

std::vector<double> BondLengths(const Molecule& m) {
  std::vector<double> out;
  const int n = static_cast<int>(m.atomC());
  // Relies on Ring's bonding, atom i to i + 1 with the last joined to the first.
  for (int i = 0; i < n; ++i) {
    const AtomXY& a = m.atom2D(i);
    const AtomXY& b = m.atom2D((i + 1) % n);
    out.push_back(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
  }
  return out;
}

TEST(BondProportions, AStretchedRingGetsItsRoundShapeBack) {
  for (double stretch : {0.4, 1.0, 2.7}) {
    for (int n : {5, 6, 8}) {
      Molecule m;
      Ring(m, n, 2000, 700, stretch);
      // The tolerance is relative: stretch 0.4 expects 2.5 within 0.025.
      EXPECT_NEAR(UniformBondYFactor(m), 1.0 / stretch, 0.01 / stretch) << n << " " << stretch;
      RestoreBondProportions(m);
      const std::vector<double> lengths = BondLengths(m);
      for (double l : lengths) EXPECT_NEAR(l / lengths[0], 1.0, 0.01) << n << " " << stretch;
    }
  }
}

TEST(BondProportions, TheBoxKeepsItsMiddleAndDoesNotGrow) {
  Molecule m;
  Ring(m, 6, 2000, 700, 0.4);  // flat: y grows back by 2.5
  RestoreBondProportions(m);
  int min_x = 1 << 20, max_x = -(1 << 20), min_y = 1 << 20, max_y = -(1 << 20);
  for (int i = 0; i < 6; ++i) {
    for (const AtomXY* p : {&m.atom2D(i), &m.HFV2D(i)}) {
      min_x = std::min<int>(min_x, p->x);
      max_x = std::max<int>(max_x, p->x);
      min_y = std::min<int>(min_y, p->y);
      max_y = std::max<int>(max_y, p->y);
    }
  }
  EXPECT_LE(std::max(max_x - min_x, max_y - min_y), 2 * 2700 + 2) << "no larger than the box was wide";
  // A hexagon turned by 0.3 is not exactly as high as it is wide, hence the loose 20 percent.
  EXPECT_NEAR(max_y - min_y, max_x - min_x, 0.2 * (max_x - min_x)) << "round again";
  EXPECT_NEAR((min_x + max_x) / 2.0, 0, 3);
}

TEST(BondProportions, BondsThatCannotTellLeaveTheMoleculeAsItIs) {
  // One bond: nothing to compare. A horizontal chain: no y extent.
  Molecule one;
  one.allocate(1, 2, 0);
  one.setTypeC(1);
  one.setAtomC(2);
  one.clearCtab();
  one.init2D();
  one.typeList()[0].set("O", 2, 0, 2);
  one.atom2D(0).set(-1000, -300);
  one.atom2D(1).set(1000, 300);
  one.Ctab(0, 1).order = 2;
  EXPECT_EQ(UniformBondYFactor(one), 1.0);
  EXPECT_EQ(RestoreBondProportions(one), 1.0);
  EXPECT_EQ(one.atom2D(0).y, -300);
  // Never allocated, so it has neither atoms nor bonds.
  Molecule empty;
  EXPECT_EQ(UniformBondYFactor(empty), 1.0);
}

}  // namespace
