/*
 * Checks how EditModel fills open valences and hands a drawing to the layout driver. A recording
 * driver keeps each call with the molecule passed to it, so the tests see which kind of layout was
 * asked for and that a failed check asks for none. Adding hydrogens leads to an adjust call that
 * keeps the heavy atoms in place, while a drawing that is already complete gets a display call
 * that lays it out anew.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/edit_model.h"
#include "editor/message_texts.h"
#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "moldriver/recording_driver.h"

namespace {

using Call = moldriver::RecordingDriver::Call;

// The model holds pointers to the recorder and the driver, so both are declared before it and
// outlive it.
struct EditModelArrangeTest : testing::Test {
  RecordingUserMessages messages;
  moldriver::RecordingDriver driver;
  EditModel model{&messages, &driver};

  // Two carbons bonded once, drawn without hydrogens.
  void BareEthane() {
    // The single bond uses one of four valences, which leaves three open on each carbon.
    model.SelectAtomType("C", 4);
    model.AddAtom(-700, 300);
    model.AddAtom(800, -200);
    ASSERT_TRUE(model.SetBondChecked(0, 1, 1));
  }
  std::vector<std::string> Messages() const { return testing_support::MessageTexts(messages); }
};

TEST_F(EditModelArrangeTest, TheDriverSaysNothingThroughItsHook) {
  ASSERT_TRUE(static_cast<bool>(driver.GetSay()));
  EXPECT_EQ(driver.GetSay()("layout finished"), 0);
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(EditModelArrangeTest, BareCarbonsFailArrangeAndPlusHAddsSixHydrogensLaidOutByTheDriver) {
  BareEthane();
  // With false as the second argument nothing is filled in: the open valences make the call fail
  // before the driver is reached, and the drawing stays as it was.
  EXPECT_FALSE(model.CompleteAndArrange(EditModel::kHydrogen, false));
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be arranged\nSome valencies are not bound."});
  EXPECT_TRUE(driver.Calls().empty());
  EXPECT_EQ(model.AtomCount(), 2);

  // With true the open valences are filled first, 2 * 3 = 6 hydrogens, and the driver then
  // receives the completed molecule.
  ASSERT_TRUE(model.CompleteAndArrange(EditModel::kHydrogen, true));
  ASSERT_EQ(driver.Calls().size(), 1u);
  const auto& call = driver.Calls()[0];
  EXPECT_EQ(call.call, Call::kAdjust);
  EXPECT_EQ(call.molecule.atomC(), 2u);
  EXPECT_EQ(call.molecule.hydrogenC(), 6u);
  ASSERT_EQ(model.AtomCount(), 8);
  // The heavy atoms keep their places; the hydrogens leave the completion's corner and sit near their atom.
  EXPECT_EQ(model.AtomPosition(0), (ModelPoint{-700, 300}));
  EXPECT_EQ(model.AtomPosition(1), (ModelPoint{800, -200}));
  for (int h = 2; h < 8; ++h) {
    EXPECT_STREQ(model.AtomName(h), "H");
    // A hydrogen not bonded to carbon 0 must belong to carbon 1; the next check confirms the bond
    // in both cases.
    const int carbon = model.Bond(0, h) == 1 ? 0 : 1;
    EXPECT_EQ(model.Bond(carbon, h), 1) << h;
    const ModelPoint c = model.AtomPosition(carbon), o = model.AtomPosition(1 - carbon), p = model.AtomPosition(h);
    // Completion first puts new atoms on the diagonal from (100, 100) to (105, 105), so a hydrogen
    // still found there was not placed by the layout.
    EXPECT_FALSE(p.x >= 100 && p.x <= 105 && p.y == p.x) << h;
    auto d2 = [](ModelPoint a, ModelPoint b) {
      return static_cast<long long>(a.x - b.x) * (a.x - b.x) + static_cast<long long>(a.y - b.y) * (a.y - b.y);
    };
    EXPECT_LT(d2(p, c), d2(p, o)) << h;
  }
  // Adding hydrogens must not change the atom type the user has selected.
  EXPECT_EQ(model.CurrentType(), EditModel::kCarbon);
  EXPECT_TRUE(model.CheckComplete("Check", false, 0));
}

TEST_F(EditModelArrangeTest, ArrangeLaysACompleteDrawingOutInsideTheSquare) {
  BareEthane();
  ASSERT_TRUE(model.CheckComplete("Complete", true, EditModel::kFreeValence));
  // No valence is open any more, so the hydrogen argument adds nothing and the six added atoms are
  // still "FV" below.
  ASSERT_TRUE(model.CompleteAndArrange(EditModel::kHydrogen, false));
  ASSERT_EQ(driver.Calls().size(), 1u);
  EXPECT_EQ(driver.Calls()[0].call, Call::kDisplay);
  ASSERT_EQ(model.AtomCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const ModelPoint p = model.AtomPosition(i);
    EXPECT_LE(std::abs(p.x), 7000) << i;
    EXPECT_LE(std::abs(p.y), 7000) << i;
    if (i >= 2) {
      EXPECT_STREQ(model.AtomName(i), "FV");
    }
  }
  EXPECT_EQ(model.Bond(0, 1), 1);
}

TEST_F(EditModelArrangeTest, FailedChecksKeepTheRetypedWildcardAndCallNoDriver) {
  model.SelectAtomType("X", 0);
  model.AddAtom(0, 0);
  model.SelectAtomType("C", 4);
  model.AddAtom(1000, 0);
  model.AddAtom(5000, 0);
  // The double bond gives the wildcard valence 2. The carbon at (5000, 0) stays unbonded, and that
  // is what makes the check fail.
  ASSERT_TRUE(model.SetBondChecked(0, 1, 2));
  EXPECT_FALSE(model.CompleteAndArrange(EditModel::kHydrogen, true));
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be completed\nsince it is not connected."});
  // The wildcard's new valence remains although the call as a whole failed.
  EXPECT_EQ(model.Type(model.AtomTypeIndex(0)).valence, 2);
  EXPECT_TRUE(driver.Calls().empty());
}

}  // namespace
