/*
 * Checks IsotopePattern from the formula text to the drawn bars, using the atom table of a real
 * element file. The fixture loads that table before each test. Most tests then go the same way:
 * SetText, then Enter, which evaluates the text, then the getters and Bars. One test compares
 * whole patterns with stored reference lines, the others use formulas whose numbers can be worked
 * out by hand. The last one fills the text from a spectrum record and needs no Enter.
 */
#include "workbench/isotope_pattern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"
#include "workbench_fixture.h"

namespace {

// The atom table of the installation's element file, whose isotopes are RDKit's.
class IsotopePatternTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    std::ifstream in(std::string(KARVEN_SOURCE_DATA) + "/bin/organic11.cei", std::ios::binary);
    in >> elements_;
    // A fatal failure in SetUp keeps the test body from running, so no test works on an atom table
    // that was not filled.
    ASSERT_TRUE(elements_.IsValid());
    ASSERT_TRUE(table_.atomsinit(elements_, nullptr));
  }
  // The list items read back as mass -> intensity.
  static std::map<unsigned, double> Items(const IsotopePattern& p) {
    std::map<unsigned, double> out;
    for (const std::string& item : p.items()) {
      unsigned m = 0;
      double v = 0;
      // The blanks in the format match any run of white space, so "38:  100.00" gives 38 and 100.
      // An item that does not parse fails the test but still goes on, entered with the zeros set
      // above.
      EXPECT_EQ(std::sscanf(item.c_str(), "%u:  %lf", &m, &v), 2) << item;
      out[m] = v;
    }
    return out;
  }

  ChElemSet elements_;
  atomtab table_;
};

// The committed RDKit convolution: every listed mass within 0.05, none missing that the oracle puts at
// 0.1 or more.
TEST_F(IsotopePatternTest, PatternsMatchTheRdkitConvolution) {
  std::ifstream oracle(KARVEN_WORKBENCH_TEST_DATA "/tessel_patterns.txt");
  ASSERT_TRUE(oracle.good());
  std::string line;
  int formulas = 0;
  while (std::getline(oracle, line)) {
    std::istringstream words(line);
    std::string formula, item;
    unsigned nominal = 0;
    double exact = 0;
    words >> formula >> nominal >> exact;
    SCOPED_TRACE(formula);
    IsotopePattern p(table_);
    p.SetText(formula);
    p.Enter();
    // The oracle's formulas are already in normalised form, so Enter has to give them back
    // unchanged.
    EXPECT_EQ(p.text(), formula);
    EXPECT_EQ(p.nominal_mass(), nominal);
    EXPECT_NEAR(p.exact_mass(), exact, 1e-4);
    const std::map<unsigned, double> got = Items(p);
    // The remaining words of the line are mass:intensity pairs. stoul stops at the colon, so a
    // word "78:100.0" becomes the entry 78 -> 100.0.
    std::map<unsigned, double> want;
    while (words >> item) want[static_cast<unsigned>(std::stoul(item))] = std::stod(item.substr(item.find(':') + 1));
    // Far tails may be cut where the element patterns are trimmed (values up to 1e-4 of their largest).
    for (const auto& [m, v] : want) {
      if (got.count(m))
        EXPECT_NEAR(got.at(m), v, 0.05) << m;
      else
        EXPECT_LT(v, 0.1) << m;
    }
    // The other direction: a listed mass unknown to the oracle counts as 0 there and may therefore
    // show at most 0.05.
    for (const auto& [m, v] : got) EXPECT_NEAR(v, want.count(m) ? want.at(m) : 0.0, 0.05) << m;
    ++formulas;
  }
  // An empty or shortened oracle file would pass the loop unchecked; this count catches it.
  EXPECT_GE(formulas, 10);
}

// OEI goes with a whole number of rings and double bonds, EEI with a half one: C2H5 gives 2 - 5/2
// + 1 = 0.5. The parity of the mass alone does not decide, as C2H5Br1N1 is EEI at the even mass 24
// + 5 + 79 + 14 = 122. The unknown Xx2 is dropped together with its count, and reading goes on
// with Cl1.
TEST_F(IsotopePatternTest, IonTypeNormalisedTextAndMasses) {
  struct Case {
    const char* text;
    const char* normalised;
    const char* ion;
    unsigned nominal;
  };
  // A symbol without a count adds nothing; the text comes back with every count written.
  for (const Case& c : {Case{"H6C6", "C6H6", "OEI", 78}, Case{"C2H5", "C2H5", "EEI", 29},
                        Case{"C1H3Xx2Cl1", "C1H3Cl1", "OEI", 50}, Case{"O1H2", "H2O1", "OEI", 18},
                        Case{"C1H4O", "C1H4", "OEI", 16}, Case{"C2H5N1Br1", "C2H5Br1N1", "EEI", 122}}) {
    SCOPED_TRACE(c.text);
    IsotopePattern p(table_);
    p.SetText(c.text);
    p.Enter();
    EXPECT_EQ(p.text(), c.normalised);
    EXPECT_EQ(p.ion_type(), c.ion);
    EXPECT_EQ(p.nominal_mass(), c.nominal);
  }
}

TEST_F(IsotopePatternTest, OneIsotopeGivesOneItemAndOneFullBar) {
  for (const char* text : {"F2", "I1", "P4"}) {
    SCOPED_TRACE(text);
    IsotopePattern p(table_);
    p.SetText(text);
    p.Enter();
    ASSERT_EQ(p.items().size(), 1u);
    EXPECT_EQ(p.items()[0], std::to_string(p.nominal_mass()) + ":  100.00");
    // Bars takes 4 off each side length, leaving 200 x 100. One bar divides the width into two
    // steps of 100, and its left edge lies half the bar width of 4 before the step.
    const auto bars = p.Bars(204, 104);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].height, 100);
    EXPECT_EQ(bars[0].y, 0);
    EXPECT_EQ(bars[0].x, 100 - 2);  // step 200 / 2
  }
}

TEST_F(IsotopePatternTest, BarsStandOnTheBottomAtEqualSteps) {
  IsotopePattern p(table_);
  p.SetText("Br2");
  p.Enter();
  const auto bars = p.Bars(324, 204);  // drawing area 320 x 200
  ASSERT_EQ(bars.size(), p.items().size());
  ASSERT_EQ(bars.size(), 5u);  // 158 .. 162
  // Five bars make six steps, rounded down to 53, so the bars start at 51, 104, 157, 210 and 263.
  const int step = 320 / 6;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i].x, step * static_cast<int>(i + 1) - 2);
    EXPECT_EQ(bars[i].width, 4);
    EXPECT_EQ(bars[i].y + bars[i].height, 200);
  }
  EXPECT_EQ(bars[2].height, 200);                        // 160, the strongest
  // With about 50.7 % Br-79 and 49.3 % Br-81, mass 158 has 0.257 and mass 160 has 0.500 of the
  // total, a ratio of 0.514. The tolerance of 1 leaves room for rounding to whole pixels.
  EXPECT_NEAR(bars[0].height, 0.514 * 200, 1.0);          // 158
  EXPECT_EQ(bars[1].height, 0);                           // 159: no isotope
}

TEST_F(IsotopePatternTest, UnreadableTextEmptiesAllButTheExactMass) {
  IsotopePattern p(table_);
  p.SetText("xyz");
  p.Enter();
  EXPECT_EQ(p.exact_mass(), 0.0);
  EXPECT_TRUE(p.items().empty());
  p.SetText("C1H4");
  p.Enter();
  // Kept to show that unreadable text leaves the exact mass of the last readable formula standing,
  // here 12 + 4 * 1.007825 = 16.0313, while the other results are emptied.
  const double methane = p.exact_mass();
  EXPECT_NEAR(methane, 16.0313, 1e-3);
  for (const char* text : {"", "Xx3", "123"}) {
    p.SetText(text);
    p.Enter();
    EXPECT_EQ(p.text(), "");
    EXPECT_EQ(p.nominal_mass(), 0u);
    EXPECT_EQ(p.ion_type(), "");
    EXPECT_TRUE(p.items().empty());
    EXPECT_TRUE(p.Bars(100, 100).empty());
    EXPECT_EQ(p.exact_mass(), methane);
  }
}

TEST_F(IsotopePatternTest, FormulaTextComesFromTheRecordsSymbolsAndCounts) {
  // The only peak, 78, does not fit C6H12 with its mass of 84, so the text can come from the
  // formula fields alone.
  TranSpec t = workbench_testing::SpectrumOf(7, {{78, 100.0f}});
  t.formulaSymbols.ReAlloc(KPOS, 2);
  t.formulaCounts.ReAlloc(KPOS, 2);
  t.formulaSymbols(KPOS, 1) = "C";
  t.formulaSymbols(KPOS, 2) = "H";
  t.formulaCounts(KPOS, 1) = 6;
  t.formulaCounts(KPOS, 2) = 12;
  t.formulaSymbols.x1_used = t.formulaCounts.x1_used = 2;
  IsotopePattern p(table_);
  p.SetSpectrum(t);
  EXPECT_EQ(p.text(), "C6H12");
}

}  // namespace
