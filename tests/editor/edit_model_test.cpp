/*
 * Exercises EditModel, the editor's table of atoms, bonds and atom types, without a window. The
 * fixture hands the model a message recorder, so a refusal is seen both as a false return and as a
 * recorded text or beep. Atoms are addressed by index in the order they were added, and a deletion
 * moves later atoms down. The tests go from adding, bonding and deleting through hit-testing and
 * scaling to atom types, and end with CheckComplete, which judges a molecule and can fill its open
 * valences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/edit_model.h"
#include "editor/message_texts.h"
#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"

namespace {

using Entry = RecordingUserMessages::Entry;

// The recorder is declared before the model because the model takes its address on construction;
// members are built in declaration order and destroyed in reverse.
struct EditModelTest : testing::Test {
  RecordingUserMessages messages;
  EditModel model{&messages};

  // Adds an atom and returns its index, which is the last one since new atoms go to the end. The
  // type it selects stays current afterwards. EXPECT is used because gtest's ASSERT macros need a
  // function returning void.
  int Add(const char* type, float x, float y, int valence = 4) {
    EXPECT_TRUE(model.SelectAtomType(type, valence));
    EXPECT_TRUE(model.AddAtom(x, y));
    return model.AtomCount() - 1;
  }
  std::vector<std::string> Messages() const { return testing_support::MessageTexts(messages); }
  int Beeps() const {
    int n = 0;
    // The comparison counts as 0 or 1, so texts in the same list add nothing.
    for (const Entry& e : messages.entries) n += e.kind == Entry::kBeep;
    return n;
  }
};

TEST_F(EditModelTest, TheHundredAndTwentyFirstAtomIsRefusedWithTheLimitMessage) {
  // No type is selected first, so the loop relies on a fresh model having a usable current type.
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(model.AddAtom(static_cast<float>(i * 10), 0)) << i;
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_FALSE(model.AddAtom(0, 500));
  EXPECT_EQ(model.AtomCount(), 120);
  EXPECT_EQ(Messages(), std::vector<std::string>{"A single molecule can only consist\nof 120 atoms."});
}

TEST_F(EditModelTest, BondOrderReachesTheValenceAndTheNextRaiseBeeps) {
  const int a = Add("C", 0, 0), b = Add("C", 1000, 0);
  int order = 0;
  while (model.SetBondChecked(a, b, order + 1)) ++order;
  // Orders 1 to 4 are accepted and 5 exceeds the carbon's valence of 4, so the loop ends with
  // order at 4 and one beep. The refused call leaves the bond at 4.
  EXPECT_EQ(order, 4);
  EXPECT_EQ(model.Bond(b, a), 4);
  EXPECT_EQ(Beeps(), 1);
  // A third atom on one carbon leaves room for a triple bond only.
  ASSERT_TRUE(model.SetBondChecked(a, b, 1));
  const int c = Add("C", 0, 1000);
  // Setting a bond replaces its order instead of adding to it: a-b went from 4 back to 1, so atom
  // a now has 1 + 1 of its 4 valences in use. Orders 2 and 3 still fit; 4 would make 5 and gives
  // the second beep.
  ASSERT_TRUE(model.SetBondChecked(a, c, 1));
  order = 1;
  while (model.SetBondChecked(a, b, order + 1)) ++order;
  EXPECT_EQ(order, 3);
  EXPECT_EQ(model.Bond(a, b), 3);
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(model.BondSum(a), 4);
}

TEST_F(EditModelTest, DeletingACarbonTakesItsHydrogensAndFreeValencesWhereverTheyAre) {
  // H(0) C(1) O(2) FV(3) C(4) H(5) H(6) H(7): hydrogens and a free valence of carbon 1 before and after it,
  // the hydrogen 6 on the other carbon, and a hydrogen double-bonded to carbon 1, which is not taken along.
  const int h0 = Add("H", 0, 0, 1);
  const int c1 = Add("C", 500, 0);
  const int o2 = Add("O", 1000, 0, 2);
  const int fv3 = Add("FV", 500, 500, 1);
  const int c4 = Add("C", 1500, 0);
  const int h5 = Add("H", 500, -500, 1);
  const int h6 = Add("H", 1500, 500, 1);
  const int h7 = Add("H", 0, 500, 1);
  // SetBond does no valence check, unlike SetBondChecked. Carbon 1 ends up with 2 + 1 + 1 + 1 + 1
  // = 6, which the checked call would refuse.
  model.SetBond(c1, h7, 2);
  model.SetBond(c1, h0, 1);
  model.SetBond(c1, fv3, 1);
  model.SetBond(c1, h5, 1);
  model.SetBond(c1, o2, 1);
  model.SetBond(o2, c4, 2);
  model.SetBond(c4, h6, 1);
  model.DeleteAtom(c1);
  // Atoms 0, 1, 3 and 5 go, so old 2, 4, 6 and 7 become 0, 1, 2 and 3 in unchanged order. Index 3
  // is the double-bonded hydrogen, left without any bond.
  ASSERT_EQ(model.AtomCount(), 4);
  EXPECT_EQ(model.BondSum(3), 0);
  EXPECT_EQ(model.AtomPosition(3), (ModelPoint{0, 500}));
  EXPECT_STREQ(model.AtomName(0), "O");
  EXPECT_STREQ(model.AtomName(1), "C");
  EXPECT_STREQ(model.AtomName(2), "H");
  EXPECT_EQ(model.AtomPosition(0), (ModelPoint{1000, 0}));
  EXPECT_EQ(model.AtomPosition(2), (ModelPoint{1500, 500}));
  EXPECT_EQ(model.Bond(0, 1), 2);
  EXPECT_EQ(model.Bond(1, 2), 1);
  EXPECT_EQ(model.Bond(0, 2), 0);
  // The oxygen had 1 + 2 = 3; the single bond to the deleted carbon no longer counts.
  EXPECT_EQ(model.BondSum(0), 2);
}

TEST_F(EditModelTest, AtomHitsAreInsideTheCircleAndOverlapsGoToTheLowerIndex) {
  Add("C", 0, 0);
  Add("C", 300, 0);
  // The radius is 200 and the circle itself is outside: 120² + 160² = 200² is a miss. With centres
  // 300 apart the circles overlap between x = 100 and x = 200, where index 0 wins even at (199.9,
  // 0), which is nearer to atom 1.
  const struct {
    float x, y;
    int hit;
  } cases[] = {
      {0, -200, -1},     // on the circle of atom 0, far from atom 1
      {120, 160, -1},    // on the circle of atom 0 too (3-4-5)
      {199.9f, 0, 0},    // both circles: the lower index
      {150, 0, 0},       // both circles: the lower index
      {299, 0, 1},       // only atom 1
      {500, 0, -1},      // on the circle of atom 1
      {-199, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(model.HitAtom(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(EditModelTest, BondHitsLieBetweenTheAtomsAndNearerThan150) {
  const int a = Add("C", -500, 0), b = Add("C", 500, 0), c = Add("C", 500, 1000);
  model.SetBond(a, b, 1);
  model.SetBond(b, c, 2);
  // The pair is expected with the lower index first and is compared only for hits. (650, 500) is
  // exactly 150 from the bond 1-2 and misses, and (501, 0) is only 1 away from that bond's end but
  // projects onto the end itself.
  struct Case {
    float x, y;
    bool hit;
    std::pair<int, int> pair;
  } cases[] = {
      {0, 0, true, {0, 1}},       {0, 149, true, {0, 1}},    {0, 150, false, {}},      {0, -151, false, {}},
      {-501, 0, false, {}},       {501, 0, false, {}},       {-499, 10, true, {0, 1}}, {700, 0, false, {}},
      {500, 500, true, {1, 2}},   {600, 500, true, {1, 2}},  {650, 500, false, {}},    {500, 1001, false, {}},
  };
  // (500, 500) projects onto atom 1's end of the bond 0-1, which is no hit; it lies on the bond 1-2.
  for (const Case& k : cases) {
    const auto hit = model.HitBond(k.x, k.y);
    EXPECT_EQ(hit.has_value(), k.hit) << k.x << "," << k.y;
    // An unexpected miss is already reported above; the guard keeps an empty optional from being
    // dereferenced.
    if (hit && k.hit) {
      EXPECT_EQ(*hit, k.pair) << k.x << "," << k.y;
    }
  }
}

TEST_F(EditModelTest, ScalingStopsAtTenThousandUnitsAndOtherwiseKeepsTheBoxCentre) {
  Add("C", -4000, 100);
  Add("C", 5100, 300);
  // The product is 10010, so the call changes nothing, not even up to the limit.
  model.Scale(1.1f);  // 9100 * 1.1 >= 10000
  EXPECT_EQ(model.AtomPosition(0), (ModelPoint{-4000, 100}));
  EXPECT_EQ(model.AtomPosition(1), (ModelPoint{5100, 300}));
  model.Scale(0.5f);
  // Centre (550, 200); half the distances.
  EXPECT_EQ(model.AtomPosition(0), (ModelPoint{-1725, 150}));
  // x is 550 + (5100 - 550) * 0.5 = 2825 and y is 200 + (300 - 200) * 0.5 = 250.
  EXPECT_EQ(model.AtomPosition(1), (ModelPoint{2825, 250}));
}

TEST_F(EditModelTest, AWildcardWithThreeSingleBondsBecomesTheWildcardOfValenceThree) {
  model.SelectAtomType("X", 0);
  EXPECT_EQ(model.CurrentType(), EditModel::kWildcard);
  ASSERT_TRUE(model.AddAtom(0, 0));
  for (int k = 0; k < 3; ++k) {
    Add("C", 1000.0f * static_cast<float>(k), 1000);
    ASSERT_TRUE(model.SetBondChecked(0, k + 1, 1));
  }
  // The result is ignored, as each carbon has only one of its four valences bound. The wildcard
  // takes its new type even so.
  model.CheckComplete("Check", false, 0);
  EXPECT_STREQ(model.AtomName(0), "X");
  EXPECT_EQ(model.Type(model.AtomTypeIndex(0)).valence, 3);
  // The wildcards with a fixed valence follow each other from index 22 with valence 1, so three
  // bonds lead to 22 + 3 - 1 = 24.
  EXPECT_EQ(model.AtomTypeIndex(0), 24);
}

TEST_F(EditModelTest, BracketedNameWithTheMarkerLosesItsParenthesesInTheMolecule) {
  // The third argument is the marker: with 1 the name is exported as "R" and the bracket is kept
  // as a flag, with 0 the parentheses remain part of the name.
  ASSERT_TRUE(model.SelectAtomType("(R)", 1, 1));
  model.AddAtom(0, 0);
  ASSERT_TRUE(model.SelectAtomType("(Q)", 2, 0));
  model.AddAtom(500, 0);
  model.SetBond(0, 1, 1);
  Molecule m;
  model.ToMolecule(m);
  ASSERT_EQ(m.typeC(), 2u);
  EXPECT_STREQ(m.atomType(0).name(), "R");
  EXPECT_EQ(m.atomType(0).bracket, 1u);
  EXPECT_STREQ(m.atomType(1).name(), "(Q)");
}

TEST_F(EditModelTest, AnEleventhAddedTypeIsRefusedWithAMessage) {
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(model.SelectAtomType("T" + std::to_string(k), 2));
  // Twelve built-in types and ten added ones fill the indices 0 to 21. Index 22 already belongs to
  // the first wildcard with a fixed valence, which an eleventh added type would overwrite.
  EXPECT_EQ(model.TypeCount(), 22);
  const int current = model.CurrentType();
  EXPECT_FALSE(model.SelectAtomType("T10", 2));
  EXPECT_EQ(model.CurrentType(), current);
  EXPECT_EQ(model.TypeCount(), 22);
  EXPECT_STREQ(model.Type(22).name, "X");
  EXPECT_EQ(model.Type(22).valence, 1);
  EXPECT_EQ(Messages().size(), 1u);
  // Known names still select, and a reset keeps the added slots but counts from 12 again.
  EXPECT_TRUE(model.SelectAtomType("T3", 0));
  EXPECT_EQ(model.CurrentType(), 15);
  model.InitAtomTypes();
  EXPECT_EQ(model.TypeCount(), 12);
  EXPECT_STREQ(model.Type(15).name, "T3");
  EXPECT_TRUE(model.SelectAtomType("U", 3));
  // Slot 12 held T0 before the reset, so the new type takes over the first added slot.
  EXPECT_EQ(model.CurrentType(), 12);
}

TEST_F(EditModelTest, AWildcardWithMoreThanTwentyEightBondsFailsTheCheck) {
  model.SelectAtomType("X", 0);
  model.AddAtom(0, 0);
  for (int k = 0; k < 29; ++k) {
    Add("H", static_cast<float>(300 * k), 500, 1);
    // Bonding does not enforce the limit of 28; the wildcard accepts all 29 bonds and only
    // CheckComplete objects.
    ASSERT_TRUE(model.SetBondChecked(0, k + 1, 1));
  }
  EXPECT_FALSE(model.CheckComplete("The molecule cannot be saved", false, 0));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("The molecule cannot be saved\n", 0), 0u);
  EXPECT_EQ(model.AtomTypeIndex(0), EditModel::kWildcard);
}

// --- Checks and completion ---------------------------------------------------------------------------------

TEST_F(EditModelTest, ChecksNameTheFirstFault) {
  {
    Add("C", 0, 0);
    Add("C", 3000, 0);
    // Both carbons also have open valences, but the missing connection is reported first.
    EXPECT_FALSE(model.CheckComplete("The molecule cannot be arranged", false, 0));
    EXPECT_FALSE(model.CheckComplete("The molecule cannot be completed", true, 0));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The molecule cannot be arranged\nsince it is not connected.",
                                                    "The molecule cannot be completed\nsince it is not connected."}));
    // The failed completion has added no hydrogens.
    EXPECT_EQ(model.AtomCount(), 2);
  }
  messages.entries.clear();
  // The reset also empties the drawing; otherwise the hydrogen would join two loose carbons and
  // the message would again be about connection.
  model.InitAtomTypes();
  Add("H", 0, 0, 1);
  EXPECT_FALSE(model.CheckComplete("The molecule cannot be completed", true, 0));
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be completed\nNo multivalent atoms present."});
  messages.entries.clear();
  model.InitAtomTypes();
  Add("C", 0, 0);
  Add("C", 1000, 0);
  model.SetBondChecked(0, 1, 1);
  // Open valences are a fault only when completion is not asked for; with true the same pair
  // passes in the next test.
  EXPECT_FALSE(model.CheckComplete("The molecule cannot be arranged", false, 0));
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be arranged\nSome valencies are not bound."});
}

TEST_F(EditModelTest, CompletingAnOxygenMakesWaterAndTwoCarbonsGetSixHydrogens) {
  Add("O", 0, 0, 2);
  ASSERT_TRUE(model.CheckComplete("The molecule cannot be completed", true, EditModel::kHydrogen));
  ASSERT_EQ(model.AtomCount(), 3);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_STREQ(model.AtomName(k), "H");
    EXPECT_EQ(model.Bond(0, k), 1);
    // The two hydrogens are placed at (100, 100) and (101, 101).
    EXPECT_EQ(model.AtomPosition(k), (ModelPoint{100 + k - 1, 100 + k - 1}));
  }
  EXPECT_EQ(model.CurrentType(), 2);  // the oxygen stays current
  model.InitAtomTypes();
  Add("C", 0, 0);
  Add("C", 1000, 0);
  model.SetBondChecked(0, 1, 1);
  ASSERT_TRUE(model.CheckComplete("The molecule cannot be completed", true, EditModel::kHydrogen));
  // Each carbon has one valence in the C-C bond and receives three hydrogens: 2 + 2 * 3 = 8.
  EXPECT_EQ(model.AtomCount(), 8);
  EXPECT_EQ(model.BondSum(0), 4);
  EXPECT_EQ(model.BondSum(1), 4);
  EXPECT_TRUE(model.CheckComplete("Check", false, 0));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EditModelTest, CompletingAnUnbondedWildcardStopsAtTheLimitWithOneMessage) {
  // An unbonded X keeps the valence 500: 119 free valences fit, the next is refused once.
  model.SelectAtomType("X", 0);
  model.AddAtom(0, 0);
  EXPECT_FALSE(model.CheckComplete("The molecule cannot be completed", true, EditModel::kFreeValence));
  EXPECT_EQ(model.AtomCount(), 120);
  EXPECT_EQ(Messages(), std::vector<std::string>{"A single molecule can only consist\nof 120 atoms."});
  // The atoms added before the refusal stay in place, bonded to the wildcard.
  EXPECT_EQ(model.BondSum(0), 119);
  EXPECT_STREQ(model.AtomName(119), "FV");
}

}  // namespace
