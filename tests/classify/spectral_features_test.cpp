/*
 * Checks spectral features by preparing small spectra, looking up a feature code and comparing the
 * value returned for it. One test runs real spectra against a table of expected values; the others
 * use hand-made peaks placed on the edges of single rules. SpecFeat carries state between calls: a
 * successful preparation makes it valid, an unknown code or a wrong argument count makes it
 * invalid, and only another preparation restores it. Failures also append lines to a log, which
 * the tests count and match by prefix.
 */
#include "classify/spectral_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "classify/classify_test_util.h"
#include "support/shared_data.h"
#include "support/temp_dir_test.h"
#include "support/text_match.h"

using classify_test::MakeSpectrum;
using classify_test::Peaks;
using classify_test::SortavoLines;

namespace {

class SpectralFeaturesTest : public testing_support::TempDirTest {
 protected:
  // The overloads pass on exactly as many arguments as the test writes, because Value rejects a
  // count that does not suit the feature.
  double Feature(const char* code) { return f.Value(f.Index(code)); }
  double Feature(const char* code, int a) { return f.Value(f.Index(code), a); }
  double Feature(const char* code, int a, int b) { return f.Value(f.Index(code), a, b); }
  bool Prepare(const Peaks& p) { return f.SetSpectrum(MakeSpectrum(p)); }
  SpecFeat f;
};

// Every implemented feature on three real spectra against a separate float32 computation in Python.
TEST_F(SpectralFeaturesTest, RealSpectraMatchTheFloat32Oracle) {
  const auto& spectra = classify_test::EiSpectra();
  if (spectra.empty()) KARVEN_SKIP_WITHOUT_SHARED_DATA("shared EI spectra missing");
  std::ifstream in(KARVEN_TEST_DATA "/spectral_features.txt");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0, current = -1;
  std::set<std::string> codes;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    int ident;
    std::string code, a1, a2;
    double expected;
    ls >> ident >> code >> a1 >> a2 >> expected;
    // Spectra are prepared only when the identifier changes, so rows of one spectrum are best kept
    // together. Starting at -1 makes the first row prepare its spectrum.
    if (ident != current) {
      ASSERT_TRUE(f.SetSpectrum(MakeSpectrum(spectra.at(ident), ident))) << ident;
      current = ident;
    }
    const int index = f.Index(code);
    ASSERT_GT(index, 0) << code;
    double got;
    // A dash marks an absent argument, so the row decides which overload of Value runs: two dashes
    // call it without arguments, a dash in second place with one.
    if (a1 == "-")
      got = f.Value(index);
    else if (a2 == "-")
      got = f.Value(index, std::stoi(a1));
    else
      got = f.Value(index, std::stoi(a1), std::stoi(a2));
    // The tolerance is relative above 1 and absolute below: an expected 250 allows 0.0025, an
    // expected 0.2 allows 0.00001.
    EXPECT_NEAR(got, expected, 1e-5 * std::max(1.0, std::fabs(expected))) << ident << ' ' << code << ' ' << a1 << ' ' << a2;
    ASSERT_TRUE(f.IsValid()) << code;
    codes.insert(code);
    ++checked;
  }
  EXPECT_EQ(codes.size(), 36u);  // all codes with a calculation behind them
  EXPECT_GT(checked, 200);
  EXPECT_TRUE(SortavoLines().empty());
}

TEST_F(SpectralFeaturesTest, CodesSitAtFixedIndicesAndCodesWithoutCalculationLogAndGiveZero) {
  EXPECT_EQ(f.Index("BMAS"), 1);
  EXPECT_EQ(f.Index("TYPF"), 69);
  EXPECT_EQ(f.Index("MD14"), 22);
  EXPECT_EQ(f.Index("MIQN"), 68);
  ASSERT_TRUE(Prepare({{40, 10}, {41, 100}, {42, 20}}));
  int withoutCalculation = 0;
  for (int i = 1; i <= SpecFeat::kFeatures; ++i) {
    // Growth of the log across one call is what marks a feature as having no calculation. A plain
    // 0 would not do, as a calculated feature can also be 0.
    const std::size_t before = SortavoLines().size();
    const int argc = f.ArgCount(i);
    const double v = argc == 0 ? f.Value(i) : argc == 1 ? f.Value(i, 3) : f.Value(i, 3, 39);
    const auto lines = SortavoLines();
    if (lines.size() > before) {
      EXPECT_EQ(lines.back().rfind("feature not yet implemented (", 0), 0u) << lines.back();
      EXPECT_EQ(v, 0.0);
      ++withoutCalculation;
    }
    EXPECT_TRUE(f.IsValid()) << f.Code(i);
  }
  // These 33 and the 36 codes of the oracle test add up to 69, the index of TYPF.
  EXPECT_EQ(withoutCalculation, 33);
}

TEST_F(SpectralFeaturesTest, LogLineNamesSourceAndLine) {
  Peaks p{{50, 10}, {999, 5}};
  EXPECT_FALSE(Prepare(p));
  EXPECT_FALSE(f.IsValid());
  const auto lines = SortavoLines();
  ASSERT_EQ(lines.size(), 1u);
  // The line number is matched as any digits, so edits to the source file do not break the test.
  EXPECT_TRUE(testing_support::FullMatch(lines[0], R"(Bad highmass \(spectral_features\.cpp, line:[0-9]+\))")) << lines[0];
  // Appended, never cleared.
  EXPECT_FALSE(Prepare(p));
  EXPECT_EQ(SortavoLines().size(), 2u);
}

TEST_F(SpectralFeaturesTest, PreparationRejectsBadSpectra) {
  struct Case {
    Peaks peaks;
    const char* message;
  } cases[] = {
      {{{50, 10}, {999, 5}}, "Bad highmass"},
      {{{50, 10}, {998, 0}}, "Bad highmass"},
      {{{50, 10}, {0, 5}}, "Bad highmass"},
      {{{0, 10}, {60, 5}}, "Bad highmass"},     // a mass below 1
      {{{70, 10}, {60, 5}}, "Bad highmass"},    // a mass above the last one
      {{{50, -1}, {60, 5}}, "Bad intensity"},
      {{{50, std::nanf("")}, {60, 5}}, "Bad intensity"},
      {{}, "no positive intensity"},
  };
  for (const auto& c : cases) {
    // The log is only ever appended to, so it is removed before each case; the single line found
    // afterwards then belongs to that case.
    std::remove("sortv.err");
    EXPECT_FALSE(Prepare(c.peaks)) << c.message;
    EXPECT_FALSE(f.IsValid());
    const auto lines = SortavoLines();
    ASSERT_EQ(lines.size(), 1u) << c.message;
    EXPECT_EQ(lines[0].rfind(std::string(c.message) + " (", 0), 0u) << lines[0];
  }
  // 998 is the highest mass accepted, given a positive intensity: the table above rejects 999, and
  // 998 with intensity 0.
  EXPECT_TRUE(Prepare({{50, 10}, {998, 5}}));
  EXPECT_EQ(Feature("HMAS"), 998);
}

TEST_F(SpectralFeaturesTest, InvalidFlagIsStickyUntilTheNextPreparation) {
  ASSERT_TRUE(Prepare({{40, 10}, {41, 100}}));
  // Codes are case-sensitive, and 0 is the index for an unknown one. The correct lookup that
  // follows succeeds but leaves the flag invalid.
  EXPECT_EQ(f.Index("bmas"), 0);
  EXPECT_FALSE(f.IsValid());
  EXPECT_EQ(SortavoLines().back().rfind("unknown spectral feature (", 0), 0u);
  EXPECT_EQ(f.Index("BMAS"), 1);
  EXPECT_FALSE(f.IsValid());
  ASSERT_TRUE(Prepare({{40, 10}, {41, 100}}));
  EXPECT_TRUE(f.IsValid());
  // HIQN takes one argument and is not implemented.
  EXPECT_EQ(f.Value(24, 5), 0.0);
  EXPECT_TRUE(f.IsValid());
  // A missing calculation leaves the features valid, whereas a wrong argument count does not. The
  // number in the message is the count passed, here 0.
  EXPECT_EQ(f.Value(24), 0.0);
  EXPECT_FALSE(f.IsValid());
  EXPECT_EQ(SortavoLines().back().rfind("wrong number of arguments (not 0) (", 0), 0u);
  ASSERT_TRUE(Prepare({{40, 10}, {41, 100}}));
  EXPECT_EQ(f.Value(1, 2, 3), 0.0);
  EXPECT_EQ(SortavoLines().back().rfind("wrong number of arguments (not 2) (", 0), 0u);
  EXPECT_FALSE(f.IsValid());
}

TEST_F(SpectralFeaturesTest, PreparationDetails) {
  // Equal highest intensities: the later peak is the base peak, and both are 100.
  ASSERT_TRUE(Prepare({{40, 50}, {50, 50}, {60, 10}}));
  // Intensities are scaled so that the highest becomes 100: both peaks of 50 turn into 100, and
  // the tie goes to mass 50.
  EXPECT_EQ(f.base_mass, 50u);
  EXPECT_FLOAT_EQ(f.I(40), 100.0f);
  EXPECT_FLOAT_EQ(f.I(50), 100.0f);
  EXPECT_EQ(f.low_mass, 40u);
  // A repeated mass keeps its later intensity.
  ASSERT_TRUE(Prepare({{40, 50}, {45, 20}, {45, 30}, {50, 100}}));
  EXPECT_FLOAT_EQ(f.I(45), 30.0f);
  // Nothing from mass 39 upward: the residue classes stay 0 instead of 0 / 0.
  ASSERT_TRUE(Prepare({{15, 20}, {30, 100}}));
  for (int r = 1; r <= 14; ++r) EXPECT_EQ(f.mod14[r], 0.0f);
  EXPECT_EQ(Feature("MD14", 3, 39), 0.0);
  EXPECT_EQ(Feature("MD14", 3, 40), 0.0);  // empty range
  EXPECT_TRUE(f.IsValid());
}

TEST_F(SpectralFeaturesTest, SingleStepFeatureEdges) {
  ASSERT_TRUE(Prepare({{10, 5}, {40, 100}, {60, 5}}));
  // The expected value is 40 x 100 / 41. The next two spectra move the base peak to 41 and to 200,
  // where the result changes and then drops to 0.
  EXPECT_NEAR(Feature("WBPM"), 97.5609756097561, 1e-9);
  ASSERT_TRUE(Prepare({{10, 5}, {41, 100}, {60, 5}}));
  EXPECT_NEAR(Feature("WBPM"), 99.375, 1e-9);
  ASSERT_TRUE(Prepare({{10, 5}, {200, 100}, {260, 5}}));
  EXPECT_EQ(Feature("WBPM"), 0.0);

  ASSERT_TRUE(Prepare({{40, 10}, {72, 100}, {104, 30}}));
  // Partners 32 below and above the base peak are not enough: 72 with 40 and 104 gives 0. Base
  // peak 73 with 41 and 105 gives 20, the mean of 10 and 30, and moving 105 to 104 brings it back
  // to 0.
  EXPECT_EQ(Feature("BP32"), 0.0);
  ASSERT_TRUE(Prepare({{41, 10}, {73, 100}, {105, 30}}));
  EXPECT_FLOAT_EQ(Feature("BP32"), 20.0);
  ASSERT_TRUE(Prepare({{41, 10}, {73, 100}, {104, 30}}));
  EXPECT_EQ(Feature("BP32"), 0.0);

  ASSERT_TRUE(Prepare({{73, 40}, {74, 100}, {75, 50}}));
  EXPECT_FLOAT_EQ(Feature("SIL2"), 0.0);  // M = 75 uses I(73) (times I(147) = 0) but not I(75)
  ASSERT_TRUE(Prepare({{43, 50}, {57, 100}}));
  EXPECT_FLOAT_EQ(Feature("4357"), 50.0);

  ASSERT_TRUE(Prepare({{40, 10}, {50, 100}, {60, 30}}));
  EXPECT_EQ(Feature("MASS", 30), 0.0);  // below L
  EXPECT_EQ(Feature("MASS", -1), 0.0);
  EXPECT_FLOAT_EQ(Feature("MASS", 60), 30.0);
  EXPECT_EQ(Feature("LIQN", 30, 5), 0.0);
  EXPECT_EQ(Feature("LIQN", 0, 0), 0.0);

  // b = 117: 115..120 and 57..59.
  ASSERT_TRUE(Prepare({{57, 10}, {58, 10}, {59, 10}, {60, 50}, {115, 5}, {117, 100}, {120, 5}, {130, 20}}));
  // Here s = 140 leaves out the peaks at 60 and 130, which t = 210 includes. The formula gives 117
  // x 140 / 70 x 0.5 = 117, so this case exercises the cap at 100.
  const double s = 10 + 10 + 10 + 5 + 100 + 5, t = 210;
  EXPECT_NEAR(Feature("NPAC"), std::min(100.0, 117 * s / (t - s) * 0.5), 1e-4);
}

TEST_F(SpectralFeaturesTest, ScanningFeatureEdges) {
  ASSERT_TRUE(Prepare({{50, 100}}));
  EXPECT_DOUBLE_EQ(Feature("SYMX"), 100.0);
  EXPECT_EQ(Feature("HIMP"), 50);
  ASSERT_TRUE(Prepare({{30, 100}, {40, 90}, {50, 80}, {60, 70}, {70, 60}, {80, 50}, {90, 5}}));
  // The result is not simply the last mass: 80 at intensity 50 and 90 at 5 are passed over for 70
  // at 60. In the next spectrum 90 has intensity 95 and is taken.
  EXPECT_EQ(Feature("HIMP"), 70);
  ASSERT_TRUE(Prepare({{30, 100}, {40, 90}, {90, 95}}));
  EXPECT_EQ(Feature("HIMP"), 90);

  ASSERT_TRUE(Prepare({{50, 10}, {141, 100}}));
  EXPECT_EQ(Feature("BARB"), 11);
  ASSERT_TRUE(Prepare({{50, 10}, {141, 100}, {142, 20}}));
  EXPECT_EQ(Feature("BARB"), 1);
  Peaks twelve;
  // Intensity equals mass here, so there are no ties and 51 is the base peak.
  for (int m = 40; m < 52; ++m) twelve.emplace_back(m, static_cast<float>(m));
  twelve.emplace_back(150, 1.0f);
  ASSERT_TRUE(Prepare(twelve));
  EXPECT_EQ(Feature("BARB"), 10);

  ASSERT_TRUE(Prepare({{40, 10}, {42, 20}, {44, 30}, {46, 40}, {48, 100}}));
  // Five even masses give 0; the second spectrum has three odd ones, 41, 43 and 49, and gives 3.
  EXPECT_EQ(Feature("NITR"), 0);
  ASSERT_TRUE(Prepare({{41, 10}, {42, 20}, {43, 30}, {46, 40}, {49, 100}}));
  EXPECT_EQ(Feature("NITR"), 3);

  // Molecular-ion window: 80 at M - 1 and 60 at M, base peak far below.
  ASSERT_TRUE(Prepare({{50, 100}, {99, 80}, {100, 60}}));
  EXPECT_NEAR(Feature("LOSS", 0), 14.47 * std::log(10 * 60.0 + 1), 1e-4);  // moved to M
  EXPECT_NEAR(Feature("MIQN", 1), std::log(80.0 / 1.0), 1e-6);            // stays at M - 1; I(98) = 0 -> 1
  // Losing 100 from M = 100 leaves mass 0, and LOSS gives 0. MIQN starts from 99, so 99 also leads
  // to mass 0, but there the missing intensity counts as 1 and the result is ln 80 again.
  EXPECT_EQ(Feature("LOSS", 100), 0.0);
  EXPECT_NEAR(Feature("MIQN", 99), std::log(80.0), 1e-6);

  ASSERT_TRUE(Prepare({{10, 30}, {11, 100}, {40, 50}}));
  EXPECT_DOUBLE_EQ(Feature("ACLH", 0), 100.0);
  EXPECT_DOUBLE_EQ(Feature("AUCO", 0), 100.0);
  EXPECT_EQ(Feature("MD14", -3, 40), 0.0);

  // Only the pair (29, 30) is examined and it does not qualify.
  ASSERT_TRUE(Prepare({{28, 100}, {29, 50}, {30, 80}}));
  // The expected value is the last mass divided by 14: 30 / 14 = 2.1429.
  EXPECT_DOUBLE_EQ(Feature("C13A"), 30 * 0.07142857142857142);
}

}  // namespace
