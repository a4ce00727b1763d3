/*
 * Runs AtomEnvironmentMol on small hand-built molecules and compares its ordered result, in which
 * n stands for heavy atom n and -n for a hydrogen on it. The fixture builds one five-atom molecule
 * and turns its bonds into two-sided neighbour lists, which the call needs beside the molecule
 * itself. Env then runs the call on the fixture's own containers, so a test can look into spheres
 * and hcount afterwards, or call twice to see whether old contents leak through.
 */
#include "kernel/molecule/atom_environment_mol.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph_fixtures.h"
#include "molecule_builder.h"

namespace {

using graph_test::FillVector;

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

// Symmetric lists from the molecule's once-stored bonds.
void SymmetricLists(const MOLECULE& mol, VEK_2D<int16_t>& nb) {
  graph_test::Rows rows(static_cast<size_t>(mol.HeavyAtoms()));
  for (int i = 1; i <= mol.HeavyAtoms(); ++i)
    for (int k = 1; k <= mol.nb.X2Used(KPOS, i); ++k) {
      const int j = mol.nb(KPOS, i, k);
      // Bond 2-4 puts 4 into row 2 and 2 into row 4. The push order becomes the neighbour order,
      // and the expected lists depend on it: atom 2 gets 1, 3, 4.
      rows[static_cast<size_t>(i - 1)].push_back(j);
      rows[static_cast<size_t>(j - 1)].push_back(i);
    }
  graph_test::FillLists(nb, rows);
}

class AtomEnvironmentMolTest : public ::testing::Test {
 protected:
  // 1 CH3 - 2 CH, 2 - 3 OH, 2 - 4 CH2 - 5 NH2
  void SetUp() override {
    molecule_test::Build(mol, "aminobutanol", {{"C", 3}, {"C", 1}, {"O", 1}, {"C", 2}, {"N", 2}},
                         {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {4, 5, 1}});
    SymmetricLists(mol, nb);
  }
  std::vector<int> Env(const std::vector<int>& start, int r, int maxd, VEK_2D<int16_t>* pred = nullptr) {
    VEK_1D<int16_t> set;
    FillVector(set, start);
    // Set to true before the call, so that the false expected below must come from the call.
    flag = true;
    AtomEnvironmentMol(set, r, maxd, flag, env, pred, visited, spheres, hcount, mol, nb);
    EXPECT_FALSE(flag);  // a finished molecule has no atom that can still take a bond
    return Values(env);
  }

  MOLECULE mol;
  VEK_2D<int16_t> nb, spheres;
  VEK_1D<int16_t> env, hcount;
  BITVEK visited;
  bool flag = true;
};

TEST_F(AtomEnvironmentMolTest, OneLevelListsTheNeighboursThenTheHydrogens) {
  EXPECT_EQ(Env({2}, 1, 1), (std::vector<int>{1, 3, 4, -2}));
  EXPECT_EQ(RowValues(spheres, 1), (std::vector<int>{2}));
  EXPECT_EQ(RowValues(spheres, 2), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(RowValues(spheres, 3).empty());
}

TEST_F(AtomEnvironmentMolTest, FromLevelZeroTheSetComesFirst) {
  // The set names atom 2 and its hydrogen: the hydrogen's atom also stands in
  // sphere 2 (unmarked), so level 2 looks at atom 2 once more.
  VEK_2D<int16_t> pred;
  // Level 1 adds 1, 3, 4 but no second -2, as that hydrogen is already in the set. Level 2 adds
  // the hydrogens of 1, 3 and 4 and atom 5; the hydrogens of 5 would need level 3.
  EXPECT_EQ(Env({2, -2}, 0, 2, &pred), (std::vector<int>{2, -2, 1, 3, 4, -1, -1, -1, -3, 5, -4, -4}));
  EXPECT_EQ(RowValues(spheres, 2), (std::vector<int>{2, 1, 3, 4}));
  EXPECT_EQ(RowValues(spheres, 3), (std::vector<int>{5}));
  // Atom 2 is looked at in both levels, so it is entered twice as predecessor of atom 1.
  EXPECT_EQ(RowValues(pred, 1), (std::vector<int>{2, 2}));
  EXPECT_EQ(RowValues(pred, 2), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(RowValues(pred, 4), (std::vector<int>{2, 2}));
  EXPECT_EQ(RowValues(pred, 5), (std::vector<int>{4}));
  EXPECT_EQ(hcount(KPOS, 2), 1);
}

TEST_F(AtomEnvironmentMolTest, LaterFirstLevelLeavesOutWhatTheFirstLevelsFind) {
  // Starting at level 2 drops atom 2 and the hydrogens of atom 1, which belong to level 1.
  EXPECT_EQ(Env({1}, 2, 2), (std::vector<int>{3, 4, -2}));
  EXPECT_EQ(Env({1}, 2, 5), (std::vector<int>{3, 4, -2, -3, 5, -4, -4, -5, -5}));
  EXPECT_EQ(Env({1}, 0, 0), (std::vector<int>{1}));  // no level expanded
}

TEST_F(AtomEnvironmentMolTest, OnlyHydrogensInTheSetStopAtOnce) {
  EXPECT_EQ(Env({-1, -1}, 0, 3), (std::vector<int>{-1, -1}));
  EXPECT_EQ(Env({-1, -1}, 1, 3), (std::vector<int>{}));
}

TEST_F(AtomEnvironmentMolTest, ReusedWorkContainersStartClean) {
  // Leaves a hydrogen count of 1 for atom 2 and filled sphere rows, which the next call must
  // clear.
  Env({2, -2}, 0, 4);
  EXPECT_EQ(Env({5}, 1, 1), (std::vector<int>{4, -5, -5}));
  EXPECT_EQ(RowValues(spheres, 2), (std::vector<int>{4}));
  EXPECT_EQ(hcount(KPOS, 2), 0);
}

TEST(AtomEnvironmentMolSmall, OneHeavyAtomWithItsHydrogensNamed) {
  // Methane: one heavy atom, the set names it and three of its hydrogens; the
  // work rows must hold them all.
  MOLECULE mol;
  molecule_test::Build(mol, "methane", {{"C", 4}}, {});
  VEK_2D<int16_t> nb, spheres;
  SymmetricLists(mol, nb);
  VEK_1D<int16_t> set, env, hcount;
  BITVEK visited;
  bool flag = true;
  FillVector(set, {1, -1, -1, -1});
  AtomEnvironmentMol(set, 0, 3, flag, env, nullptr, visited, spheres, hcount, mol, nb);
  EXPECT_EQ(Values(env), (std::vector<int>{1, -1, -1, -1}));
  // Each named hydrogen enters its atom here once more, so the row is longer than the number of
  // heavy atoms.
  EXPECT_EQ(RowValues(spheres, 2), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(flag);
}

}  // namespace
