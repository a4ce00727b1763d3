#include "kernel/access/mol_access_gen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/access/access_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using access_test::PartialAtom;

class MolAccessGenTest : public testing_support::TempDirTest {
 protected:
  // Propene under construction: C1=C2 placed, C2-C3 not yet; C3 carries a
  // charge and a radical flag that only the descriptions know of.
  void SetUp() override {
    TempDirTest::SetUp();
    access_test::BuildPartial(atoms, fill,
                              {{"C", 2, 2}, {"C", 3, 1}, {"C", 1, 3, -1, true}},
                              {{1, 2, 2}});
  }
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
};

TEST_F(MolAccessGenTest, AnswersFromDescriptionsAndPartialStructure) {
  MOL_ACCESS_GEN acc;
  acc.AttachGenerator(&fill, nullptr, &atoms);
  EXPECT_EQ(acc.MolDim(KPOS), 3);
  EXPECT_EQ(acc.AtomName(KPOS, 3), "C");
  EXPECT_EQ(acc.HANZ(KPOS, 3), 3);
  EXPECT_EQ(acc.VALENZ(KPOS, 2), 3);  // what atom 2 must reach
  EXPECT_EQ(acc.ZSUMS(KPOS, 2), 2);   // what it has reached
  EXPECT_EQ(acc.ZSUMS(KPOS, 3), 0);
  EXPECT_EQ(acc.LADUNG(KPOS, 3), -1);
  EXPECT_TRUE(acc.RADIKAL(KPOS, 3));
  EXPECT_FALSE(acc.RADIKAL(KPOS, 1));
  EXPECT_EQ(&acc.NB(KPOS), &fill.Neighbours());
  EXPECT_EQ(&acc.ADJ(KPOS), &fill.multiplicity);
  EXPECT_EQ(acc.ADJ(KPOS)(KPOS, 2, 1), 2);

  // Over the descriptions "A" fits without further tests; charge and radical
  // are always compared.
  ATOMTYP t;
  t.name = "A";
  t.valence = 1;
  EXPECT_TRUE(acc.AtomtypesKomp(KPOS, 1, t));
  t.name = "C";
  t.valence = 4;
  t.charge = -1;
  t.radical = 1;
  EXPECT_TRUE(acc.AtomtypesKomp(KPOS, 3, t));
  t.radical = 0;
  EXPECT_FALSE(acc.AtomtypesKomp(KPOS, 3, t));
  ATOMTYP_H th;
  th.name = "C";
  th.valence = 4;
  th.h_count = 1;
  EXPECT_TRUE(acc.AtomtypesKomp(KPOS, 2, th));
  th.h_count = 2;
  EXPECT_FALSE(acc.AtomtypesKomp(KPOS, 2, th));
}

// With the descriptions but no partial structure, the bond queries come from
// the attached molecule: its tables, and its valences as bond-order sums.
TEST_F(MolAccessGenTest, BondQueriesFallBackToTheMolecule) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"C", 3}, {"O", 1}}, {{1, 2, 1}});
  m.valenz(KPOS, 1) = 3;  // a valence its bonds do not add up to
  MOL_ACCESS_GEN acc;
  acc.Init(&m);
  acc.descr = &atoms;
  EXPECT_EQ(acc.MolDim(KPOS), 3);      // from the descriptions
  EXPECT_EQ(acc.HANZ(KPOS, 1), 2);     // from the descriptions
  EXPECT_EQ(&acc.NB(KPOS), &acc.sym_nb);
  EXPECT_EQ(acc.ZSUMS(KPOS, 1), 3);    // the molecule's valenz ...
  EXPECT_EQ(acc.zsums(KPOS, 1), 1);    // ... not the sum of its bonds
  acc.descr = nullptr;
  EXPECT_EQ(acc.MolDim(KPOS), 2);
  EXPECT_EQ(acc.AtomName(KPOS, 2), "O");
}

TEST_F(MolAccessGenTest, ChargeOfTheDescriptionsIgnoresAnyFlag) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"C", 3}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}});
  m.charges(KPOS, 3) = -1;  // present, but the record carries no charges
  MOL_ACCESS_GEN acc;
  acc.Init(&m);
  EXPECT_EQ(acc.LADUNG(KPOS, 3), 0);
  EXPECT_FALSE(acc.RADIKAL(KPOS, 3));
  acc.descr = &atoms;
  EXPECT_EQ(acc.LADUNG(KPOS, 3), -1);
  EXPECT_TRUE(acc.RADIKAL(KPOS, 3));
}

// The two kinds of source exclude each other.
TEST_F(MolAccessGenTest, AttachingOneSourceDropsTheOther) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"N", 3}}, {});
  MOL_ACCESS_GEN acc;
  acc.Init(&m);
  acc.AttachGenerator(&fill, nullptr, &atoms);
  EXPECT_EQ(acc.mol, nullptr);
  EXPECT_EQ(acc.MolDim(KPOS), 3);
  acc.Init(&m);
  EXPECT_EQ(acc.fill, nullptr);
  EXPECT_EQ(acc.descr, nullptr);
  EXPECT_EQ(acc.formula, nullptr);
  EXPECT_EQ(acc.MolDim(KPOS), 1);
  EXPECT_EQ(acc.AtomName(KPOS, 1), "N");
}

struct FatalCase {
  const char* text;
  std::function<void(MOL_ACCESS_GEN&)> call;
};

TEST_F(MolAccessGenTest, EveryQueryWithNothingToReadStopsAtTheCaller) {
  ATOMTYP t;
  ATOMTYP_H th;
  const std::vector<FatalCase> cases = {
      {"Fehler bei MOL_ACCESS_GEN::MolDim() !\n", [](MOL_ACCESS_GEN& a) { a.MolDim("g.cpp", 9); }},
      {"Fehler bei MOL_ACCESS_GEN::AtomName() !\n", [](MOL_ACCESS_GEN& a) { a.AtomName("g.cpp", 9, 1); }},
      {"Fehler bei MOL_ACCESS_GEN::AtomtypesKomp() !\n", [&](MOL_ACCESS_GEN& a) { a.AtomtypesKomp("g.cpp", 9, 1, th); }},
      {"Fehler bei MOL_ACCESS_GEN::AtomtypesKomp() !\n", [&](MOL_ACCESS_GEN& a) { a.AtomtypesKomp("g.cpp", 9, 1, t); }},
      {"Fehler bei MOL_ACCESS_GEN::HANZ() !\n", [](MOL_ACCESS_GEN& a) { a.HANZ("g.cpp", 9, 1); }},
      {"Fehler bei MOL_ACCESS_GEN::VALENZ() !\n", [](MOL_ACCESS_GEN& a) { a.VALENZ("g.cpp", 9, 1); }},
      {"Fehler bei MOL_ACCESS_GEN::LADUNG() !\n", [](MOL_ACCESS_GEN& a) { a.LADUNG("g.cpp", 9, 1); }},
      {"Fehler bei MOL_ACCESS_GEN::RADIKAL()\t!\n", [](MOL_ACCESS_GEN& a) { a.RADIKAL("g.cpp", 9, 1); }},
      {"Fehler bei MOL_ACCESS_GEN::NB() !\n", [](MOL_ACCESS_GEN& a) { a.NB("g.cpp", 9); }},
      {"Fehler bei MOL_ACCESS_GEN::ADJ() !\n", [](MOL_ACCESS_GEN& a) { a.ADJ("g.cpp", 9); }},
      {"Fehler bei MOL_ACCESS_GEN::ZSUMS() !\n", [](MOL_ACCESS_GEN& a) { a.ZSUMS("g.cpp", 9, 1); }},
  };
  for (const FatalCase& c : cases) {
    std::remove("karven.err");
    MOL_ACCESS_GEN acc;
    EXPECT_EXIT(c.call(acc), ::testing::ExitedWithCode(2), "") << c.text;
    EXPECT_EQ(ErrFile(), std::string(c.text) + "FILE = g.cpp, LINE = 9\n");
  }
  // Descriptions alone: the bond queries still have nothing to read.
  std::remove("karven.err");
  MOL_ACCESS_GEN acc;
  acc.descr = &atoms;
  EXPECT_EXIT(acc.NB("g.cpp", 12), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "Fehler bei MOL_ACCESS_GEN::NB() !\nFILE = g.cpp, LINE = 12\n");
}

}  // namespace
