/*
 * Checks how a MOL_ACCESS_MOL turns an attached molecule into lookup tables and answers questions
 * about its atoms. Each test builds a MOLECULE, hands its address to Init, and then compares
 * neighbour rows, the bond order matrix, bond sums and atom properties with values worked out by
 * hand. Atom numbers start at 1, and KPOS fills the file and line arguments that a failing query
 * reports. The later tests cover the stops: a query with no molecule attached, or with an atom
 * number out of range, ends the process with code 2 and leaves its message in the error file.
 */
#include "kernel/access/mol_access_mol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/molecule/molecule_builder.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;

// Copies only the used part of row r, so an atom without neighbours gives an empty vector.
// Widening to int lets the tests compare against plain vector literals.
std::vector<int> Row(VEK_2D<int16_t>& t, int r) {
  std::vector<int> out;
  for (int k = 1; k <= t.X2Used(KPOS, r); ++k) out.push_back(t(KPOS, r, k));
  return out;
}

class MolAccessMolTest : public testing_support::TempDirTest {};

// Bonds are given in an order that puts a higher neighbour before a lower one
// in the molecule's own rows: the symmetric lists must list every bond twice,
// the lower neighbours first (ascending), then the molecule's row order.
TEST_F(MolAccessMolTest, InitBuildsSymmetricTablesFromBondsStoredOnce) {
  MOLECULE m;
  // Atoms are element and hydrogen count, bonds are two atoms and an order. Atom 2 shows both
  // ordering rules: its lower neighbour 1 comes first, then 4 and 3 as its own bonds were given.
  molecule_test::Build(m, "t", {{"C", 3}, {"C", 1}, {"O", 0}, {"N", 1}},
                       {{1, 4, 1}, {1, 2, 1}, {2, 4, 1}, {2, 3, 2}, {3, 4, 1}});
  MOL_ACCESS_MOL acc;
  acc.Init(&m);
  ASSERT_EQ(acc.MolDim(KPOS), 4);
  VEK_2D<int16_t>& nb = acc.NB(KPOS);
  EXPECT_EQ(Row(nb, 1), (std::vector<int>{4, 2}));
  EXPECT_EQ(Row(nb, 2), (std::vector<int>{1, 4, 3}));
  EXPECT_EQ(Row(nb, 3), (std::vector<int>{2, 4}));
  EXPECT_EQ(Row(nb, 4), (std::vector<int>{1, 2, 3}));
  VEK_2D<uint8_t>& adj = acc.ADJ(KPOS);
  EXPECT_EQ(adj(KPOS, 2, 3), 2);
  EXPECT_EQ(adj(KPOS, 3, 2), 2);
  EXPECT_EQ(adj(KPOS, 1, 3), 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(adj(KPOS, i, i), 0);
  // Index 0 is padding for the 1-based atoms. Atom 2 has orders 1 + 1 + 2 = 4; hydrogens do not
  // count, as atom 1 has three of them and still sums to 2.
  const int expected_sums[] = {0, 2, 4, 3, 3};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(acc.ZSUMS(KPOS, i), expected_sums[i]) << i;
    EXPECT_EQ(acc.VALENZ(KPOS, i), expected_sums[i]) << i;
  }
  EXPECT_EQ(acc.HANZ(KPOS, 1), 3);
  EXPECT_EQ(acc.AtomName(KPOS, 3), "O");
}

TEST_F(MolAccessMolTest, SingleAtomGivesEmptyRowAndZeroMatrix) {
  MOLECULE m;
  molecule_test::Build(m, "methane", {{"C", 4}}, {});
  MOL_ACCESS_MOL acc;
  acc.Init(&m);
  EXPECT_EQ(acc.MolDim(KPOS), 1);
  EXPECT_EQ(acc.NB(KPOS).X2Used(KPOS, 1), 0);
  // The matrix row spans all atoms, bonded or not, so its length is 1 where the neighbour row has
  // length 0.
  EXPECT_EQ(acc.ADJ(KPOS).X2Used(KPOS, 1), 1);
  EXPECT_EQ(acc.ADJ(KPOS)(KPOS, 1, 1), 0);
  EXPECT_EQ(acc.ZSUMS(KPOS, 1), 0);
}

// Attaching a smaller molecule after a larger one must leave no stale bonds.
TEST_F(MolAccessMolTest, ReattachingASmallerMoleculeRebuildsEveryTable) {
  MOLECULE big, small;
  // Bonds 1-2 and 2-3 exist here but not in the smaller molecule, so an entry left from the first
  // Init would show up in the checks on those pairs.
  molecule_test::Build(big, "b", {{"C"}, {"C"}, {"C"}, {"C"}}, {{1, 2, 3}, {2, 3, 1}, {3, 4, 2}, {1, 4, 1}});
  molecule_test::Build(small, "s", {{"C"}, {"C"}, {"C"}}, {{1, 3, 1}});
  MOL_ACCESS_MOL acc;
  acc.Init(&big);
  acc.Init(&small);
  EXPECT_EQ(acc.MolDim(KPOS), 3);
  EXPECT_EQ(Row(acc.NB(KPOS), 1), (std::vector<int>{3}));
  EXPECT_EQ(Row(acc.NB(KPOS), 2), (std::vector<int>{}));
  EXPECT_EQ(acc.ADJ(KPOS)(KPOS, 1, 2), 0);
  EXPECT_EQ(acc.ADJ(KPOS)(KPOS, 2, 3), 0);
  EXPECT_EQ(acc.ZSUMS(KPOS, 2), 0);
  EXPECT_EQ(acc.ZSUMS(KPOS, 3), 1);
}

TEST_F(MolAccessMolTest, ChargeAndRadicalOnlyWhereTheRecordCarriesThem) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"N", 0, 1, true}, {"C", 3}}, {{1, 2, 1}});
  MOL_ACCESS_MOL acc;
  acc.Init(&m);
  EXPECT_EQ(acc.LADUNG(KPOS, 1), 1);
  EXPECT_TRUE(acc.RADIKAL(KPOS, 1));
  // The flags change after Init and the answers follow without a new one, so these queries read
  // the attached molecule at call time. It must therefore outlive its use through acc.
  m.with_charges = false;
  m.with_radicals = false;
  EXPECT_EQ(acc.LADUNG(KPOS, 1), 0);
  EXPECT_FALSE(acc.RADIKAL(KPOS, 1));
}

TEST_F(MolAccessMolTest, AtomTypeWithHydrogenCountMustMatchTheHydrogens) {
  MOLECULE m;
  molecule_test::Build(m, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  MOL_ACCESS_MOL acc;
  acc.Init(&m);
  ATOMTYP_H t;
  t.name = "C";
  t.valence = 4;
  t.h_count = 2;
  EXPECT_TRUE(acc.AtomtypesKomp(KPOS, 2, t));
  EXPECT_FALSE(acc.AtomtypesKomp(KPOS, 1, t));  // three hydrogens
  // The cast picks the overload that ignores the hydrogen count, so atom 1 now fits: one bond plus
  // three hydrogens make the valence of 4.
  EXPECT_TRUE(acc.AtomtypesKomp(KPOS, 1, static_cast<const ATOMTYP&>(t)));
  // The name "A" is accepted for the oxygen, whose one bond and one hydrogen give valence 2.
  t.name = "A";
  t.valence = 2;
  t.h_count = 1;
  EXPECT_TRUE(acc.AtomtypesKomp(KPOS, 3, t));
}

TEST_F(MolAccessMolTest, InitWithNullKeepsTablesButDetaches) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"C"}, {"C"}}, {{1, 2, 2}});
  MOL_ACCESS_MOL acc;
  acc.Init(&m);
  acc.Init(nullptr);
  // Reads the members directly, because the accessor functions stop once no molecule is attached.
  EXPECT_EQ(acc.sym_nb.X2Used(KPOS, 1), 1);
  EXPECT_EQ(acc.adj(KPOS, 1, 2), 2);
  // EXPECT_EXIT runs the call in a child process, so the test goes on afterwards and can read the
  // error file the child wrote.
  EXPECT_EXIT(acc.NB("caller.cpp", 41), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "Fehler bei\tMOL_ACCESS_MOL::NB() !\nFILE = caller.cpp, LINE = 41\n");
}

struct MolFatalCase {
  const char* text;
  std::function<void(MOL_ACCESS_MOL&)> call;
};

TEST_F(MolAccessMolTest, EveryQueryWithoutMoleculeStopsAtTheCaller) {
  // Left at their defaults: they only select the AtomtypesKomp overload, and both overloads report
  // the same text.
  ATOMTYP t;
  ATOMTYP_H th;
  const std::vector<MolFatalCase> cases = {
      {"Fehler bei\tMOL_ACCESS_MOL::MolDim(XX) !\n", [](MOL_ACCESS_MOL& a) { a.MolDim("c.cpp", 7); }},
      {"Fehler bei\tMOL_ACCESS_MOL::AtomName() !\n", [](MOL_ACCESS_MOL& a) { a.AtomName("c.cpp", 7, 1); }},
      {"Fehler bei\tMOL_ACCESS_MOL::AtomtypesKomp()\t!\n", [&](MOL_ACCESS_MOL& a) { a.AtomtypesKomp("c.cpp", 7, 1, th); }},
      {"Fehler bei\tMOL_ACCESS_MOL::AtomtypesKomp()\t!\n", [&](MOL_ACCESS_MOL& a) { a.AtomtypesKomp("c.cpp", 7, 1, t); }},
      {"Fehler bei\tMOL_ACCESS_MOL::HANZ() !\n", [](MOL_ACCESS_MOL& a) { a.HANZ("c.cpp", 7, 1); }},
      {"Fehler bei\tMOL_ACCESS_MOL::VALENZ() !\n", [](MOL_ACCESS_MOL& a) { a.VALENZ("c.cpp", 7, 1); }},
      {"Fehler bei\tMOL_ACCESS_MOL::LADUNG() !\n", [](MOL_ACCESS_MOL& a) { a.LADUNG("c.cpp", 7, 1); }},
      {"Fehler bei\tMOL_ACCESS_MOL::RADIKAL() !\n", [](MOL_ACCESS_MOL& a) { a.RADIKAL("c.cpp", 7, 1); }},
      {"Fehler bei\tMOL_ACCESS_MOL::NB() !\n", [](MOL_ACCESS_MOL& a) { a.NB("c.cpp", 7); }},
      {"Fehler bei\tMOL_ACCESS_MOL::ADJ() !\n", [](MOL_ACCESS_MOL& a) { a.ADJ("c.cpp", 7); }},
      {"Fehler bei\tMOL_ACCESS_MOL::ZSUMS()\t!\n", [](MOL_ACCESS_MOL& a) { a.ZSUMS("c.cpp", 7, 1); }},
  };
  for (const MolFatalCase& c : cases) {
    // Removing the file first ensures that the text compared below comes from this case and not
    // from the one before.
    std::remove("karven.err");
    MOL_ACCESS_MOL acc;
    EXPECT_EXIT(c.call(acc), ::testing::ExitedWithCode(2), "") << c.text;
    EXPECT_EQ(ErrFile(), std::string(c.text) + "FILE = c.cpp, LINE = 7\n");
  }
}

TEST_F(MolAccessMolTest, AtomOutsideTheMoleculeIsAContainerStop) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"C"}, {"C"}}, {{1, 2, 1}});
  MOL_ACCESS_MOL acc;
  acc.Init(&m);
  EXPECT_EXIT(acc.HANZ("c.cpp", 7, 3), ::testing::ExitedWithCode(2), "");
  // With a molecule attached, the stop for atom 3 of 2 comes from the vector's own index check.
  // Finding the text at position 0 is a prefix test, which leaves the rest of the message open.
  EXPECT_EQ(ErrFile().rfind("Fehler bei VEK_1D-Zugriff mit x1_dim=", 0), 0u) << ErrFile();
}

}  // namespace
