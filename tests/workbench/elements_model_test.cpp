/*
 * Checks how choices of derivatisation group, count and loss, typed limits and button presses
 * become element intervals and restriction switches. The model works on the shared tables
 * program_atoms and program_restrictions, so most expectations read those tables after a call,
 * while the rest ask the model what it would show. User messages go to a recorder instead of a
 * window. Choices and rows count from 0 in the model, but the tables count from 1. A later model
 * starts from what an earlier one left in the tables, so the order of calls matters.
 */
#include "workbench/elements_model.h"

#include <gtest/gtest.h>

#include "brisko_fixture.h"
#include "platform/user_messages.h"

namespace {

using brisko_testing::BriskoTest;

class ElementsTest : public BriskoTest {
 protected:
  // Atom numbers start at 1 and the model's rows at 0, hence the subtraction; Limits indexes the
  // table with the unshifted number.
  unsigned Row(const char* symbol) const { return program_atoms.get_nu_by_sym(symbol) - 1; }
  std::pair<unsigned, unsigned> Limits(const char* symbol) const {
    const unsigned i = program_atoms.get_nu_by_sym(symbol);
    return {program_atoms.lower[i], program_atoms.upper[i]};
  }
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }
  // The model gets a pointer to this recorder, so it must outlive the model; each test keeps its
  // model local, which ensures that.
  RecordingUserMessages messages;
};

using Limit = std::pair<unsigned, unsigned>;

// TMS twice less a methyl: C3H9Si x 2 - CH3 = C5H15Si2 at least; silicon exactly 2, no halogens.
TEST_F(ElementsTest, TmsTwiceLessMethylSetsLimitsAndRules) {
  ElementsModel model(program_atoms, program_restrictions, &messages, false);
  ASSERT_EQ(model.GroupNames(), (std::vector<std::string>{"None", "TBS", "TMS"}));
  ASSERT_EQ(model.LossNames(), (std::vector<std::string>{"None", "Butyl", "Methyl"}));
  // Positions in the lists, counted from 0: group 2 is TMS, count 1 means twice, loss 2 is Methyl.
  // The table stores each one higher, which gives the 3, 2 and 3 expected below.
  model.ChooseManipulation(2, 1, 2);
  EXPECT_EQ(Limits("C"), Limit(5, 255));
  EXPECT_EQ(Limits("H"), Limit(15, 255));
  EXPECT_EQ(Limits("Si"), Limit(2, 2));
  for (const char* halogen : {"I", "F", "Cl", "Br"}) EXPECT_EQ(Limits(halogen), Limit(0, 0)) << halogen;
  for (const char* other : {"N", "O", "P", "S"}) EXPECT_EQ(Limits(other), Limit(0, 255)) << other;
  EXPECT_EQ(model.RuleChecks(), (std::vector<bool>{true, true}));
  EXPECT_EQ(program_atoms.derivIndex, 3u);
  EXPECT_EQ(program_atoms.derivCount, 2u);
  EXPECT_EQ(program_atoms.lossIndex, 3u);
  EXPECT_TRUE(Said().empty());

  model.ChooseManipulation(0, 3, 0);  // None x 4: every element open, no rule
  for (unsigned i = 1; i <= program_atoms.count; ++i) EXPECT_EQ(program_atoms.upper[i], 255u) << i;
  EXPECT_EQ(model.RuleChecks(), (std::vector<bool>{false, false}));
}

TEST_F(ElementsTest, LimitsBelowTheDerivatisationResetIt) {
  ElementsModel model(program_atoms, program_restrictions, &messages, false);
  model.SetAllZero();
  EXPECT_TRUE(Said().empty());
  model.ChooseManipulation(2, 0, 0);  // TMS
  EXPECT_EQ(Limits("Si"), Limit(1, 1));
  EXPECT_EQ(model.RuleChecks(), (std::vector<bool>{true, true}));
  // TMS needs one silicon, so an upper limit of 0 contradicts it. The same call was silent above,
  // when no group was chosen.
  model.SetAllZero();
  EXPECT_EQ(Said(), std::vector<std::string>{ElementsModel::kContradiction});
  EXPECT_EQ(model.GroupChoice(), 0);
  EXPECT_EQ(model.CountChoice(), 0);
  EXPECT_EQ(model.LossChoice(), 0);
  EXPECT_EQ(model.GroupNames()[0], "None");
  // The limits and the check marks stay as they are.
  EXPECT_EQ(Limits("Si"), Limit(0, 0));
  EXPECT_EQ(model.RuleChecks(), (std::vector<bool>{true, true}));
}

TEST_F(ElementsTest, SelectionShowsItsWidestLimitsAndRefusesMaxBelowMin) {
  program_atoms.upper[program_atoms.get_nu_by_sym("C")] = 10;
  program_atoms.lower[program_atoms.get_nu_by_sym("H")] = 2;
  ElementsModel model(program_atoms, program_restrictions, &messages, false);
  // The shown pair spans both rows: minimum 0 comes from carbon (0 to 10), maximum 255 from
  // hydrogen (2 to 255).
  model.Select({Row("H"), Row("C")});
  EXPECT_EQ(model.ShownMin(), 0u);
  EXPECT_EQ(model.ShownMax(), 255u);
  EXPECT_EQ(model.SelectionText(), "C,H");  // in row order, whatever order the rows were picked in

  EXPECT_TRUE(model.ApplyLimits(3, 12));
  EXPECT_EQ(Limits("C"), Limit(3, 12));
  EXPECT_EQ(Limits("H"), Limit(3, 12));
  // A refused pair leaves both the table and the shown limits at the last accepted values, 3 and
  // 12.
  EXPECT_FALSE(model.ApplyLimits(7, 5));
  EXPECT_EQ(model.ShownMin(), 3u);
  EXPECT_EQ(model.ShownMax(), 12u);
  EXPECT_EQ(Limits("C"), Limit(3, 12));

  // Without a selection nothing in the table changes.
  model.Select({});
  // True means the pair was acceptable, not that a row changed.
  EXPECT_TRUE(model.ApplyLimits(1, 1));
  EXPECT_EQ(Limits("C"), Limit(3, 12));
  EXPECT_EQ(Limits("N"), Limit(0, 255));
}

TEST_F(ElementsTest, ButtonsSetEveryElement) {
  ElementsModel model(program_atoms, program_restrictions, &messages, false);
  model.ChnoOnly();
  for (const char* open : {"C", "H", "N", "O"}) EXPECT_EQ(Limits(open), Limit(0, 255)) << open;
  for (const char* shut : {"S", "P", "Si", "Cl"}) EXPECT_EQ(Limits(shut), Limit(0, 0)) << shut;
  model.Select({Row("S"), Row("P")});
  model.Enable();
  EXPECT_EQ(Limits("S"), Limit(0, 255));
  model.Disable();
  EXPECT_EQ(Limits("P"), Limit(0, 0));
  // Gives Reset a range restriction to clear, besides the limits and the selection.
  program_restrictions.rangeMax[1] = 4;
  model.Reset();
  for (unsigned i = 1; i <= program_atoms.count; ++i) EXPECT_EQ(program_atoms.upper[i], 255u);
  EXPECT_FALSE(program_restrictions.RangeSet(1));
  EXPECT_EQ(model.SelectionText(), "");
}

TEST_F(ElementsTest, ClosingSetsTheRestrictionSwitchFromWhatIsInForce) {
  {
    ElementsModel model(program_atoms, program_restrictions, &messages, false);
    model.ChooseManipulation(2, 0, 0);
    model.Close();
  }
  EXPECT_TRUE(program_atoms.restrictOn);
  EXPECT_TRUE(program_restrictions.ruleOn[1]);
  {
    ElementsModel model(program_atoms, program_restrictions, &messages, false);
    EXPECT_EQ(model.RuleChecks(), (std::vector<bool>{true, true}));
    // Checks 0 and 1 belong to ruleOn[1] and ruleOn[2].
    model.SetRuleCheck(0, false);
    model.SetRuleCheck(1, false);
    model.Close();
  }
  EXPECT_FALSE(program_atoms.restrictOn);
  EXPECT_FALSE(program_restrictions.ruleOn[1]);
  EXPECT_FALSE(program_restrictions.ruleOn[2]);
  // With both rules off, this minimum alone must turn the switch back on at Close.
  program_restrictions.rangeMin[2] = 1;
  {
    ElementsModel model(program_atoms, program_restrictions, &messages, false);
    model.Close();
  }
  EXPECT_TRUE(program_atoms.restrictOn);
}

}  // namespace
