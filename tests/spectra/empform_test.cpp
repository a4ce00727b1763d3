/*
 * Checks empirical formulas from text to isotope pattern. An EmpForm is parsed against an atom
 * table and keeps one count per table element, from which the tests derive nominal and exact mass,
 * the doubled double bond equivalent, the ion type, the printed forms and a cluster. Most cases
 * use the built-in table def, while the reference file is checked with rd, the table read from
 * element data. Besides the counts a form carries a value that takes part in comparisons, and a
 * failed element lookup marks the form as invalid and writes to the error log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"

namespace {

using formula_testing::FormulaTest;
using EmpFormTest = FormulaTest;

// Slots are numbered from 1, and asking for slot 0 would log an error and invalidate the form.
// Zero counts are left out, so comparing the map with an expected one also proves that no other
// element was counted.
std::map<std::string, unsigned> Counts(EmpForm& f) {
  std::map<std::string, unsigned> m;
  for (unsigned i = 1; i <= f.table->count; ++i)
    if (f.CountAt(i) != 0) m[f.table->symbol[i]] = f.CountAt(i);
  return m;
}

TEST_F(EmpFormTest, ParsesFormulaTexts) {
  struct Case {
    const char* text;
    std::map<std::string, unsigned> counts;
    int mass;
  };
  const std::vector<Case> cases = {
      {"C6H6", {{"C", 6}, {"H", 6}}, 78},
      {"C6H14Si1", {{"C", 6}, {"H", 14}, {"Si", 1}}, 114},
      {"CH4", {}, 0},                        // "CH" is one symbol the table lacks
      {"C1H3Cl", {{"C", 1}, {"H", 3}}, 15},  // a symbol without count adds nothing
      {"C2H5 O1", {{"C", 2}, {"H", 5}}, 29}, // reading stops at the blank
      {"C1C2H1", {{"C", 3}, {"H", 1}}, 37},  // repeated symbols add up
      {"C12345H1", {{"C", 1234}}, 1234 * 12},  // a fifth digit ends reading
      {"Xx3C2", {{"C", 2}}, 24},             // unknown symbols are skipped silently
      {"", {}, 0},
      {"7C1", {}, 0},
      {"Br1Cl2", {{"Br", 1}, {"Cl", 2}}, 79 + 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EmpForm f(def, c.text);
    // Text that cannot be read is not an error: "7C1" stops at the leading digit and leaves a
    // valid form with no atoms and mass 0.
    EXPECT_TRUE(f.IsValid());
    EXPECT_EQ(Counts(f), c.counts);
    EXPECT_EQ(f.mass, c.mass);
  }
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

TEST_F(EmpFormTest, DoubleDbeAndIonType) {
  struct Case {
    const char* text;
    int dbe2;
    unsigned char ion;
    bool nonNeg, possible, inRange00;
  };
  // The doubled value is 2 + 2*C + N - H for these formulas, and oxygen adds nothing. C6H6 gives
  // 2+12-6 = 8, C5H5N1 gives 2+10+1-5 = 8 and C1H5 gives 2+2-5 = -1. An even result means kOEI, an
  // odd one kEEI. Working with the doubled number keeps the half values of odd cases in an int.
  const std::vector<Case> cases = {
      {"C6H6", 8, EmpForm::kOEI, true, true, false},
      {"C6H5", 9, EmpForm::kEEI, true, true, false},
      {"C1H4", 0, EmpForm::kOEI, true, true, true},
      {"C1H2", 2, EmpForm::kOEI, true, false, false},  // valence sum 6 < 8
      {"C1", 4, EmpForm::kOEI, true, false, false},  // valence sum 4 < 8
      {"C1H5", -1, EmpForm::kEEI, false, false, false},
      {"H2", 0, EmpForm::kOEI, true, true, true},
      {"C2H6O1", 0, EmpForm::kOEI, true, true, true},
      {"C5H5N1", 8, EmpForm::kOEI, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EmpForm f(def, c.text);
    EXPECT_EQ(f.DoubleDbe(), c.dbe2);
    EXPECT_EQ(f.ionType, c.ion);
    // DoubleDbe has already set the ion type, so it is cleared to prove that DbeNonNeg sets it by
    // itself.
    f.ionType = EmpForm::kUnset;
    EXPECT_EQ(f.DbeNonNeg(), c.nonNeg);
    EXPECT_EQ(f.ionType, c.ion);
    EXPECT_EQ(f.IsPossible(), c.possible);
    EXPECT_EQ(f.DbeInRange(0, 0), c.inRange00);
  }
  EmpForm benzene(def, "C6H6");
  // The limits are given undoubled and are inclusive: 8 for benzene stands for 4, which lies in 4
  // to 4 but not in 0 to 3.
  EXPECT_TRUE(benzene.DbeInRange(4, 4));
  EXPECT_FALSE(benzene.DbeInRange(0, 3));
}

TEST_F(EmpFormTest, PrintListingLine) {
  struct Case {
    const char* text;
    float value;
    const char* line;
  };
  // The formula is padded to 17 characters and the mass is right-aligned to 3. Both are minimum
  // widths: the 17 characters of C20H20Br10Cl10O10 leave no blank before IONTYPE, a longer formula
  // is printed whole, and the mass 1560 takes four places.
  const std::vector<Case> cases = {
      {"C6H6", EmpForm::kNoValue, "\nC6H6             IONTYPE:OEI MASS: 78 VALUE:-"},
      {"C6H5", 2.5f, "\nC6H5             IONTYPE:EEI MASS: 77 VALUE:2.5"},
      {"", EmpForm::kNoValue, "\nEMPTY            IONTYPE:OEI MASS:  0 VALUE:-"},
      {"C12H22O11", EmpForm::kNoValue, "\nC12H22O11        IONTYPE:OEI MASS:342 VALUE:-"},
      {"C20H20Br10Cl10O10", EmpForm::kNoValue, "\nC20H20Br10Cl10O10IONTYPE:OEI MASS:1560 VALUE:-"},
      {"C20H20Br10Cl10O10S10", EmpForm::kNoValue, "\nC20H20Br10Cl10O10S10IONTYPE:OEI MASS:1880 VALUE:-"},
  };
  for (const auto& c : cases) {
    EmpForm f(def, c.text);
    f.value = c.value;
    std::ostringstream out;
    out << f;
    EXPECT_EQ(out.str(), c.line);
  }
  EmpForm f(def, "C6H6");
  f.ionType = 9;
  std::ostringstream out;
  f.Print(out);
  EXPECT_NE(out.str().find("IONTYPE:???"), std::string::npos);
  EXPECT_EQ(f.ToString(), "C6H6");
  char buffer[32];
  EXPECT_STREQ(EmpForm(def, "O1C2H6").ToString(buffer), "C2H6O1");
}

TEST_F(EmpFormTest, Arithmetic) {
  EmpForm a(def, "C2H6");
  // Counts stop at zero instead of wrapping round: carbon gives 2-1 = 1, while hydrogen, 6-8,
  // becomes 0. The mass follows the clamped counts, and the ion type is reset because it no longer
  // fits them.
  a -= EmpForm(def, "C1H8");
  EXPECT_EQ(a.ToString(), "C1");
  EXPECT_EQ(a.mass, 12);
  EXPECT_EQ(a.ionType, EmpForm::kUnset);

  EmpForm b(def, "C2H6");
  b.value = 7.0f;
  b += EmpForm(def, "O1H1");
  EXPECT_EQ(b.ToString(), "C2H7O1");
  EXPECT_EQ(b.mass, 30 + 17);
  EXPECT_EQ(b.value, 7.0f);
  b *= 3;
  EXPECT_EQ(b.ToString(), "C6H21O3");
  EXPECT_EQ(b.mass, 141);
  // Takes the smaller count per element: C min(6,10) = 6, H min(21,5) = 5, O min(3,4) = 3, with
  // the mass brought up to date.
  b.MinWith(EmpForm(def, "C10H5O4"));
  EXPECT_EQ(b.ToString(), "C6H5O3");
  EXPECT_EQ(b.mass, 72 + 5 + 48);
  EXPECT_EQ(b.NumElements(), 3u);
  EXPECT_EQ(b.NumAtoms(), 14u);

  // Sets each of the 11 elements of the table to 2, hence 22 atoms. The mass stays 0 because this
  // constructor does not calculate it.
  EmpForm all(def, 2);
  EXPECT_EQ(all.mass, 0);
  EXPECT_EQ(all.NumAtoms(), 22u);
  all.SetAll(0);
  EXPECT_EQ(all.NumAtoms(), 0u);
  EXPECT_EQ(EmpForm().NumAtoms(), 0u);

  EmpForm self(def, "C3H8");
  const EmpForm& alias = self;
  self = alias;
  EXPECT_EQ(self.ToString(), "C3H8");
}

TEST_F(EmpFormTest, OrderAndContainment) {
  EmpForm c6h6(def, "C6H6"), c7h8(def, "C7H8");
  // Equality can hold for different formulas, so it must not be used as a test for the same
  // composition. The ordering below looks at the value first and at the counts only when the
  // values tie.
  EXPECT_TRUE(c6h6 == c7h8);  // both without a value
  c6h6.value = 5;
  c7h8.value = 3;
  EXPECT_FALSE(c6h6 == c7h8);
  EXPECT_TRUE(c7h8 < c6h6);
  EXPECT_FALSE(c6h6 < c7h8);
  EXPECT_TRUE(c7h8 <= c6h6);
  c7h8.value = 5;
  EXPECT_TRUE(c6h6 < c7h8);  // equal values: the counts decide (C 6 < C 7)
  EXPECT_TRUE(c6h6 <= c7h8);
  EXPECT_TRUE(c6h6 <= c6h6);
  EXPECT_FALSE(c6h6 < c6h6);
  EmpForm same(def, "C6H6");
  same.value = 1;
  EXPECT_TRUE(same == c6h6);  // equal counts, different values
  EXPECT_TRUE(c6h6.LexLess(c7h8));
  EXPECT_TRUE(c7h8.LexGreater(c6h6));
  EXPECT_FALSE(c6h6.LexLess(same));
  EXPECT_FALSE(c6h6.LexGreater(same));
  EXPECT_TRUE(c7h8.Contains(c6h6));
  EXPECT_TRUE(c7h8.ContainsProperly(c6h6));
  EXPECT_TRUE(c6h6.Contains(same));
  EXPECT_FALSE(c6h6.ContainsProperly(same));
  EXPECT_FALSE(c6h6.Contains(c7h8));
  EXPECT_TRUE(EmpForm().Contains(EmpForm()));
  EXPECT_FALSE(EmpForm().ContainsProperly(EmpForm()));
}

TEST_F(EmpFormTest, MissingElementUsesAZeroedSlot) {
  EmpForm f(def, "C6H6");
  // CountOf returns a writable reference even for an element the table lacks. It then refers to a
  // spare slot that is zeroed on each failed lookup, so the 9 written here is gone when Xy is
  // requested.
  unsigned& se = f.CountOf("Se");
  EXPECT_EQ(se, 0u);
  se = 9;  // must not land on carbon
  EXPECT_FALSE(f.IsValid());
  EXPECT_EQ(f.CountOf("C"), 6u);
  EXPECT_EQ(f.CountOf("Xy"), 0u);  // the sink was zeroed again
  // Valid slots run from 1 to 11, so 0 and 12 each log one line, while 11 and 1 log nothing.
  EXPECT_EQ(f.CountAt(0), 0u);
  EXPECT_EQ(f.CountAt(12), 0u);
  EXPECT_EQ(f.CountAt(11), 0u);  // Si
  EXPECT_EQ(f.CountAt(1), 6u);
  EXPECT_EQ(ErrorLog(),
            "undefined elementsymbol Se requested\nundefined elementsymbol Xy requested\n"
            "undefined elementnumber requested\nundefined elementnumber requested\n");
}

TEST_F(EmpFormTest, PatternOfC2FromDefaultCarbon) {
  cluster c(EmpForm(def, "C2"));
  ASSERT_EQ(c.first, 24u);
  ASSERT_EQ(c.last, 26u);
  EXPECT_FLOAT_EQ(c.value(24), 1.0f);
  EXPECT_NEAR(c.value(25), 0.022f, 1e-6);
  EXPECT_NEAR(c.value(26), 0.000121f, 1e-7);
  EXPECT_TRUE(cluster(EmpForm(def)).empty());
  EXPECT_TRUE(cluster(EmpForm()).empty());
}

struct OracleCase {
  std::string text, hill;
  double mass;
  unsigned first;
  std::vector<double> pattern;
};

// Fields are read in the order of the file, which differs from the struct: text, mass, Hill
// formula, first mass, then intensities up to the end of the line. Each line starts with a fresh
// case, so no intensities carry over.
std::vector<OracleCase> ReadOracle() {
  std::ifstream in(KARVEN_TEST_DATA "/formula_oracle.txt");
  std::vector<OracleCase> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    f.imbue(std::locale::classic());
    OracleCase c;
    f >> c.text >> c.mass >> c.hill >> c.first;
    double v;
    while (f >> v) c.pattern.push_back(v);
    out.push_back(c);
  }
  return out;
}

TEST_F(EmpFormTest, MassesHillOrderAndPatternsAgreeWithRdkitAndNumpy) {
  const auto cases = ReadOracle();
  ASSERT_GE(cases.size(), 53u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EmpForm f(rd, c.text.c_str());
    EXPECT_NEAR(f.ExactMass(), c.mass, 1e-4);
    EXPECT_EQ(f.ToString(), formula_testing::WithOnes(c.hill));
    cluster p(f);
    const float top = p.value(p.max_mass());
    EXPECT_FLOAT_EQ(top, 1.0f);
    for (unsigned i = 0; i < c.pattern.size(); ++i) {
      const unsigned m = c.first + i;
      EXPECT_NEAR(p.value(m), c.pattern[i], 1e-4 + 1e-4 * c.pattern[i]) << "mass " << m;
    }
    // The range is compared separately because value returns 0 outside it, so a pattern that lacks
    // a tiny end peak could still pass the tolerance above.
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.last, c.first + c.pattern.size() - 1);
  }
  EmpForm benzene(rd, "C6H6");
  EXPECT_NEAR(benzene.ExactMass(), 78.046950, 1e-4);
  EXPECT_NEAR(EmpForm(rd, "C2H6O1").ExactMass(), 46.041865, 1e-4);
  EXPECT_NEAR(EmpForm(rd, "C6H5Br1").ExactMass(), 155.957462, 1e-4);
}

}  // namespace
