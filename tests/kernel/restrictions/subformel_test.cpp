#include "kernel/restrictions/subformel.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/molecule/molecule_builder.h"
#include "support/structure_bed.h"

namespace {

using testing_support::StructureBed;

void Set(SUBFORMEL& f, const char* name, int hydrogens, int min, int max) {
  f.input.name_flag = true;
  f.input.namen.ReAlloc(KPOS, 2);
  f.input.namen.x1_used = 2;
  f.input.namen(KPOS, 1) = name;
  f.input.namen(KPOS, 2) = "H";
  f.input.na_anz.ReAlloc(KPOS, 2);
  f.input.na_anz.x1_used = 2;
  f.input.na_anz(KPOS, 1) = 1;
  f.input.na_anz(KPOS, 2) = static_cast<int16_t>(hydrogens);
  f.occ_min = min;
  f.occ_max = max;
  ASSERT_TRUE(f.TesteInput());
}

TEST(SubformelFormulaTest, HydrogensAndTheRuleForAForbiddenOccurrence) {
  StructureBed isobutane;  // three CH3 and one CH
  isobutane.Build("isobutane", {{"C", 3}, {"C", 1}, {"C", 3}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
  StructureBed cyclobutane;  // four CH2
  cyclobutane.Build("cyclobutane", {{"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}},
                    {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}});
  const auto verdict = [](StructureBed& bed, int hydrogens, int min, int max) {
    SUBFORMEL f;
    Set(f, "C", hydrogens, min, max);
    f.SetRefs(&bed.fill, nullptr, &bed.atoms);
    return f.TestFormula();
  };
  EXPECT_TRUE(verdict(isobutane, 3, 1, 5));
  EXPECT_FALSE(verdict(cyclobutane, 3, 1, 5));  // no carbon carries three hydrogens
  EXPECT_TRUE(verdict(cyclobutane, 3, 0, 5));   // nothing asked for
  // Asked for and forbidden at once: a single atom with exactly the
  // sub-formula's hydrogens rejects the formula, whatever its name.
  EXPECT_TRUE(verdict(isobutane, 2, 1, 0));
  EXPECT_FALSE(verdict(cyclobutane, 2, 1, 0));
}

TEST(SubformelCountTest, MethylWeightsAndPartialVerdicts) {
  StructureBed bed;
  bed.Build("propane", {{"C", 3}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}});
  SUBFORMEL two;
  Set(two, "C", 2, 0, 2);
  two.SetRefs(&bed.fill, nullptr, &bed.atoms);
  two.Init(3, false);
  bed.EnterAll();
  // CH2 alone picks its two hydrogens one way, each CH3 three ways: 7 > 2.
  EXPECT_FALSE(two.TestFinal(nullptr));
  SUBFORMEL methyls;
  Set(methyls, "C", 3, 2, 2);
  methyls.SetRefs(&bed.fill, nullptr, &bed.atoms);
  methyls.Init(3, false);
  EXPECT_TRUE(methyls.TestFinal(nullptr));
  EXPECT_EQ(methyls.Occurrences(2), 2);
  // Methyls are counted from the start: too few stays too few.
  SUBFORMEL three;
  Set(three, "C", 3, 3, 3);
  three.SetRefs(&bed.fill, nullptr, &bed.atoms);
  three.Init(3, false);
  EXPECT_FALSE(three.CountOccurrences(false));
  bed.EnterPrefix(0);
  EXPECT_FALSE(three.CountOccurrences(false));
  // Ethyls need a bond: too few passes while a partial branch can grow.
  SUBFORMEL ethyls;
  ethyls.input.name_flag = true;
  ethyls.input.namen.ReAlloc(KPOS, 2);
  ethyls.input.namen.x1_used = 2;
  ethyls.input.namen(KPOS, 1) = "C";
  ethyls.input.namen(KPOS, 2) = "H";
  ethyls.input.na_anz.ReAlloc(KPOS, 2);
  ethyls.input.na_anz.x1_used = 2;
  ethyls.input.na_anz(KPOS, 1) = 2;
  ethyls.input.na_anz(KPOS, 2) = 5;
  ethyls.occ_min = 3;
  ethyls.occ_max = 5;
  ASSERT_TRUE(ethyls.TesteInput());
  ethyls.SetRefs(&bed.fill, nullptr, &bed.atoms);
  ethyls.Init(3, false);
  EXPECT_TRUE(ethyls.CountOccurrences(false));
  bed.EnterAll();
  EXPECT_FALSE(ethyls.CountOccurrences(false));  // two ethyls, nothing open
  ethyls.occ_min = 2;
  EXPECT_TRUE(ethyls.TestFinal(nullptr));
}

TEST(SubformelPriorityTest, WeightLadder) {
  StructureBed bed;
  bed.Build("propane", {{"C", 3}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}});
  SUBFORMEL f;
  Set(f, "C", 3, 3, 5);
  f.SetRefs(&bed.fill, nullptr, &bed.atoms);
  f.Init(3, false);
  // Nothing counted yet: three missing, weight 800, tripled.
  EXPECT_EQ(f.Priority(), 2400);
  EXPECT_EQ(f.PreferredAtom(), 1);
  EXPECT_EQ(f.ChooseAtom(), 1);
  EXPECT_EQ(f.chosenWeight, 1800);
}

}  // namespace
