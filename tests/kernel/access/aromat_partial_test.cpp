// Aromaticity over a structure still under construction, read through
// MOL_ACCESS_GEN: atoms with free valences near a system make it provisional.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/access/access_fixtures.h"
#include "kernel/access/aromat_base.h"
#include "kernel/access/mol_access_gen.h"
#include "support/temp_dir_test.h"

namespace {

class AROMAT_GEN : public MOL_ACCESS_GEN, public AROMAT_BASE {};

VEK_1D<int16_t> Ring(int n) {
  VEK_1D<int16_t> v;
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
  for (int k = 1; k <= n; ++k) v(KPOS, k) = static_cast<int16_t>(k);
  return v;
}

const std::vector<molecule_test::BondSpec> kBenzeneBonds = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2},
                                                            {4, 5, 1}, {5, 6, 2}, {6, 1, 1}};

class AromatPartialTest : public testing_support::TempDirTest {};

// Atom 4 must still gain a bond (capacity 4, three reached): the ring passes
// every test, provisionally, and atom 4 gets the top priority.
TEST_F(AromatPartialTest, RingWithOneOpenAtomIsProvisional) {
  std::vector<access_test::PartialAtom> spec(6, {"C", 3, 1});
  spec[3] = {"C", 4, 0};
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  access_test::BuildPartial(atoms, fill, spec, kBenzeneBonds);
  AROMAT_GEN a;
  a.AttachGenerator(&fill, nullptr, &atoms);
  VEK_1D<int32_t> prio;
  EXPECT_EQ(a.TesteRing(Ring(6), prio), 2);
  ASSERT_EQ(prio.x1_used, 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(prio(KPOS, i), i == 4 ? 100 : 0) << i;
}

// An open atom one bond outside the ring is noted with 100 - 1.
TEST_F(AromatPartialTest, OpenNeighbourOutsideTheRingGetsALowerPriority) {
  std::vector<access_test::PartialAtom> spec(6, {"C", 3, 1});
  spec[0] = {"C", 4, 0};
  spec.push_back({"C", 2, 2});  // atom 7 on atom 1, one bond still to come
  std::vector<molecule_test::BondSpec> bonds = kBenzeneBonds;
  bonds.push_back({1, 7, 1});
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  access_test::BuildPartial(atoms, fill, spec, bonds);
  AROMAT_GEN a;
  a.AttachGenerator(&fill, nullptr, &atoms);
  VEK_1D<int32_t> prio;
  EXPECT_EQ(a.TesteRing(Ring(6), prio), 2);
  EXPECT_EQ(prio(KPOS, 7), 99);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(prio(KPOS, i), 0) << i;
}

// Saturated, the same partial structure answers as the finished molecule.
TEST_F(AromatPartialTest, SaturatedPartialStructureAnswersLikeTheMolecule) {
  MOLECULE m;
  molecule_test::Build(m, "toluene", {{"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 0}, {"C", 3}},
                       {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {6, 7, 1}});
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  access_test::PartialFromMolecule(atoms, fill, m);
  AROMAT_GEN a;
  a.AttachGenerator(&fill, nullptr, &atoms);
  VEK_1D<int32_t> prio;
  EXPECT_EQ(a.TesteRing(Ring(6), prio), 1);
  VEK_2D<int8_t> table = m.mult;
  EXPECT_TRUE(a.MarkiereAromaten(table, m.nb));
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= m.nb.X2Used(KPOS, i); ++k)
      EXPECT_EQ(table(KPOS, i, k), m.nb(KPOS, i, k) == 7 ? 1 : 7) << i << "-" << m.nb(KPOS, i, k);
}

}  // namespace
