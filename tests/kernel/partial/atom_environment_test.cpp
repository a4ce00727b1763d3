#include "kernel/partial/atom_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Values(const VEK_1D<int16_t>& v) {
  std::vector<int> out;
  for (int k = 1; k <= v.x1_used; ++k) out.push_back(v(KPOS, k));
  return out;
}

std::vector<int> RowValues(const VEK_2D<int16_t>& t, int z) {
  std::vector<int> out;
  for (int k = 1; k <= t.X2Used(KPOS, z); ++k) out.push_back(t(KPOS, z, k));
  return out;
}

void Fill(VEK_1D<int16_t>& v, const std::vector<int>& values) {
  v.ReAlloc(KPOS, static_cast<int>(values.size()));
  v.x1_used = static_cast<int>(values.size());
  for (size_t k = 0; k < values.size(); ++k) v(KPOS, static_cast<int>(k) + 1) = static_cast<int16_t>(values[k]);
}

// Atoms (capacity, hydrogens): 1 C (3, 1), 2 C (2, 2), 3 O (1, 1), 4 C (3, 1),
// 5 N (1, 2). Bonds placed: 1-2, 2-3, 1-4. Atoms 1, 4 and 5 can still take a
// bond; 2 and 3 are saturated.
class AtomEnvironmentGenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    atoms.Init(5);
    const char* names[] = {"C", "C", "O", "C", "N"};
    const int capacities[] = {3, 2, 1, 3, 1};
    const int hydrogens[] = {1, 2, 1, 1, 2};
    for (int i = 1; i <= 5; ++i) {
      atoms.names(KPOS, i) = names[i - 1];
      atoms.capacities(KPOS, i) = static_cast<uint8_t>(capacities[i - 1]);
      atoms.hydrogens(KPOS, i) = static_cast<uint8_t>(hydrogens[i - 1]);
    }
    structure.Init(5, 6);
    structure.AddBond(1, 2, 1);
    structure.AddBond(2, 3, 1);
    structure.AddBond(1, 4, 1);
  }

  std::vector<int> Env(const std::vector<int>& set, int first_listed, int max_sphere,
                       VEK_2D<int16_t>* pred = nullptr) {
    VEK_1D<int16_t> start;
    Fill(start, set);
    open = !open;  // must be set by the call, whatever it held
    AtomEnvironmentGen(start, first_listed, max_sphere, open, result, pred, visited, spheres, used, atoms, structure);
    return Values(result);
  }

  Z_BESCHR atoms;
  ACTUAL_FILL structure;
  VEK_1D<int16_t> result, used;
  VEK_2D<int16_t> spheres;
  BITVEK visited;
  bool open = false;
};

TEST_F(AtomEnvironmentGenTest, OneSphereGivesTheSetItsNeighboursAndItsHydrogens) {
  EXPECT_EQ(Env({2}, 0, 1), (std::vector<int>{2, 1, 3, -2, -2}));
  // Neighbours found in sphere i count for `open` only while i < maxSphere:
  // atom 1 could take a bond, but only the saturated start atom decides.
  EXPECT_FALSE(open);
  EXPECT_EQ(RowValues(spheres, 1), (std::vector<int>{2}));
  EXPECT_EQ(RowValues(spheres, 2), (std::vector<int>{1, 3}));
  EXPECT_EQ(Env({2}, 0, 2), (std::vector<int>{2, 1, 3, -2, -2, 4, -1, -3}));
  EXPECT_TRUE(open);
  EXPECT_EQ(Env({1}, 0, 1), (std::vector<int>{1, 2, 4, -1}));
  EXPECT_TRUE(open);  // the start atom itself is open
}

TEST_F(AtomEnvironmentGenTest, LaterSpheresAndPredecessors) {
  VEK_2D<int16_t> pred;
  EXPECT_EQ(Env({3}, 1, 3, &pred), (std::vector<int>{2, -3, 1, -2, -2, 4, -1}));
  EXPECT_TRUE(open);  // atom 1, reached in sphere 2 of 3
  EXPECT_EQ(RowValues(pred, 1), (std::vector<int>{2}));
  EXPECT_EQ(RowValues(pred, 2), (std::vector<int>{3, 1}));
  EXPECT_EQ(RowValues(pred, 3), (std::vector<int>{2}));
  EXPECT_EQ(RowValues(pred, 4), (std::vector<int>{1}));
  EXPECT_TRUE(RowValues(pred, 5).empty());

  EXPECT_EQ(Env({3}, 1, 2), (std::vector<int>{2, -3, 1, -2, -2}));
  EXPECT_FALSE(open);  // atom 1 stands in the last sphere
  EXPECT_EQ(Env({3}, 2, 3), (std::vector<int>{1, -2, -2, 4, -1}));
}

TEST_F(AtomEnvironmentGenTest, HydrogenEntries) {
  // Only hydrogens: the first sphere is empty, the result is the copied set.
  EXPECT_EQ(Env({-3}, 0, 4), (std::vector<int>{-3}));
  EXPECT_FALSE(open);
  EXPECT_EQ(Env({-3}, 1, 4), (std::vector<int>{}));
  // A hydrogen of an open atom makes the environment open only beyond sphere 1.
  Env({-4}, 0, 1);
  EXPECT_FALSE(open);
  Env({-4}, 0, 2);
  EXPECT_TRUE(open);
  // Named hydrogens are not listed again.
  EXPECT_EQ(Env({2, -2}, 0, 1), (std::vector<int>{2, -2, 1, 3, -2}));
  EXPECT_EQ(used(KPOS, 2), 1);
}

TEST_F(AtomEnvironmentGenTest, AtomWithoutBondsAndReuse) {
  EXPECT_EQ(Env({5}, 0, 3), (std::vector<int>{5, -5, -5}));
  EXPECT_TRUE(open);
  EXPECT_EQ(Env({3}, 1, 1), (std::vector<int>{2, -3}));
  EXPECT_FALSE(open);
  EXPECT_TRUE(RowValues(spheres, 3).empty());
}

TEST_F(AtomEnvironmentGenTest, AtomEnvironmentTakesTheMoleculeWhenGiven) {
  // The finished molecule 1-2-3 with 2 H on each end atom: no atom is open.
  MOLECULE mol;
  mol.ReAlloc(7, 4);
  const char* names[] = {"C", "O", "C"};
  const int hanz[] = {2, 0, 2};
  for (int i = 1; i <= 3; ++i) {
    mol.atom_names(KPOS, i) = names[i - 1];
    mol.hanz(KPOS, i) = static_cast<int8_t>(hanz[i - 1]);
    mol.nb.X2Used(KPOS, i) = 0;
  }
  VEK_2D<int16_t> mol_nb;
  mol_nb.REALLOC(KPOS, 3, 3);
  mol_nb.X1Used() = 3;
  const int rows[3][2] = {{2, 0}, {1, 3}, {2, 0}};
  const int lengths[] = {1, 2, 1};
  for (int i = 1; i <= 3; ++i) {
    mol_nb.X2Used(KPOS, i) = lengths[i - 1];
    for (int k = 1; k <= lengths[i - 1]; ++k) mol_nb(KPOS, i, k) = static_cast<int16_t>(rows[i - 1][k - 1]);
  }
  VEK_1D<int16_t> start;
  Fill(start, {2});
  open = true;
  AtomEnvironment(start, 0, 2, open, result, nullptr, visited, spheres, used, atoms, structure, &mol, &mol_nb);
  EXPECT_EQ(Values(result), (std::vector<int>{2, 1, 3, -1, -1, -3, -3}));
  EXPECT_FALSE(open);

  AtomEnvironment(start, 0, 2, open, result, nullptr, visited, spheres, used, atoms, structure, nullptr, nullptr);
  EXPECT_EQ(Values(result), (std::vector<int>{2, 1, 3, -2, -2, 4, -1, -3}));
  EXPECT_TRUE(open);
}

}  // namespace
