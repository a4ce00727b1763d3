/*
 * Checks two kinds of limits on formulas: the rules and ranges of sfrestrictions, which pass or
 * reject a formula by its atom counts, and the lowest and highest counts that manipulations
 * derives from a derivative, its number of groups and a loss. Restrictions can be asked directly
 * through check() or through a formula whose table has them attached and switched on. Both classes
 * look up elements by symbol, so each is also run over a table of C and H alone, where a missing
 * element must not be mistaken for carbon.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "spectra/empform.h"
#include "spectra/manipulations.h"
#include "spectra/sfrestrictions.h"

namespace {

using formula_testing::FormulaTest;
using RestrictionsTest = FormulaTest;

TEST_F(RestrictionsTest, RulesAndRanges) {
  struct Case {
    bool rule1, rule2;
    int min1, max1, min2, max2;
    const char* formula;
    bool pass;
  };
  // A range of -255 to 255 is switched off. With range 2 set to 0 to 1, O4P1 gives 4 - 3 = 1 and
  // passes, O5P1 gives 2 and fails. Rule 1 rejects O1Si2 because 1 is less than 2.
  const std::vector<Case> cases = {
      {true, false, -255, 255, -255, 255, "C6H18O1Si2", false},
      {true, false, -255, 255, -255, 255, "C6H18O2Si2", true},
      {true, false, -255, 255, -255, 255, "C6H18N1S1Si2", true},
      {false, false, -255, 255, -255, 255, "C6H18O1Si2", true},  // defaults pass everything
      {false, true, -255, 255, -255, 255, "C2H7O2P1", false},
      {false, true, -255, 255, -255, 255, "C2H7O3P1", true},
      {false, true, -255, 255, -255, 255, "C2H6O1", true},
      {false, false, -255, 255, 0, 1, "C3H9O4P1", true},
      {false, false, -255, 255, 0, 1, "C3H9O5P1", false},
      {false, false, -255, 255, 0, 1, "C3H9O2P1", false},  // 2 - 3 = -1, signed
      {false, false, -255, 255, 0, 1, "C3H9O9", true},     // without P range 2 is not tested
      {false, false, 1, 2, -255, 255, "C3H9O5P1", false},  // only range 1 set
      {false, false, 1, 2, -255, 255, "C3H9N1O1P1", true},
      {false, false, 1, 2, -255, 255, "C6H6", false},
      {false, false, -255, 254, -255, 255, "C1H4O9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    sfrestrictions r;
    // The defaults have to be in place first, since the case then sets its own rules and limits
    // over them. Slots are counted from 1.
    r.init();
    r.ruleOn[1] = c.rule1;
    r.ruleOn[2] = c.rule2;
    r.rangeMin[1] = c.min1;
    r.rangeMax[1] = c.max1;
    r.rangeMin[2] = c.min2;
    r.rangeMax[2] = c.max2;
    EmpForm f(def, c.formula);
    EXPECT_EQ(r.check(f), c.pass);
    // Over a table with all the elements used, check() leaves the formula valid; the table of C
    // and H below shows the opposite.
    EXPECT_TRUE(f.IsValid());
  }
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

TEST_F(RestrictionsTest, ActivateAndTableSwitch) {
  sfrestrictions r;
  r.init();
  EXPECT_EQ(r.range_name(1), "#O+#N+#S");
  EXPECT_EQ(r.range_name(2), "#O-3#P");
  // The result is the number of the rule switched on, or 0 if no rule has this text. The match is
  // exact: one trailing blank is enough to miss.
  EXPECT_EQ(r.activate("#P>=1=>#O>=3"), 2);
  EXPECT_TRUE(r.ruleOn[2]);
  EXPECT_FALSE(r.ruleOn[1]);
  EXPECT_FALSE(ms_paths.HasErrorLog());
  EXPECT_EQ(r.activate("#P>=1=>#O>=3 "), 0);
  EXPECT_EQ(r.activate("#O+#N+#S>=#Si"), 1);
  EXPECT_NE(ErrorLog().find("Simple Restriction not found("), std::string::npos);

  // One P with only two O breaks rule 2, which is on in r.
  EmpForm bad(def, "C2H7O2P1");
  EXPECT_TRUE(bad.TestRestrictions());  // nothing attached
  def.restrictions = &r;
  EXPECT_TRUE(bad.TestRestrictions());  // attached, switched off
  def.restrictOn = true;
  EXPECT_FALSE(bad.TestRestrictions());
  // The table holds a plain pointer to the local r, so it must be detached before r goes out of
  // scope.
  def.restrictions = nullptr;
}

TEST_F(RestrictionsTest, TableWithoutTheSymbolsReadsZeroNotCarbon) {
  // A table of C and H only: Si must not be read from carbon's slot.
  atomtab ch;
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the table is read.
  std::ofstream(root() + "ch.tab") << "2\nC   2  12.0000  12  12  13  100.0 1.1 1 (4,0,0,0)\n"
                                     "H  -1   1.0078   1   1   1  100.0 1 (1,0,0,0)\n";
  std::ofstream(root() + "lim.tab") << "";
  ASSERT_TRUE(ch.read(root() + "ch.tab", root() + "lim.tab"));
  sfrestrictions r;
  r.init();
  r.ruleOn[1] = true;
  EmpForm f(ch, "C6H6");
  EXPECT_TRUE(r.check(f));  // 0 >= 0, not 0 >= 6
  // Asking for Si, which the table lacks, marks the formula invalid, although the check passes and
  // the counts stay.
  EXPECT_FALSE(f.IsValid());
  EXPECT_EQ(f.ToString(), "C6H6");
}

// Symbols are numbered from 1 and counts from 0, hence the shifted index. Each entry ends in a
// blank, as the expected texts do.
std::string Limits(const EmpForm& f) {
  std::string out;
  for (unsigned i = 1; i <= f.table->count; ++i)
    out += f.table->symbol[i] + ":" + std::to_string(f.counts[i - 1]) + " ";
  return out;
}

TEST_F(RestrictionsTest, DerivatisationLimits) {
  manipulations m;
  m.init(def);
  EXPECT_EQ(m.derivName[3], "TMS");
  EXPECT_EQ(m.lossName[2], "Butyl");
  EXPECT_EQ(m.derivSite[3].ToString(), "C3H8Si1");
  struct Case {
    int deriv, number, loss;
    const char* lower;  // table order C H Br Cl F I N O P S Si
    const char* upper;
  };
  // The lower limit is the number of groups times the group, less the loss, and never below 0.
  // Four groups of C6H15Si1 without a loss give C24H60Si4. One TMS group, C3H9Si1, less a butyl,
  // C4H9, would leave -1 carbon, which is shown as 0. In the upper limit a derivative fixes Si at
  // the number of groups and rules out the halogens, while derivative 1 limits nothing.
  const std::vector<Case> cases = {
      {1, 1, 1, "C:0 H:0 Br:0 Cl:0 F:0 I:0 N:0 O:0 P:0 S:0 Si:0 ",
       "C:255 H:255 Br:255 Cl:255 F:255 I:255 N:255 O:255 P:255 S:255 Si:255 "},
      {3, 2, 3, "C:5 H:15 Br:0 Cl:0 F:0 I:0 N:0 O:0 P:0 S:0 Si:2 ",
       "C:255 H:255 Br:0 Cl:0 F:0 I:0 N:255 O:255 P:255 S:255 Si:2 "},
      {2, 2, 2, "C:8 H:21 Br:0 Cl:0 F:0 I:0 N:0 O:0 P:0 S:0 Si:2 ",
       "C:255 H:255 Br:0 Cl:0 F:0 I:0 N:255 O:255 P:255 S:255 Si:2 "},
      {3, 1, 2, "C:0 H:0 Br:0 Cl:0 F:0 I:0 N:0 O:0 P:0 S:0 Si:1 ",
       "C:255 H:255 Br:0 Cl:0 F:0 I:0 N:255 O:255 P:255 S:255 Si:1 "},
      {2, 4, 1, "C:24 H:60 Br:0 Cl:0 F:0 I:0 N:0 O:0 P:0 S:0 Si:4 ",
       "C:255 H:255 Br:0 Cl:0 F:0 I:0 N:255 O:255 P:255 S:255 Si:4 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deriv << " x" << c.number << " loss " << c.loss);
    EXPECT_EQ(Limits(m.net_change(c.deriv, c.number, c.loss)), c.lower);
    EXPECT_EQ(Limits(m.group_formula(c.deriv, c.number)), c.upper);
  }
  // This has to come before the next call, which logs an error by intent.
  EXPECT_FALSE(ms_paths.HasErrorLog());
  // A derivative number outside the table yields a formula without atoms and a message.
  EXPECT_EQ(m.net_change(4, 1, 1).NumAtoms(), 0u);
  EXPECT_NE(ErrorLog().find("out of range"), std::string::npos);
}

TEST_F(RestrictionsTest, DerivatisationOverATableWithoutSilicon) {
  // Without Si the limit rows are invalid, and carbon keeps its 255.
  atomtab ch;
  std::ofstream(root() + "ch.tab") << "2\nC   2  12.0000  12  12  13  100.0 1.1 1 (4,0,0,0)\n"
                                     "H  -1   1.0078   1   1   1  100.0 1 (1,0,0,0)\n";
  std::ofstream(root() + "lim.tab") << "";
  ASSERT_TRUE(ch.read(root() + "ch.tab", root() + "lim.tab"));
  manipulations m;
  m.init(ch);
  EXPECT_FALSE(m.derivLimit[3].IsValid());
  // The row has one count for C and one for H. A limit for Si written to carbon's slot would have
  // replaced the first 255.
  EXPECT_EQ(m.derivLimit[3].counts, (std::vector<unsigned>{255, 255}));
  EXPECT_NE(ErrorLog().find("undefined elementsymbol Si requested"), std::string::npos);
}

}  // namespace
