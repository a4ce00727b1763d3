/*
 * Checks how a spectrum derives thresholds and groups from a peak list, what its two norms sum,
 * and how it converts from and to a transpec record. Of() builds a spectrum from bare peaks and
 * Groups() turns its groups into pairs of first and last mass, so that the grouping cases can be
 * written as plain lists. The conversion tests go through from_transpec with the element table of
 * the fixture, and check the logs for what was refused. They also pin down which parts of a
 * spectrum outlive a rebuild or a failed conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "formula_fixture.h"
#include "kernel/foundation/messages.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"
#include "spectra_test_util.h"

namespace {

using formula_testing::FormulaTest;
using PeakSpectrumTest = FormulaTest;
using Ranges = std::vector<std::pair<unsigned, unsigned>>;

// Groups are numbered from 1, and both ends of a range belong to the group.
Ranges Groups(const spectrum& s) {
  Ranges out;
  for (unsigned g = 1; g <= s.groupCount; ++g) out.emplace_back(s.group(g).first, s.group(g).last);
  return out;
}

spectrum Of(std::vector<peak> peaks) {
  spectrum s;
  s.SetPeaks(peaks, "out of memory (test)");
  return s;
}

TEST_F(PeakSpectrumTest, GroupsPeaks) {
  struct Case {
    const char* what;
    std::vector<peak> peaks;
    Ranges groups;
  };
  // Each run covers the 13 masses 20 to 32, long enough as a single group to make the spectrum
  // raise its threshold from 0.05 in steps of 0.1.
  std::vector<peak> lowRun, highRun, mixed;
  for (int m = 20; m < 33; ++m) lowRun.push_back({m, 0.1f});
  for (int m = 20; m < 33; ++m) highRun.push_back({m, 50.0f});
  // Strong peaks at 20, 23, 26, 29 and 32 with two weak masses between neighbours, so the run
  // splits once the weak ones count as gaps.
  for (int m = 20; m < 33; ++m) mixed.push_back({m, (m - 20) % 3 == 0 ? 50.0f : 0.5f});
  std::vector<peak> singleGaps;
  // Strong peaks at the even masses leave only one weak mass between them, and a single gap never
  // ends a group.
  for (int m = 20; m < 33; ++m) singleGaps.push_back({m, m % 2 == 0 ? 50.0f : 0.5f});
  // A mass is a gap when it is absent or its intensity is not above the threshold, which starts at
  // 0.05. One gap is bridged and two in a row end the group: 12, 13, 16 lacks 14 and 15 and gives
  // 12 to 13 and 16 to 16.
  const std::vector<Case> cases = {
      {"single gap inside", {{12, 10}, {13, 5}, {14, 1}, {16, 3}}, {{12, 16}}},
      {"two gaps split", {{12, 10}, {13, 5}, {16, 3}}, {{12, 13}, {16, 16}}},
      {"trailing single low mass", {{12, 10}, {13, 0.01f}}, {{12, 13}}},
      {"equal to threshold is low", {{12, 10}, {13, 0.05f}, {14, 0.05f}, {15, 4}}, {{12, 12}, {15, 15}}},
      {"low run vanishes", lowRun, {}},
      {"high run stays one group", highRun, {{20, 32}}},
      {"run with double gaps splits", mixed, {{20, 20}, {23, 23}, {26, 26}, {29, 29}, {32, 32}}},
      {"single gaps never split", singleGaps, {{20, 32}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const spectrum s = Of(c.peaks);
    EXPECT_EQ(Groups(s), c.groups);
  }
  const spectrum low = Of(lowRun);
  // One raise, 0.05 + 0.1, already lifts the threshold over the 0.1 of every peak, so no group is
  // left.
  EXPECT_NEAR(low.threshold(20), 0.15f, 1e-6);
  const spectrum high = Of(highRun);
  // Peaks of 50 never fall below the threshold, so the raising stops once it has passed 1: 0.05 +
  // 10 x 0.1 = 1.05.
  EXPECT_GT(high.threshold(20), 1.0f);
  EXPECT_LT(high.threshold(20), 1.1f);
  // The run needed raises until 0.5 fell below the threshold: 0.05 + 5 x 0.1.
  EXPECT_NEAR(Of(mixed).threshold(21), 0.55f, 1e-5);
}

TEST_F(PeakSpectrumTest, Norms) {
  const spectrum s = Of({{5, 100}, {12, 3}, {13, 0.05f}, {14, 4}});
  // The 100 at mass 5 is left out of norm(), while cluster_norm() below includes it.
  EXPECT_NEAR(s.norm(), std::sqrt(9.0 + 0.0025 + 16.0), 1e-6);  // equal to threshold counts
  // Groups [12, 14]? 13 is a single gap, so one group holding all three values, and [5, 5].
  EXPECT_EQ(Groups(s), (Ranges{{5, 5}, {12, 14}}));
  EXPECT_NEAR(s.cluster_norm(), std::sqrt(10000.0 + 9.0 + 0.0025 + 16.0), 1e-4);
  // With nothing to sum the norm is 1 and not 0, so dividing by it stays defined.
  EXPECT_DOUBLE_EQ(Of({{3, 100}, {9, 50}}).norm(), 1.0);
  EXPECT_DOUBLE_EQ(spectrum().norm(), 1.0);
  EXPECT_DOUBLE_EQ(spectrum().cluster_norm(), 1.0);
}

TEST_F(PeakSpectrumTest, FromAndToTranspec) {
  TranSpec t = spectra_testing::Spectrum(77, {{12, 10.0f}, {13, 5.0f}, {13, 6.0f}, {16, 2.0f}});
  // C is given twice on purpose: the counts of a repeated symbol are added, which makes C2H4.
  spectra_testing::AddFormula(t, {{"C", 1}, {"H", 4}, {"C", 1}});
  t.molWeight = 30;
  t.hasGcData = true;
  t.gcData[2] = 3.5f;
  spectrum s;
  ASSERT_TRUE(s.from_transpec(t, def));
  EXPECT_EQ(s.ident, 77u);
  // Slot 0 is counted too, and the four input peaks take slots 1 to 4.
  EXPECT_EQ(s.peaks.size(), 5u);  // both peaks at 13 are kept
  // The later one wins; the record is put in percent of its base peak (10 at mass 12).
  EXPECT_EQ(s.intensity(13), 60.0f);
  EXPECT_EQ(s.intensity(12), spectrum::kBasePeak);
  EXPECT_EQ(s.highestMass, 16u);
  EXPECT_EQ(s.nonZeroCount, 3u);
  EXPECT_EQ(s.formula.ToString(), "C2H4");
  EXPECT_EQ(s.molWeight, 30);
  ASSERT_TRUE(s.gcData.has_value());
  EXPECT_EQ((*s.gcData)[2], 3.5f);

  TranSpec back;
  ASSERT_TRUE(s.to_transpec(back));
  EXPECT_TRUE(back.IsValid());
  EXPECT_EQ(back.ident, 77u);
  // Going back, there is one peak for each mass with an intensity, here 12, 13 and 16, so the
  // double entry at 13 does not return.
  ASSERT_EQ(back.PeakCount(), 3);
  EXPECT_EQ(back.masses(KPOS, 2), 13);
  EXPECT_EQ(back.intensities(KPOS, 2), 60.0f);
  ASSERT_EQ(back.formulaSymbols.x1_used, 2);
  EXPECT_STREQ(back.formulaSymbols(KPOS, 1).c_str(), "C");
  EXPECT_EQ(back.formulaCounts(KPOS, 1), 2u);
  EXPECT_EQ(back.molWeight, 30u);
  EXPECT_TRUE(back.hasGcData);
}

TEST_F(PeakSpectrumTest, RebuildLeavesTheMoleculeAsItWas) {
  spectrum s;
  EXPECT_EQ(s.molecule.atom_anz, 0);
  EXPECT_EQ(s.molecule.atom_names.x1_dim, 0);
  // Whoever put a structure there keeps it across rebuilds of peaks and groups.
  s.molecule.ReAlloc(3, 1);
  s.molecule.atom_names(KPOS, 1) = "C";
  s.molecule.atom_names(KPOS, 2) = "O";
  const MOLECULE before = s.molecule;
  ASSERT_TRUE(s.from_transpec(spectra_testing::Spectrum(5, {{12, 10.0f}, {16, 2.0f}}), def));
  // A second, different record makes sure that replacing existing peaks spares the molecule as
  // well.
  ASSERT_TRUE(s.from_transpec(spectra_testing::Spectrum(6, {{14, 1.0f}}), def));
  EXPECT_TRUE(s.molecule == before);
  EXPECT_STREQ(s.molecule.atom_names(KPOS, 2).Text(), "O");
}

TEST_F(PeakSpectrumTest, FromTranspecFailures) {
  spectrum s;
  TranSpec none = spectra_testing::Spectrum(5, {});
  EXPECT_FALSE(s.from_transpec(none, def));
  EXPECT_EQ(ErrorLog(), "no peaks\n");

  TranSpec odd = spectra_testing::Spectrum(6, {{0, 10.0f}, {-3, 2.0f}, {14, 8.0f}});
  spectra_testing::AddFormula(odd, {{"C", 1}, {"Xq", 2}});
  s.formula = EmpForm(def, "C9");
  // A failed conversion is not rolled back: the peaks and groups are those of the new record,
  // while the formula is still the old one.
  EXPECT_FALSE(s.from_transpec(odd, def));
  EXPECT_EQ(s.formula.ToString(), "C9");  // the previous formula stays
  EXPECT_EQ(s.highestMass, 14u);          // peaks rebuilt without the masses below 1
  EXPECT_EQ(Groups(s), (Ranges{{14, 14}}));
  const std::string warnings = WarningLog();
  EXPECT_NE(warnings.find("Xq: unknown element occured"), std::string::npos);
  EXPECT_NE(warnings.find("out of range"), std::string::npos);
}

}  // namespace
