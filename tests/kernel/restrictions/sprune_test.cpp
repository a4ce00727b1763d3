#include "kernel/restrictions/sprune.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/input/default_record.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/symmetry/can_num.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::StructureBed;

void AddName(SPRUNE& s, const char* name, int min, int max) {
  const int i = s.sprune_names.x1_used + 1;
  s.sprune_names.ReAlloc(KPOS, i);
  s.sprune_names.x1_used = i;
  s.sprune_names(KPOS, i) = name;
  for (VEK_1D<int16_t>* v : {&s.sprune_names_bahn_min, &s.sprune_names_bahn_max, &s.sprune_names_test_abst}) {
    v->ReAlloc(KPOS, i);
    v->x1_used = i;
  }
  s.sprune_names_bahn_min(KPOS, i) = static_cast<int16_t>(min);
  s.sprune_names_bahn_max(KPOS, i) = static_cast<int16_t>(max);
  s.sprune_names_test_abst(KPOS, i) = 1;
}

void AddType(SPRUNE& s, const char* name, int valence, int min, int max) {
  const int i = s.sprune_types.x1_used + 1;
  s.sprune_types.ReAlloc(KPOS, i);
  s.sprune_types.x1_used = i;
  ATOMTYP t;
  t.name = name;
  t.valence = static_cast<int8_t>(valence);
  s.sprune_types(KPOS, i) = t;
  for (VEK_1D<int16_t>* v : {&s.sprune_types_bahn_min, &s.sprune_types_bahn_max, &s.sprune_types_test_abst}) {
    v->ReAlloc(KPOS, i);
    v->x1_used = i;
  }
  s.sprune_types_bahn_min(KPOS, i) = static_cast<int16_t>(min);
  s.sprune_types_bahn_max(KPOS, i) = static_cast<int16_t>(max);
  s.sprune_types_test_abst(KPOS, i) = 1;
}

class SpruneInputTest : public testing_support::TempDirTest {
 protected:
  std::string Check(const std::string& formula, SPRUNE& s) {
    INPUTFILE40 record;
    std::string error;
    EXPECT_TRUE(DefaultRecord(formula, record, error)) << error;
    TransferFormula(record, brutto);
    s.SetRefs(nullptr, &brutto, nullptr);
    return testing_support::WarningsOf([&] { result = s.TesteInput(); });
  }
  BRUTTO_WEICH brutto;
  bool result = false;
};

TEST_F(SpruneInputTest, MessagesOfEachCheck) {
  {
    SPRUNE s;
    AddName(s, "C", 2, 4);
    AddType(s, "O", 2, 1, 1);
    EXPECT_EQ(Check("C6H12O", s), "");
    EXPECT_TRUE(result);
  }
  {
    SPRUNE s;
    AddName(s, "C", 7, 9);
    EXPECT_EQ(Check("C6H12O", s), "There can not be more carbon-signals\tthan carbon atoms !\n");
    EXPECT_FALSE(result);
  }
  {
    SPRUNE s;
    AddName(s, "N", 0, 1);  // the same text for every name
    EXPECT_EQ(Check("C6H12O", s), "There can not be more carbon-signals\tthan carbon atoms !\n");
  }
  {
    SPRUNE s;
    AddName(s, "C", 1, 3);
    AddName(s, "O", 1, 1);
    AddName(s, "C", 1, 2);
    EXPECT_EQ(Check("C6H12O", s), "SPRUNE::TesteInput(): Atomname C kommt doppelt vor !\n");
    EXPECT_FALSE(result);
  }
  {
    SPRUNE s;
    AddType(s, "C", 4, 1, 3);
    AddType(s, "O", 3, 1, 1);  // oxygen of valence 3 is no type of the formula
    EXPECT_EQ(Check("C6H12O", s),
              "SPRUNE::TesteInput(): der 2-te Atomtyp kann nicht in der notwendigen Haeufigkeit vorkommen !\n");
  }
  {
    SPRUNE s;
    AddType(s, "C", 4, 1, 3);
    AddType(s, "O", 2, 1, 1);
    AddType(s, "C", 4, 2, 2);
    EXPECT_EQ(Check("C6H12O", s), "SPRUNE::TesteInput(): der 1-te Atomtyp kommt doppelt vor !\n");
  }
}

// Pentane-like bed: five carbons with 3, 2, 2, 2, 3 hydrogens (n-pentane).
void Pentane(StructureBed& bed) {
  bed.Build("pentane", {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
}

TEST(SpruneFormulaTest, DistinctHydrogenCountsBoundTheSignals) {
  StructureBed bed;
  // 0, 1, 1, 2 and 3 hydrogens: at least four orbits.
  bed.Build("five", {{"C", 0}, {"C", 1}, {"C", 1}, {"C", 2}, {"C", 3}}, {});
  for (const int max : {3, 4}) {
    SPRUNE s;
    AddName(s, "C", 1, max);
    s.SetRefs(&bed.fill, nullptr, &bed.atoms);
    EXPECT_EQ(s.TestFormula(), max == 4) << max;
  }
  // Atoms of an entry absent from the formula pass; too few for the minimum fail.
  SPRUNE absent;
  AddName(absent, "N", 3, 3);
  absent.SetRefs(&bed.fill, nullptr, &bed.atoms);
  EXPECT_TRUE(absent.TestFormula());
  SPRUNE few;
  AddName(few, "C", 6, 8);
  few.SetRefs(&bed.fill, nullptr, &bed.atoms);
  EXPECT_FALSE(few.TestFormula());
}

TEST(SpruneFinalTest, OrbitsAndGroupOrderOfPentane) {
  StructureBed bed;
  Pentane(bed);
  bed.EnterAll();
  CAN_NUM can;
  can.RunDefault(&bed.mol, true);
  LABRA_TG& group = can.GetAUT();
  const auto verdict = [&](int min, int max, int autMin, int autMax) {
    SPRUNE s;
    AddName(s, "C", min, max);
    if (autMin > 0) {
      s.aut_order_on = true;
      s.aut_order_min = autMin;
      s.aut_order_max = autMax;
    }
    s.SetRefs(&bed.fill, nullptr, &bed.atoms);
    s.Init(5, false);
    return s.TestFinal(&group);
  };
  EXPECT_TRUE(verdict(3, 3, 0, 0));  // CH3, CH2, the middle CH2
  EXPECT_FALSE(verdict(0, 2, 0, 0));
  EXPECT_FALSE(verdict(4, 5, 0, 0));
  EXPECT_TRUE(verdict(1, 5, 1, 2));  // the group has order 2
  EXPECT_FALSE(verdict(1, 5, 3, 10));
  // An entry without atoms counts no orbit.
  SPRUNE none;
  AddName(none, "O", 1, 1);
  none.SetRefs(&bed.fill, nullptr, &bed.atoms);
  none.Init(5, false);
  EXPECT_FALSE(none.TestFinal(&group));
}

TEST(SpruneIntervalTest, SmallStructuresNeverEstimate) {
  StructureBed bed;
  Pentane(bed);
  SPRUNE s;
  AddName(s, "C", 1, 1);
  s.SetRefs(&bed.fill, nullptr, &bed.atoms);
  s.Init(5, false);
  for (int k = 0; k <= 4; ++k) {
    bed.EnterPrefix(k);
    EXPECT_FALSE(s.PartialDue());
    EXPECT_TRUE(s.TestPartial(1, 2, 1));
  }
  EXPECT_EQ(s.EntryInterval(1, 1), 1000);
}

TEST(SpruneEstimateTest, FourSaturatedAtomsThatCannotBeEquivalentNeedFourGroups) {
  // Ten carbons: a chain 1-2-3-4 whose inner atoms differ, every atom of the
  // chain saturated, so that no two of them may become equivalent.
  StructureBed bed;
  bed.Build("chain", {{"C", 3}, {"C", 2}, {"C", 1}, {"C", 0}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}},
            {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 1}, {4, 6, 1}, {4, 7, 1}, {4, 8, 1}});
  bed.EnterAll();
  SPRUNE s;
  AddType(s, "C", 4, 0, 3);
  s.SetRefs(&bed.fill, nullptr, &bed.atoms);
  s.Init(10, false);
  // Atoms 1..4 carry 3, 2, 1 and 0 hydrogens: pairwise never equivalent.
  for (int x = 1; x <= 4; ++x)
    for (int y = x + 1; y <= 4; ++y) EXPECT_FALSE(s.MayMap(x, y)) << x << " " << y;
  // Two saturated methyls on the same atom may be equivalent.
  EXPECT_TRUE(s.MayMap(6, 7));
  EXPECT_FALSE(s.CoverFeasible(2, 1));  // ten atoms, at least four groups
}

}  // namespace

namespace {

TEST(SpruneEstimateTest, QuickPassTrustsAnEntryOfAllAtomsWithFewerThanTwoPerOrbit) {
  // The chain of the test above needs seven groups; with a maximum of 6 the
  // integer quotients 10 / 6 = 1 and 10 / 10 = 1 accept without a search.
  StructureBed bed;
  bed.Build("chain", {{"C", 3}, {"C", 2}, {"C", 1}, {"C", 0}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}},
            {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 1}, {4, 6, 1}, {4, 7, 1}, {4, 8, 1}});
  bed.EnterAll();
  for (const int max : {6, 5}) {
    SPRUNE s;
    AddType(s, "C", 4, 0, max);
    s.SetRefs(&bed.fill, nullptr, &bed.atoms);
    s.Init(10, false);
    // 10 / 5 = 2 is no longer below 1.3: the search runs and finds no cover.
    EXPECT_EQ(s.CoverFeasible(2, 1), max == 6) << max;
  }
}

}  // namespace
